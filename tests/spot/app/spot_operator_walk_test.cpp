// The spot program as an operator uses it, against the studio simulator: a connection typed into the
// panel logs in and stays in the boxes, the next start shows it and the address book connects to it;
// a double click on a customer opens the card with that customer's spots and numbers; the studio's
// 0xF4 text is an error; Exit with unsaved changes ends the program on No and keeps it on Yes; the
// aired-spot log goes on at once when the studio has no file for a day; the session's end ends the
// connected program. Beside them, one table of the demo's pages as scripts/run --demo starts the
// program: breaks valid today, a spot's placement, a banner from a PNG, the news list and its recorder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <chrono>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/records/command_codes.h"
#include "remote/settings/message_window.h"
#include "platform/audio/audio_kit.h"
#include "platform/audio/audio_test_support.h"
#include "spot/audio/spot_audio.h"
#include "spot/banners/banners_part_window.h"
#include "spot/banners/banners_tab_window.h"
#include "spot/customers/customer_card_window.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_menu.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_reports_window.h"
#include "spot/news/news_part_window.h"
#include "spot/news/news_tab_window.h"
#include "spot/pickers/spot_pickers_part_window.h"
#include "spot/placement/placement_part_window.h"
#include "remote/audio/manual_recorder.h"
#include "remote/audio/recorder_window.h"
#include "spot/prelisten/spot_recorder_window.h"
#include "spot/schedule_ui/schedule_lists.h"
#include "spot/schedule_ui/schedule_part_window.h"
#include "tools/studiosim/demo_package.h"
#include "spot/reports/customer_reports.h"
#include "spot/reports/rtf_editor_window.h"
#include "spot/studiolink/spot_studio_link.h"
#include "spot/support/spot_program_with_pages.h"
#include "support/program_process_fixture.h"
#include "support/qt_test_support.h"
#include "support/spot_demo_program.h"
#include "support/test_support.h"
#include "tools/studiosim/spot_package.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

namespace fs = std::filesystem;

class SpotWalkTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        test::AppFolderFixture::SetUp();
        studiosim::SimOptions so;
        so.package_extras = studiosim::spot_package_files(3, 4);
        sim = test::start_demo_studio(so);
    }
    void TearDown() override {
        stop();
        sim.reset();
        test::AppFolderFixture::TearDown();
    }
    void start(bool demo_connect) {
        SpotProgramOptions o = test::demo_program_options(app(), sim->port());
        o.demo_connect = demo_connect;
        program = std::make_unique<SpotProgram>(std::move(o));
        ASSERT_TRUE(program->start());
    }
    void stop() {
        if (program) program->finish();
        program.reset();
    }
    // The lines of today's main log that hold the text.
    static std::size_t log_count(const std::string& text) {
        std::size_t n = 0;
        for (const std::string& line : test::main_log_texts()) n += line.find(text) != std::string::npos;
        return n;
    }
    // Started, logged in and the studio's spot data loaded (once more than before).
    void start_logged_in() {
        const std::size_t loads = log_count("Spot data loaded: 3 customers");
        start(true);
        ASSERT_TRUE(test::pump_until([&] { return log_count("Spot data loaded: 3 customers") > loads; }));
        ASSERT_TRUE(program->studio()->logged_in());
    }
    SpotMainWindow& main() { return *program->main_window(); }
    const LanguageTexts& texts() { return program->state().config.texts; }
    QWidget* allerta() { return main().form()->findChild<QWidget*>("allerta"); }
    QString allerta_text() { return main().form()->findChild<QLabel*>("labelallerta")->text(); }
    // The frames of the program's control connection that the studio received, of one kind.
    std::size_t frames_of(std::uint8_t type, std::uint8_t code = 0) {
        std::size_t n = 0;
        for (const studiosim::ReceivedFrame& f : sim->frames())
            if (f.password_ok && f.type == type && (code == 0 || f.code == code)) ++n;
        return n;
    }
    static QMessageBox* open_question() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
        return nullptr;
    }

    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<SpotProgram> program;
};

void double_click_row(ListView* list, int row) {
    list->scrollTo(list->model()->index(row, 0));
    const QPoint p = list->visualRect(list->model()->index(row, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
}

TEST_F(SpotWalkTest, ATypedConnectionLogsInStaysInTheBoxesAndTheAddressBookConnectsToItNextTime) {
    start(false);
    const ConnectionBoxes boxes = main().connection_boxes();
    const std::string port = std::to_string(sim->port());
    QTest::keyClicks(boxes.name, "Studio One");
    QTest::keyClicks(boxes.address, "127.0.0.1");
    QTest::keyClicks(boxes.port, to_qstring(port));
    QTest::keyClicks(boxes.password, "demo");
    QTest::mouseClick(main().cmdconnetto(), Qt::LeftButton);
    ASSERT_TRUE(test::pump_until([&] { return program->studio()->logged_in(); }))
        << from_qstring(allerta_text());
    // The studio got the login with the typed password in its stored form.
    ASSERT_TRUE(test::pump_until([&] { return frames_of(CMD_COMMAND, CMD_LOGIN_SPOT) == 1; }));
    EXPECT_EQ(boxes.name->text(), "Studio One");
    EXPECT_EQ(boxes.address->text(), "127.0.0.1");
    EXPECT_EQ(boxes.port->text(), to_qstring(port));
    EXPECT_EQ(boxes.password->text(), "demo");
    EXPECT_EQ(main().cmdconnetto()->text(), to_qstring(texts().text(601)));
    EXPECT_FALSE(allerta()->isVisible()) << "the connect's wait box closes with the login";
    ASSERT_TRUE(test::pump_until([&] { return log_count("Spot data loaded: 3 customers") == 1; }));

    // Ended and started again: the panel shows the studio, and the address book holds it.
    bool cancel = false;
    program->Win_1_Close(cancel);
    ASSERT_TRUE(test::pump_until([&] { return !program->connected(); }));
    stop();
    start(false);
    const ConnectionBoxes again = main().connection_boxes();
    EXPECT_EQ(again.name->text(), "Studio One");
    EXPECT_EQ(again.port->text(), to_qstring(port));
    EXPECT_EQ(again.password->text(), "demo");
    for (QLineEdit* box : {again.name, again.address, again.port, again.password}) box->clear();
    ListView* book = main().list(25);
    book->show();
    ASSERT_EQ(book->rows().row_count(), 1);
    EXPECT_EQ(book->rows().text(0, 0), "Studio One");
    double_click_row(book, 0);
    EXPECT_EQ(again.name->text(), "Studio One");
    EXPECT_EQ(again.password->text(), "demo");
    ASSERT_TRUE(test::pump_until([&] { return program->studio()->logged_in(); }))
        << from_qstring(allerta_text());
    EXPECT_EQ(frames_of(CMD_COMMAND, CMD_LOGIN_SPOT), 2u);
}

TEST_F(SpotWalkTest, ADoubleClickOnACustomerOpensItsCardWithItsSpotsNumbersAndChooser) {
    start_logged_in();
    main().maintab()->setCurrentIndex(2);
    ListView* customers = main().list(2);
    ASSERT_EQ(customers->rows().row_count(), 3);
    const int row = customers->rows().find_tag("2");
    ASSERT_GE(row, 0);
    double_click_row(customers, row);
    CustomerCardWindow& card = program->customers()->card_window();
    ASSERT_NE(card.form(), nullptr);
    ASSERT_TRUE(card.form()->isVisible());
    EXPECT_EQ(card.form()->windowTitle(), "Customer 02");
    EXPECT_EQ(card.form()->windowType(), Qt::Tool) << "a tool window of the main window stays in front of it";
    EXPECT_EQ(card.lbnomecliente()->text(), "Customer 02");
    QTabWidget* tabs = card.tabcartellacliente();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Customer");
    EXPECT_EQ(tabs->tabText(1), "Items");
    EXPECT_EQ(tabs->tabText(2), "Time");

    // The spots page: the customer's own element, its two spots with their numbers, the free slot.
    tabs->setCurrentIndex(1);
    ListView* spots = card.listaoggetticliente();
    ASSERT_EQ(spots->rows().row_count(), 4);
    EXPECT_EQ(spots->rows().text(1, 1), "spot_2_1.mp3");
    EXPECT_EQ(spots->rows().text(2, 1), "spot_2_2.mp3");
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(spots->rows().text(r, 0), " " + QString::number(r)) << r;
    // The "N." column has room for its number beside the row's picture.
    const int number_width = spots->fontMetrics().horizontalAdvance("39") + 12;
    EXPECT_GE(spots->columnWidth(0), spots->iconSize().width() + number_width);
    EXPECT_TRUE(grab_to_png(card.form(), test::output_dir() + "spot_walk_card_spots.png"));

    // The placement page's chooser holds the customer's spots.
    tabs->setCurrentIndex(2);
    QComboBox* chooser = card.cboggettocliente();
    ASSERT_EQ(chooser->count(), 4);
    EXPECT_EQ(chooser->itemText(2), "1 - spot_2_1.mp3");
    EXPECT_EQ(chooser->itemText(3), "2 - spot_2_2.mp3");

    // A spot put into the customer shows on the card with the refresh that follows the insertion.
    tabs->setCurrentIndex(1);
    customer_record& c = program->state().breaks.customer_table[2];
    c.slots[3] = c.slots[2];
    write_field(c.slots[3].file_name, "new_spot.mp3");
    c.slots[3].object_id = 0;
    main().maintab_Change();
    ASSERT_EQ(spots->rows().row_count(), 5);
    EXPECT_EQ(spots->rows().text(3, 1), "new_spot.mp3");

    // A click on another customer while the card is shown: the card follows it.
    const int first = customers->rows().find_tag("1");
    QTest::mouseClick(customers->viewport(), Qt::LeftButton, {},
                      customers->visualRect(customers->model()->index(first, 1)).center());
    EXPECT_EQ(card.form()->windowTitle(), "Customer 01");
}

TEST_F(SpotWalkTest, TheStudiosF4TextShowsAsAnErrorAndItsF5TextAsAConfirmation) {
    start_logged_in();
    const std::vector<int> clients = sim->clients();
    ASSERT_FALSE(clients.empty());
    const std::string error_caption = texts().text(401) + " " + std::string(texts().text(1440));
    struct Case {
        std::uint8_t type;
        const char* text;
        std::string caption;
        colorref colour;
    };
    for (const Case& k : {Case{0xF4, "Disk full", error_caption, 0xFFFFFF},
                          Case{0xF5, "Playlist saved", texts().text(1440), 0x00FF00}}) {
        ASSERT_TRUE(sim->send_text(clients.front(), k.type, k.text));
        ASSERT_TRUE(test::pump_until([&] { return allerta_text().endsWith(k.text); })) << k.text;
        EXPECT_TRUE(allerta()->isVisible());
        EXPECT_EQ(from_qstring(allerta()->windowTitle()), k.caption) << k.text;
        EXPECT_EQ(text_colour(main().form()->findChild<QLabel*>("labelallerta")), k.colour) << k.text;
    }
}

TEST_F(SpotWalkTest, ExitWithUnsavedChangesEndsTheProgramOnNoAndKeepsItOnYes) {
    struct Case {
        QMessageBox::StandardButton answer;
        bool ends;
    };
    for (const Case& k : {Case{QMessageBox::Yes, false}, Case{QMessageBox::No, true}}) {
        SCOPED_TRACE(k.ends ? "No" : "Yes");
        start_logged_in();
        program->state().spot.customers_modified = -1;
        program->menu()->Win_1_MenuEvent(104);
        QMessageBox* box = nullptr;
        ASSERT_TRUE(test::pump_until([&] { return (box = open_question()) != nullptr; }));
        EXPECT_EQ(from_qstring(box->windowTitle()), texts().text(44));
        box->button(k.answer)->click();
        if (k.ends) {
            ASSERT_TRUE(test::pump_until([&] { return !program->close_request().empty(); }));
            EXPECT_EQ(program->close_request(), "1");
            EXPECT_FALSE(program->connected());
            EXPECT_GE(frames_of(CMD_LOGOUT), 1u) << "the studio was told of the logout";
        } else {
            // Yes saves and offers the changes to the studio: the program stays, connected.
            ASSERT_TRUE(test::pump_until([&] { return frames_of(CMD_COMMAND, CMD_FILE_OFFER) >= 1; }));
            test::pump_until([] { return false; }, 300);
            EXPECT_TRUE(program->close_request().empty());
            EXPECT_TRUE(program->connected());
        }
        stop();
    }
}

TEST_F(SpotWalkTest, TheAiredLogGoesOnAtOnceWhenTheStudioHasNoFileForADay) {
    start_logged_in();
    test::write_text(app() + "Download/Sequences/LogItem.rtf",
                     test::read_text(std::string(VORNA_SOURCE_DIR) + "/tests/spot/reports/data/LogItem.rtf"));
    const std::int32_t today = today_day_number();
    RtfEditorWindow& editor = program->reports()->editor();
    const auto started = std::chrono::steady_clock::now();
    program->reports()->stampacliente(1, 1, today - 3, today - 1, "Download/Sequences/LogItem.rtf");
    // Each day's request is answered with "File not found" at once; the wait for a day that never
    // comes would be 65 s.
    ASSERT_TRUE(test::pump_until(
        [&] {
            return editor.rtfeditor() &&
                   editor.rtfeditor()->toPlainText().contains("Aired spots of Customer 01");
        },
        20000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    std::size_t asked = 0;
    for (const studiosim::ReceivedFrame& f : sim->frames())
        if (f.type == CMD_COMMAND && f.code == CMD_FILE_REQUEST && f.parameters.ends_with(";22")) ++asked;
    EXPECT_EQ(asked, 3u);
    EXPECT_TRUE(allerta_text().contains("File not found"));
}

// The spot program as scripts/run --demo VornaSpotRemote starts it: every part, the demo studio's
// package and media, the installation settings' test input. One table of what the operator does on
// the demo's pages and what it gives.
class SpotDemoWalkTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        test::AppFolderFixture::SetUp();
        ASSERT_TRUE(fs::is_directory(VORNA_STUDIOSIM_DEMO_MEDIA_DIR)) << "the build makes the demo's media";
        short_ = test::make_short_folder("vsw");  // the encoders take paths of 127 characters
        test::write_text(app() + "VornaSpotRemote.ini", "[Audio]\nTestInput=tone 440 3\n");
        sim = test::start_demo_studio_with_media(true);
        SpotProgramOptions o = test::demo_program_options(app(), sim->port());
        test::SpotProgramWithPages made = test::make_spot_program_with_pages(std::move(o));
        news_ = made.pages.news;
        banners_ = made.pages.banners;
        program = std::move(made.program);
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(test::pump_until([] { return test::log_mentions("Spot data loaded: 12 customers, 24 breaks"); },
                                     20000));
    }
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        sim.reset();
        if (!short_.empty()) fs::remove_all(short_);
        test::AppFolderFixture::TearDown();
    }
    SpotMainWindow& main() { return *program->main_window(); }
    const LanguageTexts& texts() { return program->state().config.texts; }
    std::string shown_message() {
        MessageWindow* m = program->message_window();
        return m && m->form()->isVisible()
                   ? from_qstring(m->form()->windowTitle()) + " | " + from_qstring(m->label()->text())
                   : std::string();
    }
    static Form* shown_form(const char* name) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<Form*>(top); f && f->name() == name && f->isVisible()) return f;
        return nullptr;
    }

public:
    // The schedule page: the demo's 24 breaks, each valid today with its three customers' items.
    std::string breaks_of_today() {
        main().maintab()->setCurrentIndex(0);
        main().maintab_Change();
        const ListModel& rows = main().list(0)->rows();
        int valid = 0;
        for (int r = 0; r < rows.row_count(); ++r)
            valid += rows.icon(r) == kBreakIcon && from_qstring(rows.text(r, 7)) == " 3   (3)";
        return std::to_string(valid) + " of " + std::to_string(rows.row_count()) + " breaks valid today";
    }
    // Customer 01's card, its placement page, its first spot in the Morning band all day once, and the
    // main command "Planning": the plan lists breaks to take it.
    std::string placement_of_a_spot() {
        main().maintab()->setCurrentIndex(2);
        ListView* customers = main().list(2);
        const int row = customers->rows().find_tag("1");
        if (row < 0) return "no customer 01";
        double_click_row(customers, row);
        CustomerCardWindow& c = program->customers()->card_window();
        if (!c.form() || !c.form()->isVisible()) return "no card";
        c.tabcartellacliente()->setCurrentIndex(2);
        QComboBox* spots = c.cboggettocliente();
        spots->setCurrentIndex(spots->findData(1));
        c.cboggettocliente_Click();
        QComboBox* band = c.cblistasequenze(1);
        band->setCurrentIndex(band->findText("Morning"));
        c.cblistasequenze_Click(1);
        auto* last = c.form()->control<QComboBox>("cblistaorario", 2);
        c.form()->control<QComboBox>("cblistaorario", 1)->setCurrentIndex(0);
        last->setCurrentIndex(last->count() - 1);
        c.form()->control<QComboBox>("cblistaquantita")->setCurrentIndex(1);
        main().cmdmain_MouseDown(50, 1, 0, 0, 0);
        Form* plan = shown_form("pianifica");
        if (!plan) return "no plan; " + shown_message();
        const int breaks = plan->control<QListWidget>("listapianifica")->count();
        plan->hide();
        c.form()->hide();
        return "a plan of " + std::to_string(breaks) + " breaks";
    }
    // The banners page, "Add" with a PNG: ffmpeg from the search path makes it an MP4 banner.
    std::string banner_from_a_png() {
        main().maintab()->setCurrentIndex(4);
        BannersTab* tab = banners_->tab();
        const std::string png = short_ + "Sunset.png";
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        picture.save(QString::fromStdString(png));
        int added = -1;
        tab->add_banner_file(60, png, [&](int k) { added = k; });
        if (!test::pump_until([&] { return added != -1; }, 60000)) return "no answer";
        const ListModel& rows = main().list(4)->rows();
        for (int r = 0; r < rows.row_count(); ++r)
            for (int c = 0; c < rows.column_count(); ++c)
                if (from_qstring(rows.text(r, c)).find("Sunset") != std::string::npos)
                    return "banner " + from_qstring(rows.text(r, c));
        return "no banner row of " + std::to_string(rows.row_count()) + "; " + shown_message();
    }
    // The news page: the studio is asked for its news list, which the page shows.
    std::string news_page() {
        main().maintab()->setCurrentIndex(3);
        const ListModel& rows = main().list(3)->rows();
        test::pump_until([&] { return rows.row_count() > 0; }, 10000);
        std::string out = std::to_string(rows.row_count()) + " news:";
        for (int r = 0; r < rows.row_count(); ++r) out += " " + from_qstring(rows.text(r, 0));
        return out + "; " + shown_message();
    }
    // The news page's record button: the recorder takes the test input, Record, Stop after 2 s: a take
    // as long as it showed.
    std::string news_recording() {
        news_->tab()->news_command_bar(31);
        SpotRecorder* r = program->recorder();
        if (!r || !r->window()->form()->isVisible()) return "no recorder";
        r->recorder().listaprofilirecm_Click(45);
        r->choose_file(short_ + "news");
        r->recorder().recorder_command(150);
        if (!r->recorder().recording()) return "not recording; " + shown_message();
        auto* duration = r->window()->form()->control<QLabel>("recmdurata");
        test::pump_until([&] { return duration->text().endsWith(":02"); }, 10000);
        r->recorder().recorder_command(152);
        audio::AudioKit& kit = program->audio()->kit();
        const audio::Handle h =
            kit.stream_create_file(short_ + "news.wav", 0, 0, audio::stream_decode | audio::stream_float);
        if (h == 0) return "no take";
        const double seconds = static_cast<double>(audio::test::read_all(kit, h).frames()) / 44100.0;
        kit.channel_free(h);
        return "a take of " + std::to_string(std::lround(seconds)) + " s";
    }

protected:
    std::string short_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<SpotProgram> program;
    NewsPart* news_ = nullptr;        // the pages the program owns
    BannersPart* banners_ = nullptr;
};

TEST_F(SpotDemoWalkTest, EachActionOfTheDemoGivesTheOperatorWhatItSays) {
    struct Row {
        const char* action;
        std::string (SpotDemoWalkTest::*perform)();
        std::vector<std::string> gets;  // each of these is in what the operator got
    };
    const std::vector<Row> walk = {
        {"breaks of today", &SpotDemoWalkTest::breaks_of_today, {"24 of 24 breaks valid today"}},
        {"placement of a spot", &SpotDemoWalkTest::placement_of_a_spot, {"a plan of "}},
        {"banner from a PNG", &SpotDemoWalkTest::banner_from_a_png, {"banner Sunset.mp4"}},
        {"news page", &SpotDemoWalkTest::news_page, {"2 news: Morning news.mp3 Traffic and weather.mp3"}},
        {"news recording", &SpotDemoWalkTest::news_recording, {"a take of 2 s"}},
    };
    for (const Row& row : walk) {
        SCOPED_TRACE(row.action);
        const std::string got = (this->*row.perform)();
        for (const std::string& expected : row.gets)
            EXPECT_NE(got.find(expected), std::string::npos) << "expected: " << expected << "\ngot: " << got;
        if (MessageWindow* m = program->message_window()) m->hide_window();
        test::pump();
    }
}

// The session ends while the program is connected: nobody can answer the disconnect questions, so the
// program saves and ends by itself.
class SpotWalkProcessTest : public test::ProgramProcessFixture {
protected:
    SpotWalkProcessTest() : ProgramProcessFixture("VornaSpotRemote") {}
};

TEST_F(SpotWalkProcessTest, TheSessionsEndWhileConnectedEndsTheProgram) {
    studiosim::SimOptions so;
    so.package_extras = studiosim::spot_package_files(3, 4);
    auto sim = test::start_demo_studio(so);
    QProcess* program = start({"--demo-connect", "--demo-port", QString::number(sim->port())});
    ASSERT_TRUE(wait_for_log("Spot data loaded: 3 customers")) << log();
    program->terminate();  // SIGTERM, as when the session ends
    ASSERT_TRUE(program->waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(program->exitCode(), 0);
    const std::string text = log();
    EXPECT_NE(text.find("Session end requested"), std::string::npos);
    EXPECT_NE(text.find(" EXIT "), std::string::npos);
}

}  // namespace
}  // namespace vorna
