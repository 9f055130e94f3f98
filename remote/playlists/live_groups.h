// The live list's groups without the window: the group names of the group folder, the commands of
// the manual playlists window (42 load, 43 reset, 44 delete, 45 save) and their three questions.
//
// The questions are asked on the user-interface thread with a call-back, and nothing is asked while
// another question dialog is open. Only the explicit "discard" button drops unsaved changes: a
// dismissed question leaves the live list and its changed flag as they were.
//
// Threading: user-interface thread only, like the live list (list 2) it changes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/playlists/playlist_tables.h"

namespace vorna {

class PlaylistFiles;
class Playlists;

struct LiveGroupServices {
    LiveGroupServices();  // defaults: questions dismissed, the rest logged

    // Buttons joined by "|", answered 11, 12, ... in their order, 2 when dismissed.
    std::function<void(const std::string& text, const std::string& buttons,
                       std::function<void(int answer)> then)>
        ask_with_buttons;
    std::function<bool()> question_open;
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
    // The window: the group-name box tplaylististantaneatitolo, the selected entry of elencogruppi
    // (empty: none), the groups list read again, the focus on the name box.
    std::function<std::string()> group_name;
    std::function<void(const std::string& name)> set_group_name;
    std::function<std::string()> selected_group;
    std::function<void()> aggiorna_elenco_gruppi;
    std::function<void()> focus_group_name;
};

class LiveGroups {
public:
    LiveGroups(PlaylistTables state, Playlists& lists, PlaylistFiles& files, LiveGroupServices services = {});
    LiveGroups(const LiveGroups&) = delete;
    LiveGroups& operator=(const LiveGroups&) = delete;

    LiveGroupServices& services() { return services_; }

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

    PlaylistTables state_;
    Playlists& lists_;
    PlaylistFiles& files_;
    LiveGroupServices services_;
};

}  // namespace vorna
