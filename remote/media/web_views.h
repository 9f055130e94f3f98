// Port: the web views a window embeds (provided by the web-view host library, libbrowserhost.so,
// loaded on the first view).
//
// Threading contract: user-interface thread (the library's rule).
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class WebViews {
public:
    // CreateWebView2HostExW: a view in the parent window (its window id) showing the first page; the
    // host, or nullptr when the library cannot be loaded or makes no view.
    virtual void* create_view(std::uintptr_t parent, int x, int y, int width, int height,
                              const std::string& url) = 0;
    // NavigateWebView2W and ResizeWebView2 of a view made here.
    virtual void navigate_view(void* host, const std::string& url) = 0;
    virtual void resize_view(void* host, int x, int y, int width, int height) = 0;

protected:
    ~WebViews() = default;
};

}  // namespace vorna
