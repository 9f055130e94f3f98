// Loading libbrowserhost.so and calling its exports.
#include "remote/media/browser_host_library.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QString>

#include "platform/core/log.h"

namespace vorna {

namespace {

// Finds the web-view host library at run time and forwards calls to its four exports. load tries
// the candidates in turn and keeps the function pointers of the first that has all four;
// create_view loads on demand. Until a load succeeds, create returns null and navigate, resize and
// destroy do nothing. Texts are converted from UTF-8 to UTF-16 for the library.
std::u16string utf16(const std::string& utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

// An empty text is passed as null. The result points into the caller's string, which must outlive
// its use.
const char16_t* or_null(const std::u16string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

std::vector<std::string> BrowserHostLibrary::default_candidates() {
    std::vector<std::string> out;
    // The program's folder is known only once the application object exists. For a program in
    // /opt/x/bin that folder is tried first, then /opt/x/bin/../lib, then the bare name by the
    // system's library search.
    if (QCoreApplication::instance()) {
        const std::string dir = QCoreApplication::applicationDirPath().toStdString();
        out.push_back(dir + "/libbrowserhost.so");
        out.push_back(dir + "/../lib/libbrowserhost.so");
    }
    out.push_back("libbrowserhost.so");
    return out;
}

bool BrowserHostLibrary::load(const std::vector<std::string>& candidates) {
    if (loaded()) return true;
    std::string why;
    for (const std::string& candidate : candidates) {
        // RTLD_NOW makes unresolved symbols fail here, where the next candidate can be tried,
        // instead of at a later call.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* e = ::dlerror();
            why = e ? e : candidate;
            continue;
        }
        auto bind = [&](const char* name) {
            void* f = ::dlsym(module, name);
            if (!f) why = candidate + ": no export " + name;
            return f;
        };
        auto create = reinterpret_cast<browserhost::CreateHostFn>(bind("CreateWebView2HostExW"));
        auto navigate = reinterpret_cast<browserhost::NavigateFn>(bind("NavigateWebView2W"));
        auto resize = reinterpret_cast<browserhost::ResizeFn>(bind("ResizeWebView2"));
        auto destroy = reinterpret_cast<browserhost::DestroyFn>(bind("DestroyWebView2Host"));
        if (!create || !navigate || !resize || !destroy) continue;  // the module stays loaded, unused
        // Members are set only once all four exports are found, so they never mix two libraries.
        path_ = candidate;
        create_ = create;
        navigate_ = navigate;
        resize_ = resize;
        destroy_ = destroy;
        return true;
    }
    // why holds the last failure only. Nothing records the failure, so a later call tries again.
    write_debug_log("Error on browserhost: the web-view host library cannot be loaded - " + why);
    return false;
}

void* BrowserHostLibrary::create(std::uintptr_t parent, int x, int y, int width, int height,
                                 const std::string& user_data_folder, const std::string& initial_url) {
    if (!create_) return nullptr;
    // Named locals keep the converted texts alive during the call.
    const std::u16string folder = utf16(user_data_folder), url = utf16(initial_url);
    return create_(parent, x, y, width, height, or_null(folder), or_null(url));
}

void* BrowserHostLibrary::create_view(std::uintptr_t parent, int x, int y, int width, int height,
                                      const std::string& url) {
    if (!load()) return nullptr;  // logged by the loader
    return create(parent, x, y, width, height, user_data_folder_, url);
}

void BrowserHostLibrary::navigate(void* host, const std::string& url) {
    if (!navigate_) return;
    const std::u16string u = utf16(url);
    navigate_(host, u.c_str());
}

void BrowserHostLibrary::resize(void* host, int x, int y, int width, int height) {
    if (resize_) resize_(host, x, y, width, height);
}

void BrowserHostLibrary::destroy(void* host) {
    if (destroy_) destroy_(host);
}

}  // namespace vorna
