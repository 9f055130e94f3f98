// The editor's commands on the edit list: the name a save builds, the option rules, renaming with and
// without the rights (the new file first), bad titles and folders, the question about unsaved
// changes, undoing the rotation, the file lists' move and delete, and the multi-day generator.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_fixture.h"
#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/playlist_catalogue.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::EditorFixture;

class EditingTest : public EditorFixture {
protected:
    PlaylistEditorValues& v() { return editing->values(); }
    // The operator starts a new playlist "Morning" from 8 to 12 on Monday and Friday with two items.
    void morning() {
        editing->command(59);
        fill_edit_list(2, 60);
        editing->set_title(0, "Morning");
        editing->set_hours(8, 12);
        for (int d = 0; d < 7; ++d) editing->set_day(d, d == 1 || d == 5);
    }
    std::string text(int n) { return state->config.texts.text(n); }
};

TEST_F(EditingTest, SavingANewPlaylistWritesTheNameTheBoxesBuildAndOffersIt) {
    morning();
    editing->command(64);
    const std::string name = "0812---Mo------Fr--------_Morning.vornap";
    EXPECT_EQ(files_in(playlist_folder()), std::vector<std::string>{name});
    EXPECT_EQ(offers, std::vector<std::string>{name + ",2"});
    EXPECT_EQ(read_field(state->lists.playlist_headers[1].saved_name), name);
    EXPECT_EQ(v().caption, text(63) + " " + name);
    EXPECT_EQ(state->lists.edit_list_changed, 0);
    EXPECT_EQ(v().subtitle, text(351)) << "an empty type becomes the general one";
    const std::vector<std::uint8_t> bytes = test::read_bytes(playlist_folder() + name);
    const std::string head = "\"Morning\",\"" + text(351) + "\"\r\n1\r\n";
    ASSERT_GT(bytes.size(), 4 + head.size());
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(head.size())),
              head);

    // The same playlist for a week of dates keeps the hours and days and adds the range.
    editing->set_range_day(18, 46377);
    editing->set_range_day(19, 46383);
    editing->command(65);
    EXPECT_TRUE(fs::exists(playlist_folder() + "0812---Mo------Fr--------_Morning__211226__271226.vornap"));
    EXPECT_TRUE(fs::exists(playlist_folder() + name)) << "65 keeps the previous file";
    // A range of one day keeps only that day's weekday.
    editing->set_range_day(19, 46378);
    editing->set_range_day(18, 46378);
    editing->command(65);
    EXPECT_TRUE(fs::exists(playlist_folder() + "0812-----Tu--------------_Morning__221226__221226.vornap"));
}

TEST_F(EditingTest, TheOptionRulesKeepExclusivePairsApart) {
    // Box 5 is refused while box 0 is set; box 0 clears box 5; boxes 1 and 3 exclude each other.
    ASSERT_TRUE(v().options[0]);
    editing->set_option(5, true);
    EXPECT_FALSE(v().options[5]);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], text(127) + "|" + text(1268));
    editing->set_option(0, false);
    editing->set_option(5, true);
    EXPECT_TRUE(v().options[5]);
    editing->set_option(0, true);
    EXPECT_FALSE(v().options[5]) << "silently";
    EXPECT_EQ(messages.size(), 1u);
    editing->set_option(1, true);
    editing->set_option(3, true);
    EXPECT_FALSE(v().options[1]);
    editing->set_option(1, true);
    EXPECT_FALSE(v().options[3]);
    editing->set_option(8, true);
    EXPECT_EQ(state->lists.playlist_headers[1].playlist_options, 0x1 | 0x8 | 0x100);
    EXPECT_NE(state->lists.edit_list_changed, 0);
}

TEST_F(EditingTest, ARenamingSaveReplacesTheOldFileOnlyWithTheRightsAndOnlyOnceTheNewOneIsWritten) {
    morning();
    editing->command(64);
    const std::string first = "0812---Mo------Fr--------_Morning.vornap";
    offers.clear();

    // Level 1 and a name that is not the operator's: the rights message, both files stay.
    connection.level = 1;
    connection.name = "Studio North";
    editing->set_hours(9, 12);
    editing->command(64);
    const std::string second = "0912---Mo------Fr--------_Morning.vornap";
    EXPECT_EQ(messages.back(), text(417) + "|" + text(1176));
    EXPECT_EQ(files_in(playlist_folder()), (std::vector<std::string>{first, second}));
    EXPECT_TRUE(deletes.empty());

    // Level 2: the old file goes, here and at the studio, after the new one was written and offered.
    connection.level = 2;
    connection.name = "Studio North";
    editing->set_hours(10, 12);
    editing->command(64);
    const std::string third = "1012---Mo------Fr--------_Morning.vornap";
    EXPECT_EQ(files_in(playlist_folder()), (std::vector<std::string>{first, third}));
    EXPECT_EQ(deletes, std::vector<std::string>{second + ",2"});

    // Saving over an existing file asks; No leaves every file and the studio as they were.
    editing->set_hours(0, 12);
    editing->command(65);  // 0012 exists now
    deletes.clear();
    offers.clear();
    answers = {0};
    editing->command(64);
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back(), "0012---Mo------Fr--------_Morning\r\n" + text(290));
    EXPECT_TRUE(fs::exists(playlist_folder() + third));
    EXPECT_TRUE(deletes.empty());
    EXPECT_TRUE(offers.empty());
}

TEST_F(EditingTest, BadTitlesAndUnwritableTargetsWriteNothingAndOfferNothing) {
    morning();
    // Characters a file name cannot hold, the field separator and quotes are left out of the name.
    editing->set_title(0, "Mo;rn\"ing/: Show");
    editing->command(64);
    EXPECT_EQ(files_in(playlist_folder()),
              std::vector<std::string>{"0812---Mo------Fr--------_Morning Show.vornap"});
    const auto bytes = test::read_bytes(playlist_folder() + files_in(playlist_folder())[0]);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 23), "\"Mo;rn'ing/: Show\",");
    offers.clear();
    messages.clear();

    // A title of such characters only: refused, nothing written.
    editing->set_title(0, ";\"/:");
    editing->command(64);
    EXPECT_EQ(messages, std::vector<std::string>{text(63) + "|" + text(411)});
    EXPECT_EQ(files_in(playlist_folder()).size(), 1u);

    // A target that cannot be written (a folder in its place): the message, the old file stays.
    editing->set_title(0, "Blocked");
    fs::create_directories(playlist_folder() + "0812---Mo------Fr--------_Blocked.vornap");
    messages.clear();
    editing->command(65);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Playlist|" + text(236), 0), 0u) << messages[0];
    EXPECT_TRUE(offers.empty());

    // Fewer than two items, or under a minute, are refused for a playlist read from a file.
    write_playlist(playlist_folder(), "short.vornap", "Short", 1);
    v().selected_file = "short.vornap";
    state->lists.edit_list_changed = 0;
    editing->command(63);
    ASSERT_EQ(read_field(state->lists.playlist_headers[1].playlist_name), "short.vornap") << messages.back();
    messages.clear();
    editing->command(65);
    EXPECT_EQ(messages, std::vector<std::string>{"Playlist|" + text(1458) + "\r\n" + text(1459)});
}

TEST_F(EditingTest, UnsavedChangesAskFirstAndOnlyDiscardRunsTheCommandAgain) {
    morning();
    ASSERT_NE(state->lists.edit_list_changed, 0);
    // Dismissed: nothing happens, the list and its changes stay.
    answers = {2};
    editing->command(59);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], text(502) + "\r\n" + text(344));
    EXPECT_EQ(state->lists.edit_list[1].kind, element_kind::media_file);
    EXPECT_NE(state->lists.edit_list_changed, 0);
    EXPECT_TRUE(clicks.empty());
    // Save, save as a copy, discard.
    answers = {11, 12, 13};
    editing->command(59);
    editing->command(63);
    editing->command(59);
    EXPECT_EQ(clicks, (std::vector<int>{64, 65, 59}));
    EXPECT_EQ(state->lists.edit_list_changed, 0) << "discarded";
    // With another question open nothing is asked.
    question_open = true;
    state->lists.edit_list_changed = -1;
    editing->command(59);
    EXPECT_EQ(questions.size(), 4u);
}

TEST_F(EditingTest, UndoTurnsTheRotationsSongsBackIntoRequestsOfTheDefaultLength) {
    state->config.studio_settings->default_item_duration = 210;
    playout_element chosen = test::make_element(element_kind::song, "chosen.mp3");
    chosen.item_flags = item_flag::rotation_song | item_flag::drawn;
    chosen.duration = 180;
    playout_element own = test::make_element(element_kind::song, "own.mp3");
    own.duration = 200;
    state->lists.edit_list[1] = chosen;
    state->lists.edit_list[2] = own;
    state->lists.edit_list_changed = 0;
    editing->command(61);
    EXPECT_EQ(state->lists.edit_list[1].kind, element_kind::genre_request);
    EXPECT_EQ(state->lists.edit_list[1].item_flags, 0u);
    EXPECT_FLOAT_EQ(state->lists.edit_list[1].cue_points.end, 210);
    EXPECT_EQ(state->lists.edit_list[2].kind, element_kind::song);
    EXPECT_NE(state->lists.edit_list_changed, 0);
}

TEST_F(EditingTest, TheFileListMenuMovesAndDeletesFilesHereAndAtTheStudio) {
    write_playlist(playlist_folder(), "a.vornap", "A", 2);
    write_playlist(playlist_folder(), "b.vornap", "B", 2);
    write_playlist(playlist_archive_folder(), "b.vornap", "Old", 2);
    // Move both to the archive: b exists there, the first button replaces it.
    menu_choice = 2;
    answers = {11};
    editing->file_list_menu(1, {"a.vornap", "b.vornap"});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], "-|-|" + text(463) + " " + text(829) + "|-|" + text(463) + " " + text(1393) + "|-|" +
                            text(417) + "|-|" + text(64));
    EXPECT_EQ(files_in(playlist_archive_folder()), (std::vector<std::string>{"a.vornap", "b.vornap"}));
    EXPECT_TRUE(files_in(playlist_folder()).empty());
    EXPECT_EQ(deletes, (std::vector<std::string>{"a.vornap,2", "b.vornap,2"}));
    EXPECT_EQ(offers, (std::vector<std::string>{"a.vornap,26", "b.vornap,26"}));
    EXPECT_EQ(questions.size(), 1u);

    // Delete both from the archive after the question; No keeps them.
    deletes.clear();
    menu_choice = 6;
    answers = {0};
    editing->file_list_menu(3, {"a.vornap", "b.vornap"});
    EXPECT_EQ(questions.back(), "2 " + text(296) + "\r\n" + text(572) + " ?");
    EXPECT_EQ(files_in(playlist_archive_folder()).size(), 2u);
    answers = {1};
    editing->file_list_menu(3, {"a.vornap"});
    EXPECT_EQ(questions.back(), text(188) + "\r\na.vornap ?");
    EXPECT_EQ(files_in(playlist_archive_folder()), std::vector<std::string>{"b.vornap"});
    EXPECT_EQ(deletes, std::vector<std::string>{"a.vornap,26"});
    // The minilist page offers only the delete.
    editing->file_list_menu(2, {"x.mpl"});
    EXPECT_EQ(menus.back(), "-|-|-|-|-|-|" + text(417) + "|-|" + text(64));
}

TEST_F(EditingTest, TheGeneratorWritesAndOffersOnePlaylistPerDayAndTemplate) {
    const std::string generator = playlist_generator_folder();
    write_playlist(generator, "0812-SuMoTuWeThFrSa------_Morning.vornap", "Morning", 3);
    write_playlist(generator, "1822-SuMoTuWeThFrSa------_Evening.vornap", "Evening", 3);
    write_playlist(generator, "2023-----Tu--------------_Tuesdays.vornap", "Tuesdays", 3);
    const std::vector<std::string> templates = files_in(generator);
    // Tuesday 22 to Thursday 24 December: two templates every day, the Tuesdays one on the 22nd.
    const int written = editing->run_generator(46378, 46380, templates);
    EXPECT_EQ(written, 7);
    EXPECT_EQ(files_in(playlist_folder()).size(), 7u);
    EXPECT_EQ(offers.size(), 7u);
    for (const std::string& o : offers) EXPECT_EQ(o.substr(o.size() - 2), ",2") << o;
    EXPECT_TRUE(fs::exists(playlist_folder() + "0812-----Tu--------------_Morning__221226__221226.vornap"));
    EXPECT_TRUE(fs::exists(playlist_folder() + "1822---------Th----------_Evening__241226__241226.vornap"));
    EXPECT_TRUE(questions.empty()) << "the generator asks nothing";
    EXPECT_FALSE(v().generator_running);
    EXPECT_TRUE(v().show_generated);
    EXPECT_EQ(v().parameters_page, 4);
}

TEST_F(EditingTest, TheGeneratorRefusesABackwardRangeAndSkipsTemplatesOfAnotherVersion) {
    const std::string generator = playlist_generator_folder();
    write_playlist(generator, "0812-SuMoTuWeThFrSa------_Morning.vornap", "Morning", 3);
    write_playlist(generator, "1822-SuMoTuWeThFrSa------_Evening.vornap", "Evening", 3);
    // The Evening template comes from another version.
    auto bytes = test::read_bytes(generator + "1822-SuMoTuWeThFrSa------_Evening.vornap");
    const auto version = version_bytes(9.5f);
    std::copy(version.begin(), version.end(), bytes.begin());
    test::write_bytes(generator + "1822-SuMoTuWeThFrSa------_Evening.vornap", bytes);

    EXPECT_EQ(editing->run_generator(46381, 46379, files_in(generator)), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(text(1393) + "|" + text(753), 0), 0u) << messages[0];
    EXPECT_TRUE(files_in(playlist_folder()).empty());

    EXPECT_EQ(editing->run_generator(46379, 46380, files_in(generator)), 2);
    EXPECT_EQ(wrong_versions.size(), 2u) << "reported for each day";
    EXPECT_EQ(files_in(playlist_folder()).size(), 2u);

    // With unsaved changes in the edit list the generator asks first and starts only when told again.
    state->lists.edit_list_changed = -1;
    answers = {13};
    EXPECT_EQ(editing->run_generator(46379, 46380, files_in(generator)), 0);
    EXPECT_EQ(clicks, std::vector<int>{kGeneratorCommand});
}

}  // namespace
}  // namespace vorna
