// The main window's rectangle kept on the screen, for placing other windows beside it.
#pragma once

namespace vorna {

struct WindowBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A negative left or top becomes 0; a rectangle reaching past the screen's right (bottom) edge is
// narrowed (lowered) to end there. The main window's code passes its geometry in pixels and the size
// of the screen it is on (main_window_bounds).
inline WindowBounds clamp_window_bounds(WindowBounds b, int screen_width, int screen_height) {
    if (b.left < 0) b.left = 0;
    if (b.top < 0) b.top = 0;
    if (b.left + b.width > screen_width) b.width = screen_width - b.left;
    if (b.top + b.height > screen_height) b.height = screen_height - b.top;
    return b;
}

}  // namespace vorna
