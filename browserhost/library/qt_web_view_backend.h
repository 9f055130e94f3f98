// The registry's backend on Qt WebEngine: the host window is a plain child widget of the parent, the
// environment a web-engine profile per user data folder, the controller a QWebEngineView filling the
// host window. Each step finishes on the next turn of the event loop, as the studio's browser did.
//
// Threading contract: user-interface thread (the QApplication's), like the registry.
#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

#include "browserhost/web_view_backend.h"

class QWebEngineProfile;

namespace vorna::browserhost {

class QtWebViewBackend final : public WebViewBackend {
public:
    QtWebViewBackend();
    ~QtWebViewBackend() override;

    std::uintptr_t create_host_window(std::uintptr_t parent, const Bounds& bounds) override;
    void move_host_window(std::uintptr_t host_window, const Bounds& bounds) override;
    bool host_window_exists(std::uintptr_t host_window) override;
    void destroy_host_window(std::uintptr_t host_window) override;
    bool create_environment(const std::u16string& user_data_folder, EnvironmentDone done) override;
    void post_host_created(std::uintptr_t host) override;
    void debug_output(std::string_view line) override;

    // The widget of a host window (nullptr when gone).
    QWidget* host_widget(std::uintptr_t host_window) const;

private:
    QWebEngineProfile* profile_for(const std::u16string& user_data_folder);
    // Makes the shared OpenGL context the web engine needs when the program did not ask for it at start.
    void share_opengl_contexts();

    std::map<std::uintptr_t, QPointer<QWidget>> windows_;
    std::uintptr_t last_window_ = 0;
    std::map<std::u16string, QPointer<QWebEngineProfile>> profiles_;
};

// The widget a parent handle names: a QWidget* of this process, else the widget whose native window
// id it is; nullptr for anything else. A pointer is compared with the live widgets before it is used.
QWidget* widget_of_parent(std::uintptr_t parent);

}  // namespace vorna::browserhost
