// Twips and pixels.
#include "platform/forms/units.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace vorna {

double screen_logical_dpi() {
    if (!qGuiApp) return 96.0;
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() : 0.0;
    return dpi > 0 ? dpi : 96.0;
}

int twips_to_pixels(int twips, double dpi) {
    if (dpi <= 0) dpi = screen_logical_dpi();
    // At 96 dpi, 567 twips give 567 * 96 / 1440 = 37.8, so 38 pixels; lround takes halves away
    // from zero.
    return static_cast<int>(std::lround(twips * dpi / twips_per_inch));
}

int pixels_to_twips(int pixels, double dpi) {
    if (dpi <= 0) dpi = screen_logical_dpi();
    // A round trip can drift: 38 pixels at 96 dpi return 570 twips, not 567.
    return static_cast<int>(std::lround(pixels * twips_per_inch / dpi));
}

}  // namespace vorna
