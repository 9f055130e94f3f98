// The outside audio editor launcher both programs use: a stand-in editor script records what it was
// given and changes (or leaves) the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/thread_table.h"
#include "platform/text/fixed_field.h"
#include "remote/prelisten/audio_editor_launch.h"
#include "remote/settings/settings_state.h"
#include "remote/studiolink/studio_file_offers.h"
#include "support/qt_test_support.h"
#include "support/settings_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The studio link's upload list, noting what is queued on it.
struct QueuedUploads final : StudioFileOffers {
    // Pairs of stored path and kind in the order they were queued. The other overrides do nothing,
    // so only additions to the upload list can show up in a test.
    std::vector<std::pair<std::string, int>> queued;
    void upload_list_add(const std::string& stored, int kind) override { queued.emplace_back(stored, kind); }
    void upload_list_remove(const std::string&) override {}
    void offer_file(const std::string&, int) override {}
    void request_media_delete(const std::string&, int, int) override {}
};

class AudioEditorLaunchTest : public test::AppFolderFixture {
protected:
    // The base fixture goes first because app() must name its folder before the news file is
    // written there. The element gets the folder with backslashes, while the file itself lies
    // under the matching forward-slash path.
    void SetUp() override {
        test::AppFolderFixture::SetUp();
        test::load_english(config.texts);
        set_message_presenter(&messages);
        fs::create_directories(app() + "Download/News");
        test::write_text(app() + "Download/News/n1.mp3", "news audio");
        news = playout_element{};
        news.kind = 4;
        write_field(news.second_text, "\\Download\\News\\");
        write_field(news.file_name, "n1.mp3");
    }
    void TearDown() override {
        // The order matters: the launcher goes first, then the threads are waited for while events
        // are still pumped, and only then are the presenter and the folder the editor script runs
        // from removed.
        launcher.reset();
        threads.wait_for_all([] { test::pump(); });
        remove_message_presenter(&messages);
        fs::remove_all(outside);
        test::AppFolderFixture::TearDown();
    }
    // The editor: writes its arguments down, then runs `then` (a shell line) on its file.
    void install_editor(const std::string& then) {
        // The path of args.txt is put in when the script is written, but "$@" is left for the
        // shell, which prints one argument per line. Each run overwrites args.txt. Installing
        // again replaces the script at the same path, so a launcher that already exists can be
        // kept.
        const std::string editor = outside + "editor.sh";
        test::write_text(editor,
                         "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + outside + "args.txt\"\n" + then + "\n");
        // Without the execute permission the script could not be started as a program.
        fs::permissions(editor, fs::perms::owner_all);
        write_field(config.settings->audio_editor_path, editor);
    }
    void make_launcher() {
        AudioEditorPaths paths;
        paths.news_folder = app() + "Download/News/";
        // Searching only this folder keeps the no-editor case independent of what is installed on
        // the machine.
        paths.search_path = {outside};  // no audacity there
        launcher = std::make_unique<AudioEditorLauncher>(config, threads, studio, std::move(paths));
    }

    SettingsState config;
    ThreadTable threads;
    test::RecordingPresenter messages;
    playout_element news{};
    QueuedUploads studio;
    // Another name for the studio's own list, so clearing it empties what the studio recorded. It
    // must stay declared after studio.
    std::vector<std::pair<std::string, int>>& uploads = studio.queued;
    // Holds on to config, threads and studio, so it is declared after them and would be destroyed
    // before them.
    std::unique_ptr<AudioEditorLauncher> launcher;
    std::string outside = test::make_short_folder("vae");
};

TEST_F(AudioEditorLaunchTest, AChangedNewsFileGoesUpAsNewsAnUnchangedOneDoesNot) {
    // The script moves only the file's time, one minute ahead, and leaves its content alone. The
    // jump is large enough to show even when the editor ends at once.
    install_editor("touch -d '+1 minute' \"$1\"");
    make_launcher();
    ASSERT_TRUE(launcher->edit_in_audio_editor(news));
    ASSERT_TRUE(test::pump_until([&] { return !uploads.empty(); }, 10000));
    EXPECT_EQ(test::read_text(outside + "args.txt"), app() + "Download/News/n1.mp3\n")
        << "the file is the editor's only argument";
    // The upload carries the stored name, folder and file joined with backslashes, not the local
    // path that the editor was given.
    EXPECT_EQ(uploads, (std::vector<std::pair<std::string, int>>{{"\\Download\\News\\n1.mp3", 23}}));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.front().caption, "Audio Editor") << "the operator is told the editor runs";

    // An editor that leaves the file as it was (and fails): nothing is queued.
    uploads.clear();
    install_editor("exit 3");
    ASSERT_TRUE(launcher->edit_in_audio_editor(news));
    // No upload will come to wait for, so the logged exit status tells that the editor has ended.
    // The extra pump afterwards lets a late ending arrive before the list is checked.
    ASSERT_TRUE(test::pump_until([] { return test::log_mentions("ended with 3"); }, 10000));
    test::pump();
    EXPECT_TRUE(uploads.empty());
}

TEST_F(AudioEditorLaunchTest, NoEditorOrNoFileStartsNothingAndAGoneLauncherDropsTheEnding) {
    make_launcher();
    EXPECT_FALSE(launcher->edit_in_audio_editor(news)) << "no editor configured and none on the path";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].label.find(config.texts.text(566)), std::string::npos);

    install_editor("touch -d '+1 minute' \"$1\"");
    playout_element missing = news;
    write_field(missing.file_name, "gone.mp3");
    EXPECT_FALSE(launcher->edit_in_audio_editor(missing));
    // The script writes args.txt whenever it runs, so its absence proves that the editor was never
    // started for the missing file.
    EXPECT_FALSE(fs::exists(outside + "args.txt"));

    // The launcher goes while the editor runs: its ending is dropped, nothing is queued.
    ASSERT_TRUE(launcher->edit_in_audio_editor(news));
    // Reset before the wait, so the ending finds no launcher. args.txt then shows that the editor
    // did run, and as it also touched the file, a living launcher would have queued an upload.
    launcher.reset();
    threads.wait_for_all([] { test::pump(); });
    test::pump();
    EXPECT_TRUE(fs::exists(outside + "args.txt"));
    EXPECT_TRUE(uploads.empty());
}

}  // namespace
}  // namespace vorna
