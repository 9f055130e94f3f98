// The playlists in the running program: the three element lists with their services (start times,
// text variables, properties description, messages, the studio's upload queue), the commercial breaks
// and liner sets, the list files, the list views of playlistview with their hooks, the playlist menu
// with the insert and edit pop-ups, the properties window and the right-click menu window, the
// playlist editor on page 2 (its commands, file lists and generator), the manual playlists window
// with the live list's groups on page 5, the event dialog with its window chooser and the date
// picker of the playlist's range.
//
// The player list (list 0) is this program's own, for its player and the podcast renderer: nothing
// from the studio fills it. A playlist the studio sends appears in the editor's file lists; the
// operator opens it there. The windows of other subsystems that the playlist menu opens (pre-listen,
// recorder, random-file chooser, speech, ...) log that they are not available until their subsystems
// give the menu their entries here; so do the rotation's random songs, the CSV export window of the
// edit list and the song archive's covers, which the editor asks for.
//
// Provides PlaylistEditor, LiveList and ListContextMenu, and the element lists' ElementListDisplay, the
// breaks' BreakFiles and the list views' ListViewAdoption; registers the list views' list commands
// (every list no other part owns), the received playlists (transfer kind 2), the messages of the file
// lists' right-click menu and of the live list's questions, and the command-bar buttons of the editor
// and of the manual playlists window.
//
// Threading contract: user-interface thread only (the Subsystem contract).
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/desktop_windows.h"
#include "remote/main/subsystems.h"
#include "remote/playlists/list_context_menu.h"
#include "remote/playlists/live_list.h"
#include "remote/playlists/playlist_editor.h"

class QWidget;

namespace vorna {

class ContextMenuWindow;
class DatePicker;
class EventWindow;
class InsertPopupWindows;
class InsertPopups;
class LiveGroups;
class LiveListWindow;
class PlaylistEditing;
class PlaylistEditorWindow;
class PlaylistMenu;
class PlaylistViews;
class PropertiesWindow;
struct ListFileServices;
struct PlaylistFileServices;
struct PlaylistServices;

class CommercialBreaks;
class ListView;
class Playlists;
class PlaylistFiles;

class ProgramPlaylists final : public Subsystem,
                               public PlaylistEditor,
                               public LiveList,
                               public ListContextMenu {
public:
    ProgramPlaylists();
    ~ProgramPlaylists() override;

    void attach(RemoteProgram& program) override;
    void startup(StartupStep step) override;

    Playlists* element_lists() { return lists_.get(); }
    CommercialBreaks* commercial_breaks() { return breaks_.get(); }
    PlaylistFiles* playlist_files() { return files_.get(); }
    PlaylistViews* views() const { return views_.get(); }
    PlaylistMenu* menu() const { return menu_.get(); }
    PlaylistEditing* editing() const { return editing_.get(); }
    LiveGroups* live_groups() const { return groups_.get(); }
    // The windows, built on their first use (nullptr before).
    InsertPopupWindows* popup_windows() const { return popup_windows_.get(); }
    PropertiesWindow* properties_window() const { return properties_.get(); }
    ContextMenuWindow* context_menu_window() const { return context_menu_.get(); }
    PlaylistEditorWindow* editor_window() const { return editor_window_.get(); }
    LiveListWindow* live_list_window() const { return live_window_.get(); }
    EventWindow* event_window() const { return event_window_.get(); }
    DatePicker* date_picker() const { return date_picker_.get(); }

    // How files are opened with the program the desktop associates (the CSV export, the playlist's
    // picture); tests replace it.
    void set_shell_opener(std::function<void(const std::string& path)> opener) {
        shell_open_ = std::move(opener);
    }
    // Where the window chooser finds the desktop's windows (X11 by default); tests replace it.
    void set_desktop_windows(std::function<std::vector<DesktopWindow>()> source) {
        desktop_windows_ = std::move(source);
    }

    // PlaylistEditor.
    void pltab_Change() override;
    void pltab_Click() override;
    void playlist_editor_command(int command) override;
    bool playlist_generator_running() override;
    void playlistmenu(int code) override;
    void clear_file_lists() override;
    // LiveList.
    std::string live_list_title() override;
    void clear_live_list_title() override;
    void ask_save_live_list(const std::string& title) override;
    void aggiorna_elenco_gruppi() override;
    void group_deleted(const std::string& path, int answer) override;
    // ListContextMenu.
    void show_context_menu_window(int list) override;

    void playlista_Timer(int list);
    // build_event_window: the event dialog (menu code 14 of the playlist menu).
    void build_event_window();

    // Opens a playlist file of the folder (empty: the playlist folder) as the edit list, as the
    // editor's Load does: shown on its page with the playlist's name in the caption, unchanged. The
    // number of elements read, nullopt when nothing was read.
    std::optional<int> load_edit_list(const std::string& folder, const std::string& file_name);

private:
    PlaylistServices element_list_services();
    PlaylistFileServices list_file_services();
    ListView* create_element_list(int list, QWidget* parent);
    void make_menu_and_popups();
    void make_editor();
    void make_live_groups();
    // The pop-ups' file dialogs and the menu's reading of them go through the program's choosers once
    // those exist (start-up step 9).
    void use_choosers();
    void show_insert_popup(int mode);
    void build_work_windows();
    void open_date_picker(int label, std::int32_t day, std::function<void(int, std::int32_t)> then);

    RemoteProgram* program_ = nullptr;
    std::unique_ptr<Playlists> lists_;
    std::unique_ptr<CommercialBreaks> breaks_;
    std::unique_ptr<PlaylistFiles> files_;
    std::unique_ptr<PlaylistViews> views_;
    std::unique_ptr<PlaylistMenu> menu_;
    std::unique_ptr<InsertPopups> popups_;
    std::unique_ptr<InsertPopupWindows> popup_windows_;
    std::unique_ptr<PropertiesWindow> properties_;
    std::unique_ptr<ContextMenuWindow> context_menu_;
    std::unique_ptr<PlaylistEditing> editing_;
    std::unique_ptr<PlaylistEditorWindow> editor_window_;
    std::unique_ptr<LiveGroups> groups_;
    std::unique_ptr<LiveListWindow> live_window_;
    std::unique_ptr<EventWindow> event_window_;
    std::unique_ptr<DatePicker> date_picker_;
    std::function<void(const std::string& path)> shell_open_;
    std::function<std::vector<DesktopWindow>()> desktop_windows_;
    // The picture chooser's call-back while cmdimmagine(5) waits for the chosen file.
    std::function<void(const std::string& path)> picture_chosen_;
    bool choosers_used_ = false;
    bool colour_sample_styled_ = false;
};

}  // namespace vorna
