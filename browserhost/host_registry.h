// The process-wide registry of web-view hosts: one record per host, keyed by the host handle the
// caller holds, and what the four exports do with them.
//
// A host goes through: registered without a browser (after create) -> browser ready (the controller
// arrived: bounds set, visible, first page loading) -> destroyed. The environment and the controller
// arrive through completions that name their host by its handle and look it up again, so a
// completion for a host destroyed meanwhile touches nothing (a controller that arrives for it is
// closed). What the caller asks for before the browser is ready is kept in the record and applied
// when it arrives: the last navigation (else the initial URL) and the last bounds.
//
// Threading contract: every member is called on the user-interface thread (the exports check it).
// The mutex guards the table for the whole of each member's work, backend calls included; it is
// recursive so that a completion arriving while a member runs (a backend's own event processing)
// cannot deadlock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "browserhost/web_view_backend.h"

namespace vorna::browserhost {

using HostHandle = std::uintptr_t;

// One host (WebView2Wrapper in the studio's library).
struct HostRecord {
    HostHandle handle = 0;
    std::uintptr_t host_window = 0;  // the backend's window
    Bounds bounds;                   // the rectangle last given by create or resize
    std::u16string user_data_folder;
    std::u16string initial_url;
    std::u16string pending_url;                     // a navigation asked for before the browser was ready
    std::unique_ptr<BrowserController> controller;  // empty until it has arrived
};

class HostRegistry {
public:
    explicit HostRegistry(WebViewBackend& backend);
    // Frees every record still there: releases the controllers (without closing them) and leaves the
    // windows alone, as at the library's unloading.
    ~HostRegistry();
    HostRegistry(const HostRegistry&) = delete;
    HostRegistry& operator=(const HostRegistry&) = delete;

    // CreateWebView2HostExW: the new host's handle, 0 on failure (nothing is then left behind).
    HostHandle create(std::uintptr_t parent, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, const char16_t* user_data_folder, const char16_t* initial_url);
    // NavigateWebView2W: at once when the browser is ready, else when it arrives.
    void navigate(HostHandle host, const char16_t* url);
    // ResizeWebView2: the bounds are stored and the host window moved; the web view follows when the
    // browser is ready (else it takes them when it arrives).
    void resize(HostHandle host, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // DestroyWebView2Host: closes the controller, destroys the window, frees the record.
    void destroy(HostHandle host);

    // What the tests look at.
    bool has(HostHandle host) const;
    std::size_t size() const;
    // A copy of the record's bounds and whether its browser is ready; false when there is no such host.
    bool state_of(HostHandle host, Bounds& bounds, bool& browser_ready) const;

private:
    void environment_done(HostHandle host, bool ok, const std::shared_ptr<BrowserEnvironment>& environment);
    void controller_done(HostHandle host, bool ok, std::unique_ptr<BrowserController> controller);
    HostRecord* find(HostHandle host) const;

    WebViewBackend& backend_;
    mutable std::recursive_mutex mutex_;
    std::map<HostHandle, std::unique_ptr<HostRecord>> hosts_;
    HostHandle last_handle_ = 0;
};

// The UTF-16 text of a zero-terminated pointer, "" for nullptr.
std::u16string utf16_text(const char16_t* text);

}  // namespace vorna::browserhost
