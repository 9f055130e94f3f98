// The suppression files of the sanitizer suite hold only what lies wholly in a system library: every
// entry names a shared library of the system (never a function or a file of ours), and each says why
// it is there in the comment lines right above it.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace vorna {
namespace {

TEST(SanitizerSuppressions, OnlySystemLibrariesEachWithItsReason) {
    const std::regex library_entry(
        R"(^(leak|called_from_lib|alignment|vptr|function|undefined):lib[A-Za-z0-9_+.-]*\.so[0-9.]*$)");
    for (const char* name : {"lsan.supp", "ubsan.supp"}) {
        SCOPED_TRACE(name);
        std::istringstream file(test::read_text(std::string(VORNA_SOURCE_DIR) + "/tests/support/" + name));
        bool reason_above = false;
        int entries = 0;
        for (std::string line; std::getline(file, line);) {
            if (line.empty()) {
                reason_above = false;
            } else if (line[0] == '#') {
                reason_above = line.size() > 2;
            } else {
                ++entries;
                EXPECT_TRUE(std::regex_match(line, library_entry)) << line << ": not a system library";
                EXPECT_TRUE(reason_above) << line << ": no reason in the comment above it";
                EXPECT_EQ(line.find("vorna"), std::string::npos) << line;
            }
        }
        EXPECT_LE(entries, 10) << "a long list hides faults: mend ours, name the library's";
    }
}

}  // namespace
}  // namespace vorna
