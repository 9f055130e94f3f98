// Outside programs through stub executables: yt-dlp's arguments, missing tools, the process table,
// the support tool and the shell's open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "components_fixture.h"
#include "remote/settings/outside_programs.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Runs mostly real child processes: stub_folder supplies executables under the tools' names, and
// OutsidePrograms gets the folder to search. A stub writes its arguments to the file named by
// VORNA_STUB_OUT, so reading that file shows what was passed, and its absence shows that the stub
// did not run. VORNA_STUB_EXIT sets the stub's exit code, and VORNA_STUB_MEDIA names the file it
// delivers as a download. What the user would see is read from the recorded messages and logs, and
// opened addresses are caught by a storing opener.
size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search goes on one character after each hit, not behind it, so overlapping hits count
    // too: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A process that has ended but was not yet waited for still has its id, so kill alone would call
// it alive. The state in /proc settles it: Z, a zombie, counts as dead.
bool alive(pid_t pid) {
    // Signal 0 sends nothing and only asks whether the process can be signalled.
    if (::kill(pid, 0) != 0) return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The program name stands in brackets and may itself contain blanks or brackets, so the last
    // one is taken.
    const size_t close = line.rfind(')');
    // In "123 (sleep) Z 1" the bracket is at index 10 and the state at 12. If the line could not
    // be read, the answer from kill stands and the process counts as alive.
    return close == std::string::npos || line.substr(close + 2, 1) != "Z";
}

class OutsideProgramsTest : public test::ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        // The stubs inherit this process's environment, which is how they learn the path. The exit
        // code is cleared here because a test may have left it set.
        out = app() + "stub-out.bin";
        ::setenv("VORNA_STUB_OUT", out.c_str(), 1);
        ::unsetenv("VORNA_STUB_EXIT");
    }
    void TearDown() override {
        ::unsetenv("VORNA_STUB_OUT");
        ComponentsTest::TearDown();
    }
    std::string out;
};

TEST_F(OutsideProgramsTest, AddressWithQuotesReachesYtdlpAsOneArgument) {
    const std::string folder = stub_folder({"yt-dlp", "ffmpeg"});
    OutsidePrograms programs({folder});
    test::write_text(app() + "Temp/YouTube/old.m4a", "left over");
    // A shell would break this address at the quote, the blank or the semicolon and run the touch
    // command, and then the file "pwned" would exist.
    const std::string address = "https://video.example/watch?v=a\"b c\";touch " + app() + "pwned; -x";

    ASSERT_EQ(programs.run_ytdlp(texts, address, 0, true, false, "it"), 0);
    const auto args = test::zero_separated(test::read_text(out));
    ASSERT_GE(args.size(), 3u);
    // The double dash ends the options, so whatever follows is taken as an address even if it
    // begins with a dash.
    EXPECT_EQ(args[args.size() - 2], "--");
    EXPECT_EQ(args.back(), address);
    EXPECT_FALSE(fs::exists(app() + "pwned"));
    EXPECT_FALSE(fs::exists(app() + "Temp/YouTube/old.m4a"));  // the folder is emptied first

    // The format text is a list of choices tried from left to right: the best m4a audio in the
    // wanted language, then the best m4a audio, then the best audio of any kind.
    const std::vector<std::string> expected_start = {"--retries",
                                                     "2",
                                                     "--no-playlist",
                                                     "--match-filter",
                                                     "!is_live",
                                                     "-f",
                                                     "ba[ext=m4a][language=it]/ba[ext=m4a]/ba"};
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 7), expected_start);
    const auto o = std::find(args.begin(), args.end(), "-o");
    ASSERT_NE(o, args.end());
    // The placeholders in percent signs are yt-dlp's own and have to reach it unchanged, as the
    // tool fills them in.
    EXPECT_EQ(*(o + 1), app() + "Temp/YouTube/%(title)s.%(ext)s");
    EXPECT_NE(std::find(args.begin(), args.end(), "--embed-thumbnail"), args.end());
    EXPECT_NE(download_log().find("--match-filter !is_live -f"), std::string::npos);

    ::setenv("VORNA_STUB_EXIT", "3", 1);
    // The tool's exit code comes back unchanged.
    EXPECT_EQ(programs.run_ytdlp(texts, "https://video.example/x", 0, false, true, "it"), 3);
}

TEST(YtdlpArguments, FormatsAndFlags) {
    // The third argument selects audio only. It is false here, so the format text asks for video
    // joined with audio.
    const auto video = ytdlp_arguments("/app/Temp/YouTube/", "it", false, true, "/usr/bin/ffmpeg", "u");
    // With the arguments joined by blanks, one search can cover several neighbours, so the last
    // check of this test tests their order as well as their presence.
    std::string joined;
    for (const auto& a : video) joined += a + " ";
    EXPECT_EQ(count_of(joined, "[language=it]"), 2u);
    EXPECT_EQ(count_of(joined, "bv[ext=mp4][height<=1080][vcodec^=avc][filesize<=2000M]+ba[ext=m4a]"), 2u);
    EXPECT_EQ(joined.find("--add-metadata"), std::string::npos);
    EXPECT_EQ(joined.find("--embed-thumbnail"), std::string::npos);
    const auto audio = ytdlp_arguments("/app/Temp/YouTube/", "it", true, false, "", "u");
    joined.clear();
    for (const auto& a : audio) joined += a + " ";
    // The audio format names the language in its first choice only; the later ones accept any
    // language.
    EXPECT_EQ(count_of(joined, "[language=it]"), 1u);
    EXPECT_NE(joined.find("--ignore-errors --restrict-filenames --add-metadata --embed-thumbnail"),
              std::string::npos);
}

TEST_F(OutsideProgramsTest, MissingToolIsReportedAndNothingRuns) {
    struct Case {
        std::vector<std::string> present;
        std::string missing;
    };
    for (const Case& c : {Case{{"yt-dlp"}, "ffmpeg"}, Case{{"ffmpeg"}, "yt-dlp"}}) {
        SCOPED_TRACE(c.missing);
        // The folder is built anew for each case, otherwise yt-dlp from the first round would
        // still be found in the second.
        fs::remove_all(app() + "stubs");
        sink.clear();
        OutsidePrograms programs({stub_folder(c.present)});
        EXPECT_NE(programs.run_ytdlp(texts, "https://video.example/x", 0, true, true, "en"), 0);
        // In the first case yt-dlp itself is present and still must not start, so both tools are
        // looked for before anything runs.
        EXPECT_FALSE(fs::exists(out));
        const auto errors = messages_numbered(78);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(texts_of(errors[0]).first, "Youtube");
        EXPECT_EQ(texts_of(errors[0]).second,
                  texts.text(558) + "\r\n" + c.missing + " (Debian package " + c.missing + ")");
    }
}

TEST_F(OutsideProgramsTest, OnlyStartedProcessesAreEndedWithWhatTheyStarted) {
    OutsidePrograms programs({stub_folder({"vornasupremo"})});
    const std::int64_t pid = programs.start_detached(programs.find("vornasupremo"), {}, app());
    ASSERT_GT(pid, 0);
    // The id exists before the stub has done its work. The loop waits for its output file, at most
    // 200 times 5 ms, about one second.
    for (int i = 0; i < 200 && test::read_text(out).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(alive(static_cast<pid_t>(pid)));

    // A process this program did not start is left alone, by name and by id.
    const pid_t stranger = ::fork();
    // The forked child must not return into the test, so it becomes sleep at once, and _exit ends
    // it without running this process's cleanup if that fails.
    if (stranger == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The result is 0 here although a process named sleep is running, since it is not among those
    // this object started. The one started process below gives 1.
    EXPECT_EQ(programs.System("sleep", 0), 0);
    EXPECT_EQ(programs.System("", stranger), 0);
    EXPECT_TRUE(alive(stranger));
    EXPECT_NE(
        main_log().find("System: process " + std::to_string(stranger) + " was not started by this program"),
        std::string::npos);

    // The name matches vornasupremo although its case differs and it ends in .exe.
    EXPECT_EQ(programs.System("VornaSupremo.exe", 0), 1);
    // Checked without waiting, so System may return only once the process has ended.
    EXPECT_FALSE(alive(static_cast<pid_t>(pid)));
    EXPECT_TRUE(programs.running().empty());

    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
}

TEST_F(OutsideProgramsTest, SupportToolComesFromThePathOrIsReported) {
    OutsidePrograms programs({stub_folder({"vornasupremo"})});
    bool hidden = false;
    // Number 807 leads to vornasupremo and 808, further down, to orlenta, for which the stub
    // folder has no program.
    programs.avviaassistenza(
        texts, 807, {}, [&] { hidden = true; }, 0);
    EXPECT_TRUE(hidden);
    ASSERT_EQ(programs.running().size(), 1u);
    const auto infos = messages_numbered(77);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(texts_of(infos[0]).first, "Help");
    // rfind with start 0 can match only at the beginning, so this is a starts-with check, and the
    // rest of the message is left open.
    EXPECT_EQ(texts_of(infos[0]).second.rfind("Connect Vorna ZIZER\r\n" + programs.find("vornasupremo"), 0),
              0u);

    // A second start ends the running copy first.
    const std::int64_t first = programs.running()[0];
    // An empty callback is accepted in place of the one that hides the window.
    programs.avviaassistenza(texts, 807, {}, {}, 0);
    EXPECT_FALSE(alive(static_cast<pid_t>(first)));
    ASSERT_EQ(programs.running().size(), 1u);
    // The copy is ended here so that the last check, that nothing is running, speaks about orlenta
    // alone.
    programs.System("vornasupremo", 0);

    sink.clear();
    programs.avviaassistenza(texts, 808, {}, {}, 0);
    const auto errors = messages_numbered(78);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(texts_of(errors[0]).second, "Not found. Please check the installation.\r\norlenta");
    EXPECT_TRUE(programs.running().empty());
}

TEST_F(OutsideProgramsTest, ShellOpenMapsFilesAndAddresses) {
    std::vector<QUrl> opened;
    const ShellOpener opener = [&](const QUrl& u) {
        opened.push_back(u);
        return true;
    };
    test::write_text(app() + "My Files/report.pdf", "%PDF");
    test::write_text(app() + "tool.sh", "#!/bin/sh\n");
    // The execute right is what makes this file a program rather than a document; the script is
    // refused further down with result 5.
    fs::permissions(app() + "tool.sh", fs::perms(0755));

    eseguiunoscritto("https://www.example.org/search?q=a+b", "", 1, opener);
    eseguiunoscritto("mailto:info@example.org", "", 5, opener);
    eseguiunoscritto(app() + "My Files/report.pdf", "", 5, opener);
    eseguiunoscritto("\\Debug\\", "", 1, opener);
    ASSERT_EQ(opened.size(), 4u);
    // The plus sign must survive, as turning it into a blank would change the query.
    EXPECT_EQ(opened[0].toString(), "https://www.example.org/search?q=a+b");
    EXPECT_EQ(opened[1].scheme(), "mailto");
    EXPECT_EQ(opened[2].toLocalFile().toStdString(), app() + "My Files/report.pdf");
    EXPECT_EQ(opened[3].toLocalFile().toStdString(), app() + "Debug/");

    // None of the next four may reach the opener: a file that does not exist, an executable one,
    // an address with a script scheme and an empty text. The count therefore stays at 4.
    eseguiunoscritto(app() + "missing.txt", "-x", 1, opener);
    eseguiunoscritto(app() + "tool.sh", "", 1, opener);
    eseguiunoscritto("javascript://alert(1)", "", 1, opener);
    eseguiunoscritto("", "", 1, opener);
    EXPECT_EQ(opened.size(), 4u);

    const std::string log = main_log();
    EXPECT_NE(log.find("ShellExec=\"" + app() + "My Files/report.pdf\" | "), std::string::npos);
    EXPECT_NE(log.find("Error on eseguiunoscritto " + app() + "missing.txt - -x - result=2"),
              std::string::npos);
    EXPECT_NE(log.find("Error on eseguiunoscritto " + app() + "tool.sh -  - result=5"), std::string::npos);
}

TEST_F(OutsideProgramsTest, ADownloadGoesIntoItsFolderAndItsProgressLinesArriveWhileItRuns) {
    const std::string folder = stub_folder({"yt-dlp", "ffmpeg"});
    test::write_text(app() + "clip-source.m4a", "media bytes");
    ::setenv("VORNA_STUB_MEDIA", (app() + "clip-source.m4a").c_str(), 1);
    OutsidePrograms programs({folder});
    // An empty answer means that both tools were found; otherwise the name of the missing one
    // would be expected.
    EXPECT_EQ(programs.missing_video_tool(), "");
    YtdlpDownload d;
    d.output_folder = app() + "Chosen folder/";
    d.address = "https://video.example/watch?v=1&list=2";
    d.audio_only = true;
    d.language_code = "fr";
    std::vector<std::string> lines;
    EXPECT_EQ(programs.run_ytdlp_download(texts, d, [&](const std::string& line) { lines.push_back(line); }),
              0);
    ::unsetenv("VORNA_STUB_MEDIA");
    // Each line arrives as one call, without its line end.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"[download]  10.0% of 1.00MiB", "[download] 100% of 1.00MiB"}));
    EXPECT_EQ(test::read_text(app() + "Chosen folder/Clip.m4a"), "media bytes");
    const auto args = test::zero_separated(test::read_text(out));
    std::vector<std::string> expected =
        ytdlp_arguments(d.output_folder, "fr", true, false, folder + "ffmpeg", d.address);
    // The stub's arguments are compared with the full list from ytdlp_arguments, so the download
    // adds nothing of its own. The stub ffmpeg is passed with its full path.
    EXPECT_EQ(args, expected);
    EXPECT_EQ(args[6], "ba[ext=m4a][language=fr]/ba[ext=m4a]/ba");
}

TEST_F(OutsideProgramsTest, AddressesThatAreNoWebAddressesNeverReachTheTool) {
    const std::string folder = stub_folder({"yt-dlp", "ffmpeg"});
    OutsidePrograms programs({folder});
    // A semicolon, blanks around the address and a scheme in capitals are accepted. Another
    // scheme, an option in place of an address, a line break, 622 characters and an empty text are
    // refused.
    const struct {
        std::string address;
        bool refused;
    } cases[] = {{"https://video.example/watch?v=a;b", false},
                 {"  HTTP://video.example/x  ", false},
                 {"ftp://video.example/x", true},
                 {"--exec=touch /tmp/x", true},
                 {"https://video.example/x\n--exec", true},
                 {"https://video.example/" + std::string(600, 'a'), true},
                 {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(!video_address_problem(c.address).empty(), c.refused);
        // Accepted addresses are tested only by video_address_problem; no download is started for
        // them.
        if (!c.refused) continue;
        YtdlpDownload d;
        d.output_folder = app() + "refused/";
        d.address = c.address;
        // A file left by an earlier run would make the check below fail, or hide which case
        // started the tool.
        fs::remove(out);
        // -1 says that the tool was not started at all, unlike 3 above, which was its own exit
        // code.
        EXPECT_EQ(programs.run_ytdlp_download(texts, d), -1);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(OutsideProgramsTest, DebiansYtdlpAnswersItsVersion) {
    if (!fs::exists("/usr/bin/yt-dlp")) GTEST_SKIP() << "Debian's yt-dlp is not installed";
    // No stub here: only the system's folder is searched, so the installed program answers.
    OutsidePrograms programs({"/usr/bin"});
    std::vector<std::string> lines;
    std::string error;
    ASSERT_EQ(programs.run_and_wait(programs.find("yt-dlp"), {"--version"}, "", &error,
                                    [&](const std::string& line) { lines.push_back(line); }),
              0)
        << error;
    ASSERT_FALSE(lines.empty());
    // The version is a date such as YYYY.MM.DD, so ten characters or more that begin with 20. Only
    // the last line is judged.
    EXPECT_TRUE(lines.back().size() >= 10 && lines.back().rfind("20", 0) == 0) << lines.back();
}

}  // namespace
}  // namespace vorna
