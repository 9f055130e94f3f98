// The web-view host library (libbrowserhost.so) as the program loads it: by name at run time, its
// four exports bound by name, texts handed over as UTF-16.
//
// The library is looked for beside the program, then in the build tree's library folder (../lib),
// then by the system's search rules. It stays loaded for the rest of the run.
//
// Threading contract: load and the four calls run on the user-interface thread (the library's rule).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "browserhost/browserhost.h"
#include "remote/media/web_views.h"

namespace vorna {

class BrowserHostLibrary final : public WebViews {
public:
    // user_data_folder: the views' profile folder ("" the library's own choice).
    BrowserHostLibrary() = default;
    explicit BrowserHostLibrary(std::string user_data_folder) : user_data_folder_(std::move(user_data_folder)) {}

    // The places load tries, in order.
    static std::vector<std::string> default_candidates();

    // Loads the first candidate that opens and has all four exports; false (and a log line naming
    // what failed) when none does. A second call after success does nothing.
    bool load(const std::vector<std::string>& candidates = default_candidates());
    bool loaded() const { return create_ != nullptr; }
    const std::string& path() const { return path_; }

    // The exports; texts are UTF-8. A call before a successful load does nothing (create gives null).
    void* create(std::uintptr_t parent, int x, int y, int width, int height,
                 const std::string& user_data_folder, const std::string& initial_url);
    void navigate(void* host, const std::string& url);
    void resize(void* host, int x, int y, int width, int height);
    void destroy(void* host);

    // WebViews: the library loaded from the default places on the first view.
    void* create_view(std::uintptr_t parent, int x, int y, int width, int height, const std::string& url) override;
    void navigate_view(void* host, const std::string& url) override { navigate(host, url); }
    void resize_view(void* host, int x, int y, int width, int height) override {
        resize(host, x, y, width, height);
    }

private:
    std::string user_data_folder_;
    std::string path_;
    browserhost::CreateHostFn create_ = nullptr;
    browserhost::NavigateFn navigate_ = nullptr;
    browserhost::ResizeFn resize_ = nullptr;
    browserhost::DestroyFn destroy_ = nullptr;
};

}  // namespace vorna
