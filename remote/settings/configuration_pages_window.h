// Pieces the configuration window's page files share: the look of input controls, page frames and
// picture buttons.
//
// User-interface thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/control_array.h"

class QGroupBox;
class QListWidget;
class QToolButton;
class QWidget;

namespace vorna {

class FolderList;
class LanguageTexts;

// Black with green text, the look of the window's input controls.
void style_input(QWidget* w);
// A frame named name with the title (the tab strip's colour).
QGroupBox* make_page_frame(QWidget* parent, std::string_view name, const std::string& title);
// A flat button showing a named picture, element index of the control array name.
QToolButton* make_picture_button(QWidget* parent, std::string_view name, int index,
                                 std::string_view picture_name, int size);

// The folder page `configpercorsi`: the list `percorsi` (several rows selectable) and the add,
// clean-up and remove buttons `cmdpercorsi` 0..2 with their captions; the caller binds the buttons.
QGroupBox* make_folder_page(QWidget* parent, const LanguageTexts& texts, QListWidget*& percorsi,
                            ControlArray<QToolButton>& cmdpercorsi);
// The list shows the folder list in its order (refresh_order), each row with its last-use day.
void show_folder_rows(QListWidget* percorsi, FolderList& folders);

}  // namespace vorna
