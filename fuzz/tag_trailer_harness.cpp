// Fuzzing the program's own tag trailer at the end of a media file.
#include "fuzz/harnesses.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna::fuzz {

void tag_trailer(Input input) {
    clear_scratch();
    put_file("Download/Songs/fuzz.mp3", text_of(input));
    vorna::tag_trailer t{};
    bool unreadable = false;
    read_tag_trailer(scratch() + "Download/Songs/fuzz.mp3", t, &unreadable);
}

}  // namespace vorna::fuzz
