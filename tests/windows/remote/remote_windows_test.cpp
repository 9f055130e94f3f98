// Every window of the main program, logged in to the demo studio on a 1366 x 768 screen, in the
// default fonts and in the largest the fonts window offers: each text fits its control (or is elided
// with its whole text as tooltip where the control keeps its size), nothing covers a text, and every
// window lies within the screen. Screenshots of the main window's pages go to the test's output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "remote/app/app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/grab.h"
#include "platform/records/record_file.h"
#include "remote/app/remote_wiring.h"
#include "platform/forms/form.h"
#include "remote/app/playlists_subsystem.h"
#include "remote/main/main_window.h"
#include "remote/playlists/event_window.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/playlistview_window.h"
#include "remote/records/element_ops.h"
#include "remote/playlists/list_tables.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/window_messages.h"
#include "remote/records/settings_records.h"
#include "remote/settings/display_fonts.h"
#include "support/demo_studio.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/studio_sim.h"
#include "windows/window_audit.h"

namespace vorna {
namespace {

// The font table as the fonts window leaves it when the operator gives each of its fonts the largest
// size the font dialog offers.
void write_largest_fonts(const std::string& app) {
    std::array<font_record, kFontTableSize> fonts{};
    default_fonts(fonts);
    const QList<int> sizes = QFontDatabase::standardSizes();
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    for (int entry : {1, 2, 4}) fonts[static_cast<std::size_t>(entry)].size = static_cast<float>(largest);
    test::write_bytes(app + "VornaFonts.dat",
                      std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(fonts.data()),
                                                reinterpret_cast<const std::uint8_t*>(fonts.data()) +
                                                    sizeof(fonts)));
}

// The window the playlist menu's command opens on the first song of the edited playlist.
void open_on_song(RemoteProgram& program, int code) {
    ElementListTables& lists = program.state().lists;
    for (int p = 1; p < 512; ++p) {
        if (lists.edit_list[static_cast<std::size_t>(p)].kind != element_kind::song) continue;
        lists.current_list = 1;
        lists.insert_position = p;
        lists.element_template[2] = lists.element_template[3] = lists.edit_list[static_cast<std::size_t>(p)];
        program.part<ProgramPlaylists>()->playlistmenu(code);
        test::pump();
        return;
    }
    ADD_FAILURE() << "the demo playlist holds a song";
}

// The windows that open on an element of the edited playlist: the insert and edit pop-ups and what
// their tiles open, the properties and pre-listen windows of a song, the right-click menus.
void open_element_windows(RemoteProgram& program) {
    ProgramPlaylists* playlists = program.part<ProgramPlaylists>();
    ASSERT_NE(playlists, nullptr);
    ElementListTables& lists = program.state().lists;
    const auto places = lists.edit_list.all();
    const auto song = std::find_if(places.begin(), places.end(),
                                   [](const playout_element& e) { return e.kind == element_kind::song; });
    ASSERT_NE(song, places.end()) << "the demo playlist holds a song";
    for (int type : {1, 2, 20}) {
        playlists->show_context_menu_window(type);
        test::pump();
    }
    program.main_window()->show_page(2);
    for (int mode : {0, 1}) {
        lists.current_list = 1;
        lists.insert_position = 1;
        lists.element_template[3] = *song;
        lists.element_template[2] = *song;
        playlists->playlistmenu(mode == 0 ? 9 : 25);
        test::pump();
    }
    // The insert and edit pop-ups, as the list views open them.
    for (int mode : {0, 1}) {
        playlists->views()->hooks().show_insert_popup(mode);
        test::pump();
    }
    // The song list's column chooser.
    QTest::mouseClick(find_control<QPushButton>(program.main_window()->form(), "cmdvistacanzoni"), Qt::LeftButton);
    test::pump();
    // The event dialog's window chooser, and the date picker of the playlist's validity.
    init_object(lists.element_template[3]);
    playlists->playlistmenu(14);
    test::pump();
    if (EventWindow* events = playlists->event_window()) {
        if (auto* kinds = find_control<QComboBox>(events->dimmievento(), "scrivievento")) {
            const int window_kind = kinds->findData(20);
            kinds->setCurrentIndex(window_kind);
            emit kinds->activated(window_kind);
            if (auto* choose = find_control<QPushButton>(events->dimmievento(), "cmdeventoagenda")) choose->click();
            test::pump();
        }
    }
    if (auto* day = find_control<QPushButton>(program.main_window()->form(), "cmdmostradata", 18)) {
        day->click();
        test::pump();
    }
    for (int code : {5, 8, 10, 14, 15, 16, 24, 25, 32}) {
        lists.current_list = 1;
        lists.insert_position = 1;
        lists.element_template[3] = *song;
        playlists->playlistmenu(code);
        test::pump();
    }
}

class RemoteWindows : public ::testing::TestWithParam<bool> {};

TEST_P(RemoteWindows, EveryTextFitsAndEveryWindowIsOnTheScreen) {
    const bool largest_fonts = GetParam();
    QStandardPaths::setTestModeEnabled(true);
    const std::string previous = app_folder();
    test::TempFolder folder(largest_fonts ? "winlarge" : "windefault");
    const std::string app = folder.path() + "app/";
    if (largest_fonts) {
        std::filesystem::create_directories(app);
        write_largest_fonts(app);
    }
    std::vector<test::Misfit> misfits;
    {
        auto sim = test::start_demo_studio_with_media(false);
        ProgramOptions options = test::quiet_program_options(app);
        options.ask_yes_no = nullptr;  // the questions show
        auto program = make_remote_program(std::move(options));
        ASSERT_TRUE(program->start());
        test::connect_to_local_studio(*program, sim->port());
        // The archive, then the playlist the studio announces, loaded into the editor.
        ASSERT_TRUE(test::demo_login_arrives(*program, app));
        ASSERT_TRUE(program->part<ProgramPlaylists>()->load_edit_list("", "edit_list.vornap"));
        MainWindow& w = *program->main_window();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const std::string shots = test::output_dir() + (largest_fonts ? "largest-" : "default-");
        for (int page = 1; page <= 5; ++page) {
            w.show_page(page);
            w.maintab_Change();
            test::pump();
            grab_to_png(w.form(), shots + "main-page" + std::to_string(page) + ".png");
        }
        test::audit_window(w.form(), screen, misfits);
        // Every window the menu opens, but for the clean-up, the end, the log sender and the support tools.
        for (int id : {101, 103, 200, 201, 202, 501, 601, 602, 700, 701, 702, 703, 214, 802}) {
            w.Win_1_MenuEvent(id);
            test::pump();
        }
        open_element_windows(*program);
        for (int list = 0; list < 30; ++list) {
            post_message(WM_APP_LIST_COMMAND, list, 0);
            test::pump();
        }
        // Every command button of every bar.
        for (int n = 0; n < 400; ++n) {
            program->command_bars().cmdmain_MouseDown(n, 1, 0, 0, 0);
            program->command_bars().cmdmain_MouseUp(n, 1, 0, 0, 0);
            test::pump();
        }
        // The pre-listen and properties windows on a song of the playlist.
        open_on_song(*program, 25);
        open_on_song(*program, 24);
        std::set<QWidget*> audited{w.form()};
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* window : test::visible_windows()) shown.emplace_back(window);
        for (const QPointer<QWidget>& window : shown) {
            if (!window || !audited.insert(window).second || !test::audited_window(window)) continue;
            std::cerr << "window " << window->objectName().toStdString() << "\n";
            test::audit_window(window, screen, misfits);
        }
        // The windows built on the way but not shown now, as they show when next opened.
        test::audit_hidden_forms(audited, screen, misfits);
    }
    set_app_folder(previous);
    EXPECT_TRUE(misfits.empty()) << misfits.size() << " misfits:\n" << test::lines_of(misfits);
}

INSTANTIATE_TEST_SUITE_P(Fonts, RemoteWindows, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Largest" : "Default"; });

}  // namespace
}  // namespace vorna
