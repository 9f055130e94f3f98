// Fuzzing the ".vornas" media container the audio engine opens.
#include <string>

#include "fuzz/harnesses.h"
#include "platform/text/text_cipher.h"
#include "remote/audio/vornas_container.h"

namespace vorna::fuzz {

void media_container(Input input) {
    clear_scratch();
    put_file("Download/AudioFiles/fuzz.vornas", text_of(input));
    VornasContents contents;
    std::string error;
    read_vornas_container(scratch() + "Download/AudioFiles/fuzz.vornas", kDefaultTextCipherKey, contents,
                          error);
}

}  // namespace vorna::fuzz
