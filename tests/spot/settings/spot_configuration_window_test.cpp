// The spot program's configuration window: its pages, settings changed in it surviving a restart
// byte-exact, the holiday page, and the folder page's sub-folder questions and removals.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "platform/core/clock.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "spot/main/spot_globals.h"
#include "remote/settings/message_window.h"
#include "spot/main/spot_settings.h"
#include "spot/schedule/break_schedule.h"
#include "spot/settings/spot_configuration_window.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The window runs here on real settings files in the test's application folder, while the folder
// chooser and the questions are answered from the fixture's own members. Those answers arrive
// before the call returns, so one click() runs a whole chain of questions to its end. A test fills
// chosen_folder and answers first, clicks, and then reads questions and the controls.
class SpotConfigurationWindowTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        start();
    }
    // Plays a restart of the program: the objects are thrown away and built again over the same
    // application folder, so only what was written to disk carries over. The window goes first and
    // state is replaced last, because the later objects hold pointers or references to the earlier
    // ones.
    void start(const std::function<void()>& before_window = {}) {
        window.reset();
        config.reset();
        schedule.reset();
        files.reset();
        state = std::make_unique<SpotState>();
        inizializza_globali(*state);
        files = std::make_unique<SpotSettings>(*state, SpotSettingsPorts{}, messages, kDefaultTextCipherKey,
                                               "VornaSpotRemote 1.0");
        // The files are read after the globals are set up, so the saved values are the ones the
        // window is built from.
        files->caricaconfigurazione();
        schedule = std::make_unique<BreakSchedule>(ScheduleView::of(*state));
        config = std::make_unique<SpotConfiguration>(*state, files->folders(), *schedule);
        // The hook runs once the state is loaded but before the window exists, so whatever it
        // changes is what the controls are first filled with.
        if (before_window) before_window();
        SpotConfigurationContext c;
        // The context gets plain pointers and owns none of these objects; they must outlive the
        // window.
        c.state = state.get();
        c.model = config.get();
        c.folders = &files->folders();
        c.save_settings = [this] { files->salvaconfigurazione(); };
        c.apply_grid_lines = [this](bool on) { grid_lines.push_back(on); };
        c.choosers.choose_folder = [this](QWidget*, const std::string&, const std::string&,
                                          std::function<void(std::optional<std::string>)> answer) {
            answer(chosen_folder);
        };
        c.choosers.ask_yes_no_cancel = [this](QWidget*, const std::string&, const std::string& text,
                                              std::function<void(int)> answer) {
            questions.push_back(text);
            // The codes are 6 for yes, 7 for no and 2 for cancel. When the queue is empty the
            // answer is cancel, so a question the test did not plan for ends the chain.
            const int a = answers.empty() ? 2 : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            answer(a);
        };
        window = std::make_unique<SpotConfigurationWindow>(std::move(c));
        window->build_config_window();
    }
    template <class W>
    W* control(const char* name, int index = no_index) {
        return window->form()->control<W>(name, index);
    }

    ManualClock clock{46377.5};
    ScopedClock clock_scope{clock};
    // Members are destroyed in reverse order, so the window goes before the models it points to,
    // and state goes after all of them.
    std::unique_ptr<SpotState> state;
    ShownMessages messages;
    std::unique_ptr<SpotSettings> files;
    std::unique_ptr<BreakSchedule> schedule;
    std::unique_ptr<SpotConfiguration> config;
    std::unique_ptr<SpotConfigurationWindow> window;
    std::vector<bool> grid_lines;
    std::optional<std::string> chosen_folder;
    std::vector<int> answers;
    std::vector<std::string> questions;
};

TEST_F(SpotConfigurationWindowTest, SettingsChangedInTheWindowSurviveARestartByteExact) {
    ASSERT_EQ(window->form()->control<QTabWidget>("cfgtab")->count(), 4);
    auto* purge = control<QScrollBar>("sclautocancella");
    EXPECT_EQ(purge->maximum(), 12);  // 13 cannot be reached
    // The scroll bar holds 13 at its maximum, and the new value reaches the settings at once,
    // without a confirmation. The 5 set next is the value that has to survive.
    purge->setValue(13);
    EXPECT_EQ(state->config.settings->spot_purge_months, 12);
    purge->setValue(5);
    control<QCheckBox>("chkmostragriglia")->click();
    // The click flips whatever the loaded setting was, so the test reads the resulting state and
    // compares against that after the restart.
    const bool ticked = control<QCheckBox>("chkmostragriglia")->isChecked();
    EXPECT_EQ(grid_lines, std::vector<bool>{ticked});
    window->form()->close();  // closing confirms: the files are written, the window only hidden
    EXPECT_FALSE(window->form()->isVisible());
    const auto saved = test::read_bytes(app() + "VornaRemote.cfg");
    ASSERT_FALSE(saved.empty());

    start();
    EXPECT_EQ(state->config.settings->spot_purge_months, 5);
    EXPECT_EQ(state->config.settings->remote_list_grid_lines != 0, ticked);
    EXPECT_EQ(control<QScrollBar>("sclautocancella")->value(), 5);
    // Confirming without a change must leave the file as it was. Comparing all bytes also covers
    // the settings that this test does not look at one by one.
    window->configok_Click();
    EXPECT_EQ(test::read_bytes(app() + "VornaRemote.cfg"), saved);
}

TEST_F(SpotConfigurationWindowTest, HolidayPageAddsOnceAndRemovesTheSelectedRow) {
    // The table is cleared before the window is built, so the list starts empty whatever the setup
    // put there.
    start([this] { state->program.holiday_table.fill(0); });
    window->select_page(4);
    auto* calendar = control<QCalendarWidget>("regolafestivi");
    auto* list = control<QListWidget>("lbfestivi");
    calendar->setSelectedDate(QDate(2026, 12, 25));
    control<QToolButton>("cmdfestivi", 0)->click();
    // The same day and month a year later counts as the holiday already listed, so the second
    // click adds no row.
    calendar->setSelectedDate(QDate(2027, 12, 25));
    control<QToolButton>("cmdfestivi", 0)->click();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(from_qstring(list->item(0)->text()), "12/25  -  25 December");
    list->setCurrentRow(0);
    control<QToolButton>("cmdfestivi", 1)->click();
    EXPECT_EQ(list->count(), 0);
    // Removing the row sets its table entry back to 0, which marks it free. It was entry 0 because
    // an empty table is filled from the front.
    EXPECT_EQ(state->program.holiday_table[0], 0);
}

TEST_F(SpotConfigurationWindowTest, AddAsksForEachNewSubFolderAndRemoveAsksFromTheBottomUp) {
    const std::string top = test::make_short_folder("vcw");
    fs::create_directories(top + "a");
    fs::create_directories(top + "b");
    window->select_page(3);
    chosen_folder = top;
    // The chosen folder itself goes in without a question; only its two sub-folders are asked
    // about, in name order.
    answers = {7, 6};  // no to a, yes to b
    control<QToolButton>("cmdpercorsi", 0)->click();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].substr(0, 3), "a\r\n");
    auto* list = control<QListWidget>("percorsi");
    std::vector<std::string> shown;
    for (int i = 0; i < list->count(); ++i) shown.push_back(from_qstring(list->item(i)->text()));
    EXPECT_NE(std::find(shown.begin(), shown.end(), top), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), top + "b/"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), top + "a/"), shown.end());
    EXPECT_TRUE(control<QToolButton>("cmdpercorsi", 0)->isEnabled());

    // Cancel at the first question adds neither.
    fs::create_directories(top + "c");
    fs::create_directories(top + "d");
    questions.clear();
    answers = {2};
    // The list already holds top and b/, so top is not added a second time. The refused a/ was
    // never listed and still counts as new beside c/ and d/, yet the one cancel ends the questions
    // for all of them.
    control<QToolButton>("cmdpercorsi", 0)->click();
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(list->count(), static_cast<int>(shown.size()));

    // Remove: the selected rows from the bottom up; No at the second keeps the rest.
    list->clearSelection();
    for (const std::string& f : {top, top + "b/"})
        for (int i = 0; i < list->count(); ++i)
            if (from_qstring(list->item(i)->text()) == f) list->item(i)->setSelected(true);
    questions.clear();
    // Yes removes b/, the lower row, and no keeps top, so the list is one row shorter. Going
    // upwards, a removal does not shift the rows still to be asked about.
    answers = {6, 7};
    control<QToolButton>("cmdpercorsi", 2)->click();
    ASSERT_EQ(questions.size(), 2u);
    // The search is for the longer path on purpose: top is the beginning of both paths and would
    // be found in either question.
    EXPECT_NE(questions[0].find(top + "b/"), std::string::npos);
    EXPECT_EQ(list->count(), static_cast<int>(shown.size()) - 1);
    fs::remove_all(top);
}

TEST_F(SpotConfigurationWindowTest, ScreenshotsOfTheFourPages) {
    const char* names[] = {"spot_configuration_page1_general", "spot_configuration_page2_fonts",
                           "spot_configuration_page3_folders", "spot_configuration_page4_holidays"};
    for (int page = 1; page <= 4; ++page) {
        window->select_page(page);
        EXPECT_EQ(window->selected_page(), page);
        // Pending layout and paint events are handled first, so the picture shows the page just
        // selected.
        QApplication::processEvents();
        // Pages count from 1 and the names from 0, so page 4 takes names[3].
        EXPECT_TRUE(grab_to_png(window->form(), test::output_dir() + names[page - 1] + ".png"));
    }
}

}  // namespace
}  // namespace vorna
