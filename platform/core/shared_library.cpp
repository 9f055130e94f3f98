// Outside libraries opened by name on first use.
#include "platform/core/shared_library.h"

#include <dlfcn.h>

#include "platform/core/log.h"

namespace vorna {

SharedLibrary::SharedLibrary(const std::vector<std::string_view>& names) {
    for (std::string_view n : names) {
        const std::string file(n);
        if (name_.empty()) name_ = file;
        // Clears any older loader error, so the text read after a failed dlopen belongs to this
        // attempt.
        dlerror();
        // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded
        // later.
        handle_ = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (handle_) {
            name_ = file;
            error_.clear();
            return;
        }
        const char* why = dlerror();
        // dlerror may return null, which must not be assigned to a std::string.
        error_ = why ? why : "unknown reason";
    }
}

// The source is left with a null handle, so it reports itself as not loaded.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      name_(std::move(other.name_)),
      error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    // A handle held before is overwritten without dlclose, since routines bound from it may still
    // be called.
    handle_ = std::exchange(other.handle_, nullptr);
    name_ = std::move(other.name_);
    error_ = std::move(other.error_);
    return *this;
}

void* SharedLibrary::symbol(const char* routine) const {
    // dlsym with a null handle can search the whole program and find a routine of the same name
    // elsewhere, so an unloaded library answers nullptr itself.
    return handle_ ? ::dlsym(handle_, routine) : nullptr;
}

void throw_missing_routine(std::string_view what, std::string_view routine) {
    throw Error(453, "Can't find DLL entry point " + std::string(routine) + " in " + std::string(what));
}

void log_library_failure(std::string_view what, std::string_view failure) {
    write_debug_log(std::string(what) + ": " + std::string(failure));
}

}  // namespace vorna
