// The playlists in the running program: the three element lists with their describer, start times
// and real lengths, the commercial breaks and liner sets, the list files, the list views of
// playlistview, the playlist menu with the insert and edit pop-ups, the properties window and the
// right-click menu window, the playlist editor on page 2 (its commands, file lists and generator),
// the manual playlists window with the live list's groups on page 5, the event dialog with its
// window chooser and the date picker of the playlist's range.
//
// The player list (list 0) is this program's own, for its player and the podcast renderer: nothing
// from the studio fills it. A playlist the studio sends appears in the editor's file lists; the
// operator opens it there.
//
// The models are made in wire, from the ports of the other parts found there once (require names
// them); what this part provides the others it provides in attach, as this object, which hands each
// call to the model behind it: ElementListDisplay, ElementListEdits, PropertyInheritance,
// BreakLengths, ElementCueEdits, ElementListSongs, SongElementRefresh, ElementDescriber,
// ExpectedTimes, MinilistLengths, BreakFiles, ListViewAdoption, ListRowSteps, PlaylistEditor,
// LiveList, ListContextMenu and PodcastLists. It
// registers the list views' list commands (every list no other part owns), the received playlists
// (transfer kind 2), the messages of the file lists' right-click menu and of the live list's
// questions, and the command-bar buttons of the editor and of the manual playlists window.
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
#include "remote/playlists/break_files.h"
#include "remote/playlists/break_lengths.h"
#include "remote/playlists/element_cue_edits.h"
#include "remote/playlists/element_describer.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/element_list_songs.h"
#include "remote/playlists/list_context_menu.h"
#include "remote/playlists/list_row_steps.h"
#include "remote/playlists/expected_times.h"
#include "remote/playlists/list_view_adoption.h"
#include "remote/playlists/live_list.h"
#include "remote/playlists/minilist_lengths.h"
#include "remote/playlists/playlist_editor.h"
#include "remote/playlists/playlist_menu.h"
#include "remote/playlists/podcast_lists.h"
#include "remote/playlists/property_inheritance.h"
#include "remote/playlists/song_element_refresh.h"

class QWidget;

namespace vorna {

class CommercialBreaks;
class ContextMenuWindow;
class DatePicker;
class EventWindow;
class FrameChoosers;
class FramePages;
class FrameProgress;
class FrameQuestions;
class ProgramFrameWindows;
class HolidayCalendar;
class InsertPopupWindows;
class InsertPopups;
class ListDescriptionTexts;
class ListElementDescriber;
class ListPropertiesText;
class ListView;
class LiveGroups;
class LiveListWindow;
class PlaylistEditing;
class PlaylistEditorWindow;
class PlaylistFiles;
class PlaylistViews;
class Playlists;
class PropertiesWindow;
class PlaceholderTexts;
class SettingsPlaceholders;
class ListStartTimes;
class StudioLengths;

class ProgramPlaylists final : public Subsystem,
                               public PlaylistEditor,
                               public LiveList,
                               public ListContextMenu,
                               public ElementListDisplay,
                               public ElementListEdits,
                               public PropertyInheritance,
                               public BreakLengths,
                               public ElementCueEdits,
                               public ElementListSongs,
                               public SongElementRefresh,
                               public ElementDescriber,
                               public ExpectedTimes,
                               public MinilistLengths,
                               public BreakFiles,
                               public ListViewAdoption,
                               public ListRowSteps,
                               public PodcastLists,
                               private PlaylistWindows {
public:
    ProgramPlaylists();
    ~ProgramPlaylists() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;

    // The models, made in wire (nullptr before).
    Playlists* element_lists() { return lists_.get(); }
    CommercialBreaks* commercial_breaks() { return breaks_.get(); }
    PlaylistFiles* playlist_files() { return files_.get(); }
    // The text variables the lists expand in file names.
    PlaceholderTexts& placeholders();
    PlaylistViews* views() const { return views_.get(); }
    PlaylistMenu* menu() const { return menu_.get(); }
    PlaylistEditing* editing() const { return editing_.get(); }
    LiveGroups* live_groups() const { return groups_.get(); }
    // The windows, built on their first use (nullptr before).
    InsertPopupWindows* popup_windows() const { return popup_windows_.get(); }
    PropertiesWindow* properties_window() const { return properties_.get(); }
    ContextMenuWindow* context_menu_window() const { return context_menu_.get(); }
    // The windows of pages 2 and 5, built now when they were not yet (nullptr without a main window).
    PlaylistEditorWindow* editor_window();
    LiveListWindow* live_list_window();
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
    // The element lists' ports.
    void display_playlist(int list) override;
    void oggetto_inserisci(int list, int position, const playout_element& element) override;
    void oggetto_sostituisci(int list, int position, const playout_element& element) override;
    void oggetto_cancella(int list, int position, int flag = 0) override;
    void eredita_proprieta(const element_properties& source, element_properties& target) override;
    std::int32_t find_break(std::int32_t time_of_day) const override;
    float sequence_duration(std::int32_t index, std::int32_t day) override;
    bool copy_cues_to_element(int list, int position, const std::string& file_name,
                              const cue_points& cues) override;
    bool list_is_full() override;
    void aggiungi_canzone(std::int32_t song) override;
    void refresh_song_objects(std::int32_t index) override;
    ElementDescription descrivioggetto(playout_element& element) override;
    void calcola_oraprevista(int list) override;
    std::int32_t list_seconds(int list) override;
    // MinilistLengths and BreakFiles.
    std::int32_t minilist_length(const std::string& name, double date) override;
    void load_customers_and_sequences() override;
    void aggiornavirgola(const std::string& path) override;
    // ListViewAdoption and ListRowSteps.
    void adopt_list_view(int list, ListView* view) override;
    bool step_list_row(int list, bool up) override;
    // PodcastLists.
    Playlists& lists() override;
    CommercialBreaks& breaks() override;
    PlaylistFiles& files() override;
    std::string playlist_title() const override;
    std::vector<int> selected_edit_places() const override;
    void when_podcast_page(std::function<void(QWidget* page)> fill) override;

    void playlista_Timer(int list);
    // build_event_window: the event dialog (menu code 14 of the playlist menu).
    void build_event_window();

    // Opens a playlist file of the folder (empty: the playlist folder) as the edit list, as the
    // editor's Load does: shown on its page with the playlist's name in the caption, unchanged. The
    // number of elements read, nullopt when nothing was read.
    std::optional<int> load_edit_list(const std::string& folder, const std::string& file_name);

private:
    // PlaylistWindows (the menu's codes 14, 24, 30 and 31).
    void dimmievento() override { build_event_window(); }
    void open_properties_window(const std::string& title, const playout_element& element) override;
    void disable_list_view(int list) override;

    void make_lists(RemoteProgram& program);
    void make_views(RemoteProgram& program);
    void make_menu_and_popups(RemoteProgram& program);
    void make_editor(RemoteProgram& program);
    ListView* create_element_list(int list, QWidget* parent);
    void show_insert_popup(int mode);
    void build_work_windows();
    void build_editor_window();
    void build_live_list_window();
    QWidget* podcast_page() const;
    void open_date_picker(int label, std::int32_t day, std::function<void(int, std::int32_t)> then);

    RemoteProgram* program_ = nullptr;
    // The frame's windows and the program's tables as this part's ports.
    std::unique_ptr<FrameProgress> progress_;
    std::unique_ptr<FrameQuestions> editor_questions_;
    std::unique_ptr<FrameQuestions> live_questions_;
    std::unique_ptr<FramePages> pages_;
    std::unique_ptr<ProgramFrameWindows> window_;  // the file lists' pop-up menus
    std::unique_ptr<FrameChoosers> choosers_;
    std::unique_ptr<ListDescriptionTexts> texts_;
    std::unique_ptr<SettingsPlaceholders> placeholders_;
    std::unique_ptr<HolidayCalendar> calendar_;
    std::unique_ptr<StudioLengths> lengths_;
    // The models.
    std::unique_ptr<ListPropertiesText> properties_text_;
    std::unique_ptr<ListElementDescriber> describer_;
    std::unique_ptr<CommercialBreaks> breaks_;
    std::unique_ptr<ListStartTimes> times_;
    std::unique_ptr<Playlists> lists_;
    std::unique_ptr<PlaylistFiles> files_;
    std::unique_ptr<PlaylistViews> views_;
    std::unique_ptr<PlaylistMenu> menu_;
    std::unique_ptr<InsertPopups> popups_;
    std::unique_ptr<PlaylistEditing> editing_;
    std::unique_ptr<LiveGroups> groups_;
    // The windows.
    std::unique_ptr<InsertPopupWindows> popup_windows_;
    std::unique_ptr<PropertiesWindow> properties_;
    std::unique_ptr<ContextMenuWindow> context_menu_;
    std::unique_ptr<PlaylistEditorWindow> editor_window_;
    std::unique_ptr<LiveListWindow> live_window_;
    std::unique_ptr<EventWindow> event_window_;
    std::unique_ptr<DatePicker> date_picker_;
    std::function<void(const std::string& path)> shell_open_;
    std::function<std::vector<DesktopWindow>()> desktop_windows_;
    bool colour_sample_styled_ = false;
    // The podcast panel's fill, waiting for the editor's window.
    std::vector<std::function<void(QWidget* page)>> podcast_page_fills_;
};

}  // namespace vorna
