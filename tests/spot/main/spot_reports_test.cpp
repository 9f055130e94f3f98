// The reports in the spot program: the template of menu command 216 opens the schedule template in the
// editor, and a customer's schedule report fills the template into the editor under the report's own name in
// Temp.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <QTextEdit>

#include "platform/core/clock.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "spot/main/spot_menu.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_reports_window.h"
#include "spot/reports/rtf_editor_window.h"
#include "support/test_support.h"

#undef slots

namespace vorna {
namespace {

class SpotReportsTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        test::AppFolderFixture::SetUp();
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        program = std::make_unique<SpotProgram>(std::move(o));
        ASSERT_TRUE(program->start());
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
    void TearDown() override {
        program->finish();
        program.reset();
        test::AppFolderFixture::TearDown();
    }
    std::unique_ptr<SpotProgram> program;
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

}  // namespace
}  // namespace vorna
