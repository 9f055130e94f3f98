// The playlist editor's model tests' starting state.
#include "editor_fixture.h"

#include <algorithm>
#include <filesystem>

#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"

namespace vorna::test {

void EditorFixture::SetUp() {
    PlaylistsFixture::SetUp();
    breaks = std::make_unique<CommercialBreaks>(BreakFileTables::of(*state));
    PlaylistFileServices f;
    use_element_lists(f, *pl);
    f.offer_file = [this](const std::string& name, int kind) {
        offers.push_back(name + "," + std::to_string(kind));
    };
    f.report_wrong_file_version = [this](std::string_view path, float) { wrong_versions.emplace_back(path); };
    files = std::make_unique<PlaylistFiles>(PlaylistTables::of(*state), *breaks, std::move(f));

    auto next_answer = [this](int otherwise) {
        if (answers.empty()) return otherwise;
        const int a = answers.front();
        answers.pop_front();
        return a;
    };
    PlaylistEditorServices e;
    e.ask_yes_no = [this, next_answer](const std::string& text, const std::string&,
                                       std::function<void(bool)> then) {
        questions.push_back(text);
        then(next_answer(0) == 1);
    };
    e.ask_with_buttons = [this, next_answer](const std::string& text, const std::string&,
                                             std::function<void(int)> then) {
        questions.push_back(text);
        then(next_answer(2));
    };
    e.popup_menu = [this](const std::vector<std::string>& entries, std::function<void(int)> then) {
        std::string joined;
        for (const std::string& entry : entries) joined += (joined.empty() ? "" : "|") + entry;
        menus.push_back(joined);
        then(menu_choice);
    };
    e.question_open = [this] { return question_open; };
    e.show_message = [this](std::string_view title, std::string_view text, int) {
        messages.push_back(std::string(title) + "|" + std::string(text));
    };
    e.click_command = [this](int command) { clicks.push_back(command); };
    e.song_list_has_songs = [this] { return state->archive.song_count > 0; };
    e.request_media_delete = [this](const std::string& name, int kind) {
        deletes.push_back(name + "," + std::to_string(kind));
    };
    e.login = [this] { return login; };
    editing = std::make_unique<PlaylistEditing>(PlaylistTables::of(*state), state->archive, *pl, *files,
                                                std::move(e));

    LiveGroupServices g;
    g.ask_with_buttons = [this, next_answer](const std::string& text, const std::string&,
                                             std::function<void(int)> then) {
        questions.push_back(text);
        then(next_answer(2));
    };
    g.question_open = [this] { return question_open; };
    g.show_message = [this](std::string_view title, std::string_view text, int) {
        messages.push_back(std::string(title) + "|" + std::string(text));
    };
    g.group_name = [this] { return group_name; };
    g.set_group_name = [this](const std::string& name) { group_name = name; };
    g.selected_group = [this] { return selected_group; };
    groups = std::make_unique<LiveGroups>(PlaylistTables::of(*state), *pl, *files, std::move(g));
}

void EditorFixture::TearDown() {
    groups.reset();
    editing.reset();
    files.reset();
    breaks.reset();
    PlaylistsFixture::TearDown();
}

void EditorFixture::fill_edit_list(int n, float seconds) {
    for (int i = 1; i <= n; ++i) {
        playout_element e = make_element(element_kind::media_file, "f" + std::to_string(i) + ".mp3");
        e.duration = seconds;
        e.cue_points.end = seconds;
        state->lists.edit_list[static_cast<std::size_t>(i)] = e;
    }
}

void EditorFixture::write_playlist(const std::string& folder, const std::string& name,
                                   const std::string& title, int n) {
    std::vector<playout_element> places;
    for (int i = 1; i <= n; ++i) {
        playout_element e = make_element(element_kind::media_file, title + std::to_string(i) + ".mp3");
        e.duration = e.cue_points.end = 60;
        places.push_back(e);
    }
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(write_file_atomic(folder + name, playlist_file_bytes(title, "General", 1, 60 * n, places)));
}

std::vector<std::string> EditorFixture::files_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vorna::test
