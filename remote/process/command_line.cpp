// Parsing the command line.
#include "remote/process/command_line.h"

#include <charconv>
#include <set>
#include <string_view>

namespace vorna {

namespace {
// The whole text must be the number: "12x", a leading blank or a "+" fails, and so does a value
// that T cannot hold. An unsigned T also refuses a minus sign.
template <class T>
bool number_of(std::string_view text, T& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Qt's own command-line options (QGuiApplication and QApplication), written with one dash or two.
constexpr std::string_view kQtOptionsWithValue[] = {"platform",
                                                    "platformpluginpath",
                                                    "platformtheme",
                                                    "plugin",
                                                    "qwindowgeometry",
                                                    "geometry",
                                                    "qwindowtitle",
                                                    "title",
                                                    "qwindowicon",
                                                    "icon",
                                                    "session",
                                                    "display",
                                                    "name",
                                                    "style",
                                                    "stylesheet",
                                                    "qmljsdebugger"};
constexpr std::string_view kQtFlags[] = {"reverse", "testability", "nograb", "dograb", "widgetcount", "sync"};

// How many arguments a Qt option at argv[i] takes up (itself and its value); 0 when it is none.
int qt_option_length(std::string_view a, bool has_next) {
    // Two characters are required because a[1] is read next. A bare "--" leaves an empty key,
    // which matches no option.
    if (a.size() < 2 || a[0] != '-') return 0;
    a.remove_prefix(a[1] == '-' ? 2 : 1);
    const auto equals = a.find('=');
    const std::string_view key = a.substr(0, equals);
    for (std::string_view o : kQtOptionsWithValue) {
        if (key != o) continue;
        if (equals != std::string_view::npos) return 1;
        // A value option standing last has no value to take, so it counts as none and
        // parse_command_line reports it as unknown.
        return has_next ? 2 : 0;
    }
    // Flags are compared with the whole text, so "--sync=1" is not taken as one.
    for (std::string_view f : kQtFlags)
        if (a == f) return 1;
    return 0;
}
}  // namespace

// Stops at the first problem with error set; fields read before it keep their values, so callers
// must look at error first.
CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine c;
    std::set<std::string_view> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Each of ours once: a second --app-dir would leave it open which folder is meant.
        const bool ours = a == "--app-dir" || a == "--post" || a == "--demo-connect" || a == "--demo-port";
        // The set holds views into argv, which outlives it. Only our own options are counted; Qt's
        // may be repeated.
        if (ours && !seen.insert(a).second) {
            c.error = std::string(a) + " is given more than once";
            return c;
        }
        if (a == "--app-dir") {
            // The next argument is taken as the folder whatever it looks like, even when it begins
            // with a dash.
            if (i + 1 >= argc || argv[i + 1][0] == 0) {
                c.error = "--app-dir needs a folder";
                return c;
            }
            c.app_dir = argv[++i];
        } else if (a == "--post") {
            // The count is tested first, so argv is not read past its end. The message number is
            // unsigned and refuses "-1", while the wParam is signed and accepts it.
            if (i + 2 >= argc || !number_of(argv[i + 1], c.post_number) ||
                !number_of(argv[i + 2], c.post_wparam)) {
                c.error = "--post needs a message number and a wParam";
                return c;
            }
            c.post = true;
            // Skips the two values; the loop's own step then passes "--post" itself.
            i += 2;
        } else if (a == "--demo-connect") {
            c.demo_connect = true;
        } else if (a == "--demo-port") {
            // The 16-bit type already refuses 70000. 0 is refused here because in demo_port it
            // means that no port was given.
            if (i + 1 >= argc || !number_of(argv[i + 1], c.demo_port) || c.demo_port == 0) {
                c.error = "--demo-port needs a port from 1 to 65535";
                return c;
            }
            ++i;
        } else if (const int n = qt_option_length(a, i + 1 < argc); n > 0) {
            // n counts the option itself, which the loop's step covers, so "-platform xcb" (n = 2)
            // skips one more.
            i += n - 1;  // Qt's own: QApplication takes it
        } else {
            c.error = "unknown argument " + std::string(a);
            return c;
        }
    }
    return c;
}

}  // namespace vorna
