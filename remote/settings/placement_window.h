// Window placements applied to windows: saving and restoring them (48-byte values in QSettings) and
// keeping windows on the right monitor (move_to_owner_monitor, place_at_cursor); a window's client
// size and the dark title bar.
//
// User-interface thread only.
#pragma once

#include <string_view>

class QWidget;

namespace vorna {

// Stores the placement of a window that is shown normally; a minimised or maximised window keeps
// the value stored before.
void save_window_placement(QWidget* window, std::string_view key, std::string_view section,
                           std::string_view value_name);
// Applies the stored placement: a rectangle that lies on no monitor is first moved into the work area
// of the window's monitor, and the applied window is kept within the work area's height. Non-zero on
// success, 0 when nothing was stored or the value is not a placement.
int restore_window_placement(QWidget* window, std::string_view key, std::string_view section,
                             std::string_view value_name);

// On the reference window's monitor: restored and kept in front; on another monitor: centred in the
// work area of the reference window's monitor and kept in front, without activating it.
void move_to_owner_monitor(QWidget* window, QWidget* reference);
// The form's top-left at the mouse cursor, kept inside the work area's right and bottom edges, then
// shown and brought to the front.
void place_at_cursor(QWidget* form);

// A window brought to the front as a second copy of the program asks: restored when minimised, shown,
// raised and activated.
void bring_to_front(QWidget* window);

// The client area's width and height (0 for no window).
void client_size(QWidget* window, int& width, int& height);
// The title bar in the dark look: the program's palette already gives every window its dark colours,
// and the title bar belongs to the desktop's window manager, so there is nothing to set here.
void set_dark_title_bar(QWidget* window);

}  // namespace vorna
