// The readable names of ports in the messages about missing ones.
#include "platform/core/port_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace vorna {

std::string PortNeeds::readable_type_name(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    constexpr std::string_view kNamespace = "vorna::";
    // Searching resumes where the prefix was erased, so nested names are shortened too:
    // "vorna::Box<vorna::Port>" becomes "Box<Port>".
    for (std::size_t at = name.find(kNamespace); at != std::string::npos; at = name.find(kNamespace, at))
        name.erase(at, kNamespace.size());
    return name;
}

}  // namespace vorna
