// Fuzzing the studio's list contents (the layout of a list the studio sends): the version, the header
// lines and the element records.
#include "fuzz/harnesses.h"
#include "remote/playlists/studio_elements.h"

namespace vorna::fuzz {

void list_contents(Input input) { (void)parse_list_contents(text_of(input)); }

}  // namespace vorna::fuzz
