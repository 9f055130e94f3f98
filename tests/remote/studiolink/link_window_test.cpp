// The studio link inside VornaStudioRemote (offscreen): the operator types a studio into the connection
// panel, clicks the connect button and sees the logged-in session; the studio going away returns the
// window to its not-connected state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/app_folder.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "remote/app/studio_link_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "support/silent_listener.h"
#include "support/test_support.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

// Runs the program offscreen against the simulator and acts as the operator would: it finds
// controls by name, types, clicks and then serves events until the expected result shows. SetUp()
// starts the simulator first and then the program, in a temporary folder and with the studio link
// as its one added subsystem. The simulator is given the password enciphered, while the tests type
// it plain. Results are read from the controls, from files in the program folder and from what the
// simulator received.
class LinkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes Qt's standard paths point to test locations, so a run leaves the user's own
        // settings alone.
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("program");
        // The program folder is a process-wide setting, so the old value is kept and put back in
        // TearDown() for the tests that follow.
        previous_app_ = app_folder();
        studiosim::SimOptions o;
        o.password = encipher_text("demo", kDefaultTextCipherKey);
        o.studio_name = "Studio North";
        sim = std::make_unique<studiosim::StudioSim>(o);
        ASSERT_TRUE(sim->start());

        Subsystems s;
        s.add(std::make_unique<ProgramStudioLink>());
        ProgramOptions po;
        po.app_folder = folder_->path() + "app/";
        po.font_message = [](const std::string&, const std::string&) {};
        program = std::make_unique<RemoteProgram>(std::move(po), std::move(s));
        ASSERT_TRUE(program->start());
        // A borrowed pointer into the program's main window; it is no longer valid once TearDown()
        // resets the program.
        win = program->main_window()->form();
    }
    void TearDown() override {
        // The program goes first, while the simulator it is connected to and its folder still
        // exist.
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
    }
    // No event loop runs on its own in a test, so this one serves events until the condition
    // holds, or returns false after ms milliseconds. With a condition that is never true it is a
    // plain wait during which the window stays alive.
    bool events_until(const std::function<bool()>& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    template <class W>
    W* control(const char* name) {
        return find_control<W>(win, name);
    }
    std::string text(int n) { return program->texts().text(n); }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    Form* win = nullptr;
};

TEST_F(LinkWindowTest, TypeAStudioConnectAndSeeTheSession) {
    control<QLineEdit>("tbvornastudionome")->setText("North");
    control<QLineEdit>("tbvornastudioip")->setText("127.0.0.1");
    control<QLineEdit>("tbvornastudioporta")->setText(QString::number(sim->port()));
    control<QLineEdit>("tbvornastudiopassword")->setText("demo");
    auto* connect = control<QPushButton>("cmdconnetto");
    // The button shows text 559 while not connected and text 601 once logged in, so its caption
    // tells the state.
    ASSERT_EQ(from_qstring(connect->text()), text(559));
    connect->click();

    auto* user = control<QLabel>("lbnomeutente");
    ASSERT_TRUE(events_until([&] { return !user->text().isEmpty(); }));
    // The label shows the name the studio reports, while the address book row below keeps the
    // typed name "North".
    EXPECT_EQ(from_qstring(user->text()), text(922) + ": Studio North");
    EXPECT_EQ(from_qstring(connect->text()), text(601));
    EXPECT_TRUE(program->main_window()->maintab()->isVisible());
    EXPECT_TRUE(control<QPushButton>("cmdaggiungi")->isVisible());
    ListView* book = program->playlistview()(25);
    ASSERT_EQ(book->rows().row_count(), 1);
    EXPECT_EQ(from_qstring(book->rows().text(0, 0)), "North");
    // The configuration package, asked for on a second connection.
    ASSERT_TRUE(
        events_until([&] { return sim->wait_for_code(225, std::chrono::milliseconds(1)).has_value(); }));
    const std::string package = program->app_folder() + "Temp/VornaPackage.zip";
    ASSERT_TRUE(events_until([&] { return std::filesystem::exists(package); }));
    EXPECT_EQ(test::read_text(package), sim->package_bytes());

    // A file waiting in the upload list goes with the send-now button; the hub takes it off the list.
    const std::string jingle = program->app_folder() + "Jingles/jingle.mp3";
    // The file must be there before the list names it. Its 4096 bytes are compared with what the
    // simulator received.
    test::write_text(jingle, std::string(4096, 'j'));
    const std::string list = program->app_folder() + "Upload_North.txt";
    test::write_text(list, "\"" + stored_path(jingle) + "\",4\r\n");  // "\Jingles\jingle.mp3"
    auto* send_now = control<QPushButton>("cmdtermina");
    ASSERT_TRUE(events_until([&] { return send_now->isVisible(); }));  // the blink timer shows it
    send_now->click();
    ASSERT_TRUE(events_until([&] { return sim->upload("jingle.mp3").has_value(); }));
    // Waited for separately, because the entry may leave the list a little after the upload has
    // arrived.
    ASSERT_TRUE(events_until([&] { return test::read_text(list).empty(); }));
    EXPECT_EQ(*sim->upload("jingle.mp3"), std::string(4096, 'j'));

    // Client 1 is the main connection, so losing it must take the window back to the state before
    // the login.
    sim->disconnect(1);
    ASSERT_TRUE(events_until([&] { return user->text().isEmpty(); }));
    EXPECT_EQ(from_qstring(connect->text()), text(559));
    EXPECT_FALSE(program->main_window()->maintab()->isVisible());
    EXPECT_FALSE(control<QPushButton>("cmdaggiungi")->isVisible());
}

// A studio address that does not answer: while the connect waits for it, the user-interface thread
// keeps serving its events - a repaint timer of 16 ms goes on firing - and the window stays usable.
TEST_F(LinkWindowTest, ARepaintTimerKeepsFiringWhileTheConnectWaitsForTheStudio) {
    test::SilentListener silent;
    ASSERT_TRUE(silent.silent());
    control<QLineEdit>("tbvornastudionome")->setText("Silent");
    control<QLineEdit>("tbvornastudioip")->setText("127.0.0.1");
    control<QLineEdit>("tbvornastudioporta")->setText(QString::number(silent.port()));
    control<QLineEdit>("tbvornastudiopassword")->setText("demo");
    QTimer repaint;
    // The timer fires on the user-interface thread, so ticks can only rise while that thread is
    // serving events.
    repaint.setInterval(16);
    int ticks = 0;
    QObject::connect(&repaint, &QTimer::timeout, [&] { ++ticks; });
    repaint.start();

    // The click runs its handler before it returns, so a connect that blocked would show up in the
    // time measured here.
    const auto clicked = std::chrono::steady_clock::now();
    control<QPushButton>("cmdconnetto")->click();
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(1)) << "the click returns";
    // Taken after the click, so the ticks counted below all fall into the wait.
    const int before = ticks;
    events_until([] { return false; }, 1000);
    // 1000 / 16 gives about 62 ticks; asking for 20 leaves room for a slow machine.
    EXPECT_GE(ticks - before, 20) << "about 60 in the second the connect waited";
    // The slot gets its socket once the connect has succeeded, so -1 fits a connect still under
    // way.
    EXPECT_EQ(program->state().link.connection_slots[0].socket, -1) << "still connecting";
    EXPECT_EQ(from_qstring(control<QPushButton>("cmdconnetto")->text()), text(559));
    // Done before the test returns, because the listener ends with the test body while the program
    // lives on until TearDown().
    program->ports().find<StudioConnection>()->tcp_close(0);  // gives the connect up
}

}  // namespace
}  // namespace vorna
