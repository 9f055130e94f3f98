// Every menu command and list pop-up of the running main program, logged in at the studio simulator,
// reaches a part that handles it: the log names no part "not built yet" and no command "not handled"
// afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/text/text_cipher.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/main_window.h"
#include "remote/records/window_messages.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

TEST(MainWiringAudit, EveryMenuCommandAndListPopupReachesABuiltPart) {
    QStandardPaths::setTestModeEnabled(true);
    const std::string previous = app_folder();
    test::TempFolder folder("mainaudit");
    const std::string app = folder.path() + "app/";
    {
        studiosim::SimOptions so;
        so.password = encipher_text("demo", kDefaultTextCipherKey);
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        studiosim::StudioSim sim(so);
        ASSERT_TRUE(sim.start());
        auto program = make_remote_program(test::quiet_program_options(app));
        ASSERT_TRUE(program->start());
        test::connect_to_local_studio(*program, sim.port());
        ASSERT_TRUE(test::pump_until(
            [] { return test::read_text(debug_log_path()).find("Speech voices") != std::string::npos; },
            10000));
        MainWindow& w = *program->main_window();
        for (int page = 1; page <= 5; ++page) {
            w.show_page(page);
            w.maintab_Change();
            test::pump();
        }
        // The menu, but for the clean-up, the end, the log sender and the support tools.
        for (int id : {101, 103, 200, 201, 202, 501, 601, 602, 700, 701, 702, 703, 214, 802}) {
            w.Win_1_MenuEvent(id);
            test::pump();
        }
        for (int list = 0; list < 30; ++list) {
            post_message(WM_APP_LIST_COMMAND, list, 0);
            test::pump();
        }
        const std::string text = test::read_text(debug_log_path());
        std::vector<std::string> unbuilt;
        for (const char* mark : {"is not built yet", "Menu command not handled", "List command not handled"}) {
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
                const std::size_t start = text.rfind('\n', at);
                const std::size_t end = text.find('\n', at);
                unbuilt.push_back(text.substr(start + 1, end == std::string::npos ? end : end - start - 1));
            }
        }
        EXPECT_TRUE(unbuilt.empty()) << testing::PrintToString(unbuilt);
    }
    set_app_folder(previous);
}

}  // namespace
}  // namespace vorna
