// The playlist editor's model tests' starting state.
#include "editor_fixture.h"

#include <algorithm>
#include <filesystem>

#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"

namespace vorna::test {

// Builds the objects under test on the base fixture's state and joins them to fakes that record
// each call and answer it at once. The break tables come first, because the playlist files take
// them by reference, and the editor commands and live groups take the playlist files in turn. A
// test fills the script of answers, runs a command and then reads the recorded vectors. Teardown
// drops the objects in reverse order before the base clears up.
void EditorFixture::SetUp() {
    PlaylistsFixture::SetUp();
    breaks = std::make_unique<CommercialBreaks>(
        BreakFileTables::of(*state),
        ListFilePorts{media, break_describer, lengths, calendar, placeholders, break_messages, progress});
    studio.offered = [this](const std::string& name, int kind) { offers.push_back(name + "," + std::to_string(kind)); };
    studio.deleted = [this](const std::string& name, int kind) { deletes.push_back(name + "," + std::to_string(kind)); };
    message_window.wrong_version = [this](const std::string& path, float) { wrong_versions.push_back(path); };
    PlaylistFileParts parts{draw, statistics, studio};
    parts.edits = pl.get();
    parts.display = pl.get();
    files = std::make_unique<PlaylistFiles>(
        PlaylistTables::of(*state), *breaks,
        ListFilePorts{media, *describer, lengths, calendar, placeholders, message_window, progress}, parts);

    // Takes the next scripted answer off the front, so each one serves a single question; an empty
    // script gives the caller's own fallback.
    auto next_answer = [this](int otherwise) {
        if (answers.empty()) return otherwise;
        const int a = answers.front();
        answers.pop_front();
        return a;
    };
    // next_answer is captured by copy because the local ends with SetUp while this callback lives
    // on.
    questions_port.yes_no = [this, next_answer](const std::string& text, const std::string&,
                                                std::function<void(bool)> then) {
        questions.push_back(text);
        // Only 1 counts as yes; a button number such as 12 left in the script reads as No. The
        // callback runs before yes_no returns, so a command's effects can be checked straight
        // after it.
        then(next_answer(0) == 1);
    };
    questions_port.buttons = [this, next_answer](const std::string& text, const std::string&,
                                                 std::function<void(int)> then) {
        questions.push_back(text);
        then(next_answer(2));
    };
    program_window.menu = [this](const std::vector<std::string>& entries, std::function<void(int)> then) {
        std::string joined;
        for (const std::string& entry : entries) joined += (joined.empty() ? "" : "|") + entry;
        menus.push_back(joined);
        // The choice is not used up: every menu gets the same one until the test changes it.
        then(menu_choice);
    };
    questions_port.open = [this] { return question_open; };
    editor_messages.shown = [this](const std::string& title, const std::string& text, int) {
        messages.push_back(title + "|" + text);
    };
    song_index.last = [this] { return state->archive.song_count > 0 ? std::int32_t{1} : std::int32_t{0}; };
    editing = std::make_unique<PlaylistEditing>(
        PlaylistTables::of(*state), state->archive, *pl, *files,
        PlaylistEditorPorts{questions_port, program_window, editor_messages, progress, pages, placeholders, media, requests,
                            rotation, song_index, csv, covers, studio, connection});
    editing->set_view(&editor_window);

    groups = std::make_unique<LiveGroups>(PlaylistTables::of(*state), *pl, *files,
                                          LiveGroupPorts{questions_port, editor_messages, media});
    groups->set_view(&groups_window);
}

void EditorFixture::TearDown() {
    groups.reset();
    editing.reset();
    files.reset();
    breaks.reset();
    PlaylistsFixture::TearDown();
}

// Place 0 and the places after n keep what they held.
void EditorFixture::fill_edit_list(int n, float seconds) {
    for (int i = 1; i <= n; ++i) {
        playout_element e = make_element(element_kind::media_file, "f" + std::to_string(i) + ".mp3");
        e.duration = seconds;
        e.cue_points.end = seconds;
        state->lists.edit_list[static_cast<std::size_t>(i)] = e;
    }
}

// Folder and name are joined as they stand, so the folder must end with a separator. The stored
// total matches the elements: 3 of them give 180 seconds.
void EditorFixture::write_playlist(const std::string& folder, const std::string& name,
                                   const std::string& title, int n) {
    std::vector<playout_element> places;
    for (int i = 1; i <= n; ++i) {
        playout_element e = make_element(element_kind::media_file, title + std::to_string(i) + ".mp3");
        e.duration = e.cue_points.end = 60;
        places.push_back(e);
    }
    std::filesystem::create_directories(folder);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(write_file_atomic(folder + name, playlist_file_bytes(title, "General", 1, 60 * n, places)));
}

std::vector<std::string> EditorFixture::files_in(const std::string& folder) {
    std::vector<std::string> names;
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vorna::test
