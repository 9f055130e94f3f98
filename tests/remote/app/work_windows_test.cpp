// The work windows of the main window's pages: a page the operator opens finds its window built and
// shown, what the lists took before the window existed is on show in it, and every page is built in
// the turns after the main window's first paint without being opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/rotation_subsystem.h"
#include "remote/app/streams_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/media/url_list_window.h"
#include "remote/playlists/element_list_display.h"
#include "remote/records/list_numbers.h"
#include "remote/rotation/random_files_rows.h"
#include "remote/rotation/random_files_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

// The window each page holds and a control inside it.
struct PageWindow {
    int page;
    const char* window;
    const char* control;
};
constexpr PageWindow kPageWindows[] = {
    {1, "songlist", "frfiltrocanzoni"},
    {2, "editascaletta", "pltab"},
    {3, "editacasuali", "tbricercacasuali"},
    {4, "editaurl", "tbricercaurl"},
    {5, "frplaylistmanuali", "elencogruppi"},
};

class WorkWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("workwindows");
        previous_app_ = app_folder();
        program = make_remote_program(test::quiet_program_options(folder_->path() + "app/"));
        ASSERT_TRUE(program->start());
        win = program->main_window();
    }
    void TearDown() override {
        program.reset();
        set_app_folder(previous_app_);
    }
    QWidget* control(const PageWindow& p, const char* name) const {
        return qobject_cast<QWidget*>(find_control_object(win->page(p.page), name));
    }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
    std::unique_ptr<RemoteProgram> program;
    MainWindow* win = nullptr;
};

TEST_F(WorkWindowsTest, APageOpenedRightAfterTheStartShowsItsWindow) {
    // The tab strip as the login shows it, on page 1.
    win->maintab()->show();
    for (const PageWindow& p : kPageWindows) {
        SCOPED_TRACE(p.window);
        win->show_page(p.page);
        QWidget* window = control(p, p.window);
        ASSERT_NE(window, nullptr);
        QWidget* inside = control(p, p.control);
        ASSERT_NE(inside, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(inside->isVisible());
    }
}

TEST_F(WorkWindowsTest, EveryPageIsBuiltInTheTurnsAfterTheFirstPaint) {
    ASSERT_TRUE(test::pump_until(
        [&] {
            for (const PageWindow& p : kPageWindows)
                if (!control(p, p.window)) return false;
            return true;
        },
        5000));
    // Built while hidden, each shows with its page.
    win->maintab()->show();
    EXPECT_EQ(win->shown_page(), 1);
    for (const PageWindow& p : kPageWindows) {
        SCOPED_TRACE(p.window);
        win->show_page(p.page);
        EXPECT_TRUE(control(p, p.control)->isVisible());
    }
}

TEST_F(WorkWindowsTest, WhatTheListsTookBeforeTheirWindowsIsOnShow) {
    RemoteState& state = program->state();
    // Two songs in the archive.
    test::put_two_rock_songs(state.archive, ".mp3");
    // A URL entry in the table the studio sent before the list's window was built.
    url_entry& radio = state.media.url_table[3];
    write_field(radio.name, "Radio Three");
    write_field(radio.address, "http://radio.example/three");
    radio.own_index = 3;
    // Two files in the edit list, shown while its window did not exist yet.
    for (int place : {1, 2}) {
        playout_element& e = state.lists.edit_list[static_cast<std::size_t>(place)];
        e = state.lists.element_template[0];
        e.kind = element_kind::media_file;
        write_field(e.file_name, "file" + std::to_string(place) + ".mp3");
    }
    program->ports().find<ElementListDisplay>()->display_playlist(1);
    // Two random-file categories in the catalogue, told to the list before its window was built.
    for (std::int32_t i : {1, 2}) {
        random_category_record& r = state.random.random_table[static_cast<std::size_t>(i)];
        r.entry_kind = 4;
        write_field(r.entry_name, "jingle" + std::to_string(i) + ".mp3");
        r.entry_rule = {0xFFFFFF, 127, 4095, 0, 0};
    }
    program->ports().find<RandomFilesList>()->casuali_display(true);

    win->maintab()->show();
    ListView* songs = program->playlistview()(list_number::songs);
    ASSERT_NE(songs, nullptr);
    EXPECT_TRUE(win->page(1)->isAncestorOf(songs));
    EXPECT_EQ(songs->rows().row_count(), 2);
    win->show_page(2);
    ListView* edit = program->playlistview()(list_number::edit);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(win->page(2)->isAncestorOf(edit));
    ASSERT_GE(edit->rows().row_count(), 2);
    EXPECT_NE(edit->rows().row_text(0).indexOf("file1"), -1) << edit->rows().row_text(0).toStdString();
    EXPECT_NE(edit->rows().row_text(1).indexOf("file2"), -1) << edit->rows().row_text(1).toStdString();
    win->show_page(3);
    ListView* random = program->playlistview()(list_number::random_files);
    ASSERT_NE(random, nullptr);
    EXPECT_TRUE(win->page(3)->isAncestorOf(random));
    ASSERT_EQ(random->rows().row_count(), 2);
    EXPECT_EQ(random->rows().text(0, 0), "jingle1.mp3");
    EXPECT_EQ(random->rows().text(1, 0), "jingle2.mp3");
    EXPECT_EQ(program->part<ProgramRotation>()->files_window().caption(),
              random_files_caption(2, program->texts()));
    win->show_page(4);
    ListView* urls = program->part<ProgramStreams>()->url_list_window()->list();
    ASSERT_NE(urls, nullptr);
    ASSERT_EQ(urls->rows().row_count(), 1);
    EXPECT_EQ(urls->rows().text(0, 1), "Radio Three");
}

}  // namespace
}  // namespace vorna
