// Twips (1440 per inch) and pixels, converted with the screen's logical resolution.
#pragma once

namespace vorna {

inline constexpr int twips_per_inch = 1440;

// Logical dots per inch of the primary screen (96 when there is no screen).
double screen_logical_dpi();

// Rounded to the nearest pixel or twip. With dpi 0 the screen's logical resolution is used.
int twips_to_pixels(int twips, double dpi = 0);
int pixels_to_twips(int pixels, double dpi = 0);

}  // namespace vorna
