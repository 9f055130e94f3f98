// The web-view host registry: records, deferred environment and controller, and the four operations.
#include "browserhost/host_registry.h"

#include <utility>

namespace vorna::browserhost {

namespace {

// Host handles start high and step by 16, so that a small integer or a stray pointer-sized value is
// never taken for a host.
constexpr HostHandle kFirstHandle = 0x7A5F0000;
constexpr HostHandle kHandleStep = 16;

// The last two values are edges, not sizes: x 10, y 20, width 300, height 200 give {10, 20, 310,
// 220}.
Bounds bounds_of(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return {x, y, x + width, y + height};
}

// The web view fills its host window.
Bounds inside(const Bounds& b) { return {0, 0, b.width(), b.height()}; }

}  // namespace

// The text is copied, so a record can keep it after the caller's buffer is gone. Null and "" both
// come out empty, which lets later code test empty() alone.
std::u16string utf16_text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

HostRegistry::HostRegistry(WebViewBackend& backend) : backend_(backend) {}

HostRegistry::~HostRegistry() {
    std::lock_guard lock(mutex_);
    hosts_.clear();
}

// Takes no lock itself: the caller must hold mutex_ for as long as it uses the result. The table
// keeps ownership, and the pointer dies when the record is erased.
HostRecord* HostRegistry::find(HostHandle host) const {
    auto it = hosts_.find(host);
    return it == hosts_.end() ? nullptr : it->second.get();
}

bool HostRegistry::has(HostHandle host) const {
    std::lock_guard lock(mutex_);
    return find(host) != nullptr;
}

std::size_t HostRegistry::size() const {
    std::lock_guard lock(mutex_);
    return hosts_.size();
}

// When there is no such host, both outputs keep the values the caller gave them.
bool HostRegistry::state_of(HostHandle host, Bounds& bounds, bool& browser_ready) const {
    std::lock_guard lock(mutex_);
    const HostRecord* r = find(host);
    if (!r) return false;
    bounds = r->bounds;
    browser_ready = static_cast<bool>(r->controller);
    return true;
}

HostHandle HostRegistry::create(std::uintptr_t parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height, const char16_t* user_data_folder,
                                const char16_t* initial_url) {
    std::lock_guard lock(mutex_);
    const Bounds bounds = bounds_of(x, y, width, height);
    const std::uintptr_t window = backend_.create_host_window(parent, bounds);
    if (window == 0) {
        backend_.debug_output("[WebView2] Host window creation failed\n");
        return 0;
    }
    auto record = std::make_unique<HostRecord>();
    // The counter only moves forward, even when the environment then fails to start: after
    // 0x7A5F0000, a failed second create uses up 0x7A5F0010 and the next host gets 0x7A5F0020. A
    // late completion can therefore never reach a newer host by an old handle.
    last_handle_ = last_handle_ == 0 ? kFirstHandle : last_handle_ + kHandleStep;
    record->handle = last_handle_;
    record->host_window = window;
    record->bounds = bounds;
    record->user_data_folder = utf16_text(user_data_folder);
    record->initial_url = utf16_text(initial_url);
    // Copied out because the record is moved into the table next, while the completion and the
    // failure path still need its key.
    const HostHandle handle = record->handle;
    // The record is in the table before the environment is asked for, so that its completion always
    // finds it; an immediate failure takes it out again and leaves nothing behind.
    hosts_[handle] = std::move(record);
    const bool started =
        backend_.create_environment(hosts_[handle]->user_data_folder,
                                    [this, handle](bool ok, std::shared_ptr<BrowserEnvironment> environment) {
                                        environment_done(handle, ok, environment);
                                    });
    if (!started) {
        backend_.destroy_host_window(window);
        hosts_.erase(handle);
        return 0;
    }
    // Posted only once the environment request was accepted, so a failed create announces nothing.
    // It tells of the host, not of a ready browser.
    backend_.post_host_created(handle);
    return handle;
}

void HostRegistry::environment_done(HostHandle host, bool ok,
                                    const std::shared_ptr<BrowserEnvironment>& environment) {
    std::lock_guard lock(mutex_);
    if (!ok || !environment) {
        backend_.debug_output("[WebView2] Environment creation failed\n");
        return;  // the host stays registered without a browser
    }
    HostRecord* r = find(host);
    if (!r) return;  // destroyed meanwhile: the environment is let go
    // The record keeps no reference to the environment; only the handle travels on to the
    // controller's completion, which looks the host up afresh.
    environment->create_controller(r->host_window,
                                   [this, host](bool done_ok, std::unique_ptr<BrowserController> controller) {
                                       controller_done(host, done_ok, std::move(controller));
                                   });
}

void HostRegistry::controller_done(HostHandle host, bool ok, std::unique_ptr<BrowserController> controller) {
    std::lock_guard lock(mutex_);
    // After a failure the host stays registered without a controller, so navigate keeps storing
    // its URL as pending and resize still moves the window.
    if (!ok || !controller) {
        backend_.debug_output("[WebView2] Controller creation failed\n");
        return;
    }
    HostRecord* r = find(host);
    if (!r) {
        controller->close();  // its host is gone
        return;
    }
    r->controller = std::move(controller);
    // These are the record's current bounds, including any resize since create, and they are set
    // before the view is shown so that it first appears at the right size.
    r->controller->set_bounds(inside(r->bounds));
    r->controller->set_visible(true);
    // This may refer to pending_url itself, so that string is cleared only after navigate has used
    // it.
    const std::u16string& first = r->pending_url.empty() ? r->initial_url : r->pending_url;
    if (!first.empty()) r->controller->navigate(first);
    r->pending_url.clear();
}

void HostRegistry::navigate(HostHandle host, const char16_t* url) {
    std::lock_guard lock(mutex_);
    HostRecord* r = find(host);
    if (!r) return;
    std::u16string text = utf16_text(url);
    // An empty URL changes nothing: a navigation already pending stays pending.
    if (text.empty()) return;
    if (r->controller)
        r->controller->navigate(text);
    else
        r->pending_url = std::move(text);
}

void HostRegistry::resize(HostHandle host, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height) {
    std::lock_guard lock(mutex_);
    HostRecord* r = find(host);
    if (!r) return;
    r->bounds = bounds_of(x, y, width, height);
    // The window can vanish before its host does, for example when its parent widget is deleted,
    // hence the check. The record takes the new bounds either way.
    if (backend_.host_window_exists(r->host_window)) backend_.move_host_window(r->host_window, r->bounds);
    if (r->controller) r->controller->set_bounds(inside(r->bounds));
}

void HostRegistry::destroy(HostHandle host) {
    std::lock_guard lock(mutex_);
    auto it = hosts_.find(host);
    if (it == hosts_.end()) return;
    // The record leaves the table before anything is torn down. The mutex is recursive, so a call
    // arriving on this thread during the teardown gets in, but it finds no host and cannot destroy
    // it twice.
    std::unique_ptr<HostRecord> r = std::move(it->second);
    hosts_.erase(it);
    // The controller goes first, while the window that holds its view still exists.
    if (r->controller) {
        r->controller->close();
        r->controller.reset();
    }
    if (backend_.host_window_exists(r->host_window)) backend_.destroy_host_window(r->host_window);
}

}  // namespace vorna::browserhost
