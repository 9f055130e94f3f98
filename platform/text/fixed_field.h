// Fixed-width text fields of records: written left-aligned, cut at the width and zero-padded; read up
// to the first zero byte and trimmed of blanks at both ends (so zero and blank padding read the same).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace vorna {

// Bytes up to the first zero, blanks trimmed at both ends. Never reads past the field.
inline std::string read_field(const char* field, std::size_t width) {
    const char* end = static_cast<const char*>(std::memchr(field, 0, width));
    std::size_t n = end ? static_cast<std::size_t>(end - field) : width;
    std::size_t b = 0;
    while (b < n && field[b] == ' ') ++b;
    while (n > b && field[n - 1] == ' ') --n;
    return std::string(field + b, n - b);
}

// Text cut at the width, the rest of the field zero.
inline void write_field(char* field, std::size_t width, std::string_view text) {
    const std::size_t n = std::min(width, text.size());
    if (n > 0) std::memcpy(field, text.data(), n);  // an empty view may have no data at all
    std::memset(field + n, 0, width - n);
}

template <std::size_t N>
std::string read_field(const char (&field)[N]) {
    return read_field(field, N);
}

template <std::size_t N>
void write_field(char (&field)[N], std::string_view text) {
    write_field(field, N, text);
}

}  // namespace vorna
