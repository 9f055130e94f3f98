// The spot program with its studio link: --demo-connect against the studio simulator logs in with
// 236, fetches and unpacks the package and logs the customers and breaks it loaded; save-and-send
// then reaches the simulator; a studio configuration of another version is told and the program runs on.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTabWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/records/command_codes.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/studiolink/spot_studio_link.h"
#include "spot_sim_fixture.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/spot_package.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

bool logged(const std::string& text) {
    for (const std::string& line : test::main_log_texts())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Runs the program's event loop until done() holds (at most timeout_ms).
bool run_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    return test::pump_until(done, timeout_ms);
}

using SpotProgramLinkTest = test::SpotSimFixture;

TEST_F(SpotProgramLinkTest, DemoConnectLoadsThePackageAndSaveAndSendReachesTheStudio) {
    auto program = start_program(studiosim::spot_package_files(12, 24));
    ASSERT_TRUE(run_until([] { return logged("Spot data loaded: 12 customers, 24 breaks"); }));
    const auto login = sim->wait_for_code(CMD_LOGIN_SPOT);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->parameters, "VornaSpotRemote;" + spot_remote_identity().version);
    EXPECT_TRUE(program->connected());

    write_field(program->state().breaks.customer_table[3].notes, "paid");
    program->state().spot.customers_modified = kModified;
    program->save_and_send();
    std::optional<studiosim::ReceivedFrame> offer;
    ASSERT_TRUE(run_until([&] {
        return (offer = sim->wait_for_code(CMD_FILE_OFFER, std::chrono::milliseconds(1))).has_value();
    }));
    const std::string name = offer->parameters.substr(0, offer->parameters.find(';'));
    EXPECT_EQ(name.size(), 16u);
    ASSERT_TRUE(run_until([&] { return sim->upload(name).has_value(); }));
    EXPECT_EQ(program->state().spot.customers_modified, 0);

    // Closing the window while connected only disconnects.
    bool cancel = false;
    program->Win_1_Close(cancel);
    EXPECT_TRUE(cancel);
    ASSERT_TRUE(run_until([&] { return !program->connected(); }));
    EXPECT_EQ(program->close_request(), "");
    program->finish();
}

// The operator's window follows the login: the pages and the connected-only commands come alive once
// the studio has accepted the program, and a connected-only command then runs.
TEST_F(SpotProgramLinkTest, TheMainWindowComesAliveWithTheLogin) {
    auto program = start_program(studiosim::spot_package_files(3, 4));
    SpotMainWindow& w = *program->main_window();
    auto action = [&w](int id) { return w.menu_bar()->findChild<QAction*>(QString::number(id)); };
    ASSERT_NE(action(304), nullptr);
    EXPECT_FALSE(w.maintab()->isEnabled());
    EXPECT_FALSE(action(304)->isEnabled());
    ASSERT_TRUE(run_until([] { return logged("Spot data loaded: 3 customers, 4 breaks"); }));
    EXPECT_TRUE(program->connected());
    EXPECT_TRUE(w.maintab()->isEnabled());
    EXPECT_TRUE(action(304)->isEnabled());
    // Menu 304 saves, packs and offers the data to the studio.
    action(304)->trigger();
    ASSERT_TRUE(run_until(
        [&] { return sim->wait_for_code(CMD_FILE_OFFER, std::chrono::milliseconds(1)).has_value(); }));
    program->finish();
}

TEST_F(SpotProgramLinkTest, AStudioConfigurationOfAnotherVersionIsToldAndTheProgramRunsOn) {
    auto package = studiosim::spot_package_files(2, 2);
    package["VornaStudiocfg.tmp"] = std::string("\x14\xAE\xE7\x3F", 4) + std::string(50076, '\0');  // 1.81
    auto program = start_program(package);
    ASSERT_TRUE(run_until([] { return logged("Spot data loaded: 2 customers, 2 breaks"); }));
    EXPECT_EQ(program->close_request(), "");
    EXPECT_TRUE(program->connected());
    program->finish();
}

}  // namespace
}  // namespace vorna
