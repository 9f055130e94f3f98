// Windows colour values (COLORREF: red in the low byte, then green, then blue) and their arithmetic.
#pragma once

#include <QColor>

#include <cstdint>

namespace vorna {

using colorref = std::uint32_t;

constexpr colorref rgb(int red, int green, int blue) {
    return static_cast<colorref>(red & 0xFF) | (static_cast<colorref>(green & 0xFF) << 8) |
           (static_cast<colorref>(blue & 0xFF) << 16);
}
constexpr int red_of(colorref c) { return static_cast<int>(c & 0xFF); }
constexpr int green_of(colorref c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blue_of(colorref c) { return static_cast<int>((c >> 16) & 0xFF); }

// The top byte of a COLORREF is not used and ignored.
inline QColor to_qcolor(colorref c) { return QColor(red_of(c), green_of(c), blue_of(c)); }
inline colorref to_colorref(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

inline constexpr colorref colour_black = 0x000000;
inline constexpr colorref colour_white = 0xFFFFFF;
inline constexpr colorref colour_green = 0x00FF00;             // the program's text green
inline constexpr colorref colour_grey_caption = 0xAAAAAA;      // caption of a clear check box
inline constexpr colorref colour_dark_back = rgb(60, 50, 60);  // 0x3C323C, the program's dark background

// Text on a light background turns black: when red x 299 + green x 587 + blue x 114 is above 128000
// the text colour becomes 0, otherwise it stays as it was.
constexpr void contrast_text_colour(colorref background, colorref& text) {
    if (red_of(background) * 299 + green_of(background) * 587 + blue_of(background) * 114 > 128000) text = 0;
}

// Each of red, green and blue becomes 80 % of its value, rounded; the colour is replaced only when at
// least one result is above 0 (black stays black), and the replacement has the top byte 0.
constexpr void darken_colour(colorref& c) {
    auto dark = [](int v) { return (v * 80 + 50) / 100; };
    const int r = dark(red_of(c)), g = dark(green_of(c)), b = dark(blue_of(c));
    if (r > 0 || g > 0 || b > 0) c = rgb(r, g, b);
}

}  // namespace vorna
