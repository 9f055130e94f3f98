// The side column of the list windows.
#include "platform/forms/side_column.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/forms/controls.h"

namespace vorna {

// Builds the standard parts of the list windows: the page's window, the fixed-width column, the
// captioned boxes and the search box. A caller makes the column first, then passes the widget it
// got through side as the parent of the boxes. make_side_column returns the layout, so that the
// caller can add those boxes to it.
QWidget* make_page_window(QWidget* page, std::string_view name, colorref back) {
    auto* w = make_control<QWidget>(page, name);
    set_colours(w, back, colour_white);
    w->setAutoFillBackground(true);
    set_font_size(w, 9);
    fill_page(page, w);
    return w;
}

QVBoxLayout* make_side_column(QWidget* parent, int width, QWidget** side) {
    auto* w = new QWidget(parent);
    w->setFixedWidth(width);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // side may be null; the widget can still be reached as the layout's parent.
    if (side) *side = w;
    return column;
}

QWidget* make_caption_box(QWidget* side, std::string_view name, std::string_view caption_name,
                          const QString& caption, colorref back, int width, int height) {
    auto* box = make_control<QWidget>(side, name);
    box->setFixedHeight(height);
    auto* label = make_control<QLabel>(box, caption_name, caption);
    set_colours(label, back, colour_green);
    // Placed by hand, not by a layout: a width of 200 gives a label 192 wide, 4 pixels clear at
    // both ends.
    label->setGeometry(4, 0, width - 8, 16);
    return box;
}

QLabel* make_box_caption(QWidget* box, std::string_view name, int index, const QString& caption,
                         colorref back) {
    auto* label = index == no_index ? make_control<QLabel>(box, name, caption)
                                    : make_control_at<QLabel>(box, name, index, caption);
    set_colours(label, back, colour_green);
    return label;
}

QLineEdit* make_search_box(QWidget* parent, std::string_view name) {
    auto* box = make_control<QLineEdit>(parent, name);
    box->setMaxLength(60);
    set_colours(box, colour_black, colour_green);
    set_font_size(box, 12);
    return box;
}

}  // namespace vorna
