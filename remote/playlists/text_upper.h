// Upper case of a text in the ANSI code page (the song texts of the descriptions).
#pragma once

#include <string>
#include <string_view>

namespace vorna {

// Every letter in its upper-case form, through Unicode; characters the code page cannot hold in
// upper case keep their form as the conversion gives it ("?" for none).
std::string ansi_upper_case(std::string_view text);

}  // namespace vorna
