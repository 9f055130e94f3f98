// The spot program's fonts and colours: the list font (font_table entry 1) on the five lists of the
// main window and the element properties window's colour sample, the display font (entry 2) in place
// of the seven-segment "DS-Digital" face of every window's clock and counter labels, and the band
// colour buttons 0 (choose) and 1 (reset) of the break properties window. The element colour buttons
// 7, 8 and 9 are the main program's (ElementColourButtons, list_look_window.h).
//
// A label once given the display font keeps a mark, so that a later change of the display font
// reaches it again (its face is no longer "DS-Digital" then).
//
// Threading contract: user-interface thread only; the colour chooser does not wait.
#pragma once

#include <QPointer>

#include <array>
#include <functional>
#include <span>

#include "remote/records/settings_records.h"
#include "remote/settings/list_look_window.h"

class QLabel;
class QWidget;

namespace vorna {

class ListView;

inline constexpr const char* kSevenSegmentFace = "DS-Digital";

// imposta_caratterif (form): every label of the form in the seven-segment face (or marked) takes the
// name and bold of the display font and keeps its own size; italic, underline and strike-out off.
void imposta_caratterif(QWidget* form, const font_record& display_font);

class SpotFonts {
public:
    // fonts: the font table (entries 1 and 2 used); list: playlistview 0..4 of the main window (nullptr
    // when it does not exist); colour_sample: lbmostracolori when it exists.
    SpotFonts(std::span<const font_record> fonts, std::function<ListView*(int list)> list,
              std::function<QLabel*()> colour_sample = {});

    // Kind 1: the list font on playlistview 0..4 and the colour sample; kind 2: the display font on
    // every window of the program. Other kinds nothing.
    void imposta_caratteri(int kind);

private:
    std::span<const font_record> fonts_;
    std::function<ListView*(int)> list_;
    std::function<QLabel*()> colour_sample_;
};

// The band's colour buttons of the break properties window: 0 chooses the back colour (starting from
// the first control's, text white or black by contrast), 1 resets it to 0x5ABE with white text. The
// three band controls (tbfasciaregistro, boxfasciaregistro, boxfasciatipologia) take both colours. A
// cancelled chooser changes nothing.
void band_colour_click(int index, const std::array<QPointer<QWidget>, 3>& band, const ColourChooser& choose);
inline constexpr colorref kBandBackColour = 0x5ABE;

}  // namespace vorna
