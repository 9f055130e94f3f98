// The main window as the operator sees it, and the message hub as the workers reach it: the program is
// started in this process on a fresh data folder (offscreen), with recording subsystems behind it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/text_fit.h"
#include "platform/hub/message_hub.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/main/main_window.h"
#include "remote/main/progress_window.h"
#include "remote/main/question_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/system_helpers.h"
#include "remote/playlists/playlist_editor.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/window_placement.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_uploads.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// What the fakes saw, in order.
struct Calls {
    // One list for the calls that the fake notes from its several roles, so a test can compare
    // what happened and in which order.
    std::vector<std::string> list;
    void add(std::string c) { list.push_back(std::move(c)); }
    bool has(const std::string& c) const { return std::find(list.begin(), list.end(), c) != list.end(); }
};

// The parts of the program as the frame sees them: the menu commands they register and the ports of
// the link and the playlist editor, each noting its calls.
struct RecordingParts final : Subsystem, StudioConnection, StudioUploads, PlaylistEditor {
    // Keeps a reference to the fixture's Calls, which must outlive the parts. It does, because the
    // fixture releases the program that owns them before its own fields go.
    explicit RecordingParts(Calls& c) : calls(c) {}

    void attach(RemoteProgram& p) override {
        // connected() reads the state through this pointer, so it must not be called before the
        // part is attached.
        program = &p;
        // One object is registered under three interfaces; other parts look the ports up by type
        // and do not see that the same fake answers.
        p.ports().provide<StudioConnection>(*this);
        p.ports().provide<StudioUploads>(*this);
        p.ports().provide<PlaylistEditor>(*this);
        MenuCommands& menu = p.menu_commands();
        // The id is captured by value, because the loop variable is gone by the time the menu runs
        // the handler. The noted text names the id, so a test can tell which entry was chosen.
        for (int id : {200, 201, 202, 501, 601, 602})
            menu.on(id, [this, id] { calls.add("songlist_MenuEvent " + std::to_string(id)); });
        menu.on(700, [this] { calls.add("pulsanticasuali 80"); });
        menu.on(101, [this] { calls.add("build_config_window"); });
        menu.on(103, [this] { calls.add("build_about_window"); });
        menu.on(802, [this] { calls.add("checkupdates"); });
        menu.on(102, [this] { calls.add("reset_local_mirror -1"); });
    }

    // A timer of the part's own, once a second from the start-up's timer step.
    void startup(StartupStep step) override {
        // Called for the steps of the start-up in turn; any step but the timers one is ignored, so
        // the timer is made once and not earlier.
        if (step != StartupStep::timers) return;
        tick = std::make_unique<NamedTimer>("tick", 1000);
        tick->set_handler([this] { ++ticks; });
        tick->set_enabled(true);
    }

    // StudioConnection: slot 0's socket, as the link keeps it.
    bool connected() const override { return program->state().link.connection_slots[0].socket != -1; }
    // Notes the request and leaves the slot as it is. A test that wants the slot closed has to set
    // its socket to -1 itself.
    void tcp_close(int slot) override { calls.add("tcp_close " + std::to_string(slot)); }
    std::optional<std::vector<std::string>> mirror_at_login() const override { return std::nullopt; }
    std::int32_t login_level() const override { return 2; }
    std::string login_name() const override { return {}; }
    // StudioUploads.
    void upload_list_add(const std::string&, int) override {}
    void upload_list_remove(const std::string&) override {}
    // Decides what closing the window while connected leads to: with files waiting the operator is
    // offered to send them first.
    bool upload_list_exists() override { return uploads_waiting; }
    void offer_file(const std::string&, int) override {}
    void request_file(const std::string&, int) override {}
    void request_announcement(int, const std::string&, const std::string&) override {}
    void start_random_file_transfer(int) override {}
    void start_playlist_transfer(int) override {}
    void stop_song_transfer() override {}
    void start_song_transfer(int) override {}
    void request_media_delete(const std::string&, int, int) override {}
    // PlaylistEditor.
    void pltab_Change() override {}
    void pltab_Click() override { calls.add("pltab_Click"); }
    void playlist_editor_command(int) override {}
    bool playlist_generator_running() override { return generator_running; }
    void playlistmenu(int) override {}
    void clear_file_lists() override {}

    Calls& calls;
    RemoteProgram* program = nullptr;
    bool uploads_waiting = false;
    bool generator_running = false;
    std::unique_ptr<NamedTimer> tick;
    int ticks = 0;
};

// Starts a whole program for each test on a temporary folder. Tests reach it through program and
// win, read what the fake parts noted in calls, and turn the event loop with events() to let
// posted messages arrive.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        make_program();
        // If the start fails, the ASSERT leaves SetUp here and win stays null.
        ASSERT_TRUE(program->start());
        win = program->main_window();
    }
    // The program on a fresh data folder with recording subsystems, not started yet.
    void make_program() {
        // In test mode Qt uses separate standard folders, so the run does not touch the settings
        // of the user's own account.
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("program");
        // The application folder is global to the process, so the former one is kept and put back
        // in TearDown.
        previous_app_ = app_folder();
        Subsystems s;
        auto parts = std::make_unique<RecordingParts>(calls);
        // Taken before the move, since ownership goes to the program. The pointer is good until
        // the program is reset.
        parts_ = parts.get();
        s.add(std::move(parts));
        ProgramOptions o;
        o.app_folder = folder_->path() + "app/";
        // Without this answerer the program asks with its own dialog, which ProgramDialogTest
        // needs.
        if (answer_at_once) {
            o.ask_yes_no = [this](const std::string& text, const std::string&) {
                questions.push_back(text);
                // Read at the moment of the question, so a test can change the answer between two
                // closes.
                return answer_yes;
            };
        }
        // Swallows messages about fonts, so they cannot open a dialog that nobody would close in a
        // test run.
        o.font_message = [](const std::string&, const std::string&) {};
        program = std::make_unique<RemoteProgram>(std::move(o), std::move(s));
    }
    void TearDown() override {
        // The answerer is global like the folder; removed here, it cannot answer questions of the
        // next test.
        set_question_answerer(nullptr);
        // The program ends while its own folder is still set; the former folder comes back after
        // that.
        program.reset();
        set_app_folder(previous_app_);
    }
    // Turns the event loop for at least the given number of milliseconds. The short sleeps leave
    // time for timers and other threads; it does not wait for a condition, so a test that must
    // wait for one uses pump_until.
    void events(int ms = 20) {
        for (int i = 0; i < ms; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Reads the log afresh on each call. The data folder is new for each test, so a match cannot
    // come from an earlier test.
    bool logged(const std::string& text) const {
        return test::read_text(debug_log_path()).find(text) != std::string::npos;
    }
    // Any number other than -1 counts as connected; 7 is no real socket.
    void connect_slot_0() { program->state().link.connection_slots[0].socket = 7; }
    // Looks through the direct entries of the top menus for an action whose object name is the id
    // as text. An unknown id gives null, and the tests use the result without checking, so they
    // must name existing ids.
    QAction* menu_action(int id) const {
        for (QAction* top : win->menu_bar()->actions())
            for (QAction* a : top->menu()->actions())
                if (a->objectName() == QString::number(id)) return a;
        return nullptr;
    }

    Calls calls;
    RecordingParts* parts_ = nullptr;
    std::vector<std::string> questions;
    bool answer_yes = false;
    bool answer_at_once = true;  // the Yes/No questions are answered without a dialog
    std::unique_ptr<RemoteProgram> program;
    MainWindow* win = nullptr;
    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
};

TEST_F(MainWindowTest, ScreenshotShowsThePanelTheAddressBookAndTheMenu) {
    Form* form = win->form();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle().toStdString(), main_caption(program->identity()));
    ASSERT_TRUE(win->menu_bar());
    // The five top menus, counted here because menu_action relies on them being filled.
    EXPECT_EQ(win->menu_bar()->actions().size(), 5);
    for (const char* name : {"maintool", "tbvornastudionome", "tbvornastudioip", "tbvornastudioporta",
                             "tbvornastudiopassword", "cmdconnetto", "lbnomeutente", "lbfrrubrica"})
        EXPECT_TRUE(find_control<QWidget>(form, name)) << name;
    EXPECT_TRUE(program->playlistview()(25));
    EXPECT_FALSE(win->maintab()->isVisible()) << "the tab strip waits for the connection";
    EXPECT_FALSE(find_control<QWidget>(form, "cmdaggiungi")->isVisible());
    EXPECT_EQ(find_control<QLineEdit>(form, "tbvornastudiopassword")->echoMode(), QLineEdit::Password);
    // Five characters are enough for the largest port, 65535.
    EXPECT_EQ(find_control<QLineEdit>(form, "tbvornastudioporta")->maxLength(), 5);

    const std::string png = std::string(VORNA_TEST_OUTPUT_DIR) + "/main_window.png";
    ASSERT_TRUE(grab_to_png(form, png));
    const QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    const int menu = win->menu_bar()->height();
    // The colours are sampled from the image by position, counted from the top of the form: half
    // of the 26-pixel band below the menu.
    EXPECT_EQ(shot.pixelColor(1000, menu + 13), QColor(100, 80, 100)) << "toolbar band";
    // Below the menu come the 26-pixel band and one pixel of gap; 10 more is the middle of the
    // address book's own 20-pixel band.
    EXPECT_EQ(shot.pixelColor(645, menu + 26 + 1 + 10), QColor(60, 50, 60)) << "address-book band";
    // 200 pixels below that second band, well inside the book itself.
    EXPECT_EQ(shot.pixelColor(300, menu + 26 + 1 + 20 + 200), QColor(60, 50, 60)) << "address book";
    QLineEdit* name_box = find_control<QLineEdit>(form, "tbvornastudionome");
    // Taken 4 pixels from the right edge at half height, where the box's background is expected
    // rather than its text.
    const QPoint inside = name_box->mapTo(form, QPoint(name_box->width() - 4, name_box->height() / 2));
    EXPECT_EQ(shot.pixelColor(inside), QColor(0, 0, 0)) << "connection boxes are black";
}

TEST_F(MainWindowTest, MenuCommandsNeedTheConnectionExceptTheProgramAndHelpMenus) {
    // These ids have to stay silent while slot 0 has no socket; the same 201 and 700 act once it
    // has one.
    for (int id : {201, 700, 702, 501}) menu_action(id)->trigger();
    EXPECT_TRUE(calls.list.empty()) << "nothing acts while not connected";
    menu_action(101)->trigger();
    menu_action(103)->trigger();
    menu_action(802)->trigger();
    EXPECT_EQ(calls.list,
              (std::vector<std::string>{"build_config_window", "build_about_window", "checkupdates"}));

    connect_slot_0();
    calls.list.clear();
    menu_action(201)->trigger();
    // Besides running its handler, a menu command brings its page to the front: 201 shows page 1
    // and 700 page 3.
    EXPECT_EQ(win->shown_page(), 1);
    menu_action(700)->trigger();
    EXPECT_EQ(win->shown_page(), 3);
    EXPECT_EQ(calls.list, (std::vector<std::string>{"songlist_MenuEvent 201", "pulsanticasuali 80"}));

    // Entry 102 asks before it acts. The answers are numbered from 11, so a question with two
    // buttons gets its first button here and anything else gets 12.
    set_question_answerer([](const QuestionRequest& q) { return q.buttons.size() == 2 ? 11 : 12; });
    menu_action(102)->trigger();
    EXPECT_TRUE(calls.has("reset_local_mirror -1"));
}

TEST_F(MainWindowTest, ClosingWhileNotConnectedEndsWithoutAQuestion) {
    win->form()->close();
    EXPECT_TRUE(questions.empty());
    // The close box leaves a request behind and does not end the program itself; finish() does the
    // closing of the windows.
    EXPECT_EQ(program->close_request(), "1");
    EXPECT_TRUE(win->form()->isVisible()) << "the end procedure closes the windows, not the close box";
    program->finish();
    EXPECT_TRUE(logged("Close all forms"));
    EXPECT_FALSE(win->form()->isVisible());
}

TEST_F(MainWindowTest, ClosingWhileConnectedAsksAndOffersToSendWaitingFiles) {
    connect_slot_0();
    answer_yes = false;
    win->form()->close();
    ASSERT_EQ(questions.size(), 1u);
    // The answer No leaves the request empty, which is how the rest of the program sees that it
    // goes on.
    EXPECT_EQ(program->close_request(), "") << "answered No: the program stays";

    parts_->uploads_waiting = true;
    bool sent = false;
    // Listens on the real button, because sending starts by clicking it on the operator's behalf.
    QObject::connect(win->cmdtermina(), &QPushButton::clicked, [&] { sent = true; });
    answer_yes = true;
    win->form()->close();
    events();
    EXPECT_TRUE(sent) << "the send button is clicked";
    // Yes to sending is not yes to ending: the program stays open for the transfer and the
    // operator closes it again later.
    EXPECT_EQ(program->close_request(), "");

    parts_->uploads_waiting = false;
    questions.clear();
    win->form()->close();
    ASSERT_EQ(questions.size(), 1u);
    // With nothing waiting, the question is the one about ending, made of text 22 and the
    // program's name.
    EXPECT_EQ(questions[0], program->texts().text(22) + " VornaStudioRemote ?");
    EXPECT_EQ(program->close_request(), "1");
    // The flag is set to -1 when the end is accepted, which tells audio work in progress to stop.
    EXPECT_EQ(program->state().audio.render_stop_flag.load(), -1);
}

// Where a control stands in one of the widgets that hold it.
QRect place_in(const QWidget* holder, const QWidget* w) {
    // mapTo needs the holder to be an ancestor of the widget; the result is then free of the
    // nesting in between.
    return QRect(w->mapTo(holder, QPoint(0, 0)), w->size());
}

TEST_F(MainWindowTest, ResizingKeepsTheBandFullWidthAndTheTabStripFillingTheRest) {
    win->maintab()->show();  // as while connected
    win->cmdaggiungi()->show();
    struct Case {
        QSize asked;
        int width;  // the window's width afterwards
    };
    // 1260 is the smallest width: 1000 and 100 are widened to it, while 1500 is kept. The heights
    // 500 and 100 may fall below the minimum height, which then wins.
    const Case cases[] = {{{1000, 700}, 1260}, {{1500, 950}, 1500}, {{1260, 500}, 1260}, {{100, 100}, 1260}};
    const int minimum_height = win->form()->minimumHeight();
    EXPECT_GE(minimum_height, win->menu_bar()->height() + 26 + 1 + 20)
        << "room for the band and the book's band";
    // The panel's row: the four labels and boxes, cmdconnetto and lbnomeutente at fixed places: each
    // label 50 pixels wide or as wide as its caption needs, its box 4 pixels after it, 10 pixels after
    // each box; the port box shows the largest port whole.
    std::vector<std::pair<QWidget*, QRect>> row;
    // Runs along the row from left to right. With a label of 50 pixels, the first box starts at
    // 54, is 100 wide, and the next label starts at 54 + 100 + 10 = 164.
    int x = 0;
    const std::pair<const char*, int> fields[] = {{"nome", 100}, {"ip", 150}, {"porta", 50}, {"password", 100}};
    for (const auto& [name, box_width] : fields) {
        auto* label = find_control<QLabel>(win->form(), std::string("lbvornastudio") + name);
        auto* box = find_control<QLineEdit>(win->form(), std::string("tbvornastudio") + name);
        ASSERT_TRUE(label && box) << name;
        // Captions differ with the language and the font, so the expected width is taken from the
        // label itself and not written as a number.
        const int label_width = std::max(50, label->sizeHint().width());
        EXPECT_GE(label_width, label->fontMetrics().horizontalAdvance(label->text())) << name;
        row.push_back({label, {x, 2, label_width, 20}});
        x += label_width + 4;
        int width = box_width;
        // The port box is at least 50 pixels wide but grows when the font needs more to show five
        // digits.
        if (std::string_view(name) == "porta") width = std::max(50, width_showing(box, QStringLiteral("65535")));
        row.push_back({box, {x, 2, width, 20}});
        x += width + 10;
    }
    row.push_back({win->cmdconnetto(), {x, 2, 100, 22}});
    // The name follows the 100-pixel button after a gap of 10, so it starts at x + 110.
    row.push_back({win->lbnomeutente(), {x + 110, 2, 150, 20}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width() << "x" << c.asked.height());
        win->form()->resize(c.asked);
        events();
        EXPECT_EQ(win->form()->width(), c.width);
        // Below the minimum height the window does not shrink, so the expected height is the
        // larger of the two.
        EXPECT_EQ(win->form()->height(), std::max(c.asked.height(), minimum_height));
        const int w = win->client()->width();
        const int h = win->client()->height();
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(win->client()->y() + h, win->form()->height()) << "the client area goes to the bottom";

        EXPECT_EQ(place_in(win->client(), win->maintool()), QRect(0, 0, w, 26)) << "the band";
        for (const auto& [control, place] : row)
            EXPECT_EQ(place_in(win->client(), control), place) << control_name(control);
        // Both buttons are placed from the right edge. At width 1260 the send button starts at
        // 1260 - 110 = 1150 and the add button at 1150 - 110 = 1040.
        const QRect send = place_in(win->client(), win->cmdtermina());
        const QRect add = place_in(win->client(), win->cmdaggiungi());
        EXPECT_EQ(send, QRect(w - 10 - 100, 2, 100, 22)) << "the send button at the band's right end, hidden";
        EXPECT_EQ(add, QRect(send.x() - 10 - 100, 2, 100, 22));
        EXPECT_GT(add.x(), place_in(win->client(), win->lbnomeutente()).right()) << "nothing overlaps";

        // The strip starts at 27, which is the band's 26 pixels and one of gap, and takes the
        // height that is left.
        EXPECT_EQ(place_in(win->client(), win->maintab()), QRect(0, 27, w, h - 27))
            << "the tab strip fills the rest";
        // The five tabs share the width less 2 pixels each: 1260 gives 250 and 1500 gives 298.
        EXPECT_EQ(win->maintab()->tabBar()->tabRect(0).width(), std::lround(w / 5.0 - 2));
        EXPECT_EQ(place_in(win->client(), find_control<QWidget>(win->form(), "lbfrrubrica")),
                  QRect(2, 27, 650, 20));
        // The book starts under its own 20-pixel band at 27 + 20 = 47 and ends level with the tab
        // strip, hence the strip's height less 20.
        EXPECT_EQ(place_in(win->client(), win->address_book()),
                  QRect(2, 47, 650, win->maintab()->height() - 20));
    }

    // The send button comes and goes without moving the add button; closed, the tab strip uncovers the
    // address book, which stays where it was.
    const QRect add = place_in(win->client(), win->cmdaggiungi());
    win->cmdtermina()->show();
    events();
    EXPECT_EQ(place_in(win->client(), win->cmdaggiungi()), add);
    grab_to_png(win->form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/main_window_connected.png");
    win->maintab()->hide();
    events();
    EXPECT_TRUE(win->address_book()->isVisible());
    // With the strip hidden the book still runs from 47 to the bottom of the client area.
    EXPECT_EQ(place_in(win->client(), win->address_book()).height(), win->client()->height() - 47);

    const WindowBounds b = win->main_window_bounds();
    const QSize screen = win->form()->screen()->geometry().size();
    EXPECT_GE(b.left, 0);
    EXPECT_LE(b.left + b.width, screen.width()) << "kept on the screen";
    EXPECT_LE(b.top + b.height, screen.height());

    // The caption follows the page: the name, the version and what the page's window asks for.
    auto* songlist = new Form("songlist", win->page(1));
    set_tag(songlist, "Songs: 120");
    // Leaving page 1 and coming back makes the caption be built again, now with the tag that was
    // set after the page was first shown.
    win->show_page(2);
    win->show_page(1);
    EXPECT_EQ(win->form()->windowTitle().toStdString(), main_caption(program->identity()) + " Songs: 120");
}

TEST_F(MainWindowTest, ShortcutsClickTheCommandBarAndAltCombinationsStop) {
    // Three command buttons of a window, given to the program's command bars as windows do; a click on
    // a button's caption lbcmdmain(k) is the operator's click on the button.
    Form bar("testbar");
    std::vector<int> clicked;
    for (int k : {1, 3, 7}) {
        auto* b = new CommandButton(k, &bar);
        program->command_bars().add_button(b);
        // k is captured by value and the list by reference, so the handlers note their own number
        // in the order of the clicks.
        QObject::connect(b->caption(), &Label::clicked, [&clicked, k] { clicked.push_back(k); });
    }
    // A push button takes the focus because keys typed into a text box are not treated as
    // shortcuts, as the second half of the test shows.
    auto* focus = new QPushButton("x", &bar);
    focus->setGeometry(0, 20, 40, 20);
    bar.show();
    focus->setFocus();
    bar.activateWindow();
    events();

    QTest::keyClick(focus, Qt::Key_F1);  // command 1 by default
    events();
    EXPECT_EQ(clicked, std::vector<int>{1});

    // Two commands get the same key to show that both run, from the higher number down.
    program->state().config.shortcut_table[3].key_code = 'Q';
    program->state().config.shortcut_table[7].key_code = 'Q';
    clicked.clear();
    QTest::keyClick(focus, Qt::Key_Q);
    events();
    EXPECT_EQ(clicked, (std::vector<int>{7, 3})) << "both, the higher command first";

    auto* box = new QLineEdit(&bar);
    // Children added after their window is shown stay hidden until shown themselves, and a hidden
    // box could not take the focus.
    box->show();
    box->setFocus();
    clicked.clear();
    QTest::keyClick(box, Qt::Key_Q);
    events();
    EXPECT_TRUE(clicked.empty()) << "typing is never a shortcut";
    // The key reached the box as text, so the shortcut handling let it pass instead of swallowing
    // it.
    EXPECT_EQ(box->text(), "q");
    QTest::keyClick(box, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(box->text(), "q") << "Alt combinations reach no window";
}

TEST_F(MainWindowTest, WorkerMessagesAppearInTheMessageWindowWithTitleAndTime) {
    std::thread worker([] { show_message("Import", "3 songs imported", kMessageInformation); });
    // The worker ends before the main thread has turned its event loop, so show_message cannot be
    // waiting for the window to appear.
    worker.join();
    events(50);
    MessageWindow* mw = program->message_window();
    ASSERT_TRUE(mw->form()->isVisible());
    EXPECT_EQ(mw->form()->windowTitle().toStdString(), "Import");
    const std::string label = mw->label()->text().toStdString();
    EXPECT_NE(label.find("\nImport\n\n3 songs imported"), std::string::npos) << label;
    // The third character is the slash after the day's or month's two digits.
    EXPECT_EQ(label.substr(2, 1), "/") << "begins with the date and time";
    EXPECT_EQ(text_colour(mw->label()), colour_green) << "shown as a confirmation";
    grab_to_png(mw->form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/message_window.png");

    std::thread([] { show_message("Songs", "damaged", kMessageError); }).join();
    events(50);
    // An error gets text 401 in front of its title, and the same line goes into the log; the plain
    // information above kept its title as given.
    EXPECT_EQ(mw->form()->windowTitle().toStdString(), program->texts().text(401) + " Songs");
    EXPECT_TRUE(logged(program->texts().text(401) + " Songs - damaged"));
    QTest::mouseClick(find_control<QPushButton>(mw->form(), "cmdallerta"), Qt::LeftButton);
    EXPECT_FALSE(mw->form()->isVisible());
}

// A notice that comes while an error is shown waits until the operator closes the error; an error
// replaces whatever is shown.
TEST_F(MainWindowTest, ANoticeWaitsUntilTheShownErrorIsClosed) {
    MessageWindow* mw = program->message_window();
    // These calls come from the main thread and no events are run before the checks, so their
    // effect must be there when they return.
    show_message("Songs", "damaged", kMessageError);
    show_notice("Audio", "plays on the null output");
    ASSERT_TRUE(mw->form()->isVisible());
    EXPECT_NE(mw->label()->text().toStdString().find("damaged"), std::string::npos) << "the error stays";
    // Closing the error is what brings up the notice that was held back.
    QTest::mouseClick(find_control<QPushButton>(mw->form(), "cmdallerta"), Qt::LeftButton);
    ASSERT_TRUE(mw->form()->isVisible()) << "then the information";
    EXPECT_NE(mw->label()->text().toStdString().find("plays on the null output"), std::string::npos);
    show_message("Songs", "missing", kMessageError);
    EXPECT_NE(mw->label()->text().toStdString().find("missing"), std::string::npos);
    QTest::mouseClick(find_control<QPushButton>(mw->form(), "cmdallerta"), Qt::LeftButton);
    EXPECT_FALSE(mw->form()->isVisible()) << "nothing more waits";
}

TEST_F(MainWindowTest, QuitMessageAndBadMessages) {
    // The number sent with the quit message becomes the close request as text, here "5". The stop
    // flag for audio stays 0 with 5 and is set to -1 with 1 further down.
    post_message(WM_APP + 101, 5);
    events();
    EXPECT_EQ(program->close_request(), "5");
    EXPECT_EQ(program->state().audio.render_stop_flag.load(), 0);
    EXPECT_TRUE(logged("Quit Vorna REMOTE on message request=5"));
    // Cleared between the steps so that a request left by one message cannot be taken for the
    // effect of the next.
    program->set_close_request("");
    post_message(WM_APP + 101, 1);
    events();
    EXPECT_EQ(program->state().audio.render_stop_flag.load(), -1);
    program->set_close_request("");

    // Three different ends: an unknown number is logged with its two arguments, a known one with a
    // text it should not have is logged and dropped, and number 47 passes without a line in the
    // log.
    post_message(WM_APP + 500, 1, 2);
    post_message(WM_APP + 101, 3, 0, "unexpected text");
    post_message(WM_APP + 47);
    events();
    EXPECT_TRUE(logged("Message not handled: WM_APP+500 - 1 - 2"));
    EXPECT_TRUE(logged("Message dropped: WM_APP+101 carries no text"));
    // The dropped message had the number of the quit message, so an empty request proves that it
    // was not carried out.
    EXPECT_EQ(program->close_request(), "");
    EXPECT_FALSE(logged("WM_APP+47"));
}

// The program's own dialogs do not wait: a close while connected shows its question and returns, and
// the operator's Yes ends the program later; a pop-up menu answers once it has closed.
class ProgramDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp, because make_program reads it there while building
        // the options.
        answer_at_once = false;
        MainWindowTest::SetUp();
    }
};

TEST_F(ProgramDialogTest, TheCloseQuestionAndThePopUpMenuAnswerLater) {
    connect_slot_0();
    win->form()->close();
    EXPECT_EQ(program->close_request(), "") << "asked, not answered yet";
    // The question is shown by the event loop and not by close() itself, so the test waits until
    // it is there.
    ASSERT_TRUE(test::pump_until([] { return QApplication::activeModalWidget() != nullptr; }));
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), program->texts().text(22) + " VornaStudioRemote ?");
    win->form()->close();  // a second close while the question is open asks nothing more
    box->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(test::pump_until([&] { return !program->close_request().empty(); }));
    EXPECT_EQ(program->close_request(), "1");
    // No further question is waiting behind the first, so the second close really did nothing.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    std::optional<int> chosen;
    program->popup_menu({"Delete", "-", "Cancel"}, [&](int c) { chosen = c; });
    ASSERT_TRUE(test::pump_until([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(chosen) << "open, not chosen yet";
    // Triggering the action does not close the menu as a mouse click would, so it is hidden by
    // hand; the answer comes after the menu has closed.
    menu->actions().back()->trigger();
    menu->hide();
    ASSERT_TRUE(test::pump_until([&] { return chosen.has_value(); }));
    // Counted from 0: "Delete" is 0, the separator 1 and "Cancel" 2.
    EXPECT_EQ(*chosen, 2) << "separators count as entries";
}

// The main procedure as VornaStudioRemote runs it: start-up, Qt's event loop, the end.
class ProgramRunTest : public MainWindowTest {
protected:
    // Builds the program but does not start it, because run() does that itself. win stays null in
    // these tests.
    void SetUp() override { make_program(); }
};

// The quit message from another process ends the event loop at once, and the end procedure and the
// EXIT line follow; meanwhile the loop served the parts' timers (one of once a second).
TEST_F(ProgramRunTest, TheQuitMessageEndsTheEventLoopAndTheEndFollows) {
    // Queued now and run by the first turn of the loop, by which time the start-up must be
    // complete.
    QTimer::singleShot(0, [&] { EXPECT_TRUE(program->started()); });  // runs once the loop turns
    std::thread other_process([] {
        // Longer than the one-second timer of the fake part, so that at least one tick falls
        // before the quit message.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        post_message(WM_APP + 101, 5);
    });
    QTimer watchdog;  // a loop that does not end fails the test instead of hanging it
    watchdog.setSingleShot(true);
    // Ending by the watchdog leaves its own word as the request, so the check for "5" below fails
    // and shows what happened.
    QObject::connect(&watchdog, &QTimer::timeout, [&] { program->set_close_request("watchdog"); });
    watchdog.start(20000);
    EXPECT_EQ(program->run(), 0);
    // The thread must be joined before its object goes; its message has already been handled,
    // since that is what ended the loop.
    other_process.join();
    EXPECT_EQ(program->close_request(), "5");
    EXPECT_TRUE(program->ended());
    EXPECT_TRUE(logged("Quit Vorna REMOTE on message request=5"));
    EXPECT_TRUE(logged(exit_line(program->identity(), ::getpid())));
    EXPECT_GE(parts_->ticks, 1) << "the parts' timers ran on the loop";
}

// A part that requires a port no part provides stops the start-up before any window: the operator
// is told which part lacks what, and the program ends with code 3. The ports that are there count.
struct UnprovidedPort {
    virtual ~UnprovidedPort() = default;
};
// Asks for one port that RecordingParts provides and one that nobody does, so the message can be
// checked for naming the second and leaving out the first.
struct NeedyPart final : Subsystem {
    void attach(RemoteProgram&) override {}
    void require(PortNeeds& needs) const override {
        needs.need<StudioConnection>("The recording parts");
        needs.need<UnprovidedPort>("The pre-listen window");
    }
};

TEST_F(ProgramRunTest, APortNoPartProvidesEndsTheStartUpWithTheReason) {
    // Releases the program that SetUp built, together with its parts; parts_ points to nothing
    // from here on and is not used in this test.
    program.reset();
    QStandardPaths::setTestModeEnabled(true);
    Subsystems s;
    s.add(std::make_unique<RecordingParts>(calls));
    s.add(std::make_unique<NeedyPart>());
    ProgramOptions o;
    o.app_folder = folder_->path() + "app/";
    std::string shown;
    // Collects the text in place of showing it, so the test can search it and no dialog holds up
    // the run.
    o.fatal_message = [&](const std::string&, const std::string& text) { shown += text; };
    o.font_message = [](const std::string&, const std::string&) {};
    program = std::make_unique<RemoteProgram>(std::move(o), std::move(s));
    EXPECT_EQ(program->run(), 3);
    // The check of the ports comes before the windows, so no main window has been made.
    EXPECT_EQ(program->main_window(), nullptr);
    EXPECT_NE(shown.find("The pre-listen window needs "), std::string::npos) << shown;
    EXPECT_NE(shown.find("UnprovidedPort"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("StudioConnection"), std::string::npos) << shown;
}

TEST_F(MainWindowTest, ChooserResultsAndSentPlaylists) {
    auto* button = new QPushButton("choose", win->client());
    std::string seen;
    QObject::connect(button, &QPushButton::clicked, [&] { seen = tag(button); });
    ASSERT_NE(program->choosers(), nullptr);
    program->choosers()->mycdlg.file_name = "/music/chosen.mp3";
    // Written by the chooser thread and read by the main thread, hence atomic.
    std::atomic<bool> answered{false};
    std::thread chooser([h = window_handle(button), &answered] {
        // send_message blocks its caller until the main thread has handled the message, so it must
        // run on another thread while the main thread turns its events.
        send_message(WM_APP + 99, h, 0);  // waits until the main window has handled it
        answered = true;
    });
    // Gives up after 5000 rounds of at least a millisecond, and stops as soon as the answer is in.
    for (int i = 0; i < 5000 && !answered; ++i) events(1);
    chooser.join();
    EXPECT_EQ(seen, "/music/chosen.mp3") << "the control gets the result in its tag and is clicked again";

    connection_slot& slot = program->state().link.connection_slots[4];
    write_field(slot.transfer_folder, "\\Download\\Playlist\\");
    write_field(slot.transfer_file_name, "Morning.vpl");
    // The finished transfer is treated as a playlist, which clears the changed mark of the edit
    // list.
    slot.transfer_kind = 2;
    program->state().lists.edit_list_changed = 1;
    parts_->generator_running = true;
    post_message(WM_APP + 56, 4, 100);
    events();
    // The mark is cleared whether or not the generator runs; only the message to the operator
    // depends on it.
    EXPECT_EQ(program->state().lists.edit_list_changed, 0);
    EXPECT_FALSE(program->message_window()->form()->isVisible()) << "no message while the generator runs";
    parts_->generator_running = false;
    program->state().lists.edit_list_changed = 1;
    post_message(WM_APP + 56, 4, 100);
    events();
    EXPECT_EQ(program->state().lists.edit_list_changed, 0);
    ASSERT_TRUE(program->message_window()->form()->isVisible());
    EXPECT_EQ(program->message_window()->form()->windowTitle(), "Playlist");
    // The file is named without its .vpl extension, followed on a new line by text 235.
    EXPECT_NE(program->message_window()->label()->text().indexOf("Morning\n" +
                                                                 to_qstring(program->texts().text(235))),
              -1);
    EXPECT_FALSE(calls.has("tcp_close 4")) << "a sent file's slot is closed by the studio or the idle check";
}

TEST_F(MainWindowTest, PlacementOffEveryMonitorIsBroughtBack) {
    QWidget w;
    w.resize(400, 300);
    WindowPlacement p;
    // 400 by 300 pixels, like the window, at a place that lies off the test screen, so the size
    // can be kept while the position has to change.
    p.normal = {5000, 5000, 5400, 5300};
    ASSERT_TRUE(store_placement_value(kPlacementKey, "VornaPlacementTest", "Probe", placement_bytes(p)));
    EXPECT_EQ(restore_window_placement(&w, kPlacementKey, "VornaPlacementTest", "Probe"), 1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(w.geometry())) << w.geometry().x() << "," << w.geometry().y();
    EXPECT_EQ(w.size(), QSize(400, 300));
    // 0 means that nothing was stored under this name; 1 above means that a placement was found
    // and applied.
    EXPECT_EQ(restore_window_placement(&w, kPlacementKey, "VornaPlacementTest", "Nothing"), 0);
}

TEST_F(MainWindowTest, ProgressAndTransferWindows) {
    ProgressWindows* p = program->progress();
    post_message(WM_APP + 114, 40, 0);  // hidden: nothing changes
    // Message 104 opens the window with a title and a text, sent together as one pair.
    post_message(WM_APP + 104, 0, 0, text_pair("Import", "Reading tags"));
    post_message(WM_APP + 114, 30, 200);
    // Message 114 carries the value and the maximum. A maximum of 0 leaves the last one in force,
    // so the bar ends at 60 of 200.
    post_message(WM_APP + 114, 60, 0);
    events();
    ASSERT_TRUE(p->progresso()->isVisible());
    EXPECT_EQ(p->progresso()->size(), QSize(620, 96));
    EXPECT_EQ(place_in(p->progresso(), find_control<QWidget>(p->progresso(), "imgprogresso")),
              QRect(4, 4, 48, 48));
    // The text starts at 56, which is the picture's left edge 4, its 48 pixels and a gap of 4; the
    // bar follows directly at 4 + 36 = 40.
    EXPECT_EQ(place_in(p->progresso(), p->label()), QRect(56, 4, 544, 36));
    EXPECT_EQ(place_in(p->progresso(), p->bar()), QRect(56, 40, 544, 12));
    grab_to_png(p->progresso(), std::string(VORNA_TEST_OUTPUT_DIR) + "/progress_window.png");
    EXPECT_EQ(p->progresso()->windowTitle(), "Import");
    EXPECT_EQ(p->label()->text(), "Reading tags");
    EXPECT_EQ(p->bar()->maximum(), 200);
    EXPECT_EQ(p->bar()->value(), 60);
    post_message(WM_APP + 105);
    events();
    EXPECT_FALSE(p->progresso()->isVisible());

    connection_slot& slot = program->state().link.connection_slots[3];
    slot.socket = 12;
    // The slot must be marked as in transfer, since the window decides from this flag which lines
    // are busy.
    slot.state_flags = slot_flag::in_transfer;
    write_field(slot.transfer_folder, "\\Download\\Songs\\");
    write_field(slot.transfer_file_name, "a.mp3");
    post_message(WM_APP + 132, 5000, 11);  // slot 11 has no line
    events();
    EXPECT_FALSE(p->progressodownload()->isVisible());
    // The first number is the size, which becomes the bar's maximum, and the second is the slot
    // and with it the line.
    post_message(WM_APP + 132, 5000, 3);
    events();
    ASSERT_TRUE(p->progressodownload()->isVisible());
    EXPECT_EQ(p->progressodownload()->height(), 206);
    Form* download = p->progressodownload();
    EXPECT_EQ(place_in(download, find_control<QWidget>(download, "imgprogressodownload", 3)),
              QRect(4, 120, 48, 48));
    EXPECT_EQ(place_in(download, p->transfer_label(3)), QRect(56, 120, 544, 20));
    EXPECT_EQ(place_in(download, p->transfer_bar(3)), QRect(56, 140, 544, 12));
    EXPECT_TRUE(p->transfer_label(1)->isVisible() && p->transfer_bar(3)->isVisible());
    EXPECT_FALSE(p->transfer_label(4)->isVisible()) << "no part of a line below the highest busy one shows";
    grab_to_png(download, std::string(VORNA_TEST_OUTPUT_DIR) + "/download_progress_window.png");
    EXPECT_EQ(p->transfer_label(3)->text(), "\\Download\\Songs\\a.mp3");
    EXPECT_EQ(p->transfer_bar(3)->maximum(), 5000);
    // Progress is written into the slot and message 131 merely names the slot, so the fields must
    // be set before it is handled.
    slot.bytes_transferred = 2500;
    slot.seconds_remaining = 65;
    post_message(WM_APP + 131, 0, 3);
    events();
    // 65 seconds are shown as 00:01:05 after the path.
    EXPECT_EQ(p->transfer_label(3)->text(), "\\Download\\Songs\\a.mp3  00:01:05");
    EXPECT_EQ(p->transfer_bar(3)->value(), 2500);

    // A finished download whose file is missing: the operator is told and the slot is closed.
    slot.transfer_kind = 3;
    post_message(WM_APP + 55, 3, 0);
    events();
    EXPECT_FALSE(calls.has("tcp_close 3")) << "0 bytes: left to the idle time-out";
    // Cleared before the second message, so that no transfer is left and the window can close
    // itself.
    slot.state_flags = 0;
    post_message(WM_APP + 55, 3, 5000);
    events();
    EXPECT_TRUE(calls.has("tcp_close 3"));
    EXPECT_FALSE(p->progressodownload()->isVisible()) << "no transfer left";

    // The operator closes the windows: they stay built, the progress is marked as cancelled, and the
    // transfers stop without a question when no slot is open.
    p->mostra_progresso("Import", "Reading", false);
    p->progresso()->close();
    EXPECT_FALSE(p->progresso()->isVisible());
    // Closing by the operator is recorded in two places, the cancelled mark and the window's tag.
    EXPECT_EQ(p->progress_cancelled, -1);
    EXPECT_EQ(tag(p->progresso()), "1");
    // The fake tcp_close did not touch the slot, so it is closed here; with an open slot the
    // window would ask before stopping.
    slot.socket = -1;
    calls.list.clear();
    p->progressodownload()->show();
    p->progressodownload()->close();
    EXPECT_FALSE(p->progressodownload()->isVisible());
    EXPECT_EQ(tag(p->progressodownload()), "1");
    // Slots 1 and 30 stand for the two ends of the range that is closed.
    EXPECT_TRUE(calls.has("tcp_close 30") && calls.has("tcp_close 1"));
    // What a wait for the studio's files sees of the window (DownloadProgress): closed by the
    // operator and hidden; made ready for the next wait, not closed; shown again.
    EXPECT_TRUE(p->download_cancelled());
    EXPECT_FALSE(p->download_window_shown());
    // Must come before a new wait, otherwise the earlier closing would still count as a cancel.
    p->reset_download_wait();
    EXPECT_FALSE(p->download_cancelled());
    p->progressodownload()->show();
    EXPECT_TRUE(p->download_window_shown());
    p->progressodownload()->hide();
    const std::string download_log = test::read_text(program->app_folder() + "Debug/Download_" +
                                                     log_date_text(app_clock().now()) + ".txt");
    // The slot's folder with backslashes appears in the log as a path below the application folder
    // with forward slashes.
    EXPECT_NE(
        download_log.find(program->texts().text(401) + " " + program->texts().text(475) + " - " +
                          program->texts().text(325) + " " + program->app_folder() + "Download/Songs/a.mp3"),
        std::string::npos)
        << download_log;
}

// The question does not wait: its answer comes when the operator presses a button or Escape.
TEST_F(MainWindowTest, QuestionDialogNumbersItsButtonsFromElevenAndAnswersLater) {
    // The first button answers 11 and the second 12, so Escape with its 2 cannot be taken for a
    // button.
    const std::pair<int, int> cases[] = {{1, 12}, {0, 11}, {-1, 2}};  // button (-1 Escape), answer
    for (const auto& [button, expected] : cases) {
        std::optional<int> answer;
        // The callback writes into a local of this round, so the round must not end before the
        // answer has come; the wait below sees to that.
        ask_with_buttons(*program, "Clear?|Really", "Yes|No", win->form(), [&](int a) { answer = a; });
        EXPECT_FALSE(answer) << "asked, not answered yet";
        ASSERT_TRUE(test::pump_until([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget* box = QApplication::activeModalWidget();
        EXPECT_EQ(program->question_dialog_open, -1);
        if (button < 0) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            // The button is found by its caption and not by its position, because a dialog may
            // order its buttons differently.
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == (button == 0 ? "Yes" : "No")) b->click();
        }
        ASSERT_TRUE(test::pump_until([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, expected);
        // Back to 0 once answered, which the next round of the loop needs before it asks again.
        EXPECT_EQ(program->question_dialog_open, 0);
    }
}

}  // namespace
}  // namespace vorna
