// Lower case of Windows-1252 texts.
#include "remote/records/text_case.h"

namespace vorna::records_detail {

// Folds byte by byte, so length and positions stay those of the input.
std::string lower_1252(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the range tests
        // below.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            ch = static_cast<char>(c + 0x20);
        } else if (c == 0x8A || c == 0x8C || c == 0x8E) {
            // 0x8A becomes 0x9A; these three capitals lie only 0x10 below their small letters.
            ch = static_cast<char>(c + 0x10);
        } else if (c == 0x9F) {
            ch = static_cast<char>(0xFF);
        }
    }
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    // An all-blank text gives an empty view; the result still points into the caller's text.
    return text.substr(b, e - b);
}

}  // namespace vorna::records_detail
