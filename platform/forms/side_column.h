// The list windows of the main window's pages (the URL list, the random files): the page's window, and
// its side column: a fixed-width column to the
// right of the list whose boxes stand one under the other, each box with its caption in green on the
// window's colour, and the search box those windows share.
//
// Threading contract: user-interface thread (widgets).
#pragma once

#include <string_view>

#include "platform/forms/colours.h"

class QLabel;
class QLineEdit;
class QString;
class QVBoxLayout;
class QWidget;

namespace vorna {

// The window of a main-window page (the list windows): named name, white on back at 9 points,
// filling the page.
QWidget* make_page_window(QWidget* page, std::string_view name, colorref back);
// A column of that width in parent; its layout (no margins, 4 pixels between the boxes). side gets
// the column's widget.
QVBoxLayout* make_side_column(QWidget* parent, int width, QWidget** side);
// A box of height pixels named name in the column's widget, with its caption label caption_name at
// the top (4 pixels in, 16 high); its command buttons are placed by the caller below the caption.
QWidget* make_caption_box(QWidget* side, std::string_view name, std::string_view caption_name,
                          const QString& caption, colorref back, int width, int height);
// A caption label of a box laid out from the top (element index of a control array, or no_index).
QLabel* make_box_caption(QWidget* box, std::string_view name, int index, const QString& caption,
                         colorref back);
// The search box: 60 characters, green on black, 12 points.
QLineEdit* make_search_box(QWidget* parent, std::string_view name);

}  // namespace vorna
