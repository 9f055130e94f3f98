// What the host registry asks of the web engine and the window system: the host window, the browser
// environment (a storage profile) and the controller (the web view in the host window), each step
// finishing later through its completion. The library runs on the Qt WebEngine backend; the tests run
// the registry on a fake one that completes when the test says.
//
// Threading contract: every member is called on the user-interface thread, and the completions are
// called there too, from its event loop, never from inside the call that started them (a backend that
// finishes at once still defers the completion).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vorna::browserhost {

// A rectangle as the caller gave it: right = left + width, bottom = top + height.
struct Bounds {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool operator==(const Bounds&) const = default;
};

// The web view in a host window. Releasing it (destroying the object) neither closes the view nor
// touches the window system; close() does.
class BrowserController {
public:
    virtual ~BrowserController() = default;
    // The web view's place inside its host window.
    virtual void set_bounds(const Bounds& bounds) = 0;
    virtual void set_visible(bool visible) = 0;
    virtual void navigate(const std::u16string& url) = 0;
    virtual void close() = 0;
};

using ControllerDone = std::function<void(bool ok, std::unique_ptr<BrowserController> controller)>;

// The browser environment of one user data folder.
class BrowserEnvironment {
public:
    virtual ~BrowserEnvironment() = default;
    // Starts making the web view in the host window; done follows later.
    virtual void create_controller(std::uintptr_t host_window, ControllerDone done) = 0;
};

using EnvironmentDone = std::function<void(bool ok, std::shared_ptr<BrowserEnvironment> environment)>;

class WebViewBackend {
public:
    virtual ~WebViewBackend() = default;
    // A visible child window of the parent at the bounds; 0 when it cannot be made (no such parent).
    virtual std::uintptr_t create_host_window(std::uintptr_t parent, const Bounds& bounds) = 0;
    virtual void move_host_window(std::uintptr_t host_window, const Bounds& bounds) = 0;
    // Whether the window still exists (a window goes with its parent).
    virtual bool host_window_exists(std::uintptr_t host_window) = 0;
    virtual void destroy_host_window(std::uintptr_t host_window) = 0;
    // Starts making the environment of the folder ("" = the engine's default); false when that fails
    // at once (done is then never called).
    virtual bool create_environment(const std::u16string& user_data_folder, EnvironmentDone done) = 0;
    // WM_HOST_CREATED (host handle) to the program that owns the parent.
    virtual void post_host_created(std::uintptr_t host) = 0;
    // One line of the library's debugger output ("[WebView2] Host window creation failed").
    virtual void debug_output(std::string_view line) = 0;
};

}  // namespace vorna::browserhost
