// The live list's groups without the window: the group names of the group folder, the commands of
// the manual playlists window (42 load, 43 reset, 44 delete, 45 save) and their three questions.
//
// The questions are asked on the user-interface thread with a call-back, and nothing is asked while
// another question dialog is open. Only the explicit "discard" button drops unsaved changes: a
// dismissed question leaves the live list and its changed flag as they were.
//
// Threading: user-interface thread only, like the live list (list 2) it changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "remote/playlists/playlist_tables.h"

namespace vorna {

class ElementMedia;
class OperatorMessages;
class OperatorQuestions;
class PlaylistFiles;
class Playlists;

// The manual playlists window as the group commands read and change it (implemented by the window,
// which hands itself to the groups once it is built).
class LiveGroupsView {
public:
    virtual ~LiveGroupsView() = default;
    // The group-name box tplaylististantaneatitolo.
    virtual std::string group_name() const = 0;
    virtual void set_group_name(const std::string& name) = 0;
    // The selected entry of elencogruppi (empty: none).
    virtual std::string selected_group() const = 0;
    // aggiorna_elenco_gruppi: the groups list read again.
    virtual void aggiorna_elenco_gruppi() = 0;
    virtual void focus_group_name() = 0;
};

// What the group commands work with besides the lists and files: the questions, the message window
// and the audio engine's media of the live list's elements.
struct LiveGroupPorts {
    OperatorQuestions& questions;
    OperatorMessages& messages;
    ElementMedia& media;
};

class LiveGroups {
public:
    LiveGroups(PlaylistTables state, Playlists& lists, PlaylistFiles& files, LiveGroupPorts ports);
    LiveGroups(const LiveGroups&) = delete;
    LiveGroups& operator=(const LiveGroups&) = delete;

    // The manual playlists window, once it is built (nullptr: no group name, nothing selected).
    void set_view(LiveGroupsView* view) { view_ = view; }

    // The base names of <App>/Download/Grp/*.grp, sorted by name.
    static std::vector<std::string> group_names();
    // The group file of a name: <App>/Download/Grp/<name>.grp (the name's file-name part).
    static std::string group_path(std::string_view name);

    // group_command: buttons 42..45 of the window.
    void group_command(int button);
    // The questions.
    void chiedisalvarelistadalvivo(const std::string& name);
    void chiediazzerarelistadalvivo(const std::string& name);
    void chiedicancellarelistadalvivo(const std::string& path);
    // The answer of the delete question (WM_APP_LIVE_LIST_DELETED): 11 deletes the group file; when
    // that group is the one shown, the live list is emptied.
    void group_deleted(const std::string& path, int answer);

private:
    bool live_list_empty() const;
    // Every slot 0..512 of the live list becomes the empty element; the media of a slot is freed
    // unless its stream plays in a mixer (keep_playing) or whenever it is open.
    void empty_live_list(bool keep_playing);

    std::string group_name() const { return view_ ? view_->group_name() : std::string(); }
    void set_group_name(const std::string& name) {
        if (view_) view_->set_group_name(name);
    }

    PlaylistTables state_;
    Playlists& lists_;
    PlaylistFiles& files_;
    LiveGroupPorts ports_;
    LiveGroupsView* view_ = nullptr;
};

}  // namespace vorna
