// The web-view host library libbrowserhost.so: a child window of the caller holding a web view,
// created, navigated, resized and destroyed through four C exports, bound by name by the programs
// that load it (dlopen and dlsym with these undecorated names).
//
// - parent: the window the host goes into, given either as the native window id of a widget of the
//   calling process (QWidget::winId()) or as that QWidget* itself, cast to an integer.
// - x, y, width, height: pixels in the parent's client area.
// - texts: zero-terminated UTF-16 (char16_t); a null or empty user data folder lets the web engine use
//   its default folder, a null or empty initial URL shows no first page.
// - the host handle: an opaque non-zero value, never reused while the library is loaded; a handle
//   that is not (or no longer) a host's makes the other three exports do nothing.
//
// When a host has been made, WM_HOST_CREATED (WM_APP+100, wParam = the host handle, lParam = 0) is
// posted to the calling program's message hub (the C function vorna_post_app_message that the program
// exports); the web view itself arrives later, on the caller's event loop. A navigation asked for
// before it has arrived is shown when it arrives (the last one asked for).
//
// The web engine needs shared OpenGL contexts: a program may set Qt::AA_ShareOpenGLContexts before it
// makes its QApplication; without it the first host makes the shared context (a program that seldom
// shows a web view need not pay for it at start).
//
// Threading contract: the exports are called on the thread of the process's QApplication, which owns
// the parent and runs its event loop; a call from another thread does nothing (and gives no host).
#pragma once

#include <cstdint>

#define BROWSERHOST_API extern "C" __attribute__((visibility("default")))

namespace vorna::browserhost {

inline constexpr std::uint32_t WM_HOST_CREATED = 0x8000 + 100;

// The name of the program's export through which the library posts WM_HOST_CREATED:
// void vorna_post_app_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam).
inline constexpr const char* kPostMessageExport = "vorna_post_app_message";

using CreateHostFn = void* (*)(std::uintptr_t parent, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, const char16_t* user_data_folder,
                               const char16_t* initial_url);
using NavigateFn = void (*)(void* host, const char16_t* url);
using ResizeFn = void (*)(void* host, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height);
using DestroyFn = void (*)(void* host);

}  // namespace vorna::browserhost

// The host window handle, or null when the host could not be made.
BROWSERHOST_API void* CreateWebView2HostExW(std::uintptr_t parent, std::int32_t x, std::int32_t y,
                                            std::int32_t width, std::int32_t height,
                                            const char16_t* user_data_folder, const char16_t* initial_url);
BROWSERHOST_API void NavigateWebView2W(void* host, const char16_t* url);
BROWSERHOST_API void ResizeWebView2(void* host, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height);
BROWSERHOST_API void DestroyWebView2Host(void* host);
