// Libraries opened by name on first use: routines bound from the library, a missing library or routine
// reported once and raised as run-time error 453 at the call.
#include <gtest/gtest.h>

#include <string.h>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/core/shared_library.h"
#include "support/test_support.h"

// Declared, never defined: no library has it (only its type is used).
extern "C" int vorna_routine_no_library_has(int);

namespace vorna {
namespace {

// Each X(name) entry is one routine to bind. strlen exists in the C library and the second name
// exists nowhere, so a single table shows a bound routine and a missing one side by side.
#define TEST_C_ROUTINES(X) X(strlen) X(vorna_routine_no_library_has)
VORNA_ROUTINE_TABLE(CRoutines, bind_c, TEST_C_ROUTINES)

class SharedLibraryTest : public test::AppFolderFixture {};

TEST_F(SharedLibraryTest, RoutinesAreBoundOnFirstUseAndAMissingOneRaisesAtItsCall) {
    set_program_name("VornaStudioRemote");
    // strlen gets bound below although the first name cannot load, so a name that fails must lead
    // on to the next one in the inner list.
    LazyLibraries<CRoutines> c("C library", {{"libno-such-name.so.1", "libc.so.6"}}, bind_c);
    EXPECT_TRUE(test::main_log_texts().empty()) << "nothing is opened before the first use";

    const CRoutines& routines = c.routines();
    ASSERT_NE(routines.strlen, nullptr);
    EXPECT_EQ(call_routine("C library", routines.strlen, "strlen", "four"), 4u);
    EXPECT_EQ(routines.vorna_routine_no_library_has, nullptr);
    std::string why;
    // One missing routine is enough to make the whole set unavailable, yet strlen stays bound and
    // callable.
    EXPECT_FALSE(c.available(&why));
    EXPECT_EQ(why, "missing routines: vorna_routine_no_library_has");
    try {
        // The null pointer has to be caught inside call_routine and turned into an Error; calling
        // through it would crash.
        call_routine("C library", routines.vorna_routine_no_library_has, "vorna_routine_no_library_has", 1);
        ADD_FAILURE() << "the call of a missing routine raises";
    } catch (const Error& e) {
        EXPECT_EQ(e.info().number, 453);
        EXPECT_EQ(e.info().description,
                  "Can't find DLL entry point vorna_routine_no_library_has in C library");
    }
    // A second query must add no second log line, which the comparison with a one-element list
    // checks.
    c.available();
    EXPECT_EQ(test::main_log_texts(),
              std::vector<std::string>{"C library: missing routines: vorna_routine_no_library_has"})
        << "reported once";
}

TEST_F(SharedLibraryTest, ALibraryThatDoesNotLoadIsReportedWithTheLoadersReason) {
    set_program_name("VornaStudioRemote");
    LazyLibraries<CRoutines> c("Codec", {{"libvorna-absent.so.3"}}, bind_c);
    std::string why;
    EXPECT_FALSE(c.available(&why));
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(why.rfind("libvorna-absent.so.3 could not be loaded - ", 0), 0u) << why;
    EXPECT_NE(why.find("libvorna-absent.so.3: cannot open shared object file"), std::string::npos) << why;
    // A failed load still yields a table, with null pointers in it.
    EXPECT_EQ(c.routines().strlen, nullptr);
    const auto lines = test::main_log_texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Codec: " + why);
}

}  // namespace
}  // namespace vorna
