// The spot program's fonts and the band colour buttons.
#include "spot/settings/spot_fonts_window.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "platform/core/log.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"

namespace vorna {

namespace {
// Name of the dynamic property that marks a label. It is set the first time a label takes the
// display font and read by the filter on later runs.
constexpr const char* kDisplayFontMark = "vorna_display_font";
}

void imposta_caratterif(QWidget* form, const font_record& display_font) {
    if (!form) return;
    try {
        const QString face = to_qstring(read_field(display_font.name));
        // The search is recursive, so labels inside nested frames and pages are reached too.
        for (QLabel* label : form->findChildren<QLabel*>()) {
            QFont f = label->font();
            // family() gives the requested face, not the one the system substitutes, so the test
            // also holds where the seven-segment font is not installed.
            if (f.family() != kSevenSegmentFace && !label->property(kDisplayFontMark).toBool()) continue;
            label->setProperty(kDisplayFontMark, true);
            f.setFamily(face);
            f.setBold(display_font.bold != 0);
            f.setItalic(false);
            f.setUnderline(false);
            f.setStrikeOut(false);
            label->setFont(f);
        }
    } catch (const std::exception& e) {
        write_debug_log(std::string("Error imposta_caratterif ") + e.what());
    }
}

// The font table is held as a span, not copied: it must outlive this object, and edits to it take
// effect at the next imposta_caratteri.
SpotFonts::SpotFonts(std::span<const font_record> fonts, std::function<ListView*(int)> list,
                     std::function<QLabel*()> colour_sample)
    : fonts_(fonts), list_(std::move(list)), colour_sample_(std::move(colour_sample)) {}

void SpotFonts::imposta_caratteri(int kind) {
    try {
        // The size checks guard the index. A table of two entries serves kind 1 (entry 1), while
        // kind 2 does nothing.
        if (kind == 1 && fonts_.size() > 1) {
            const QFont font = font_of_entry(fonts_[1]);
            // The lists and the sample are looked up at each call, so controls created since the
            // last call are included.
            for (int n = 0; n <= 4; ++n)
                if (ListView* v = list_ ? list_(n) : nullptr) v->setFont(font);
            if (QLabel* sample = colour_sample_ ? colour_sample_() : nullptr) sample->setFont(font);
        } else if (kind == 2 && fonts_.size() > 2) {
            // Only windows existing now, hidden ones included, are reached; one built later needs
            // its own imposta_caratterif call.
            for (QWidget* w : QApplication::topLevelWidgets()) imposta_caratterif(w, fonts_[2]);
        }
    } catch (...) {
        write_debug_log("Error setting fonts " + std::to_string(kind));
    }
}

void band_colour_click(int index, const std::array<QPointer<QWidget>, 3>& band, const ColourChooser& choose) {
    // The band is captured by value because the chooser may answer after this function has
    // returned; a control destroyed meanwhile reads as null and is passed over.
    auto paint = [band](colorref back, colorref text) {
        for (const QPointer<QWidget>& w : band)
            if (w) set_colours(w, back, text);
    };
    if (index == 1) {
        paint(kBandBackColour, colour_white);
        return;
    }
    // The chooser needs the first control as parent and starting colour. The reset above does not,
    // so it still works on the remaining controls.
    if (index != 0 || !band[0]) return;
    const colorref initial = back_colour(band[0]);
    const ColourChooser chooser = choose ? choose : default_colour_chooser();
    chooser(band[0], initial, [paint](std::optional<colorref> chosen) {
        if (!chosen) {
            write_debug_log("Error on SelectColor cancelled");
            return;
        }
        colorref text = colour_white;
        contrast_text_colour(*chosen, text);
        paint(*chosen, text);
    });
}

}  // namespace vorna
