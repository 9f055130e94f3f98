// Outside libraries opened by name when they are first needed, with their routines bound by name, so
// that a program does not load a library (and everything that library pulls in) before it uses it.
//
// A routine table is a struct with one pointer per routine, typed by the library's own declaration,
// written from one list of names with the function that binds it:
//
//     #define CURL_ROUTINES(X) X(curl_easy_init) X(curl_easy_cleanup) ...
//     VORNA_ROUTINE_TABLE(CurlRoutines, bind_curl, CURL_ROUTINES)
//
// A LazyLibraries object opens the libraries and fills the table on its first use; callers go through
// call_routine, which raises run-time error 453 ("Can't find DLL entry point") at the call of a routine
// that is missing, as the convention has it.
//
// Threading contract: any thread. A LazyLibraries object opens its libraries once (std::call_once);
// afterwards the table is only read.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/errors.h"

namespace vorna {

// One member of a routine table, and its binding (inside a function with `table`, `libraries` and the
// text `missing`, which collects the names of routines none of the libraries has).
#define VORNA_ROUTINE_SLOT(name) decltype(&::name) name = nullptr;
#define VORNA_ROUTINE_BIND(name)                                  \
    if (!::vorna::bind_routine(table.name, #name, libraries)) {   \
        missing += missing.empty() ? "missing routines: " : ", "; \
        missing += #name;                                         \
    }

// A function named like the routine that calls it through the table `table()` (a function returning
// the routine table), raising the error of a missing routine; `what` names the library in the error.
// The struct `Table` of the routines of the list, and `std::string bind(Table&, const
// std::vector<SharedLibrary>&)`, which fills it and gives the names none of the libraries has.
#define VORNA_ROUTINE_TABLE(Table, bind, LIST)                                                    \
    struct Table {                                                                                \
        LIST(VORNA_ROUTINE_SLOT)                                                                  \
    };                                                                                            \
    inline std::string bind(Table& table, const std::vector<::vorna::SharedLibrary>& libraries) { \
        std::string missing;                                                                      \
        LIST(VORNA_ROUTINE_BIND)                                                                  \
        return missing;                                                                           \
    }

#define VORNA_ROUTINE_CALL(what, table, name)                                                 \
    template <class... Args>                                                                  \
    decltype(auto) name(Args&&... args) {                                                     \
        return ::vorna::call_routine(what, table().name, #name, std::forward<Args>(args)...); \
    }

// One shared library opened by one of its file names (tried in order, then left open for the whole
// run); empty handle and the loader's message when none opened.
class SharedLibrary {
public:
    SharedLibrary() = default;
    explicit SharedLibrary(const std::vector<std::string_view>& names);
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary() = default;  // kept open: routines bound from it may still be called at exit

    bool loaded() const { return handle_ != nullptr; }
    const std::string& name() const { return name_; }    // the name that opened, or the first tried
    const std::string& error() const { return error_; }  // why none opened
    // The routine's address, nullptr when the library is not loaded or has no such routine.
    void* symbol(const char* routine) const;

private:
    void* handle_ = nullptr;
    std::string name_;
    std::string error_;
};

// "<what>: <failure>" to the main log (LazyLibraries calls it once, from its one load).
void log_library_failure(std::string_view what, std::string_view failure);

// A routine table filled from a set of libraries on its first use. `Routines` lists the pointers;
// `bind` assigns each from the libraries and returns what is missing ("" when nothing is).
template <class Routines>
class LazyLibraries {
public:
    using Binder = std::string (*)(Routines& table, const std::vector<SharedLibrary>& libraries);
    // `names` per library: the file names to try.
    LazyLibraries(std::string_view what, std::vector<std::vector<std::string_view>> names, Binder bind)
        : what_(what), names_(std::move(names)), bind_(bind) {}

    // The table, its libraries loaded and routines bound on the first call. A library that does not
    // load, or a routine that none has, is logged once ("<what>: <library> could not be loaded -
    // <reason>", "<what>: missing routines: <names>").
    const Routines& routines() {
        std::call_once(once_, [this] { load(); });
        return table_;
    }
    // Whether every library loaded and every routine was found; the reason in `why` when not.
    bool available(std::string* why = nullptr) {
        routines();
        if (why) *why = failure_;
        return failure_.empty();
    }

private:
    void load() {
        for (const auto& names : names_) {
            SharedLibrary library(names);
            if (!library.loaded() && failure_.empty())
                failure_ = library.name() + " could not be loaded - " + library.error();
            libraries_.push_back(std::move(library));
        }
        const std::string missing = bind_(table_, libraries_);
        if (failure_.empty()) failure_ = missing;
        if (!failure_.empty()) log_library_failure(what_, failure_);
    }

    std::string what_;
    std::vector<std::vector<std::string_view>> names_;
    Binder bind_;
    std::once_flag once_;
    std::vector<SharedLibrary> libraries_;
    Routines table_{};
    std::string failure_;
};

// Binds `slot` to the routine of that name from the first library that has it; false when none has.
template <class F>
bool bind_routine(F*& slot, const char* routine, const std::vector<SharedLibrary>& libraries) {
    for (const SharedLibrary& library : libraries) {
        if (void* address = library.symbol(routine)) {
            slot = reinterpret_cast<F*>(address);
            return true;
        }
    }
    slot = nullptr;
    return false;
}

// The error a call of a routine that was not bound raises.
[[noreturn]] void throw_missing_routine(std::string_view what, std::string_view routine);

// Calls the bound routine, or raises the error of a missing one.
template <class F, class... Args>
decltype(auto) call_routine(std::string_view what, F* routine, const char* name, Args&&... args) {
    if (!routine) throw_missing_routine(what, name);
    return routine(std::forward<Args>(args)...);
}

}  // namespace vorna
