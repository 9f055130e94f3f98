// Windows that fit the screen they open on: a window whose saved or given place reaches past the
// screen's free area (without the panels) is moved into it, and shrunk where it is larger, each time
// it is shown.
//
// User-interface thread only.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace vorna {

// The frame a window manager gives a window, where it has not told it yet: a title bar and thin edges.
inline constexpr QMargins kAssumedFrame{4, 30, 4, 4};

// The window's inside (client rectangle) moved, and shrunk where needed but never below minimum, so
// that the inside and its frame lie within the free area. An inside that fits stays where it is.
QRect fit_into(const QRect& inside, const QMargins& frame, const QRect& free_area, const QSize& minimum);

// The frame of a window: what the window manager reports, at least the assumed frame for a
// decorated window (a frameless one has none).
QMargins window_frame(const QWidget* window);

// Moves and shrinks a top-level window into the free area of its screen (nothing for pop-ups,
// tooltips, maximised and full-screen windows); a window never placed is only shrunk, and the window
// manager places it. A minimum size larger than the screen is lowered to it.
void fit_to_screen(QWidget* window);

// Installs once on the application: every top-level window is fitted to its screen as it is shown,
// and again when the program moves or resizes it while it is shown.
void install_screen_fit();

}  // namespace vorna
