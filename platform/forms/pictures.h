// The pictures packed into the program, by their names (":preascolto32", ":cartella", ...).
//
// User-interface thread only (QPixmap). Rendered pictures are kept in QPixmapCache, so asking again is
// cheap. An unknown name gives a visible placeholder (a question mark on grey) and logs
// "Picture not found: <name>" when it is first rendered.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace vorna {

// The picture at size x size pixels (icons) or at the given size (backgrounds, logos).
QPixmap picture(std::string_view name, int size = 32);
QPixmap picture(std::string_view name, QSize size);
QIcon picture_icon(std::string_view name, int size = 32);
// The window's background: the named picture at the given size, from its top left corner. It is
// rendered when the window is first shown, so a window that is built but never shown costs none.
void set_background_picture(QWidget* window, std::string_view name, QSize size);

bool picture_exists(std::string_view name);
std::vector<std::string> picture_names();  // every name the program knows, in table order

}  // namespace vorna
