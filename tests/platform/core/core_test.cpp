// Logs, error texts and calendar arithmetic of the core layer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/leftovers.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "support/test_support.h"

using namespace vorna;

// Pins exact results of the core layer: day numbers, log files byte for byte, error texts and the
// names of temporary files. Most log tests put a ManualClock in place through ScopedClock and set
// the program name, since the two decide the time in a line and the name of the file it goes to.
// They then write lines and compare the whole file under Debug/ with the text expected. Clock,
// program name, peer lookup, app folder and open log files are shared by the process, so tests
// that change them put them back or set them anew.
TEST(OleDate, KnownDaysAndWeekdays) {
    EXPECT_EQ(ole_day_from_civil(1899, 12, 30), 0);
    EXPECT_EQ(ole_day_from_civil(1990, 1, 1), 32874);
    EXPECT_EQ(ole_day_from_civil(2099, 12, 31), 73050);
    // February 2023 has 28 days, so day 29 runs on into 1 March; in the same way month 13 below is
    // January of the next year.
    EXPECT_EQ(ole_day_from_civil(2023, 2, 29), ole_day_from_civil(2023, 3, 1));  // rolls like DateSerial
    EXPECT_EQ(ole_day_from_civil(2026, 13, 1), ole_day_from_civil(2027, 1, 1));
    const CivilDateTime c = civil_from_ole(ole_from_civil(2026, 12, 21, 19, 31, 3));
    EXPECT_EQ(c.year, 2026);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 21);
    EXPECT_EQ(c.hour, 19);
    EXPECT_EQ(c.minute, 31);
    EXPECT_EQ(c.second, 3);
    // Weekdays count from Sunday = 1 to Saturday = 7. Day 0 is a Saturday, and 46377, this date,
    // is 6625 weeks and 2 days later, so a Monday.
    EXPECT_EQ(c.weekday, 2);                  // a Monday
    EXPECT_EQ(civil_from_ole(0).weekday, 7);  // 1899-12-30 was a Saturday
    // Just under midnight rounds to the next day like the platform.
    EXPECT_EQ(civil_from_ole(46377.0 - 1e-9).day, civil_from_ole(46377.0).day);
}

class LogTest : public test::AppFolderFixture {};

namespace {
// How many of the process's descriptors are open on the file.
int descriptors_on(const std::string& path) {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link_ec;
        // The error codes keep a descriptor that vanishes during the walk from throwing; its link
        // then reads as an empty path and does not count. Linux adds " (deleted)" to the link of a
        // removed file, so a descriptor still open on one does not count either.
        if (std::filesystem::read_symlink(entry.path(), link_ec).string() == path) ++n;
    }
    return n;
}
}  // namespace

TEST_F(LogTest, LinesGoToADatedFileAndSocketLinesCarryThePeer) {
    ManualClock clk(ole_from_civil(2026, 3, 5, 23, 59, 58));
    ScopedClock use(clk);
    set_program_name("VornaStudioRemote");
    // The lookup makes host and port from the slot, so slot 2 must show port 3002 in the line. The
    // line for slot -1 carries no peer at all.
    set_socket_peer_lookup([](int slot, std::string& host, int& port) {
        host = "10.0.0." + std::to_string(slot);
        port = 3000 + slot;
    });
    write_debug_log("first");
    write_socket_log(2, "connected");
    write_socket_log(-1, "no slot");
    // 23:59:58 plus 3 s is 00:00:01 on 6 March, so the next line belongs to another day's file.
    clk.advance_ms(3000);  // past midnight: a new file
    write_debug_log("second");
    // The lookup is shared by the process; taking it out keeps it from adding peers to the socket
    // lines of later tests.
    set_socket_peer_lookup(nullptr);
    EXPECT_EQ(descriptors_on(app() + "Debug/VornaStudioRemote_05_March_2026.txt"),
              0);  // closed on the change

    EXPECT_EQ(test::read_text(app() + "Debug/VornaStudioRemote_05_March_2026.txt"), "23:59:58\tfirst\r\n");
    EXPECT_EQ(test::read_text(app() + "Debug/VornaStudioRemote_06_March_2026.txt"), "00:00:01\tsecond\r\n");
    EXPECT_EQ(test::read_text(app() + "Debug/Socket_05_March_2026.txt"),
              "23:59:58\t2\t10.0.0.2:3002 - connected\r\n23:59:58\t-1\tno slot\r\n");
}

// Lines of two threads are whole in the file, and each thread's in its order; the same for the Socket
// log, whose lines a writer thread of its own writes.
TEST_F(LogTest, ConcurrentLinesNeverInterleave) {
    const std::string a(3000, 'a'), b(3000, 'b');
    struct Case {
        std::string file;
        void (*write)(const std::string&);
        std::string body_after;  // what comes before the text in a line, after the time
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case. Slot -1
    // puts "-1" and a tab before the text of a socket line, which body_after has to match.
    const Case cases[] = {
        {"Download_", [](const std::string& t) { write_download_log(t); }, ""},
        {"Socket_", [](const std::string& t) { write_socket_log(-1, t); }, "-1\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::thread t1([&] {
            for (int i = 0; i < 200; ++i) c.write(a + std::to_string(i));
        });
        std::thread t2([&] {
            for (int i = 0; i < 200; ++i) c.write(b + std::to_string(i));
        });
        t1.join();
        t2.join();
        const std::string all =
            test::read_text(app() + "Debug/" + c.file + log_date_text(app_clock().now()) + ".txt");
        std::size_t pos = 0, lines = 0;
        int next_a = 0, next_b = 0;
        while (pos < all.size()) {
            // Each line must end in CR LF, so a cut-off last line fails here. The text can be
            // searched for it because the lines written contain none of their own.
            const std::size_t end = all.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos);
            const std::string line = all.substr(pos, end - pos);
            // Drops the time, which ends at the first tab. The rfind calls with position 0 below
            // test for a prefix.
            const std::string body = line.substr(line.find('\t') + 1);
            ASSERT_EQ(body.rfind(c.body_after, 0), 0u) << line;
            const std::string text = body.substr(c.body_after.size());
            // The 3000 letters tell which thread wrote the line, and the counter gives the number
            // that must follow. A lost, doubled or swapped line breaks the comparison, as does a
            // piece of the other thread's text.
            if (text.rfind(a, 0) == 0)
                EXPECT_EQ(text, a + std::to_string(next_a++));
            else
                EXPECT_EQ(text, b + std::to_string(next_b++));
            pos = end + 2;
            ++lines;
        }
        // Two threads with 200 lines each.
        EXPECT_EQ(lines, 400u);
    }
}

// The file stays open between lines (one descriptor however many lines), every line is in the file
// when the call returns, a removed file is made again by the next line, and the end of a run closes it.
TEST_F(LogTest, TheFileStaysOpenAndARemovedFileIsMadeAgain) {
    ManualClock clk(ole_from_civil(2026, 3, 5, 10, 0, 0));
    ScopedClock use(clk);
    set_program_name("VornaStudioRemote");
    const std::string path = app() + "Debug/VornaStudioRemote_05_March_2026.txt";
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        write_debug_log("line " + std::to_string(i));
        expected += "10:00:00\tline " + std::to_string(i) + "\r\n";
        // Read back after every call, so a line still waiting in a buffer would be missed at once.
        ASSERT_EQ(test::read_text(path), expected);
    }
    EXPECT_EQ(descriptors_on(path), 1);

    // The log still has the removed file open here. Writing on into that descriptor would lose the
    // line, so the log has to notice that the name no longer leads to its file.
    std::filesystem::remove(path);
    write_debug_log("after removal");
    EXPECT_EQ(test::read_text(path), "10:00:00\tafter removal\r\n");
    EXPECT_EQ(descriptors_on(path), 1);

    // Renamed away (as a user keeping an old log does): the next line starts a new file at the name.
    std::filesystem::rename(path, path + ".old");
    // After a rename the old descriptor still leads to a file that exists, now under another name.
    // The line must not land there, and the descriptor must be closed.
    write_debug_log("after the rename");
    EXPECT_EQ(test::read_text(path + ".old"), "10:00:00\tafter removal\r\n");
    EXPECT_EQ(test::read_text(path), "10:00:00\tafter the rename\r\n");
    EXPECT_EQ(descriptors_on(path + ".old"), 0);
    std::filesystem::remove(path + ".old");
    // The whole folder removed and made again.
    std::filesystem::remove_all(app() + "Debug");
    // Made again by hand, because writing a line does not create a missing log folder.
    std::filesystem::create_directories(app() + "Debug");
    write_debug_log("in a new folder");
    EXPECT_EQ(test::read_text(path), "10:00:00\tin a new folder\r\n");
    EXPECT_EQ(descriptors_on(path), 1);

    close_log_files();
    EXPECT_EQ(descriptors_on(path), 0);
    // Closing is not final: the next line opens the file again and adds to it instead of emptying
    // it.
    write_debug_log("after the end");
    EXPECT_EQ(test::read_text(path), "10:00:00\tin a new folder\r\n10:00:00\tafter the end\r\n");
    close_log_files();
}

// A batch holds its thread's lines until its outermost scope ends, then each file gets them whole
// and in order; another thread's lines are written at once meanwhile. A process killed a second after
// a batch lost none of its lines, and a batch that holds much writes while it lasts.
TEST_F(LogTest, ABatchWritesItsLinesWholeAndInOrderWhenItEnds) {
    ManualClock clk(ole_from_civil(2026, 3, 5, 10, 0, 0));
    ScopedClock use(clk);
    set_program_name("VornaStudioRemote");
    const std::string socket = app() + "Debug/Socket_05_March_2026.txt";
    const std::string main = app() + "Debug/VornaStudioRemote_05_March_2026.txt";
    std::string socket_lines, main_lines;
    {
        const LogBatch outer;
        for (int i = 0; i < 100; ++i) {
            // The inner batch ends on each turn of the loop, but the lines stay held because the
            // outer one is still open.
            const LogBatch inner;
            write_socket_log(-1, "frame " + std::to_string(i));
            socket_lines += "10:00:00\t-1\tframe " + std::to_string(i) + "\r\n";
            // Every tenth turn also writes to the main log, so one batch holds lines of two files,
            // and each file must get its own in order.
            if (i % 10 == 0) {
                write_debug_log("handled " + std::to_string(i));
                main_lines += "10:00:00\thandled " + std::to_string(i) + "\r\n";
            }
        }
        // A batch belongs to the thread that opened it, so this line must be in its file by the
        // time the thread is joined.
        std::thread other([] { write_download_log("another thread"); });
        other.join();
        EXPECT_EQ(test::read_text(app() + "Debug/Download_05_March_2026.txt"), "10:00:00\tanother thread\r\n");
        // A hundred short lines are far below the amount at which a batch writes early, so the
        // socket file does not exist yet.
        EXPECT_FALSE(std::filesystem::exists(socket));
    }
    EXPECT_EQ(test::read_text(socket), socket_lines);
    EXPECT_EQ(test::read_text(main), main_lines);

    // Starts the child with no socket file, so that the comparison at the end sees its lines
    // alone.
    std::filesystem::remove(socket);
    const std::string big(1000, 'x');
    const pid_t child = ::fork();
    if (child == 0) {
        {
            // The braces end the batch before the sleep. What the batch still holds must reach the
            // file within that second, as SIGKILL leaves the process no chance to write anything
            // more.
            const LogBatch batch;
            for (int i = 0; i < 600; ++i) write_socket_log(-1, big);  // over 256 KB: written on the way
            // A line takes 12 + 1000 + 2 = 1014 bytes, so 600 of them make 608400, well over
            // 262144. Read inside the batch, the file must already hold that much; otherwise the
            // child leaves with code 3, and _exit keeps it from running the rest of the tests.
            if (test::read_text(socket).size() < 256 * 1024) ::_exit(3);
        }
        ::sleep(1);
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Only the signal counts as success: a normal exit means that one of the child's checks
    // failed, and its code tells which.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
    // The child inherits the manual clock through the fork, so its lines carry 10:00:00 as well.
    EXPECT_EQ(test::read_text(socket), [&] {
        std::string all;
        for (int i = 0; i < 600; ++i) all += "10:00:00\t-1\t" + big + "\r\n";
        return all;
    }());
    close_log_files();
}

TEST_F(LogTest, MissingDebugFolderLosesTheLineQuietly) {
    set_app_folder(app() + "nowhere/");
    write_debug_log("lost");  // neither throws nor makes the folder
    EXPECT_FALSE(std::filesystem::exists(app() + "nowhere"));
    // Back to the fixture's folder. The checks below also make sure that the lost line was not
    // kept and written later.
    set_app_folder(app());
    write_debug_log("found");
    const std::vector<std::string> lines = test::main_log_texts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "found"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "lost"), 0);
}

TEST(AppFolder, AFolderThatCannotServeIsToldWhy) {
    test::TempFolder base("app-folders");
    test::write_text(base.file("a-file"), "x");
    // An empty text means success. Both missing levels are created, and the file that tries out
    // writing is not left behind.
    EXPECT_EQ(prepare_app_folder(base.file("new/nested/")), "");
    EXPECT_TRUE(std::filesystem::is_directory(base.file("new/nested")));
    EXPECT_FALSE(std::filesystem::exists(base.file("new/nested/.write-test")));
    EXPECT_EQ(prepare_app_folder(base.file("a-file")), base.file("a-file") + " is not a folder");
    // Compares only the beginning, so the wording of the cause that follows is left open.
    EXPECT_EQ(
        prepare_app_folder(base.file("a-file/app/")).rfind("cannot create " + base.file("a-file/app"), 0),
        0u);
    EXPECT_EQ(prepare_app_folder(""), "no folder was given");
}

TEST(ErrorReport, TextsOfTheConvention) {
    ErrorInfo plain{13, "Type mismatch"};
    // With a second argument, even an empty one, the text opens with " - "; without it, it starts
    // at "Err.Number".
    EXPECT_EQ(error_report_text(plain, std::string_view{}), " - Err.Number = 13 - Type mismatch - ");
    EXPECT_EQ(error_report_text(plain), "Err.Number = 13 - Type mismatch - ");
    ErrorInfo fail{5, "x", "", 0x80004005};
    EXPECT_EQ(error_report_text(fail), "Err.Number = 5 - x - Err.HResult = 0x80004005 - ");
    // For the value 5 the system's own text follows the number, while 0x80004005 above stands
    // alone. Source and HResult are left out where they are not given.
    ErrorInfo small{5, "x", "", 5};
    EXPECT_EQ(error_report_text(small), "Err.Number = 5 - x - Err.HResult = 0x5: " + system_error_text(5));
    ErrorInfo src{5, "x", "Wide"};
    EXPECT_EQ(error_report_text(src), "Err.Number = 5 - x - Err.Source = Wide - ");
}

TEST_F(LogTest, GuardedLogsTheProcedureName) {
    ManualClock clk(ole_from_civil(2026, 1, 2, 8, 0, 0));
    ScopedClock use(clk);
    set_program_name("VornaStudioRemote");
    // guarded() catches the error, logs it under the given name and returns false. The two blanks
    // after the name in the line come from a space followed by the form that opens with " - ".
    EXPECT_FALSE(guarded("playlist_ripristinacolonne", [] { throw Error(9, "Subscript out of range"); }));
    EXPECT_EQ(
        test::read_text(app() + "Debug/VornaStudioRemote_02_January_2026.txt"),
        "08:00:00\tError on playlist_ripristinacolonne  - Err.Number = 9 - Subscript out of range - \r\n");
}

TEST(Leftovers, NamesOfTheProgramsOwnTemporaryFilesOnly) {
    // A leftover has a leading dot, a known mark and an ending that fits: two numbers, as in
    // 4711-0, or six letters and digits.
    for (const char* name : {".VornaRemote.cfg.tmp-4711-0", ".VornaSongs.dat.unzip-Ab12Cd",
                             ".a.zip.tmp-x1Y2z3", ".ffmpeg.zip.part-q9W8e7", ".package-K3j4L5"})
        EXPECT_TRUE(is_leftover_name(name)) << name;
    // Each of these misses by a little: no leading dot, an ending of five or seven characters, a
    // sign that is neither letter nor digit, a missing second number, or no name between the dots.
    for (const char* name :
         {"VornaRemote.cfg", "notes.tmp-backup", "VornaRemote.cfg.tmp-4711-0", ".hidden", ".a.tmp-",
          ".a.tmp-12-", ".a.unzip-12345", ".package-", ".package-ABCDEFG", ".x.part-abc!ef", "..tmp-1-2"})
        EXPECT_FALSE(is_leftover_name(name)) << name;
    // The temporary file stays in the folder of its target. The six X are the pattern that mkstemp
    // fills in, which gives endings like those accepted above.
    EXPECT_EQ(temporary_name_beside("/a/b/Songs.dat", kUnzipMark), "/a/b/.Songs.dat.unzip-XXXXXX");
    EXPECT_EQ(temporary_name_beside("Songs.dat", kPartMark), ".Songs.dat.part-XXXXXX");
}

TEST_F(LogTest, LeftoversAreRemovedAtStartAndNothingElse) {
    const std::string a = app();
    for (const char* f : {".VornaRemote.cfg.tmp-99-1", "Download/.VornaSongs.dat.unzip-Ab12Cd",
                          "Temp/.package-K3j4L5/VornaSongs.dat", "Temp/.package-K3j4L5/Playlist/p.vornap"})
        test::write_text(a + f, "x");
    for (const char* f : {"VornaRemote.cfg", "Download/notes.tmp-backup", "Download/.hidden"})
        test::write_text(a + f, "kept");
    // Four files were written but three leftovers count: two single files, and the package folder
    // once with all it holds.
    EXPECT_EQ(remove_leftovers(a), 3);
    for (const char* f :
         {".VornaRemote.cfg.tmp-99-1", "Download/.VornaSongs.dat.unzip-Ab12Cd", "Temp/.package-K3j4L5"})
        EXPECT_FALSE(std::filesystem::exists(a + f)) << f;
    for (const char* f : {"VornaRemote.cfg", "Download/notes.tmp-backup", "Download/.hidden"})
        EXPECT_EQ(test::read_text(a + f), "kept") << f;
    EXPECT_TRUE(
        test::log_mentions("Removed the leftover of an interrupted write: " + a + "Temp/.package-K3j4L5"));
}
