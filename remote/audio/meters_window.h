// Level meters on screen: pairs of horizontal bars `vumeter` (n) with their labels `lbvumeter` (n),
// fed by the meter timer (aggiornameter) from the mixer peaks of a card, 0..32768 each; a label turns
// orange while its side is at 32000 or more.
//
// The main window embeds one panel with the pre-listen output pair (meters 6 and 7, card 11); the
// recorder window may hold its own pair 4/5. User-interface thread only.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "platform/forms/control_array.h"
#include "remote/audio/audio_engine.h"

namespace vorna {

inline constexpr int kMeterMaximum = 32768;

class MetersPanel final : public QWidget, public MeterDisplay {
public:
    // One row per meter number, in the order given, with its label caption ("L", "R").
    struct Row {
        int meter;
        std::string caption;
    };
    explicit MetersPanel(QWidget* parent, std::vector<Row> rows = {{6, "L"}, {7, "R"}});

    ControlArray<QProgressBar>& vumeter() { return vumeter_; }
    ControlArray<QLabel>& lbvumeter() { return lbvumeter_; }

    // MeterDisplay.
    bool prelisten_meters_visible() override;
    int meter_value(int meter) override;
    void set_meter_value(int meter, int value) override;
    void set_meter_label_colour(int meter, std::uint32_t back_colour) override;

private:
    ControlArray<QProgressBar> vumeter_{"vumeter"};
    ControlArray<QLabel> lbvumeter_{"lbvumeter"};
};

// A panel for the main window's tool band (160 by 22): the pre-listen pair, which the band places at
// the right of the connection panel.
MetersPanel* make_band_meters_panel(QWidget* parent);

}  // namespace vorna
