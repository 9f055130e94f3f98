// The state the playlist editor's model tests start from: the element lists of PlaylistsFixture (a
// fixed clock on Monday 21 December 2026), the list files, the editor's commands and the live list's
// groups, with fakes of their ports that answer questions from a script and record what they were
// asked.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "support/playlists_fixture.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "remote/playlists/breaks_import.h"
#include "remote/playlists/live_groups.h"
#include "remote/playlists/playlist_editing.h"
#include "remote/playlists/playlist_files.h"

namespace vorna::test {

class EditorFixture : public PlaylistsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Places 1..n of the edit list: media files "f1.mp3".. of the given length each.
    void fill_edit_list(int n, float seconds);
    // A playlist file in a folder with n elements of 60 seconds, written as the program writes them.
    void write_playlist(const std::string& folder, const std::string& name, const std::string& title, int n);
    // The file names of a folder, sorted.
    static std::vector<std::string> files_in(const std::string& folder);

    // The manual playlists window's group name and selection.
    struct GroupsWindow final : LiveGroupsView {
        explicit GroupsWindow(EditorFixture& f) : f_(f) {}
        std::string group_name() const override { return f_.group_name; }
        void set_group_name(const std::string& name) override { f_.group_name = name; }
        std::string selected_group() const override { return f_.selected_group; }
        void aggiorna_elenco_gruppi() override {}
        void focus_group_name() override {}
        EditorFixture& f_;
    };
    // The editor window's command buttons.
    struct EditorWindow final : PlaylistEditorView {
        explicit EditorWindow(EditorFixture& f) : f_(f) {}
        void show_values() override {}
        void focus_title() override {}
        void click_command(int command) override { f_.clicks.push_back(command); }
        void pltab_Click() override {}
        void show_total(const std::string&) override {}
        void choose_picture(std::function<void(const std::string&)> then) override {
            if (then) then({});
        }
        EditorFixture& f_;
    };

    FakeMessages break_messages, editor_messages;
    FakeCalendar calendar;
    FakePlaceholders placeholders;
    FakeProgress progress;
    StoredLengthDraw draw;
    FakeStatistics statistics;
    FakeQuestions questions_port;
    FakeProgramWindow program_window;
    FakePages pages;
    NoSongRotation rotation;
    FakeSongIndex song_index;
    FakeCsvExports csv;
    NoCovers covers;
    FakeConnection connection;
    GroupsWindow groups_window{*this};
    EditorWindow editor_window{*this};
    NameDescriber break_describer;
    std::unique_ptr<CommercialBreaks> breaks;
    std::unique_ptr<PlaylistFiles> files;
    std::unique_ptr<PlaylistEditing> editing;
    std::unique_ptr<LiveGroups> groups;

    // Answers given in order to the questions (yes/no: 1 yes, 0 no; buttons: 11, 12, ...; 2 dismissed);
    // a question beyond the script is answered No / dismissed.
    std::deque<int> answers;
    bool question_open = false;
    int menu_choice = -1;
    std::string group_name, selected_group;

    // What was asked: questions (their texts), offers "name,kind", studio deletes "name,kind", clicks
    // of command buttons, menus (their entries joined by "|"), wrong versions.
    std::vector<std::string> questions, offers, deletes, menus, wrong_versions;
    std::vector<int> clicks;
};

}  // namespace vorna::test
