// Comparing record texts in any letter case without building copies: the code page's folding taken
// once for a run of comparisons (one placement plan, one grid), and a field's text as read_field gives
// it, as a view into the record.
//
// Threading contract: a CaseFolding is read-only once made and may be used on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorna {

// A fixed field's text as read_field gives it (up to the first zero byte, blanks trimmed at both
// ends), as a view into the field. Never reads past the field.
template <std::size_t N>
std::string_view field_text(const char (&field)[N]) {
    std::size_t n = 0;  // byte by byte: a short text reads only the start of the field
    while (n < N && field[n] != 0) ++n;
    std::size_t b = 0;
    while (b < n && field[b] == ' ') ++b;
    while (n > b && field[n - 1] == ' ') --n;
    return {field + b, n - b};
}

// The letter-case folding of the code page in use when it is made (ansi_lower_case, byte by byte).
// Made for one run of comparisons, since the code page may be changed between runs.
class CaseFolding {
public:
    CaseFolding();

    std::string lower(std::string_view text) const;
    // lower(text) == folded, without a copy.
    bool equals(std::string_view text, std::string_view folded) const {
        if (text.size() != folded.size()) return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (lower_[static_cast<unsigned char>(text[i])] != static_cast<unsigned char>(folded[i]))
                return false;
        return true;
    }

private:
    std::array<unsigned char, 256> lower_{};
};

}  // namespace vorna
