// The tails window against the studio simulator: opening it asks the studio for the spot's tails, the
// studio's tail list fills it (sorted, paths without "__" left out), a rename goes out as
// CMD_TAIL_RENAME with the checked name, and a name that would add fields is never sent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "spot/elements/spot_element_windows_window.h"
#include "spot/elements/spot_tails.h"
#include "spot/main/spot_program_window.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/spot_demo_program.h"
#include "tests/support/test_support.h"
#include "tools/studiosim/spot_package.h"
#include "tools/studiosim/studio_sim.h"

#undef slots

namespace vorna {
namespace {

bool run_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    return test::pump_until(done, timeout_ms);
}

class SpotTailsWindow : public test::AppFolderFixture {
protected:
    // The last frame of the code after the sequence, waiting on the program's event loop.
    std::optional<studiosim::ReceivedFrame> frame_of(std::uint8_t code, std::uint64_t after = 0,
                                                     int ms = 5000) {
        std::optional<studiosim::ReceivedFrame> found;
        run_until(
            [&] {
                for (const studiosim::ReceivedFrame& f : sim->frames())
                    if (f.code == code && f.sequence > after) found = f;
                return found.has_value();
            },
            ms);
        return found;
    }
    void TearDown() override {
        program.reset();
        sim.reset();
        test::AppFolderFixture::TearDown();
    }
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<SpotProgram> program;
};

TEST_F(SpotTailsWindow, TheStudiosTailListFillsTheWindow) {
    studiosim::SimOptions so;
    so.package_extras = studiosim::spot_package_files(3, 4);
    sim = test::start_demo_studio(so);
    SpotProgramOptions o = test::demo_program_options(app(), sim->port());
    program = std::make_unique<SpotProgram>(std::move(o));
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(run_until([&] {
        for (const std::string& line : test::main_log_texts())
            if (line.find("Spot data loaded: 3 customers") != std::string::npos) return program->connected();
        return false;
    }));
    write_field(program->state().breaks.customer_table[1].slots[2].file_name, "acme.mp3");

    auto* windows = dynamic_cast<SpotElementWindowSet*>(program->ports().find<SpotElementWindows>());
    ASSERT_NE(windows, nullptr);
    windows->open_tails_window(1, 2);
    const auto asked = frame_of(CMD_TAIL_LIST);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->parameters, ";1;2");

    const int client = sim->clients().front();
    sim->send_command(client, CMD_TAIL_LIST,
                      "C:\\Spot\\acme__zeta.mp3\xFB"
                      "C:\\Spot\\acme.mp3");
    sim->send_command(client, CMD_TAIL_LIST_MORE, "C:\\Spot\\acme__alpha__2.mp3");
    sim->send_command(client, CMD_TAIL_LIST_END);
    QListWidget* list = windows->listacodini();
    ASSERT_TRUE(run_until([&] { return list->count() == 2 && list->item(0)->text() == "alpha__2"; }));
    EXPECT_EQ(list->item(1)->text().toStdString(), "zeta");
    EXPECT_EQ(windows->frmcodini()->windowTitle().toStdString(), "acme.mp3");
    windows->frmcodini()->grab().save(QString(VORNA_TEST_OUTPUT_DIR) + "/spot_tails_window.png");

    // Rename the first row: cut at its last "__".
    list->setCurrentRow(0);
    windows->tbcodini()->setText(" intro ");
    windows->frmcodini()->findChild<QPushButton*>("cmdcodinirinomina")->click();
    const auto renamed = frame_of(CMD_TAIL_RENAME);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->parameters, ";C:\\Spot\\acme__alpha__2.mp3;C:\\Spot\\acme__alpha__intro.mp3;1;2;");

    // A name with the field separator is refused and nothing goes out.
    windows->tbcodini()->setText("a;b");
    windows->frmcodini()->findChild<QPushButton*>("cmdcodinirinomina")->click();
    EXPECT_FALSE(frame_of(CMD_TAIL_RENAME, renamed->sequence, 300));

    // A click on a row's icon pre-listens that tail in the pre-listen window; on its text it does not.
    PrelistenWindow* prelisten = program->ports().find<PrelistenWindow>();
    ASSERT_NE(prelisten, nullptr);
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(second.left() + 60, second.center().y()));
    EXPECT_EQ(list->currentRow(), 1);
    auto shown = [prelisten] { return prelisten->window() && prelisten->window()->isVisible(); };
    EXPECT_FALSE(shown());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, second.center().y()));
    ASSERT_TRUE(run_until(shown));
    EXPECT_TRUE(test::log_mentions("acme__zeta.mp3"));
}

TEST(SpotTails, APathLeadingOutOfItsFolderIsNeverPrelistened) {
    const auto e = SpotTails::prelisten_element("C:\\Spot\\acme__zeta.mp3");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, element_kind::media_file);
    EXPECT_EQ(read_field(e->second_text), "C:\\Spot\\");
    EXPECT_EQ(read_field(e->file_name), "acme__zeta.mp3");
    for (const char* bad : {"C:\\Spot\\..\\..\\boot.ini", "../etc/passwd", "C:\\Spot\\", ""})
        EXPECT_FALSE(SpotTails::prelisten_element(bad)) << bad;
}

}  // namespace
}  // namespace vorna
