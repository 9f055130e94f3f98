// The song archive window of VornaStudioRemote connected to the studio simulator (offscreen): the
// first page shows the studio's archive once the package is in (a screenshot is saved), deleting
// songs from the studio's disk sends the studio its delete requests, and the column chooser opens
// while connected.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/forms/controls.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/main/question_window.h"
#include "remote/records/command_codes.h"
#include "remote/songs/song_fixture.h"
#include "remote/songs/songlist_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

// Each test here starts with an archive of 300 songs already loaded over a real loopback
// connection. The fixture writes the archive into a temporary studio folder, starts the simulator
// on it, starts the program, then types the connection details into the main window and waits for
// the rows. The tests drive the window's lists and buttons, and check the list models, the widgets
// or the frames the simulator recorded. Program and simulator live in this one process, so the
// waits pump events until a condition holds or time runs out.
constexpr std::int32_t kStudioSongs = 300;

class SongArchiveLinkedTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("songlinked");
        // The app folder is process-wide, so the old value is kept here for TearDown to put back.
        previous_app_ = app_folder();
        app_ = folder_->path() + "app/";
        const std::string studio = folder_->path() + "studio/";
        std::filesystem::create_directories(studio);
        test::write_bytes(studio + "VornaSongs.dat", test::fixture_archive_file(kStudioSongs));
        studiosim::SimOptions so;
        // The simulator holds the enciphered password while the window is given the plain word
        // below; both must come from the same word.
        so.password = encipher_text("demo", kDefaultTextCipherKey);
        so.fixtures_folder = studio;
        so.package_extras["VornaStudiocfg.tmp"] = studiosim::demo_studio_settings_file();
        sim = std::make_unique<studiosim::StudioSim>(so);
        ASSERT_TRUE(sim->start());
        program = make_remote_program(test::quiet_program_options(app_));
        ASSERT_TRUE(program->start());
        win = program->main_window()->form();
        window = program->part<ProgramSongArchive>()->window();

        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudionome"), "North");
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioip"), "127.0.0.1");
        // The port is asked of the running simulator, so this can only follow a successful start.
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudioporta"), QString::number(sim->port()));
        QTest::keyClicks(find_control<QLineEdit>(win, "tbvornastudiopassword"), "demo");
        find_control<QPushButton>(win, "cmdconnetto")->click();
        // The full row count is the signal that the package has been taken in; a timeout here is
        // fatal, so the test body does not run on a half-filled list.
        ASSERT_TRUE(test::pump_until([&] { return window->model(20)->row_count() == kStudioSongs; }, 10000));
    }
    void TearDown() override {
        // The answerer outlives the fixture, so it is cleared even after tests that never set one.
        set_question_answerer(nullptr);
        // The program goes before the simulator, so its connection ends while the studio end still
        // exists.
        program.reset();
        sim.reset();
        set_app_folder(previous_app_);
    }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_, app_;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<RemoteProgram> program;
    // Both pointers are borrowed from the program and dangle once it is reset.
    QWidget* win = nullptr;
    SongListWindow* window = nullptr;
};

TEST_F(SongArchiveLinkedTest, TheFirstPageShowsTheStudiosArchive) {
    MainWindow* main = program->main_window();
    ASSERT_TRUE(main->maintab()->isVisible());
    main->show_page(1);
    win->resize(1400, 860);
    // The caption is waited for separately from the rows; the literal 300 here and in the title
    // check must follow kStudioSongs.
    ASSERT_TRUE(test::pump_until([&] { return window->caption().contains(QStringLiteral(": 300")); }, 3000))
        << window->caption().toStdString();
    EXPECT_TRUE(window->list(20)->isVisible());
    EXPECT_EQ(window->model(20)->text(0, 0), "Artist 1");
    EXPECT_NE(win->windowTitle().indexOf(QStringLiteral(": 300")), -1) << win->windowTitle().toStdString();
    const std::string png = std::string(VORNA_TEST_OUTPUT_DIR) + "/song_archive_page.png";
    ASSERT_TRUE(grab_to_png(win, png));
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
}

TEST_F(SongArchiveLinkedTest, DeletingFromTheStudiosDiskSendsADeleteRequestPerSong) {
    set_question_answerer([](const QuestionRequest&) { return 12; });
    ListView* all = window->list(20);
    all->set_selected(0, true);
    all->set_selected(1, true);
    // Read before the deletion, because row 0 shows another song afterwards; song_of turns the row
    // into an archive index.
    const std::string first = read_field(
        program->state().archive.songs[static_cast<std::size_t>(window->model(20)->song_of(0))].file_name);
    // The timer handler is called directly, so the row count can be checked at once: 300 - 2 =
    // 298.
    window->listadellecanzoni_Timer(20, 5);
    EXPECT_EQ(window->model(20)->row_count(), kStudioSongs - 2);
    std::vector<std::string> deletes;
    ASSERT_TRUE(test::pump_until(
        [&] {
            // frames() is read from the start on each poll, so without clearing, a single delete
            // seen in two polls would count as two.
            deletes.clear();
            for (const studiosim::ReceivedFrame& f : sim->frames())
                if (f.code == CMD_MEDIA_DELETE) deletes.push_back(f.parameters);
            return deletes.size() == 2;
        },
        5000));
    EXPECT_EQ(deletes[0], first + ";3;-1");
}

TEST_F(SongArchiveLinkedTest, TheColumnChooserShowsAndHidesColumnsButNeverTheFirstTwo) {
    program->main_window()->show_page(1);
    test::pump();
    QTest::mouseClick(find_control<QPushButton>(window->songlist(), "cmdvistacanzoni"), Qt::LeftButton);
    Form* chooser = window->regolavistacanzoni();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->control<QCheckBox>("chkvistacanzoni", 13), nullptr) << "no box without a caption";
    // Box numbers start at 1 and list columns at 0: box 1 stands for column 0, box 29 for column
    // 28.
    auto* artist = chooser->control<QCheckBox>("chkvistacanzoni", 1);
    auto* album = chooser->control<QCheckBox>("chkvistacanzoni", 29);
    ASSERT_TRUE(artist && album);
    // Ticked first if needed, so that the next click is surely an attempt to hide the column.
    if (!artist->isChecked()) artist->click();
    artist->click();
    EXPECT_TRUE(artist->isChecked()) << "column 1 cannot be hidden";
    if (!album->isChecked()) album->click();
    album->click();
    EXPECT_FALSE(album->isChecked());
    QTest::mouseClick(chooser->control<QPushButton>("configvistacanzoniok"), Qt::LeftButton);
    EXPECT_FALSE(chooser->isVisible());
    // A hidden column stays in the list with a width of at most one pixel, and the choice reaches
    // lists 20 and 21 alike.
    EXPECT_LE(window->list(20)->column_width_px(28), 1);
    EXPECT_LE(window->list(21)->column_width_px(28), 1);
    EXPECT_GT(window->list(20)->column_width_px(0), 50);
}

}  // namespace
}  // namespace vorna
