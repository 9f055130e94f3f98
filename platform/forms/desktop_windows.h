// The desktop's top-level windows, for the window choosers: every window the window manager lists
// (X11 _NET_CLIENT_LIST) that is mapped, is nobody's transient and has a title. Without an X11
// display (Wayland, offscreen, no display) the list is empty.
//
// Threading: user-interface thread (it uses the application's display connection).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorna {

struct DesktopWindow {
    std::uint64_t id = 0;
    std::string title;  // UTF-8
};

std::vector<DesktopWindow> desktop_windows();

}  // namespace vorna
