// The online lookups in the running program: the installation's service addresses reach the
// catalogue client and the composer lookup, whose results arrive in the song archive on the
// user-interface thread.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <filesystem>

#include "app_test_support.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/forms/named_timer.h"
#include "platform/http/loopback_http_server.h"
#include "platform/text/fixed_field.h"
#include "remote/app/media_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/media/ai_window.h"
#include "remote/media/browser_host_library.h"
#include "remote/media/catalogue_lookup.h"
#include "remote/playlists/playlist_editor.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

// One loopback server plays all three services, told apart only by path: the token and the search
// for the catalogue client, the search page for the composer lookup. Both lookups answer later, so
// each is started, then the event loop is pumped until its result shows.
TEST(MediaWiringTest, TheLookupsAskTheInstallationsServicesAndFillTheSong) {
    QStandardPaths::setTestModeEnabled(true);
    test::TempFolder folder("media-wiring");
    // The app folder is global to the process, so the old value is kept here and put back once the
    // program is gone.
    const std::string previous_app = app_folder();
    const std::string app = folder.path() + "app/";
    std::filesystem::create_directories(app);
    test::LoopbackHttpServer server;
    test::HttpAnswer token, search, page;
    token.body = R"({"access_token":"tok-abcdef"})";
    search.body =
        R"({"tracks":{"items":[{"name":"Title","duration_ms":1000,"album":{"id":"a"},"artists":[{"name":"A"}]}]}})";
    page.body = "<p>1 result found</p><p>IPI #</p><p>WRITER ONE</p><p>Performers</p>";
    server.set("/api/token", token);
    server.set("/v1/search", search);
    server.set("/Search/Search", page);
    // The settings file has to exist before the program starts, and the server before the file,
    // because its address is written into it.
    test::write_text(
        app + "VornaStudioRemote.ini",
        "[Catalogue]\nAccountsAddress=" + server.url("") + "\nApiAddress=" + server.url("") +
            "\nClientId=0123456789abcdef0123456789abcdef\nClientSecret=fedcba9876543210fedcba9876543210\n"
            "[Repertoire]\nAddress=" +
            server.url("") + "\n");
    {
        auto program = make_remote_program(test::quiet_program_options(app));
        ASSERT_TRUE(program->start());
        SongTables& songs = program->state().archive;
        // Blank records leave the composers field empty, so the text awaited below can only come
        // from the lookup. Record 1 is the song both lookups ask about.
        songs.songs.assign(3, song_record{});
        songs.song_count = 2;
        write_field(songs.songs[1].artist, "Artist");
        write_field(songs.songs[1].title, "Title");
        CatalogueLookup* lookup = program->ports().find<CatalogueLookup>();
        ASSERT_NE(lookup, nullptr);
        // The web-view library is loaded by its first user, not at the start.
        EXPECT_FALSE(program->part<ProgramMedia>()->browser_host().loaded());

        // -2 means the callback has not run yet. Any other count ends the wait, so an answer of 0
        // fails at once on the check for 1 instead of running into the timeout.
        int found = -2;
        ASSERT_TRUE(lookup->search_song(1, 10, false, [&](int count, const std::vector<catalogue_result>& r) {
            found = count;
            if (count > 0) EXPECT_EQ(read_field(r[0].artist), "A");
        }));
        ASSERT_TRUE(test::pump_until([&] { return found != -2; }, 10000));
        EXPECT_EQ(found, 1);

        ASSERT_TRUE(lookup->start_composer_lookup(1));
        // The writer's name stands between "IPI #" and "Performers" in the page; exact equality
        // also proves that neither heading slips into the field.
        ASSERT_TRUE(
            test::pump_until([&] { return read_field(songs.songs[1].composers) == "WRITER ONE"; }, 10000));
        // Three requests: one token, one search, one repertoire page. A repeated token request or
        // a retry would make it 4.
        EXPECT_EQ(server.request_count(), 3u);
        program.reset();
    }
    set_app_folder(previous_app);
}

// The playlist menu's 32 asks the studio's AI provider (the installation's address) about the working
// element; the timer tmrai collects the answer into <App>/Temp/ai.html.
TEST(MediaWiringTest, ThePlaylistMenuAsksTheAiProviderAndTheTimerWritesThePage) {
    QStandardPaths::setTestModeEnabled(true);
    test::TempFolder folder("media-wiring-ai");
    const std::string previous_app = app_folder();
    const std::string app = folder.path() + "app/";
    std::filesystem::create_directories(app);
    test::LoopbackHttpServer server;
    test::HttpAnswer answer;
    // The answer is Markdown: its "## " line has to come out as an h2 element in the page checked
    // below.
    answer.body = R"({"choices":[{"message":{"content":"## Hello from the studio"}}]})";
    server.set("/v1/chat/completions", answer);
    test::write_text(app + "VornaStudioRemote.ini", "[AI]\nOpenAIAddress=" + server.url("") +
                                                        "\nWaitPage=" + server.url("/wait.html") + "\n");
    {
        auto program = make_remote_program(test::quiet_program_options(app));
        ASSERT_TRUE(program->start());
        studio_settings_block& studio = *program->state().config.studio_settings;
        // Provider 1 selects the model and key at index 1 of their arrays, so all three settings
        // must agree.
        studio.ai_provider = 1;
        write_field(studio.ai_models[1], "gpt-test");
        write_field(studio.ai_keys[1], "sk-wired-key");
        program->state().lists.element_template[3] = playout_element{};
        program->state().lists.element_template[3].kind = element_kind::media_file;
        ProgramMedia* media = program->part<ProgramMedia>();
        ASSERT_NE(media, nullptr);
        ASSERT_NE(media->tmrai(), nullptr);
        EXPECT_EQ(media->tmrai()->interval(), 1000);
        PlaylistEditor* editor = program->ports().find<PlaylistEditor>();
        ASSERT_NE(editor, nullptr);
        // No events are pumped between this call and the next checks, so the window must be
        // visible and the timer running by the time the call returns.
        editor->playlistmenu(32);
        ASSERT_NE(media->ai_window(), nullptr);
        EXPECT_TRUE(media->ai_window()->visible());
        EXPECT_TRUE(media->tmrai()->enabled());
        const std::string page = app + "Temp/ai.html";
        ASSERT_TRUE(test::pump_until([&] { return std::filesystem::exists(page); }, 10000));
        EXPECT_NE(test::read_text(page).find("<h2>Hello from the studio</h2>"), std::string::npos);
        // Nothing is pumped after the page is seen, so the timer has to be stopped by the time the
        // file is there, not at a later tick.
        EXPECT_FALSE(media->tmrai()->enabled());
        // One question to the provider (the window's web view fetches the wait page from the same
        // server).
        std::vector<std::string> questions;
        for (const std::string& r : server.requests())
            if (r.starts_with("POST /v1/chat/completions")) questions.push_back(r);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].find("Authorization: Bearer sk-wired-key"), std::string::npos);
        // The key belongs in the request header only; here npos is the wanted result, as the debug
        // log must not contain it.
        EXPECT_EQ(test::read_text(debug_log_path()).find("sk-wired-key"), std::string::npos);
        // The program goes first, while the server, the temporary folder and the app folder
        // setting it was started with still stand.
        program.reset();
    }
    set_app_folder(previous_app);
}

}  // namespace
}  // namespace vorna
