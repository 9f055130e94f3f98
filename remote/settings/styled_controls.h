// Port: the controls of other windows that the list look styles, handed over by their windows as they
// build them (provided by the configuration's list look).
//
// Threading contract: user-interface thread; a control that is destroyed leaves the look by itself.
#pragma once

class QWidget;

namespace vorna {

enum class StyledControl {
    podcast_label,  // lbprgpodcast of the podcast panel: font 1
    colour_sample,  // lbmostracolori of the properties window: font 1
    meter,          // vumeter 0..7 (by index): black background, green bar
};

class StyledControls {
public:
    virtual ~StyledControls() = default;
    // The control takes the look of its role from now on (the look is applied to it at once); index is
    // the meter's number.
    virtual void add_styled_control(StyledControl role, QWidget* control, int index = -1) = 0;
};

}  // namespace vorna
