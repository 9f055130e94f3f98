// Fuzzing the tags of a media file as the song archive, the covers and the midstream tags read them:
// the first byte picks the file's kind by its extension, the rest is the file; then the same bytes as
// a Vorbis comment block.
#include <string>

#include "fuzz/harnesses.h"
#include "platform/tags/media_tags.h"

namespace vorna::fuzz {

void media_tags(Input input) {
    if (input.empty()) return;
    clear_scratch();
    static constexpr const char* kNames[] = {"fuzz.mp3", "fuzz.flac", "fuzz.ogg",  "fuzz.opus",
                                             "fuzz.m4a", "fuzz.wav",  "fuzz.aiff", "fuzz.wma"};
    const std::string name = std::string("Download/Songs/") + kNames[input[0] % 8];
    const std::string_view bytes = text_of(input.subspan(1));
    put_file(name, bytes);
    MediaTags tags;
    if (tags.load(scratch() + name)) {
        for (const TagChapter& c : tags.chapters()) (void)tags.find_chapter(c.element_id);
        if (!tags.pictures().empty()) (void)tags.save_picture(0, scratch() + "cover.jpg");
    }
    (void)parse_vorbis_comment(bytes);
}

}  // namespace vorna::fuzz
