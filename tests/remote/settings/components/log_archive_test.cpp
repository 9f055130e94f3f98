// The log sender: the logs of the day and of earlier days collected byte-exact into one archive in
// the logs folder, and what the operator is told and shown.
#include "remote/settings/log_archive.h"

#include <QCoreApplication>
#include <QUrl>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "components_fixture.h"
#include "platform/core/ole_date.h"
#include "platform/zip/zip_archive.h"
#include "remote/settings/message_window.h"
#include "support/qt_test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Three stages are tested: collect_logs turns a log folder into an archive or an error,
// hand_over_logs turns that result into a message and an opened folder, and send_logs runs the
// whole path from one call. The fixture puts a Debug folder under the application folder and sends
// messages to a recording presenter. An archive is judged by unpacking it and comparing names and
// bytes, and an opener that only stores the URL shows which folder would have been opened.
class LogArchiveTest : public test::ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        set_message_presenter(&presenter);
        debug = app() + "Debug/";
        fs::create_directories(debug);
    }
    void TearDown() override {
        // The presenter is a member of this fixture, so the global pointer to it is cleared before
        // the fixture is destroyed and a later message cannot reach a dead object.
        set_message_presenter(nullptr);
        ComponentsTest::TearDown();
    }
    // Every entry of the archive with its bytes.
    std::map<std::string, std::string> entries(const std::string& zip) {
        const std::string out = app() + "unpacked/";
        // Emptied first, so files from an earlier unpacking cannot count as entries of this
        // archive. A folder that does not exist yet is no error for remove_all.
        fs::remove_all(out);
        ZipReader reader;
        EXPECT_TRUE(reader.open(zip)) << reader.error_text();
        EXPECT_TRUE(reader.unpack(out).ok);
        std::map<std::string, std::string> found;
        for (const auto& f : fs::directory_iterator(out))
            found[f.path().filename().string()] = test::read_text(f.path().string());
        return found;
    }

    test::RecordingPresenter presenter;
    std::string debug;
};

TEST_F(LogArchiveTest, TheLogsAndOnlyTheLogsGoIntoOneArchiveByteExact) {
    // The contents would betray text handling: CRLF line ends, a zero byte, 0xFF, which is never
    // valid UTF-8, and one log of 300000 bytes. Import_rejected.txt has no date in its name and
    // still counts as a log.
    const std::map<std::string, std::string> logs = {
        {"VornaStudioRemote_03_March_2026.txt", "10:00:00\tStart\r\n"},
        {"Socket_03_March_2026.txt",
         std::string("0\t127.0.0.1:5000 - InetWrite -> ****\r\n") + '\0' + "\xff"},
        {"Download_02_March_2026.txt", std::string(300000, 'd')},
        {"Import_rejected.txt", "/music/broken.mp3\tno media\r\n"},
    };
    for (const auto& [name, bytes] : logs) test::write_text(debug + name, bytes);
    // From here on come the things that must stay out: an earlier archive, a hidden temporary
    // file, a subfolder with a text file, and a file reached only through a link.
    test::write_text(debug + "VornaStudioRemote_Logs_20260301_090000.zip", "an earlier archive");
    test::write_text(debug + ".Socket_03_March_2026.txt.tmp-123-4", "a write under way");
    fs::create_directories(debug + "old");
    test::write_text(debug + "old/inside.txt", "a folder is not a log");
    test::write_text(app() + "secret.txt", "outside the folder");
    // The link has a log's extension and a readable target, so only the kind of the entry itself
    // sets it apart. Followed, it would carry secret.txt into the archive as link.txt.
    fs::create_symlink(app() + "secret.txt", debug + "link.txt");

    // Each part of the time is padded to a fixed width: 3 March, 14:05:09 becomes 20260303_140509.
    const std::string name = log_archive_name("VornaStudioRemote", ole_from_civil(2026, 3, 3, 14, 5, 9));
    EXPECT_EQ(name, "VornaStudioRemote_Logs_20260303_140509.zip");
    const LogArchive a = collect_logs(debug, app() + "Temp/", name);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.path, debug + name);
    EXPECT_EQ(a.files, 4);
    // Comparing whole maps catches a missing log, an extra entry and a changed byte at once.
    EXPECT_EQ(entries(a.path), logs);
    // The copies are gone again, the earlier archive is left as it was.
    EXPECT_TRUE(fs::is_empty(app() + "Temp/"));
    EXPECT_EQ(test::read_text(debug + "VornaStudioRemote_Logs_20260301_090000.zip"), "an earlier archive");
}

TEST_F(LogArchiveTest, TheOperatorIsShownTheArchiveAndItsFolderOrWhyThereIsNone) {
    const LogSenderTexts texts = LogSenderTexts::from(test::english_texts());
    EXPECT_EQ(texts.title, test::english_texts().text(310));
    std::vector<QUrl> opened;
    const ShellOpener opener = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };

    // Nothing to collect: an error with the reason, no archive, nothing opened.
    LogArchive none = collect_logs(debug, app() + "Temp/", "x.zip");
    EXPECT_FALSE(none.ok);
    hand_over_logs(none, texts, opener);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].kind, kMessageError);
    EXPECT_NE(presenter.shown[0].label.find(debug + " - no logs to collect"), std::string::npos);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(fs::exists(debug + "x.zip"));

    // A folder that cannot take the archive: the reason, and no file left under either name.
    test::write_text(debug + "VornaStudioRemote_01_March_2026.txt", "line\r\n");
    // Without the write right the folder can still be listed and its logs read, but no file can be
    // created in it.
    fs::permissions(debug, fs::perms::owner_read | fs::perms::owner_exec);
    const LogArchive refused = collect_logs(debug, app() + "Temp/", "x.zip");
    // The rights come back before the checks, because the next collection has to write y.zip into
    // the same folder.
    fs::permissions(debug, fs::perms::owner_all);
    if (::geteuid() != 0) {  // root writes anyway
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.error.empty());
    }

    const LogArchive a = collect_logs(debug, app() + "Temp/", "y.zip");
    ASSERT_TRUE(a.ok) << a.error;
    hand_over_logs(a, texts, opener);
    // The refused result was never handed over, so the second message belongs to y.zip.
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[1].kind, kMessageConfirmation);
    EXPECT_NE(presenter.shown[1].label.find(debug + "y.zip\r\n" + test::english_texts().text(235)),
              std::string::npos)
        << presenter.shown[1].label;
    ASSERT_EQ(opened.size(), 1u);
    // The folder is opened, not the archive itself.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(debug)));
}

TEST_F(LogArchiveTest, TheMenuCommandCollectsOnAWorkerAndHandsOverOnThisThread) {
    write_debug_log("A line of the day");
    ThreadTable threads;
    std::vector<QUrl> opened;
    send_logs(threads, test::english_texts(), "VornaStudioRemote", [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // The hand-over needs this thread's event loop, so the test pumps events until the opener has
    // been called or the limit of 10000 is reached.
    ASSERT_TRUE(test::pump_until([&] { return !opened.empty(); }, 10000));
    ASSERT_EQ(presenter.shown.size(), 1u);
    // The archive's name holds the moment of the run, which the test does not know, so it is found
    // by its extension.
    std::vector<std::string> archives;
    for (const auto& f : fs::directory_iterator(debug))
        if (f.path().extension() == ".zip") archives.push_back(f.path().filename().string());
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_TRUE(archives[0].starts_with("VornaStudioRemote_Logs_")) << archives[0];
    const auto in = entries(debug + archives[0]);
    const std::string main = fs::path(debug_log_path()).filename().string();
    ASSERT_EQ(in.count(main), 1u);
    // The line is searched for rather than compared, since the log may hold a time and other lines
    // around it.
    EXPECT_NE(in.at(main).find("A line of the day"), std::string::npos);
}

}  // namespace
}  // namespace vorna
