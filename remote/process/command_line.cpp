// Parsing the command line.
#include "remote/process/command_line.h"

#include <charconv>
#include <string_view>

namespace vorna {

namespace {
template <class T>
bool number_of(std::string_view text, T& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}
}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--app-dir") {
            if (i + 1 >= argc) {
                c.error = "--app-dir needs a folder";
                return c;
            }
            c.app_dir = argv[++i];
        } else if (a == "--post") {
            if (i + 2 >= argc || !number_of(argv[i + 1], c.post_number) ||
                !number_of(argv[i + 2], c.post_wparam)) {
                c.error = "--post needs a message number and a wParam";
                return c;
            }
            c.post = true;
            i += 2;
        } else if (a == "--demo-connect") {
            c.demo_connect = true;
        } else if (a == "--demo-port") {
            if (i + 1 >= argc || !number_of(argv[i + 1], c.demo_port) || c.demo_port == 0) {
                c.error = "--demo-port needs a port from 1 to 65535";
                return c;
            }
            ++i;
        } else {
            c.error = "unknown argument " + std::string(a);
            return c;
        }
    }
    return c;
}

}  // namespace vorna
