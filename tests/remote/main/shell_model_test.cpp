// The frame's model pieces: window placements and their work-area rules, the single-instance guard
// and the local message channel, the menu table, the identity lines, the folder tree, the command
// line and the system helpers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/messages.h"
#include "remote/frame/program_profile.h"
#include "remote/main/menu_table.h"
#include "remote/main/system_helpers.h"
#include "remote/process/command_line.h"
#include "remote/process/program_identity.h"
#include "remote/process/single_instance.h"
#include "remote/settings/window_placement.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Calls the parts of the program frame one by one, without a main window. The placement, menu,
// identity and command line tests check returned values, while the message, lock and folder tests
// work in a temporary data folder whose path decides which copy is meant. In the message tests the
// server lives on the test's thread and needs its events served, so the client posts from a second
// thread. One lock test forks a process that dies holding the lock.
TEST(WindowPlacement, ValueIsTheElevenIntegersAndFourZeroBytes) {
    WindowPlacement p;
    p.show_command = SW_SHOWNORMAL;
    p.normal = {100, 50, 1360, 850};
    const auto bytes = placement_bytes(p);
    // Eleven integers of four bytes make 44, the length stored in byte 0; the four zero bytes
    // after them make 48.
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[28], 100);
    // The fourth rectangle value starts at 28 + 3 * 4 = 40, low byte first: 850 is 3 * 256 + 82,
    // so byte 40 is 82 and byte 41 is 3.
    EXPECT_EQ(bytes[40], 850 & 0xFF);
    EXPECT_EQ(bytes[41], 850 >> 8);
    for (std::size_t i = 44; i < 48; ++i) EXPECT_EQ(bytes[i], 0);
    const auto back = placement_from_bytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->normal, p.normal);
    EXPECT_EQ(back->min_x, -1);
    // 43 bytes are one short of the eleven integers, so no placement comes back.
    EXPECT_FALSE(placement_from_bytes(std::span(bytes).first(43)));
}

TEST(WindowPlacement, StoredUnderTheProgramsSectionAndName) {
    // Has to come before the first store: from here on Qt's standard paths lead to its test
    // locations and not to the user's own.
    QStandardPaths::setTestModeEnabled(true);
    const auto bytes = placement_bytes(WindowPlacement{});
    ASSERT_TRUE(store_placement_value(kPlacementKey, "VornaPlacementTest", "Win_1", bytes));
    EXPECT_EQ(load_placement_value(kPlacementKey, "VornaPlacementTest", "Win_1"),
              std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(load_placement_value(kPlacementKey, "VornaPlacementTest", "Preascolto").empty());
}

TEST(WindowPlacement, WorkAreaRules) {
    const WinRect work{0, 0, 1920, 1040};
    const std::vector<WinRect> monitors{{0, 0, 1920, 1080}};
    const WinRect off{3000, 3000, 3800, 3600};
    EXPECT_FALSE(lies_on_a_monitor(off, monitors));
    EXPECT_TRUE(lies_on_a_monitor({1900, 10, 2500, 500}, monitors));
    // The saved size stays and the corner moves back inside: 1920 - 800 = 1120 and 1040 - 600 =
    // 440.
    EXPECT_EQ(fit_saved_rect(off, work, 800, 600), (WinRect{1120, 440, 1920, 1040}));
    // A window larger than the work area: placed at the area's corner, shrunk by what it lost.
    EXPECT_EQ(fit_saved_rect({-500, -400, 1500, 1100}, work, 2000, 1500), (WinRect{0, 0, 1920, 1040}));
    // Taller than the work area after applying: cut to its height, top inside.
    EXPECT_EQ(keep_in_work_area_height({10, -20, 810, 1500}, work), (WinRect{10, 0, 810, 1040}));
    EXPECT_EQ(keep_in_work_area_height({10, 900, 810, 1200}, work), (WinRect{10, 740, 810, 1040}));
    // Half pixels are dropped: (1920 - 621) / 2 gives 649, which added to the area's left edge
    // 1920 makes 2569; (1040 - 97) / 2 gives 471.
    EXPECT_EQ(centred_in({0, 0, 621, 97}, {1920, 0, 3840, 1040}), (WinRect{2569, 471, 3190, 568}));
    // A window of 200 by 300 at 1900, 1000 would end at 2100, 1300, so it is set against the right
    // and bottom edges instead.
    EXPECT_EQ(placed_at_cursor({0, 0, 200, 300}, 1900, 1000, work), (WinRect{1720, 740, 1920, 1040}));
    EXPECT_EQ(placed_at_cursor({0, 0, 200, 300}, 10, 20, work), (WinRect{10, 20, 210, 320}));
}

TEST(LocalMessages, OnlyTheMessagesOtherProcessesMaySendPass) {
    struct Case {
        std::uint32_t number;
        std::intptr_t w;
        bool allowed;
    };
    // WM_SYSCOMMAND is decided by its w value: SC_RESTORE passes and 0xF060 does not. The WM_APP
    // numbers are not accepted as a range, since 78 and 99 are refused between the accepted 62, 90
    // and 101.
    for (const Case c :
         {Case{WM_APP + 101, 5, true}, Case{WM_APP + 47, 0, true}, Case{WM_APP + 62, 0, true},
          Case{WM_APP + 90, 0, true}, Case{WM_SYSCOMMAND, SC_RESTORE, true},
          Case{WM_SYSCOMMAND, 0xF060, false}, Case{WM_APP + 78, 0, false}, Case{WM_APP + 99, 0, false},
          Case{WM_APP + 119, 3, false}, Case{0x0100, 65, false}}) {
        EXPECT_EQ(local_message_allowed(c.number, c.w), c.allowed) << c.number << " " << c.w;
    }
}

// Runs the client on its own thread while the server's thread serves events.
PostResult post_while_serving(const std::string& app, std::uint32_t number, std::intptr_t w) {
    // done is set after result is written, and the join comes before result is read, so the two
    // threads do not touch result at the same time.
    std::atomic<bool> done{false};
    PostResult result = PostResult::no_running_copy;
    std::thread client([&] {
        result = post_to_running_copy(app, "VornaStudioRemote", number, w, 0, 3000);
        done = true;
    });
    // The server answers from this thread's event loop. Joining at once would block that loop, and
    // the client would wait for an answer that cannot come.
    test::pump_until([&] { return done.load(); });
    client.join();
    QCoreApplication::processEvents();
    return result;
}

TEST(LocalMessages, TheRunningCopyGetsWhatPassesAndRefusesTheRest) {
    test::TempFolder app;
    std::vector<std::pair<std::uint32_t, std::intptr_t>> got;
    EXPECT_EQ(post_while_serving(app.path(), WM_APP + 101, 5), PostResult::no_running_copy);
    LocalMessageServer server;
    ASSERT_TRUE(server.start(app.path(), "VornaStudioRemote"));
    server.set_handler([&](std::uint32_t n, std::intptr_t w, std::intptr_t) { got.emplace_back(n, w); });
    EXPECT_EQ(post_while_serving(app.path(), WM_APP + 101, 5), PostResult::delivered);
    EXPECT_EQ(post_while_serving(app.path(), WM_APP + 78, 0), PostResult::refused);
    EXPECT_EQ(post_while_serving(app.path(), WM_SYSCOMMAND, SC_RESTORE), PostResult::delivered);
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::intptr_t>>{{WM_APP + 101, 5},
                                                                         {WM_SYSCOMMAND, SC_RESTORE}}));

    // A frame without the mark closes the connection and delivers nothing.
    std::atomic<bool> closed{false};
    std::thread junk([&] {
        QLocalSocket s;
        s.connectToServer(local_server_name(app.path(), "VornaStudioRemote"));
        if (!s.waitForConnected(3000)) return;
        s.write("GARBAGE-GARBAGE!", 16);
        s.waitForBytesWritten(3000);
        // waitForReadyRead gives false when the other side closes without sending, so no reply is
        // needed to see the end of the connection.
        closed = !s.waitForReadyRead(3000) || s.state() != QLocalSocket::ConnectedState;
    });
    test::pump_until([&] { return closed.load(); });
    junk.join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(got.size(), 2u);

    test::TempFolder other;
    EXPECT_EQ(post_while_serving(other.path(), WM_APP + 101, 5), PostResult::no_running_copy)
        << "each data folder has its own copy";
}

TEST(SingleInstance, OneCopyPerDataFolder) {
    test::TempFolder app;
    // Both guards live in one process and still exclude each other, so the lock is held per guard
    // and not per process.
    SingleInstanceGuard first, second;
    EXPECT_EQ(first.acquire(app.path(), "VornaStudioRemote"), SingleInstanceGuard::Result::owned);
    EXPECT_EQ(second.acquire(app.path(), "VornaStudioRemote"), SingleInstanceGuard::Result::already_running);
    first.release();
    EXPECT_EQ(second.acquire(app.path(), "VornaStudioRemote"), SingleInstanceGuard::Result::owned);
    SingleInstanceGuard nowhere;
    // The folder does not exist, so the lock cannot be taken there; the result tells that apart
    // from a copy already running.
    EXPECT_EQ(nowhere.acquire(app.path() + "missing/folder/", "VornaStudioRemote"),
              SingleInstanceGuard::Result::failed);
}

// A copy that dies holding the lock (no end procedure, no unlock) leaves nothing to take over: the
// lock went with its process. While it lives, the lock file names it.
TEST(SingleInstance, TheLockOfACopyThatDiedIsFreeAtOnce) {
    test::TempFolder app;
    // The child reports through this pipe once it has tried the lock. The read below blocks until
    // then, so the parent need not guess how long that takes.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t copy = ::fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        SingleInstanceGuard guard;
        const char taken =
            guard.acquire(app.path(), "VornaStudioRemote") == SingleInstanceGuard::Result::owned;
        [[maybe_unused]] auto n = ::write(ready[1], &taken, 1);
        ::pause();  // killed below
        ::_exit(0);
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 1);
    SingleInstanceGuard second;
    EXPECT_EQ(second.acquire(app.path(), "VornaStudioRemote"), SingleInstanceGuard::Result::already_running);
    EXPECT_EQ(test::read_text(app.path() + "VornaStudioRemote.lock"), std::to_string(copy) + "\n");
    ::kill(copy, SIGKILL);
    ::waitpid(copy, nullptr, 0);
    // waitpid has returned, so the process and its lock are gone. The same guard that was turned
    // away before can take the lock now.
    EXPECT_EQ(second.acquire(app.path(), "VornaStudioRemote"), SingleInstanceGuard::Result::owned);
    EXPECT_EQ(test::read_text(app.path() + "VornaStudioRemote.lock"), std::to_string(::getpid()) + "\n");
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(MenuTable, TheFortyEightEntriesAndTheirMenus) {
    LanguageTexts texts;
    texts.set(19, "Settings");
    texts.set(22, "Exit ");
    texts.set(49, "Help");
    texts.set(613, "Export");
    const auto table = build_menu_table(texts);
    EXPECT_EQ(table[0], "&VornaRemote");
    // A command entry carries its id between # signs, then an ampersand and the caption; entries 0
    // and 38, which are menu titles, have no id.
    EXPECT_EQ(table[1], "#101#&Settings");
    EXPECT_EQ(table[2], "-");
    EXPECT_EQ(table[7], "#104#&Exit");
    EXPECT_EQ(table[8], "");
    EXPECT_EQ(table[16], "#501#&Export csv");
    EXPECT_EQ(table[38], "Help");
    EXPECT_EQ(table[46], "");
    EXPECT_EQ(table[47], "");
    const auto menus = menus_of(table);
    ASSERT_EQ(menus.size(), 5u);
    std::vector<int> ids;
    for (const Menu& m : menus)
        for (const MenuEntry& e : m.entries)
            if (e.kind == MenuEntry::Kind::command) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int>{101, 102, 103, 104, 200, 201, 202, 501, 601, 602, 700,
                                     701, 702, 703, 704, 705, 214, 802, 806, 807, 808}));
    EXPECT_EQ(menus[4].title, "Help");
    // The second argument makes the difference for 201: with false it does not act, with true it
    // does, while 101, 104, 800 and 808 act without it.
    for (int id : {101, 104, 800, 808}) EXPECT_TRUE(menu_command_acts(id, false)) << id;
    for (int id : {105, 201, 700, 799}) EXPECT_FALSE(menu_command_acts(id, false)) << id;
    EXPECT_TRUE(menu_command_acts(201, true));
}

TEST(ProgramIdentity, StartupExitAndClosedLines) {
    ProgramIdentity id;
    id.identification = "Linux 1.0.0.0";
    const std::string d46(46, '-');
    EXPECT_EQ(startup_line(id, 4711), d46 + " VornaStudioRemote Linux 1.0.0.0 - 4711 STARTUP " + d46);
    EXPECT_EQ(exit_line(id, 4711), d46 + " VornaStudioRemote Linux 1.0.0.0 - 4711 EXIT " + d46);
    // This line is built differently from the other two: no blanks around the words, and 46 dashes
    // before them but 50 after.
    EXPECT_EQ(closed_line(), d46 + "Vorna REMOTE CLOSED" + std::string(50, '-'));
    // identification goes into the two log lines, version into the user agent and the caption, so
    // both have to be filled.
    id.version = "1.0.0.0";
    EXPECT_EQ(user_agent(id), "VORNAREMOTE/1.0.0.0");
    EXPECT_EQ(main_caption(id), "VornaStudioRemote 1.0.0.0");
}

TEST(FolderTree, MakeFoldersCreatesTheTreeAndKeepsWhatExists) {
    test::TempFolder app;
    test::write_text(app.file("Temp/keep.txt"), "x");
    EXPECT_EQ(make_folders(app.path(), studio_remote_profile()), 0);
    for (std::string_view f : studio_remote_profile().folder_tree) {
        // The list writes folders with backslashes and a leading one. app.path() ends in a slash
        // already, so the first character is dropped and the other backslashes are turned into
        // slashes.
        std::string local(f.substr(1));
        for (char& c : local)
            if (c == '\\') c = '/';
        EXPECT_TRUE(fs::is_directory(app.path() + local)) << local;
    }
    EXPECT_TRUE(fs::exists(app.file("Temp/keep.txt")));
}

TEST(CommandLine, DataFolderPostAndDemo) {
    const char* a[] = {"VornaStudioRemote", "--app-dir", "/tmp/x", "--post", "101", "5"};
    const CommandLine c = parse_command_line(6, a);
    EXPECT_EQ(c.app_dir, "/tmp/x");
    EXPECT_TRUE(c.post);
    EXPECT_EQ(c.post_number, 101u);
    EXPECT_EQ(c.post_wparam, 5);
    EXPECT_TRUE(c.error.empty());
    const char* b[] = {"VornaStudioRemote", "--demo-connect"};
    EXPECT_TRUE(parse_command_line(2, b).demo_connect);
    const char* bad[] = {"VornaStudioRemote", "--post", "x", "5"};
    EXPECT_FALSE(parse_command_line(4, bad).error.empty());
    const char* lone[] = {"VornaStudioRemote", "--app-dir"};
    EXPECT_FALSE(parse_command_line(2, lone).error.empty());
    // 0 and 65536 lie just outside the port range, and 47x shows that the whole argument must be a
    // number, not just its start.
    for (const char* port : {"0", "65536", "-1", "47x"}) {
        const char* p[] = {"VornaStudioRemote", "--demo-connect", "--demo-port", port};
        EXPECT_FALSE(parse_command_line(4, p).error.empty()) << port;
    }
    const char* empty[] = {"VornaStudioRemote", "--app-dir", ""};
    EXPECT_EQ(parse_command_line(3, empty).error, "--app-dir needs a folder");
    // Qt's own options are left to Qt, with their values.
    const char* qt[] = {"VornaStudioRemote", "-platform", "offscreen",     "--app-dir", "/tmp/y",
                        "-style=fusion",     "--reverse", "-qwindowtitle", "T",         "--demo-connect"};
    // -platform and -qwindowtitle take the next argument as their value, so "offscreen" and "T"
    // must not be reported as unknown; -style=fusion carries its own.
    const CommandLine q = parse_command_line(10, qt);
    EXPECT_EQ(q.error, "");
    EXPECT_EQ(q.app_dir, "/tmp/y");
    EXPECT_TRUE(q.demo_connect);
    const char* unknown[] = {"VornaStudioRemote", "-platformx", "offscreen"};
    EXPECT_EQ(parse_command_line(3, unknown).error, "unknown argument -platformx");
    // Each of our options at most once: two data folders are refused, not one of them taken.
    const char* twice[][5] = {{"VornaStudioRemote", "--app-dir", "/tmp/a", "--app-dir", "/tmp/b"},
                              {"VornaStudioRemote", "--app-dir", "/tmp/a", "--app-dir", "/tmp/a"},
                              {"VornaStudioRemote", "--demo-connect", "--demo-connect", "--app-dir", "/a"}};
    // line[1] is the repeated option in each row. The second row gives the same folder twice and
    // is refused as well.
    for (const auto& line : twice)
        EXPECT_EQ(parse_command_line(5, line).error, std::string(line[1]) + " is given more than once");
}

TEST(SystemHelpers, ColoursCountryAndRoutines) {
    // Red is the low byte of the number but comes first in the text: 0x0180FF has red FF, green 80
    // and blue 01.
    EXPECT_EQ(colour_hex(0x0180FF), "FF8001");
    EXPECT_EQ(country_code_of_locale("it_IT.UTF-8"), "IT");
    EXPECT_EQ(country_code_of_locale("pt_br@euro"), "BR");
    EXPECT_EQ(country_code_of_locale("C"), "");

    try {
        GetProcAddr("libc.so.6", "#70000");
        // Without this line the test would pass when no error is raised.
        ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.info().number, 256);
        EXPECT_EQ(e.info().source, "GetProcAddr");
    }
    EXPECT_EQ(GetProcAddr("libnot-there-at-all.so", "x"), nullptr);
    EXPECT_NE(GetProcAddr("libc.so.6", "strlen"), nullptr);
    EXPECT_EQ(GetProcAddr("libc.so.6", "#1"), nullptr);
    EXPECT_NE(DriveSerialNumber("/").find(" - "), std::string::npos);
}

}  // namespace
}  // namespace vorna
