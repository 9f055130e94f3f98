// Pieces the configuration window's page files share: the look of input controls, page frames and
// picture buttons.
//
// User-interface thread only.
#pragma once

#include <string>
#include <string_view>

class QGroupBox;
class QToolButton;
class QWidget;

namespace vorna {

// Black with green text, the look of the window's input controls.
void style_input(QWidget* w);
// A frame named name with the title (the tab strip's colour).
QGroupBox* make_page_frame(QWidget* parent, std::string_view name, const std::string& title);
// A flat button showing a named picture, element index of the control array name.
QToolButton* make_picture_button(QWidget* parent, std::string_view name, int index,
                                 std::string_view picture_name, int size);

}  // namespace vorna
