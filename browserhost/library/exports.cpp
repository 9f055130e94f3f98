// The four exports of libbrowserhost.so over the process-wide host registry.
#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#include "browserhost/browserhost.h"
#include "browserhost/host_registry.h"
#include "browserhost/library/qt_web_view_backend.h"

namespace vorna::browserhost {

namespace {

// The library's one registry (and its backend), made at the first call and freed when the library
// is unloaded, with every host still in it.
struct Library {
    QtWebViewBackend backend;
    HostRegistry registry{backend};
};

Library& library() {
    static Library instance;  // the process-wide registry the exports share
    return instance;
}

// The exports run on the QApplication's thread only.
bool on_ui_thread(const char* what) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) return true;
    std::fprintf(stderr, "[WebView2] %s called without an application or off its thread: ignored\n", what);
    return false;
}

HostHandle handle_of(void* host) { return reinterpret_cast<HostHandle>(host); }

}  // namespace

}  // namespace vorna::browserhost

using namespace vorna::browserhost;

BROWSERHOST_API void* CreateWebView2HostExW(std::uintptr_t parent, std::int32_t x, std::int32_t y,
                                            std::int32_t width, std::int32_t height,
                                            const char16_t* user_data_folder, const char16_t* initial_url) {
    if (!on_ui_thread("CreateWebView2HostExW")) return nullptr;
    return reinterpret_cast<void*>(
        library().registry.create(parent, x, y, width, height, user_data_folder, initial_url));
}

BROWSERHOST_API void NavigateWebView2W(void* host, const char16_t* url) {
    if (!on_ui_thread("NavigateWebView2W")) return;
    library().registry.navigate(handle_of(host), url);
}

BROWSERHOST_API void ResizeWebView2(void* host, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height) {
    if (!on_ui_thread("ResizeWebView2")) return;
    library().registry.resize(handle_of(host), x, y, width, height);
}

BROWSERHOST_API void DestroyWebView2Host(void* host) {
    if (!on_ui_thread("DestroyWebView2Host")) return;
    library().registry.destroy(handle_of(host));
}
