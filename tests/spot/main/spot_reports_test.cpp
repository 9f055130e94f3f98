// The reports in the spot program: the template of menu command 216 opens the schedule template in the
// editor, and a customer's schedule report fills the template into the editor under the report's own name in
// Temp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QCheckBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include "platform/core/clock.h"
#include "platform/forms/grab.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/songs/csv_export_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_menu.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_reports_window.h"
#include "spot/reports/customer_reports.h"
#include "spot/reports/rtf_editor_window.h"
#include "spot/studiolink/spot_studio.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tests/spot/main/spot_program_fixture.h"

#undef slots

namespace vorna {
namespace {

class SpotReportsTest : public test::SpotProgramFixture {
protected:
    void SetUp() override {
        test::SpotProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        test::write_text(
            app() + "Download/Sequences/PrintItem.rtf",
            test::read_text(std::string(VORNA_SOURCE_DIR) + "/tests/spot/reports/data/PrintItem.rtf"));
        SpotState& state = program->state();
        state.breaks.customer_table.resize(2);
        customer_record& c = state.breaks.customer_table[1];
        write_field(c.name, "Acme/Foods");
        c.slots[1].kind = element_kind::media_file;
        write_field(c.slots[1].file_name, "C:\\Spots\\acme.mp3");
        c.slots[1].validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
        state.breaks.sequence_table.resize(1);
        state.breaks.sequence_table[0].time_of_day = 7 * 3600;
        state.breaks.sequence_table[0].slots[1] = c.slots[1];
    }
};

TEST_F(SpotReportsTest, MenuOpensTheTemplateAndTheReportFillsIt) {
    // Menu command 216 (it acts only while connected) opens the template through the program's port.
    SpotReportWindows* port = program->ports().find<SpotReportWindows>();
    ASSERT_NE(port, nullptr);
    port->open_template(app() + "Download/Sequences/PrintItem.rtf", "Schedule template");
    RtfEditorWindow& editor = program->reports()->editor();
    ASSERT_NE(editor.formrtf(), nullptr);
    EXPECT_TRUE(editor.formrtf()->isVisible());
    EXPECT_EQ(editor.file_name(), app() + "Download/Sequences/PrintItem.rtf");
    EXPECT_NE(from_qstring(editor.formrtf()->windowTitle())
                  .find(" - " + app() + "Download/Sequences/PrintItem.rtf"),
              std::string::npos);
    EXPECT_NE(editor.rtfeditor()->toPlainText().indexOf("%schedule%"), -1);

    const std::int32_t today = today_day_number();
    port->stampacliente(1, 1, today, today + 2, "Download/Sequences/PrintItem.rtf");
    const QString text = editor.rtfeditor()->toPlainText();
    EXPECT_NE(text.indexOf("Customer: Acme/Foods"), -1) << from_qstring(text);
    EXPECT_NE(text.indexOf("07:00 - "), -1);
    EXPECT_EQ(text.indexOf("%schedule%"), -1);
    // The report's own file stays in Temp, whatever the customer's name holds.
    EXPECT_EQ(editor.file_name().rfind(app() + "Temp/", 0), 0u);
    EXPECT_EQ(editor.file_name().find('/', (app() + "Temp/").size()), std::string::npos);
}

TEST_F(SpotReportsTest, TheCustomersCsvThroughTheChooserMatchesTheGoldenFile) {
    SpotState& state = program->state();
    state.breaks.customer_table.resize(4);
    const char* names[] = {"", " Acme/Foods ", "=HYPERLINK(\"x\")", "Beta \"Best\""};
    const char* genres[] = {"", "Food", "-1+1", "@Cars"};
    for (int c = 1; c <= 3; ++c) {
        write_field(state.breaks.customer_table[static_cast<std::size_t>(c)].name, names[c]);
        write_field(state.breaks.customer_table[static_cast<std::size_t>(c)].genre, genres[c]);
    }
    SpotMainWindow& main = *program->main_window();
    main.maintab()->setEnabled(true);
    main.maintab()->setCurrentIndex(2);
    main.maintab_Change();

    CsvExportWindow& chooser = program->reports()->csv();
    std::vector<std::string> opened;
    program->reports()->set_shell_opener([&](const std::string& path) { opened.push_back(path); });
    CsvExports* port = program->ports().find<CsvExports>();
    ASSERT_NE(port, nullptr);
    // Opened for the breaks, then for the customers: the chooser is built anew for the customers.
    port->build_csv_export_window(0);
    EXPECT_EQ(chooser.list(), 0);
    port->build_csv_export_window(3);  // the news list is never exported
    EXPECT_EQ(chooser.list(), 0);
    port->build_csv_export_window(2);
    ASSERT_EQ(chooser.list(), 2);
    ASSERT_NE(chooser.focsvcolonne(), nullptr);
    EXPECT_TRUE(grab_to_png(chooser.focsvcolonne(), test::output_dir() + "focsvcolonne.png"));

    // Select all twice: every box ticked, then none, and the spot program's table (list + 5 x column)
    // follows; then columns 1 and 2 alone.
    const auto& flags = state.program.csv_column_flags;
    chooser.cmdstampacolonna_Click();
    EXPECT_EQ(flags[2 + 5 * 1], 1);
    EXPECT_EQ(flags[2 + 5 * 2], 1);
    chooser.cmdstampacolonna_Click();
    EXPECT_EQ(flags[2 + 5 * 1], 0);
    chooser.cmdcsvcolonne_Click();  // nothing ticked: nothing happens, the window stays
    EXPECT_NE(chooser.focsvcolonne(), nullptr);
    for (int column : {1, 2}) {
        chooser.column_box(column)->setChecked(true);
        chooser.chkstampacolonna_Click(column);
    }
    chooser.cmdcsvcolonne_Click();
    ASSERT_TRUE(test::pump_until([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0], app() + "CSV/" + program->state().config.texts.text(643) + "_" +
                             format_date(today_day_number(), "ddmmyyyy") + ".csv");
    const std::string csv = test::read_text(opened[0]);
    test::write_text(test::output_dir() + "customers.csv", csv);
    EXPECT_EQ(csv, test::read_text(std::string(VORNA_SOURCE_DIR) + "/tests/spot/reports/data/customers.csv"));
}

// The studio as the aired log sees it: logged in, and each asked day file arrives (through a temporary
// file and a rename, as the transfers write) a moment later, unless it is one the studio lacks.
class FakeStudio final : public test::NullSpotStudio {
public:
    std::string folder;
    std::vector<std::string> asked;
    std::vector<std::string> lacking;
    void request_file(const std::string& name, int kind) override {
        asked.push_back(name + ";" + std::to_string(kind));
        if (std::find(lacking.begin(), lacking.end(), name) != lacking.end()) return;
        QTimer::singleShot(5, [this, name] {
            test::write_text(folder + name + ".part", "12:00:00 - acme - x - 30s\r\n");
            std::filesystem::rename(folder + name + ".part", folder + name);
        });
    }
    bool connected() const override { return true; }
    bool logged_in() const override { return true; }
    bool transfers_busy() const override { return true; }  // another transfer never ends
};

TEST_F(SpotReportsTest, TheAiredLogWaitsForEachFetchedDayFileOnly) {
    test::write_text(app() + "Download/Sequences/LogItem.rtf",
                     test::read_text(std::string(VORNA_SOURCE_DIR) + "/tests/spot/reports/data/LogItem.rtf"));
    write_field(program->state().config.settings->studio_name, "Studio One");
    FakeStudio studio;
    studio.folder = app() + "Download/LogSpot/Studio One/";
    program->ports().provide<SpotStudio>(studio);
    const std::int32_t today = today_day_number();
    studio.lacking = {aired_log_file_name(today - 2)};
    program->reports()->set_fetch_timeout_ms(200);
    RtfEditorWindow& editor = program->reports()->editor();
    program->reports()->stampacliente(1, 1, today - 3, today - 1, "Download/Sequences/LogItem.rtf");
    // The days are asked one at a time; the report shows once the last one has come.
    ASSERT_TRUE(test::pump_until(
        [&] { return editor.rtfeditor() && editor.rtfeditor()->toPlainText().contains("Total: 2"); }, 5000))
        << (editor.rtfeditor() ? from_qstring(editor.rtfeditor()->toPlainText()) : "no editor");
    EXPECT_EQ(studio.asked, (std::vector<std::string>{aired_log_file_name(today - 3) + ";22",
                                                      aired_log_file_name(today - 2) + ";22",
                                                      aired_log_file_name(today - 1) + ";22"}));
    EXPECT_TRUE(editor.rtfeditor()->toPlainText().contains("12:00:00 - 30s"));
    EXPECT_TRUE(editor.rtfeditor()->toPlainText().contains("Aired spots of Acme/Foods"));
    program->ports().withdraw<SpotStudio>(studio);
}

}  // namespace
}  // namespace vorna
