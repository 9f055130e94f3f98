// A check box with its caption in a separate label named like the box with the prefix "lb"
// (chkflag and lbchkflag): clicking the label clicks the box, and the label is green (0x00FF00)
// while the box is set and grey (0xAAAAAA) while it is clear, also when the program sets the box.
//
// User-interface thread only.
#pragma once

#include <QCheckBox>
#include <QString>

#include <string_view>

#include "platform/forms/controls.h"

namespace vorna {

struct CheckWithCaption {
    QCheckBox* box = nullptr;
    Label* caption = nullptr;
};

// Makes box name (index) and label "lb" + name (index) as children of parent, linked as above. The
// box itself carries no text.
CheckWithCaption make_check_box(QWidget* parent, std::string_view name, const QString& caption,
                                int index = no_index);

// Links an existing box and label as above and colours the label for the box's present state.
void link_check_caption(QCheckBox* box, Label* caption);

inline constexpr colorref check_caption_set_colour = colour_green;
inline constexpr colorref check_caption_clear_colour = colour_grey_caption;

}  // namespace vorna
