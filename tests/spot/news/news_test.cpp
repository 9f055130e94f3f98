// The news page: the studio's news list read into names of the news folder (a line leading out of it
// refused), names checked before they reach a command, the news items of the breaks renamed and
// removed with the slots kept packed, and in the running program against the studio simulator the
// list asked for and shown, a news file renamed here, at the studio and in the breaks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "remote/records/command_codes.h"
#include "spot/news/news_files.h"
#include "spot/news/news_part_window.h"
#include "spot/news/news_tab_window.h"
#include "spot/prelisten/spot_recorder_window.h"
#include "spot/studiolink/spot_studio_link.h"
#include "support/qt_test_support.h"
#include "support/spot_demo_program.h"
#include "support/test_support.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

TEST(NewsNames, ListLinesBecomeBaseNamesAndNothingLeadsOutOfTheNewsFolder) {
    const struct {
        std::string line;
        std::optional<std::string> name;
    } cases[] = {
        {"morning.mp3", "morning.mp3"},
        {"  noon news.mp3 \r", "noon news.mp3"},
        {"D:\\Studio\\News\\evening.mp3", "evening.mp3"},
        {"sub/late.mp3", "late.mp3"},
        {"..\\..\\Windows\\win.ini", std::nullopt},
        {"news/../../etc/passwd", std::nullopt},
        {"..", std::nullopt},
        {"", std::nullopt},
        {std::string("a\0b.mp3", 7), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(news_list_name(c.line), c.name) << c.line;
    for (const char* ok : {"new.mp3", "news 12.wav"}) EXPECT_TRUE(valid_news_name(ok)) << ok;
    for (const char* bad : {"", ".", "..", "a;b.mp3", "a/b.mp3", "a\\b.mp3", "x\xFBy.mp3"})
        EXPECT_FALSE(valid_news_name(bad)) << bad;
    EXPECT_EQ(news_renamed_payload("old.mp3", "new.mp3"), "\xF8\xE5old.mp3;new.mp3;23");
}

TEST(NewsItems, RenameAndRemoveTouchOnlyTheNewsItemsOfThatFileAndKeepTheSlotsPacked) {
    BreakTables breaks;
    breaks.sequence_table.resize(2);
    auto item = [](const char* name, std::uint8_t marker) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, name);
        e.element_properties.timer_mode = marker;
        return e;
    };
    auto& s = breaks.sequence_table[1].slots;
    s[1] = item("a.mp3", 3);
    s[2] = item("spot.mp3", 1);
    s[3] = item("a.mp3", 3);
    s[4] = item("a.mp3", 1);  // a customer's spot of the same name is no news item
    s[5] = item("b.mp3", 2);
    s[39] = item("a.mp3", 3);  // the last slot
    s[40] = item("a.mp3", 3);  // past the item slots: never touched
    breaks.sequence_table[0].slots[1] = item("a.mp3", 3);

    EXPECT_EQ(rename_news_items(breaks, "a.mp3", "c.mp3"), 4);
    EXPECT_EQ(read_field(s[4].file_name), "a.mp3");
    EXPECT_EQ(read_field(s[40].file_name), "a.mp3");
    EXPECT_EQ(read_field(breaks.sequence_table[0].slots[1].file_name), "c.mp3");

    EXPECT_EQ(remove_news_items(breaks, "c.mp3"), 4);
    std::vector<std::string> left;
    for (int k = 1; k <= 39; ++k) left.push_back(read_field(s[k].file_name));
    EXPECT_EQ(std::vector<std::string>(left.begin(), left.begin() + 4),
              (std::vector<std::string>{"spot.mp3", "a.mp3", "b.mp3", ""}));
    EXPECT_EQ(s[38].kind, 0);
    EXPECT_EQ(read_field(s[40].file_name), "a.mp3");
    EXPECT_EQ(breaks.sequence_table[0].slots[1].kind, 0);
}

class NewsProgramTest : public test::AppFolderFixture {
protected:
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        sim.reset();
        if (!short_app.empty()) std::filesystem::remove_all(short_app);
        AppFolderFixture::TearDown();
    }
    // The program with its news page and no studio, in a folder whose paths fit the records (element
    // records keep folders of at most 128 bytes).
    void start_without_studio() {
        short_app = test::make_short_folder("vsn");
        SpotProgramOptions o;
        o.app_folder = short_app;
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        start(std::move(o));
    }
    // The same, connected to the studio simulator on the port.
    void start_with_studio(std::uint16_t port) {
        short_app = test::make_short_folder("vsn");
        start(test::demo_program_options(short_app, port));
    }
    // The program of the options with its news page.
    void start(SpotProgramOptions o) {
        SpotSubsystems pages;
        NewsPart& news = pages.add(std::make_unique<NewsPart>());
        program = std::make_unique<SpotProgram>(std::move(o), std::move(pages));
        ASSERT_TRUE(program->start());
        tab = news.tab();
        ASSERT_NE(tab, nullptr);
    }
    std::string short_app;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<SpotProgram> program;
    NewsTab* tab = nullptr;
};

TEST_F(NewsProgramTest, TheStudiosListIsShownAndANewsFileRenamedHereIsRenamedAtTheStudioAndInTheBreaks) {
    const std::string fixtures = app() + "studio/";
    std::filesystem::create_directories(fixtures);
    std::ofstream(fixtures + kNewsListName, std::ios::binary)
        << "morning.mp3\r\n..\\..\\evil.mp3\r\nNoon.mp3\r\n";
    studiosim::SimOptions so;
    so.fixtures_folder = fixtures;
    sim = test::start_demo_studio(so);
    ASSERT_NO_FATAL_FAILURE(start(test::demo_program_options(app(), sim->port())));
    ASSERT_TRUE(test::pump_until([&] { return program->studio() && program->studio()->logged_in(); }, 10000));

    // Button 35: the studio's list arrives and fills the page; the line leading out is left out.
    SpotMainWindow& w = *program->main_window();
    w.maintab()->setCurrentIndex(4);
    tab->news_command_bar(35);
    ListView* list = w.list(3);
    ASSERT_TRUE(test::pump_until([&] { return list->rows().row_count() == 2; }, 10000));
    EXPECT_EQ(list->rows().text(0, 0), "morning.mp3");
    EXPECT_EQ(list->rows().text(1, 0), "Noon.mp3");
    EXPECT_TRUE(test::log_mentions("leads out of the news folder and is refused"));

    // The search keeps the lines that hold its text, in any case.
    w.search_box(3)->setText("noon");
    tab->tbricercanotizia_KeyPress(13);
    ASSERT_EQ(list->rows().row_count(), 1);
    tab->news_command_bar(37);
    ASSERT_EQ(list->rows().row_count(), 2);
    w.maintab()->setCurrentIndex(3);
    w.form()->resize(1200, 700);
    QApplication::processEvents();
    ASSERT_TRUE(grab_to_png(w.form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_news_tab.png"));

    // The file of the first row, and a break that airs it.
    const std::string folder = news_folder(app());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "morning.mp3") << "audio";
    BreakTables& breaks = program->state().breaks;
    breaks.sequence_table.resize(1);
    breaks.sequence_table[0].slots[2] =
        news_element(program->state().spot.element_template[0], app(), "morning.mp3", 46000);

    // A name that would add a field to the command is refused: nothing is sent.
    std::vector<std::string> answers = {"bad;name.mp3", "evening.mp3"};
    tab->hooks().ask_text = [&](const std::string&, const std::string&, const std::string& value,
                                   std::function<void(std::optional<std::string>)> then) {
        EXPECT_EQ(value, "morning.mp3");
        std::string a = answers.front();
        answers.erase(answers.begin());
        then(a);
    };
    list->set_selected(0, true);
    tab->news_command_bar(33);
    EXPECT_FALSE(sim->wait_for_code(CMD_MEDIA_REPLACED, std::chrono::milliseconds(200)).has_value());
    EXPECT_TRUE(std::filesystem::exists(folder + "morning.mp3"));

    tab->news_command_bar(33);
    std::optional<studiosim::ReceivedFrame> f;
    ASSERT_TRUE(test::pump_until(
        [&] {
            return (f = sim->wait_for_code(CMD_MEDIA_REPLACED, std::chrono::milliseconds(1))).has_value();
        },
        5000));
    EXPECT_EQ(f->type, 0xF8);
    EXPECT_EQ(f->parameters, "morning.mp3;evening.mp3;23");
    EXPECT_NE(f->frame.find("\xF8\xE5"
                            "morning.mp3;evening.mp3;23"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder + "evening.mp3"));
    EXPECT_FALSE(std::filesystem::exists(folder + "morning.mp3"));
    EXPECT_EQ(read_field(breaks.sequence_table[0].slots[2].file_name), "evening.mp3");
    EXPECT_EQ(list->rows().text(0, 0), "evening.mp3");
    EXPECT_EQ(program->state().spot.sequences_modified, kModified);

    // Delete, answered Yes: the file and its break item go.
    tab->hooks().ask = [](const std::string&, std::function<void(int)> then) { then(6); };
    tab->news_command_bar(34);
    EXPECT_FALSE(std::filesystem::exists(folder + "evening.mp3"));
    EXPECT_EQ(breaks.sequence_table[0].slots[2].kind, 0);
    EXPECT_EQ(list->rows().row_count(), 1);

    // An imported news file is copied into the news folder, listed and queued for the studio.
    const std::string outside = app() + "imports/";
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "flash.mp3") << "flash audio";
    tab->import_news_files({outside + "flash.mp3", outside + "missing.mp3"});
    EXPECT_TRUE(std::filesystem::exists(folder + "flash.mp3"));
    EXPECT_FALSE(std::filesystem::exists(folder + "missing.mp3.part"));
    ASSERT_EQ(list->rows().row_count(), 2);
    EXPECT_EQ(list->rows().text(1, 0), "flash.mp3");
    EXPECT_TRUE(program->studio()->upload_list_exists()) << "queued for the studio";
}

TEST_F(NewsProgramTest, InsertPutsTheNewsIntoTheBreakOnlyWhenThePageCameFromTheInsertPopup) {
    ASSERT_NO_FATAL_FAILURE(start_without_studio());
    std::filesystem::create_directories(news_folder(short_app));
    std::ofstream(news_folder(short_app) + kNewsListName) << "a.mp3\nb.mp3\n";
    tab->refresh_news_list(news_folder(short_app) + kNewsListName);
    SpotMainWindow& w = *program->main_window();
    ListView* list = w.list(3);
    ASSERT_EQ(list->rows().row_count(), 2);
    BreakTables& breaks = program->state().breaks;
    breaks.sequence_table.resize(1);
    SpotDataTables& spot = program->state().spot;
    spot.current_break = 0;
    spot.current_slot = 1;
    spot.current_customer = -1;
    list->set_selected(1, true);
    tab->news_command_bar(30);
    EXPECT_EQ(breaks.sequence_table[0].slots[1].kind, 0) << "the page was opened directly";

    set_tag(list, "1");
    tab->news_command_bar(30);
    const playout_element& e = breaks.sequence_table[0].slots[1];
    EXPECT_EQ(e.kind, element_kind::media_file);
    EXPECT_EQ(read_field(e.file_name), "b.mp3");
    EXPECT_EQ(read_field(e.second_text), news_folder(short_app));
    EXPECT_EQ(e.element_properties.timer_mode, kNewsMarker);
    EXPECT_EQ(e.validity_rule.hour_mask, 0x7FFFFFFF);
    EXPECT_EQ(spot.sequences_modified, kModified);
    EXPECT_EQ(w.maintab()->currentIndex(), 1);
}

TEST_F(NewsProgramTest, TheRecorderAndTheAudioEditorOpenOnTheChosenNews) {
    sim = test::start_demo_studio(studiosim::SimOptions{});
    ASSERT_NO_FATAL_FAILURE(start_with_studio(sim->port()));
    ASSERT_TRUE(test::pump_until([&] { return program->studio() && program->studio()->logged_in(); }, 10000));
    ASSERT_NE(program->recorder(), nullptr);
    const std::string folder = news_folder(short_app);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + kNewsListName) << "here.mp3\naway.mp3\n";
    std::ofstream(folder + "here.mp3") << "news audio";
    tab->refresh_news_list(folder + kNewsListName);
    ListView* list = program->main_window()->list(3);
    ASSERT_EQ(list->rows().row_count(), 2);
    const int here = list->rows().text(0, 0) == "here.mp3" ? 0 : 1;

    // 31 with no row chosen: the recorder opens for a new file in the news folder.
    tab->news_command_bar(31);
    ManualRecorder& recorder = program->recorder()->recorder();
    ASSERT_NE(program->recorder()->window(), nullptr);
    EXPECT_TRUE(program->recorder()->window()->form()->isVisible());
    EXPECT_EQ(local_path(recorder.folder()), folder);
    EXPECT_FALSE(recorder.file_name().empty());
    // With a row chosen, that news file is recorded again.
    list->select_only(here);
    tab->news_command_bar(31);
    EXPECT_EQ(local_path(recorder.target()), folder + "here.mp3");
    EXPECT_TRUE(grab_to_png(program->recorder()->window()->form(),
                            std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_news_recorder.png"));

    // 36: the file that is here opens in the editor and, changed, is queued as news (kind 23); the
    // one that is not here is asked of the studio.
    const std::string editor = short_app + "editor.sh";
    test::write_text(editor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + short_app +
                                 "editor-args.txt\"\ntouch -d '+1 minute' \"$1\"\n");
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    write_field(program->state().config.settings->audio_editor_path, editor);
    list->set_selected(1 - here, true);
    tab->news_command_bar(36);
    std::optional<studiosim::ReceivedFrame> asked;
    ASSERT_TRUE(test::pump_until(
        [&] {
            return (asked = sim->wait_for_code(CMD_FILE_REQUEST, std::chrono::milliseconds(1))).has_value();
        },
        5000));
    EXPECT_EQ(asked->parameters, "away.mp3;" + std::to_string(kNewsTransferKind));
    ASSERT_TRUE(
        test::pump_until([] { return test::log_mentions("here.mp3 was changed, upload kind 23"); }, 10000));
    EXPECT_EQ(test::read_text(short_app + "editor-args.txt"), folder + "here.mp3\n");
}

}  // namespace
}  // namespace vorna
