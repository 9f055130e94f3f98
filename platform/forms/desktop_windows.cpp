// The desktop's top-level windows through the X11 connection of the application.
#include "platform/forms/desktop_windows.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/core/log.h"

#if defined(VORNA_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace vorna {

#if defined(VORNA_HAVE_XCB)

namespace {

// Answers one question, which titled windows are on the desktop, by asking the X server over the
// connection the application already holds. desktop_windows() reads the window manager's client
// list from the root window, then drops unmapped, transient and untitled windows one by one. Each
// request is sent and its reply awaited before the next step, and replies are freed by this
// deleter because XCB allocates them with malloc. Builds without XCB get a version that returns an
// empty list.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// The 0 asks the server to create a name it does not know yet, so XCB_ATOM_NONE comes back when
// the request itself fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A text property of a window, as it is stored (UTF-8 for _NET_WM_NAME, Latin-1 for WM_NAME).
std::string text_property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    // The length counts 32-bit units: 256 units read at most 1024 bytes of the text. The first 0
    // keeps the property on the window after reading.
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, w, property, type, 0, 256);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    // A property the window does not have comes back with format 0, so it ends here as an empty
    // text too.
    if (!reply || reply->format != 8) return {};
    const int length = xcb_get_property_value_length(reply.get());
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(length));
}

// Latin-1 codes equal the first 256 Unicode code points, so a byte from 0x80 up becomes two UTF-8
// bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
std::string latin1_to_utf8(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// Strips spaces and NUL bytes from the end but only spaces from the front. A text of nothing else
// becomes empty, which makes desktop_windows() leave the window out.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    return text.substr(start);
}

}  // namespace

std::vector<DesktopWindow> desktop_windows() {
    std::vector<DesktopWindow> windows;
    auto* app = qGuiApp;
    // The interface is null when Qt runs on another platform plugin than X11, and the list then
    // stays empty.
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return windows;
    try {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen) return windows;
        const xcb_atom_t client_list = atom(c, "_NET_CLIENT_LIST");
        const xcb_atom_t net_name = atom(c, "_NET_WM_NAME");
        const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
        if (client_list == XCB_ATOM_NONE) return windows;
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(c, 0, screen->root, client_list, XCB_ATOM_WINDOW, 0, 4096);
        Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(c, cookie, nullptr));
        if (!list || list->format != 32) return windows;
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        // The value length is in bytes and each window id takes four: 40 bytes are 10 windows.
        const int count = xcb_get_property_value_length(list.get()) / 4;
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = ids[i];
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
            // A window can close between the list request and this one; its reply is then null and
            // it is skipped like an unmapped one.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            Reply<xcb_get_property_reply_t> transient(xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr));
            if (transient && xcb_get_property_value_length(transient.get()) >= 4 &&
                *static_cast<const xcb_window_t*>(xcb_get_property_value(transient.get())) != XCB_WINDOW_NONE)
                continue;
            std::string title =
                net_name != XCB_ATOM_NONE ? text_property(c, w, net_name, utf8) : std::string();
            // The older WM_NAME is read when the UTF-8 name is missing or empty.
            if (title.empty()) title = latin1_to_utf8(text_property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
            title = trimmed(title);
            if (!title.empty()) windows.push_back({w, title});
        }
    } catch (...) {
        write_debug_log("Error on ProcListaFinestre");
    }
    return windows;
}

#else

std::vector<DesktopWindow> desktop_windows() { return {}; }

#endif

}  // namespace vorna
