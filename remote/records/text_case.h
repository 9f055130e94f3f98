// Lower case of Windows-1252 texts, as the element and song comparisons need it.
// (Stand-in until the code-page layer's lower-case folding is available to this library.)
#pragma once

#include <string>
#include <string_view>

namespace vorna::records_detail {

// Letters of Windows-1252 folded to lower case (A-Z, the accented capitals 0xC0..0xDE except 0xD7,
// and 0x8A, 0x8C, 0x8E, 0x9F); every other byte unchanged.
std::string lower_1252(std::string_view text);

// Blanks removed at both ends.
std::string_view trim_blanks(std::string_view text);

}  // namespace vorna::records_detail
