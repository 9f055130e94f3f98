// The playlists in the running program: the three element lists with their services (start times,
// text variables, properties description, messages, the studio's upload queue), the commercial breaks
// and liner sets, the list files, the list views of playlistview with their hooks, the playlist menu
// with the insert and edit pop-ups, the properties window and the right-click menu window, and the
// inserts of the command bars.
//
// The playlist editor window and the manual playlists window are not built yet: until they are, page
// 2 of the main tab strip shows the edit list (list 1) under the editor's search frame (the filter
// box and buttons 140 and 141) and page 5 the live list (list 2) in the views the list views make;
// the editor's other commands (playlist_editor_command), its file lists (pltab_Click)
// and the live-list title keep their "not built yet" defaults. In place of the editor's file list, a
// playlist the studio sends (transfer kind 2) opens at once as the edit list, as the editor's Load
// would, unless the edit list holds unsaved changes. The player list (list 0) is this program's own,
// for its player and the podcast renderer: nothing from the studio fills it. The windows of other subsystems
// that the playlist menu opens (pre-listen, recorder, event dialog, random-file chooser, speech, ...) log
// that they are not available until their subsystems give the menu their entries here.
//
// Provides PlaylistEditor and ListContextMenu, and the element lists' ElementListDisplay, the
// breaks' BreakFiles and the list views' ListViewAdoption; registers the list
// views' list commands (every list no other part owns), the received playlists (transfer kind 2) and
// the playlist editor's command-bar buttons.
//
// Threading contract: user-interface thread only (the Subsystem contract).
#pragma once

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include "remote/main/subsystems.h"
#include "remote/playlists/list_context_menu.h"
#include "remote/playlists/playlist_editor.h"

class QLineEdit;
class QWidget;

namespace vorna {

class ContextMenuWindow;
class InsertPopupWindows;
class InsertPopups;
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

class ProgramPlaylists final : public Subsystem, public PlaylistEditor, public ListContextMenu {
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
    // The pop-up and properties windows, built on their first use (nullptr before).
    InsertPopupWindows* popup_windows() const { return popup_windows_.get(); }
    PropertiesWindow* properties_window() const { return properties_.get(); }
    ContextMenuWindow* context_menu_window() const { return context_menu_.get(); }

    // PlaylistEditor. The edit list's filter: 140 switches it on when the box holds text and off when
    // the box is empty, 141 empties the box and switches it off; list 1 is shown again after either.
    // The editor's other commands and its file lists are not built yet.
    void pltab_Change() override;
    void pltab_Click() override;
    void playlist_editor_command(int command) override;
    bool playlist_generator_running() override;
    void playlistmenu(int code) override;
    void clear_file_lists() override;
    // ListContextMenu.
    void show_context_menu_window(int list) override;

    void playlista_Timer(int list);
    // A playlist file of the studio arrived in that folder (stored form): it opens as the edit list,
    // unless the edit list holds unsaved changes.
    void playlist_file_received(const std::string& folder, const std::string& file_name);

    // The editor's Load (command 63) once it has its file: the playlist file of the folder (empty: the
    // playlist folder) into the edit list, shown on its page with the playlist's name in the caption;
    // the edit list counts as unchanged. The number of elements read, nullopt when nothing was read.
    std::optional<int> load_edit_list(const std::string& folder, const std::string& file_name);

private:
    PlaylistServices element_list_services();
    PlaylistFileServices list_file_services();
    ListView* show_list_on_page(int list, QWidget* page, const char* window_name);
    void make_menu_and_popups();
    // The pop-ups' file dialogs and the menu's reading of them go through the program's choosers once
    // those exist (start-up step 9).
    void use_choosers();
    void show_insert_popup(int mode);
    // The edit list's search frame frfiltroplaylist above its view: the box tbfrfiltroplaylist and the
    // command buttons 140 (search) and 141 (cancel the search).
    void build_filter_frame(QWidget* window);
    // The box's text while button 140 is on; nothing while it is off or not built.
    std::optional<std::string> playlist_filter() const;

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
    bool choosers_used_ = false;
    bool colour_sample_styled_ = false;
    QPointer<QWidget> editor_window_;  // editascaletta: its tag is the page's caption
    QLineEdit* filter_box_ = nullptr;  // cleared when the box goes with its page
};

}  // namespace vorna
