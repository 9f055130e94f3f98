// Fuzzing the command line: the input's zero-separated words as the arguments after the program name.
#include <string>
#include <vector>

#include "fuzz/harnesses.h"
#include "remote/process/command_line.h"

namespace vorna::fuzz {

void command_line(Input input) {
    std::vector<std::string> words{"VornaStudioRemote"};
    std::string_view rest = text_of(input);
    while (!rest.empty() && words.size() < 64) {
        const auto zero = rest.find('\0');
        words.emplace_back(rest.substr(0, zero));
        rest = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    (void)parse_command_line(static_cast<int>(argv.size()), argv.data());
}

}  // namespace vorna::fuzz
