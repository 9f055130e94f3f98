// show_message: kinds, logs, the hand-over from worker threads, and the wrong-version text.
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/clock.h"
#include "platform/hub/message_hub.h"
#include "platform/hub/recording_sink.h"
#include "settings_test_support.h"

namespace vorna {
namespace {

// Each test reports messages through show_message or report_wrong_file_version and then looks at
// where they ended up: the recording presenter, the main log, a log file of its own or the message
// sink. SetUp notes the test's thread as the UI thread, so calls made there reach the presenter
// directly, while calls from another thread are only posted. The texts the fixture installs supply
// the fixed words found in the labels.
class MessageWindowTest : public test::ShellFixture {};

TEST_F(MessageWindowTest, KindsCaptionsAndLabel) {
    // The fraction .75 is 18 of 24 hours; with the clock held there, the label's first line can be
    // compared in full.
    ManualClock clock(46377.75);  // 2026-12-21 18:00
    ScopedClock scoped(clock);
    // A variable is needed here because an error shown on the UI thread writes the "Error " prefix
    // back into the caller's string.
    std::string title = "Songs";
    show_message(title, "The file\r\nis damaged", kMessageError);
    EXPECT_EQ(title, "Error Songs");
    show_message("Saved", "All done", kMessageInformation);
    show_message("Saved", "All done", kMessageConfirmation);
    ASSERT_EQ(presenter.shown.size(), 3u);
    EXPECT_EQ(presenter.shown[0].caption, "Error Songs");
    EXPECT_EQ(presenter.shown[0].label, "21/12/26 18:00\r\nError Songs\r\n\r\nThe file\r\nis damaged");
    EXPECT_EQ(presenter.shown[0].picture, ":error");
    EXPECT_EQ(presenter.shown[1].picture, ":about");
    EXPECT_EQ(presenter.shown[1].text_colour, 0xFFFFFFu);
    EXPECT_EQ(presenter.shown[2].picture, ":check");
    EXPECT_EQ(presenter.shown[2].text_colour, 0x00FF00u);
    // The log entry stays on one line: the CR LF inside the text becomes a single blank, while the
    // label above keeps it.
    EXPECT_TRUE(test::logged("Error Songs - The file is damaged"));
    EXPECT_FALSE(test::log_mentions("All done")) << "only errors are logged";
}

TEST_F(MessageWindowTest, EmptyTextShowsAndLogsNothing) {
    // Empty text decides before the kind does, so even an error leaves no log line.
    for (int kind : {0, 1, 2, -1}) show_message("Title", "", kind);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_FALSE(test::log_mentions("Title"));
}

TEST_F(MessageWindowTest, ErrorsAreRoutedToTheLogTheirTitleNames) {
    // These titles carry the words message_texts installs as texts 475 and 628; the main log must
    // stay free of both errors.
    show_message("Download of songs", "failed", kMessageError);
    show_message("Studio connection", "lost", kMessageError);
    EXPECT_FALSE(test::log_mentions("failed"));
    EXPECT_FALSE(test::log_mentions("lost"));
    const std::string download =
        test::read_text(app() + "Debug/Download_" + log_date_text(app_clock().now()) + ".txt");
    EXPECT_NE(download.find("Error Download of songs - failed"), std::string::npos);
    const std::string socket =
        test::read_text(app() + "Debug/Socket_" + log_date_text(app_clock().now()) + ".txt");
    EXPECT_NE(socket.find("-1\tError Studio connection - lost"), std::string::npos);
}

TEST_F(MessageWindowTest, ErrorsBeforeTheWindowExistsAreStillLogged) {
    // TearDown removes the same presenter again, so a second removal has to be harmless.
    remove_message_presenter(&presenter);
    show_message("Fonts", "unreadable", kMessageError);
    EXPECT_TRUE(test::logged("Error Fonts - unreadable"));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(MessageWindowTest, AWorkerThreadPostsTheMessageToTheMainWindow) {
    RecordingSink sink;
    sink.install();
    // A new thread is not the noted UI thread. Joining it first means both posts have reached the
    // sink before it is read.
    std::thread([] {
        std::string title = "Import";
        show_message(title, "3 songs", kMessageInformation);
        show_message(title, "broken", kMessageError);
        EXPECT_EQ(title, "Import") << "the prefix is added by the receiver";
    }).join();
    const auto m = sink.messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].number, WM_APP_SHOW_INFO);
    // Title and text travel as one string, and the kind is carried by the message number.
    EXPECT_EQ(split_text_pair(m[0].text), std::make_pair(std::string("Import"), std::string("3 songs")));
    EXPECT_EQ(m[1].number, WM_APP_SHOW_ERROR);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_FALSE(test::log_mentions("broken")) << "logged once, by the main window";
}

TEST_F(MessageWindowTest, WrongFileVersion) {
    // Version 6.0 is reported as old and 6.5 as newer. The caption takes only the file name, the
    // label the whole path.
    report_wrong_file_version("/data/Download/Songs.dat", 6.0f);
    report_wrong_file_version("/data/Download/Songs.dat", 6.5f);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].caption, "Error Songs.dat");
    EXPECT_NE(presenter.shown[0].label.find("\r\n\r\n/data/Download/Songs.dat\r\nOld format."),
              std::string::npos);
    EXPECT_NE(presenter.shown[1].label.find(
                  "\r\n\r\nNewer version:\r\n/data/Download/Songs.dat (6.5). \r\nPlease update."),
              std::string::npos);
}

}  // namespace
}  // namespace vorna
