// The banners page: ffmpeg's argument lists for a GIF and another picture, a full banner table
// refused with a message, and in the running program a banner added, edited and removed through the
// page, each step read back from Banners.dat; a PNG the audio library cannot open becomes an MP4
// banner through ffmpeg (a stand-in script that records its arguments, and the system's ffmpeg from the
// search path); a failing ffmpeg or a failed copy leaves nothing and says why; the calendar button
// gives the selected banners the rule, which Banners.dat keeps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/components.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_questions.h"
#include "remote/songs/csv_export_window.h"
#include "spot/banners/banner_table.h"
#include "spot/banners/banners_part_window.h"
#include "spot/banners/banners_tab_window.h"
#include "spot/elements/element_windows.h"
#include "spot/elements/spot_element_windows_window.h"
#include "spot/main/spot_element_windows_part_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_reports_window.h"
#include "spot/placement/placement_part_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

TEST(BannerConversion, AGifLoopsThirtySecondsAnotherPictureEndsWithTheShortestStream) {
    const BannerConversion gif = banner_conversion("/media/a \"b\"; c.gif");
    EXPECT_EQ(gif.output, "/media/a \"b\"; c.mp4");
    EXPECT_EQ(gif.arguments,
              (std::vector<std::string>{"-y", "-f", "lavfi", "-i", "anullsrc", "-stream_loop", "-1", "-i",
                                        "/media/a \"b\"; c.gif", "-c:a", "aac", "-map", "0:a", "-map", "1:v",
                                        "-t", "30", "/media/a \"b\"; c.mp4"}));
    const BannerConversion png = banner_conversion("/media/logo.png");
    EXPECT_EQ(png.arguments, (std::vector<std::string>{"-y", "-f", "lavfi", "-i", "anullsrc", "-i",
                                                       "/media/logo.png", "-c:a", "aac", "-map", "0:a",
                                                       "-map", "1:v", "-shortest", "/media/logo.mp4"}));
    EXPECT_TRUE(banner_conversion("/media/clip.mp4").output.empty());
}

// A page before the banners page that stands between the program's question and message windows and
// the parts: each message and question is recorded and goes on to the program's window, unless the
// test answers the questions itself.
class RecordingDialogsPage final : public SpotSubsystem, public OperatorQuestions, public OperatorMessages {
public:
    void attach(SpotProgram& program) override {
        questions_ = program.ports().find<OperatorQuestions>();
        messages_ = program.ports().find<OperatorMessages>();
        ASSERT_NE(questions_, nullptr);
        ASSERT_NE(messages_, nullptr);
        program.ports().provide<OperatorQuestions>(*this);
        program.ports().provide<OperatorMessages>(*this);
    }
    void ask_yes_no(const std::string& text, const std::string& title,
                    std::function<void(bool)> then) override {
        questions.push_back(text);
        questions_->ask_yes_no(text, title, std::move(then));
    }
    void ask_with_buttons(const std::string& text, const std::string& buttons,
                          std::function<void(int)> then) override {
        questions.push_back(text);
        if (answer) return then(*answer);
        questions_->ask_with_buttons(text, buttons, std::move(then));
    }
    bool question_open() const override { return questions_->question_open(); }
    void show_message(const std::string& title, const std::string& text, int kind) override {
        messages.push_back(text);
        messages_->show_message(title, text, kind);
    }
    void report_wrong_file_version(const std::string& path, float version) override {
        messages_->report_wrong_file_version(path, version);
    }

    std::vector<std::string> questions, messages;
    std::optional<int> answer;  // the answer to every question with buttons; none: the window asks

private:
    OperatorQuestions* questions_ = nullptr;
    OperatorMessages* messages_ = nullptr;
};

// The file dialogs answer at once with the path a test sets ("" cancelled) and keep the requests.
class AnsweringDialogs final : public ChooserDialogs {
public:
    AnsweringDialogs(std::string& answer, std::vector<ChooserRequest>& requests)
        : answer_(answer), requests_(requests) {}
    void open(const ChooserRequest& request, std::function<void(const ChooserAnswer&)> done) override {
        requests_.push_back(request);
        done(ChooserAnswer{!answer_.empty(), {answer_}, 0});
    }

private:
    std::string& answer_;
    std::vector<ChooserRequest>& requests_;
};

class BannersProgramTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        o.chooser_dialogs = [this](QWidget*) {
            return std::make_unique<AnsweringDialogs>(dialog_answer, dialog_requests);
        };
        SpotSubsystems pages;
        dialogs = &pages.add(std::make_unique<RecordingDialogsPage>());
        // The tab's looks at a chosen file ask the test: whether the audio library opens it, and where
        // ffmpeg is (the system's when the test names none).
        BannersTabHooks looks;
        looks.audio_opens = [this](const std::string& path) { return audio_opens(path); };
        looks.ffmpeg = [this] { return ffmpeg ? *ffmpeg : find_program("ffmpeg"); };
        BannersPart& banners = pages.add(std::make_unique<BannersPart>(std::move(looks)));
        pages.add(std::make_unique<PlacementPart>());
        program = std::make_unique<SpotProgram>(std::move(o), std::move(pages));
        ASSERT_TRUE(program->start());
        tab = banners.tab();
        ASSERT_NE(tab, nullptr);
        program->main_window()->maintab()->setCurrentIndex(4);
        // Element records keep folders of at most 128 bytes.
        media_folder = test::make_short_folder("vsb");
    }
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        std::filesystem::remove_all(media_folder);
        AppFolderFixture::TearDown();
    }
    std::string media(const std::string& name) {
        const std::string p = media_folder + name;
        std::ofstream(p) << "banner " << name;
        return p;
    }
    // Banners.dat written and read back.
    void round_trip() {
        ASSERT_TRUE(program->data().save_banners_file());
        for (int k = 1; k <= kLastBanner; ++k)
            program->state().spot.banner_table[static_cast<std::size_t>(k)] = {};
        program->data().load_banners_file();
    }
    playout_element& banner(int k) { return program->state().spot.banner_table[static_cast<std::size_t>(k)]; }

    std::unique_ptr<SpotProgram> program;
    BannersTab* tab = nullptr;
    std::string media_folder;
    RecordingDialogsPage* dialogs = nullptr;
    std::string dialog_answer;
    std::function<bool(const std::string& path)> audio_opens = [](const std::string& path) {
        return !banner_picture(path);
    };
    std::optional<std::string> ffmpeg;
    std::vector<ChooserRequest> dialog_requests;
    std::vector<std::string>& messages() { return dialogs->messages; }
};

TEST_F(BannersProgramTest, ABannerAddedEditedAndRemovedRoundTripsThroughBannersDat) {
    ListView* list = program->main_window()->list(4);
    int added = -1;
    tab->add_banner_file(60, media("Clip.mp4"), [&](int k) { added = k; });
    ASSERT_EQ(added, 1);
    EXPECT_TRUE(std::filesystem::exists(banners_folder(app()) + "Clip.mp4"));
    EXPECT_EQ(program->state().spot.banners_modified, kModified);
    round_trip();
    EXPECT_EQ(banner(1).kind, element_kind::studio_file_12);
    EXPECT_EQ(read_field(banner(1).file_name), "Clip.mp4");
    EXPECT_EQ(read_field(banner(1).second_text), media_folder);
    EXPECT_EQ(banner(1).element_properties.timer_mode, 1);
    ASSERT_EQ(list->rows().row_count(), 1);

    // The same name in other letters adds nothing; a picture the audio library opens stays a picture.
    added = -1;
    tab->add_banner_file(60, media("clip.MP4"), [&](int k) { added = k; });
    EXPECT_EQ(added, 0);
    audio_opens = [](const std::string&) { return true; };
    tab->add_banner_file(60, media("logo.png"), [&](int k) { added = k; });
    ASSERT_EQ(added, 2);
    EXPECT_EQ(banner(2).kind, element_kind::studio_file_13);

    // Edited: its calendar ends, and the file of the selected banner is replaced.
    banner(1).validity_rule.last_day = 47000;
    program->main_window()->maintab_Change();
    ASSERT_EQ(list->rows().row_count(), 2);
    list->set_selected(list->rows().find_tag("1"), true);
    tab->add_banner_file(61, media("Other.mp4"), [&](int k) { added = k; });
    ASSERT_EQ(added, 1);
    round_trip();
    EXPECT_EQ(read_field(banner(1).file_name), "Other.mp4");
    EXPECT_EQ(read_field(banner(2).file_name), "logo.png");

    program->main_window()->maintab_Change();
    program->main_window()->form()->resize(1200, 700);
    QApplication::processEvents();
    ASSERT_TRUE(grab_to_png(program->main_window()->form(),
                            std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_banners_tab.png"));

    // Properties: the program's element properties window opens on the selected banner, in the banner
    // context.
    for (int r : list->selected_rows()) list->set_selected(r, false);
    list->set_selected(list->rows().find_tag("2"), true);
    tab->banner_command_bar(64);
    EXPECT_EQ(program->state().spot.current_break, -2);
    EXPECT_EQ(program->state().spot.current_customer, 2);
    ASSERT_NE(program->element_windows_part(), nullptr);
    Form* properties = program->element_windows_part()->windows()->properties().proprieta();
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(properties->isVisible());
    constexpr int kWorkingElement = 3;  // element_template 3: the properties window's working element
    EXPECT_EQ(read_field(program->state().spot.element_template[kWorkingElement].file_name), "logo.png")
        << "the window's working element is the banner";
    properties->hide();

    // The CSV button opens the column chooser for the banners list.
    tab->banner_command_bar(66);
    ASSERT_NE(program->reports(), nullptr);
    EXPECT_EQ(program->reports()->csv().list(), 4);
    ASSERT_NE(program->reports()->csv().focsvcolonne(), nullptr);
    EXPECT_TRUE(program->reports()->csv().focsvcolonne()->isVisible());

    // Removed after its question (answer 11); the other stays.
    dialogs->answer = 11;
    for (int r : list->selected_rows()) list->set_selected(r, false);
    list->set_selected(list->rows().find_tag("2"), true);
    tab->banner_command_bar(62);
    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_NE(dialogs->questions[0].find("logo.png"), std::string::npos) << dialogs->questions[0];
    EXPECT_EQ(list->rows().row_count(), 1);
    round_trip();
    EXPECT_EQ(banner(2).kind, 0);
    EXPECT_EQ(read_field(banner(2).file_name), "");
    EXPECT_EQ(read_field(banner(1).file_name), "Other.mp4");
}

TEST_F(BannersProgramTest, TheCalendarButtonGivesTheSelectedBannersTheRuleAndBannersDatKeepsIt) {
    ListView* list = program->main_window()->list(4);
    for (const char* name : {"One.mp4", "Two.mp4", "Three.mp4"}) tab->add_banner_file(60, media(name));
    ASSERT_EQ(list->rows().row_count(), 3);
    program->state().spot.banners_modified = 0;

    // One banner: its calendar with the hours, no question.
    list->set_selected(list->rows().find_tag("3"), true);
    tab->banner_command_bar(63);
    EXPECT_EQ(program->state().spot.current_break, -2);
    Form* calendar = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<Form*>(top); f && f->name() == "wincalendario" && f->isVisible())
            calendar = f;
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->control<QTabWidget>("tabeditacalendario")->isTabVisible(1));
    calendar->control<QCheckBox>("chkfascecalendario", 23)->setChecked(false);
    calendar->control<QPushButton>("calendariook")->click();
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(banner(3).validity_rule.hour_mask & (1 << 23), 0);
    EXPECT_NE(banner(1).validity_rule.hour_mask & (1 << 23), 0);
    EXPECT_EQ(program->state().spot.banners_modified, kModified);

    // Two banners: the question, Yes, and both take the rule with a line each.
    program->state().spot.banners_modified = 0;
    for (int r : list->selected_rows()) list->set_selected(r, false);
    list->set_selected(list->rows().find_tag("1"), true);
    list->set_selected(list->rows().find_tag("2"), true);
    ASSERT_EQ(list->selected_rows().size(), 2u);
    tab->banner_command_bar(63);
    ASSERT_TRUE(calendar->isVisible());
    calendar->control<QCheckBox>("frfascecheckmese", 11)->setChecked(false);  // not in December
    calendar->control<QPushButton>("calendariook")->click();
    QMessageBox* question = nullptr;
    test::pump_until(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(top);
                    b && b->isVisible() && b->button(QMessageBox::Yes))
                    question = b;
            return question != nullptr;
        },
        5000);
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question->text().indexOf(" 2 "), -1);
    question->button(QMessageBox::Yes)->click();
    QApplication::processEvents();
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(program->state().spot.banners_modified, kModified);
    EXPECT_TRUE(test::log_mentions("Set calendar at 0 One.mp4 - "));
    EXPECT_TRUE(test::log_mentions("Set calendar at 0 Two.mp4 - "));
    round_trip();
    for (int k : {1, 2}) EXPECT_EQ(banner(k).validity_rule.month_mask & (1 << 11), 0) << k;
    EXPECT_NE(banner(3).validity_rule.month_mask & (1 << 11), 0);
    EXPECT_EQ(banner(3).validity_rule.hour_mask & (1 << 23), 0);
}

TEST_F(BannersProgramTest, AFullTableRefusesWithAMessageAndAPngBecomesAnMp4ThroughFfmpeg) {
    for (int k = 1; k <= kLastBanner; ++k) write_field(banner(k).file_name, "b" + std::to_string(k) + ".mp4");
    program->state().spot.banners_modified = 0;
    int added = -1;
    tab->add_banner_file(60, media("new.mp4"), [&](int k) { added = k; });
    EXPECT_EQ(added, 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(banner(0).kind, 0) << "entry 0 is never listed and stays empty";
    EXPECT_EQ(program->state().spot.banners_modified, 0);
    write_field(banner(7).file_name, "");

    // The stand-in ffmpeg writes its last argument and records the others.
    const std::string script = app() + "ffmpeg";
    const std::string record = app() + "ffmpeg-args.txt";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << record
                          << "'; last=\"$a\"; done\necho video > \"$last\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ffmpeg = script;
    const std::string png = media("Logo Big.png");
    tab->add_banner_file(60, png, [&](int k) { added = k; });
    ASSERT_TRUE(test::pump_until([&] { return added != 0; }, 10000));
    ASSERT_EQ(added, 7);
    EXPECT_EQ(banner(7).kind, element_kind::studio_file_12);
    EXPECT_EQ(read_field(banner(7).file_name), "Logo Big.mp4");
    EXPECT_TRUE(std::filesystem::exists(banners_folder(app()) + "Logo Big.mp4"));
    std::string args, line;
    std::ifstream in(record);
    while (std::getline(in, line)) args += line + "|";
    EXPECT_EQ(args, "-y|-f|lavfi|-i|anullsrc|-i|" + png + "|-c:a|aac|-map|0:a|-map|1:v|-shortest|" +
                        media_folder + "Logo Big.mp4|");

    // Without ffmpeg nothing runs and the missing output is reported.
    write_field(banner(8).file_name, "");
    ffmpeg = "";
    messages().clear();
    tab->add_banner_file(60, media("other.gif"), [&](int k) { added = k; });
    EXPECT_EQ(added, 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("other.mp4"), std::string::npos);
}

// The system's ffmpeg, found on the search path, turns a real PNG into the MP4 banner.
TEST_F(BannersProgramTest, APngBecomesAnMp4BannerThroughTheFfmpegOnTheSearchPath) {
    if (find_program("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string png = media_folder + "Sunset.png";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    int added = -1;
    tab->add_banner_file(60, png, [&](int k) { added = k; });
    ASSERT_TRUE(test::pump_until([&] { return added != -1; }, 60000));
    ASSERT_EQ(added, 1) << (messages().empty() ? "" : messages().back());
    EXPECT_EQ(banner(1).kind, element_kind::studio_file_12);
    EXPECT_EQ(read_field(banner(1).file_name), "Sunset.mp4");
    const std::string video = test::read_text(banners_folder(app()) + "Sunset.mp4");
    ASSERT_GT(video.size(), 8u);
    EXPECT_EQ(video.substr(4, 4), "ftyp") << "an MP4 file";
}

// An ffmpeg that fails after writing part of its output: nothing is kept, and the operator is told why.
TEST_F(BannersProgramTest, AFailingFfmpegLeavesNoFileAndNoBannerAndSaysWhy) {
    const std::string script = app() + "ffmpeg";
    std::ofstream(script)
        << "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\necho part > \"$last\"\nexit 1\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ffmpeg = script;
    int added = -1;
    tab->add_banner_file(60, media("Broken.png"), [&](int k) { added = k; });
    ASSERT_TRUE(test::pump_until([&] { return added != -1; }, 10000));
    EXPECT_EQ(added, 0);
    EXPECT_FALSE(std::filesystem::exists(media_folder + "Broken.mp4")) << "the partial output is removed";
    EXPECT_FALSE(std::filesystem::exists(banners_folder(app()) + "Broken.mp4"));
    EXPECT_TRUE(read_field(banner(1).file_name).empty());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("ffmpeg exit code 1"), std::string::npos) << messages()[0];
}

// Button 60 adds the file chosen in the file dialog, whose next start is that file's folder; a cancelled
// dialog adds nothing.
TEST_F(BannersProgramTest, TheAddButtonTakesTheFileChosenInTheDialog) {
    dialog_answer = media("Clip.mp4");
    tab->banner_command_bar(60);
    EXPECT_EQ(read_field(banner(1).file_name), "Clip.mp4");
    EXPECT_EQ(program->main_window()->list(4)->rows().row_count(), 1);
    dialog_answer.clear();
    tab->banner_command_bar(60);
    EXPECT_TRUE(read_field(banner(2).file_name).empty());
    ASSERT_EQ(dialog_requests.size(), 2u);
    EXPECT_EQ(dialog_requests[1].start_folder, media_folder);
    EXPECT_EQ(dialog_requests[1].filters,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Banner", "*.bmp;*.png;*.jp*;*.mp4;*.mkv;*.avi;*.gif;*.flv"}}));
}

// A banner file that cannot be copied into Download/Banners/ is not added, and the operator is told which
// file could not be written and why.
TEST_F(BannersProgramTest, ABannerThatCannotBeCopiedIsNotAddedAndTheOperatorIsTold) {
    const std::string folder = banners_folder(app());
    std::filesystem::remove_all(folder);
    test::write_text(folder.substr(0, folder.size() - 1), "a file where the folder belongs");
    int added = -1;
    tab->add_banner_file(60, media("Stuck.mp4"), [&](int k) { added = k; });
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(read_field(banner(1).file_name).empty());
    EXPECT_EQ(program->main_window()->list(4)->rows().row_count(), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(folder + "Stuck.mp4"), std::string::npos) << messages()[0];
}

}  // namespace
}  // namespace vorna
