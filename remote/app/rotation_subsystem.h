// The rotation in the running program: the random-file catalogue (VornaRandom.dat, the studio's code
// 230 and the list refresh timer aggiornalistacasuali), the folder picker with its markers under
// <App>/Temp/Random/, the song rotation engine and the random-file draw, bound to the element lists,
// the song archive, the audio engine's media, the studio link and the progress and message windows.
//
// Provides RandomFiles and RandomCategoryAdds (the catalogue), RandomDraw (the draw), SongRotation and
// RequestTexts (the engine): the part provides them when it is attached and hands each call to its model,
// which is made in wire with the ports it takes, found once there. Registers CMD_RANDOM_CATEGORY with the
// link and the received files of kinds 30 (the studio's pick of one of its folders) and 6 (a random file
// asked of the studio; passed on to the handler of other kinds afterwards).
//
// Requires the studio link's StudioSender, StudioCommands, StudioUploads, StudioConnection,
// StudioSideSlots and RemoteSearchWindows, the element lists' ExpectedTimes, ElementListEdits,
// ElementListDisplay, ElementDescriber and MinilistLengths, the audio engine's ElementMedia, the song
// archive's SongTableIndex, SongRecordEdits and HitListCount, the pre-listen window's PrelistenWindow
// and the configuration's FolderDirectory.
//
// The windows: the random-files window editacasuali on the main window's third page, built when the
// page is first shown or a command needs it, else in the idle turns after the first paint (list 22, the
// command-bar buttons 80-89, the right-click commands of list 22 and the menu entries 700 and 702 run
// pulsanticasuali), its category editor freditacasuale, the random-file chooser sceltacasuali (the
// playlist menu's code 5; its confirm button 165 belongs to the command bars) and the random-song
// window frmcanzonecasuale (code 10; buttons 160 and 161); the chooser and the random-song window are
// made in wire with the ports they take. Provides RandomFilesList (the random-files window),
// RandomFileChooser (the chooser) and RemoteFolderChoice (the studio folder accepted for the
// song-from-folder box, tag 1, or the chooser's folder box, tag 2).
//
// The playlist editor's minilist tab does not exist yet, so songs' validity rules are always asked in
// count mode.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/random_source.h"
#include "platform/forms/named_timer.h"
#include "platform/hub/delayed_steps.h"
#include "remote/app/frame_ports.h"
#include "remote/main/main_menu_events.h"
#include "remote/main/subsystems.h"
#include "remote/rotation/random_category_adds.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/random_file_chooser.h"
#include "remote/rotation/random_file_elements.h"
#include "remote/rotation/random_files.h"
#include "remote/rotation/random_files_list.h"
#include "remote/rotation/random_song_target.h"
#include "remote/rotation/random_windows.h"
#include "remote/rotation/refresh_timer.h"
#include "remote/rotation/request_texts.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/song_genres.h"
#include "remote/studiolink/remote_search_windows.h"

namespace vorna {

class RandomCatalogue;
class RandomCategoryWindow;
class RandomFileChooserWindow;
class RandomFileCommands;
class RandomFileDraw;
class RandomFilesWindow;
class RandomSongWindow;
class RandomFolderPicker;
class RemoteSearchWindows;
class RotationEngine;
class StudioSideSlots;
class StudioSender;
class ElementListEdits;
class ListViews;
struct ElementListTables;
struct RemoteState;
struct SongTables;

// List 0's random-file elements, where a folder source with song variables finds its element.
class PlayerListRandomFiles final : public RandomFileElements {
public:
    explicit PlayerListRandomFiles(const ElementListTables& lists) : lists_(lists) {}
    int song_placeholder_position(std::string_view source) override;

private:
    const ElementListTables& lists_;
};

// The main window's menu commands, once the start-up built the main window.
class MainWindowMenu final : public MainMenuEvents {
public:
    explicit MainWindowMenu(RemoteProgram& program) : program_(program) {}
    void Win_1_MenuEvent(int id) override;

private:
    RemoteProgram& program_;
};

// The song archive's genres for the random-song window, gathered again from its songs
// (CanzoneContaGeneri) at each opening.
class ArchiveSongGenres final : public SongGenres {
public:
    explicit ArchiveSongGenres(SongTables& archive) : archive_(archive) {}
    std::vector<std::string> song_genres() override;

private:
    SongTables& archive_;
};

// The playlist editor's side of the random-song window: a request is built on the working element
// (element template 3) when the insert replaces it, else on the empty element (template 0); the one
// built last is template 2, and the rotation counts it at the insert place of the current list, where
// 161 inserts it or replaces the element there (nothing before a place is chosen). Before the first
// count the window shows the rows of the song list (list 20).
class EditorRandomSongs final : public RandomSongTarget, public RandomSongCount {
public:
    EditorRandomSongs(ElementListTables& lists, ElementListEdits& edits, SongRotation& rotation,
                      ListViews& views)
        : lists_(lists), edits_(edits), rotation_(rotation), views_(views) {}

    playout_element request_base() const override;
    const playout_element* working_element() const override;
    void request_built(const playout_element& request) override;
    void place_request(const playout_element& request) override;
    std::int32_t listed_songs() override;
    std::int32_t count_request(const playout_element& request) override;

private:
    ElementListTables& lists_;
    ElementListEdits& edits_;
    SongRotation& rotation_;
    ListViews& views_;
};

// The random-files list the catalogue tells, looked up at each use, so that a list provided after the
// start (a test's stand-in) takes the place of the window's.
class FoundRandomFilesList final : public RandomFilesList {
public:
    explicit FoundRandomFilesList(const PortRegistry& ports) : ports_(ports) {}
    void casuali_display(bool sort) override;
    void refresh_categories(std::span<const std::int32_t> indices) override;

private:
    const PortRegistry& ports_;
};

class ProgramRotation final : public Subsystem,
                              public RandomFiles,
                              public RandomCategoryAdds,
                              public RandomDraw,
                              public RandomFileChooser,
                              public SongRotation,
                              public RequestTexts,
                              public RemoteFolderChoice,
                              public RandomWindows,
                              public RefreshTimer {
public:
    ProgramRotation();
    ~ProgramRotation() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;

    // RandomFiles (the catalogue).
    void load_random_files() override;
    bool save_entry_edits(std::int32_t index, const RandomEntryEdits& edits) override;
    // RandomCategoryAdds (the catalogue).
    void add_random_category(const playout_element& element, const std::string& name) override;
    // RandomDraw (the draw).
    float genera_casuale(playout_element& element, int mode) override;
    void draw_random_file(const playout_element& element, DrawDone done) override;
    // SongRotation (the engine).
    std::int32_t CanzoneTrasformaGenere(int list, int position, int count_flag) override;
    std::int32_t count_matching_songs(int list, int position, const playout_element& request) override;
    void revert_rotation_song(playout_element& element) override;
    void revert_rotation(int list) override;
    void fill_rotation(int list, std::function<void(int chosen)> done) override;
    void set_play_history(std::span<const playout_element> history) override;
    void count_songs() override;
    std::int32_t current_hour() const override;
    // RequestTexts (the engine).
    std::string descrivigenere(const playout_element& element) const override;
    std::string random_mode_text(int mode) const override;

    // RandomFileChooser (the chooser window).
    RandomFileChooserValues chooser_values() const override;
    void chooser_confirmed(const RandomFileChooserValues& values, bool hide) override;
    // RandomWindows.
    void build_sceltacasuali_window() override;
    void build_frmcanzonecasuale_window() override;
    // RefreshTimer: aggiornalistacasuali.
    bool refresh_running() const override;
    void start_refresh() override;

    RandomCatalogue& catalogue() { return *catalogue_; }
    RandomFileDraw& draw() { return *draw_; }
    RotationEngine& engine() { return *engine_; }
    RandomFolderPicker& folders() { return *folders_; }
    NamedTimer* aggiornalistacasuali() const { return aggiornalistacasuali_.get(); }
    // The random-files window, built first when its page has not been built yet.
    RandomFilesWindow& files_window();
    RandomFileCommands& commands() { return *commands_; }
    RandomCategoryWindow& category_window() { return *category_window_; }
    RandomFileChooserWindow& chooser() { return *chooser_; }
    RandomSongWindow& song_window() { return *song_window_; }

    // RemoteFolderChoice.
    void remote_folder_chosen(int tag, const std::string& folder) override;
    // The command-bar buttons 80-89: the add buttons' second pass takes the chooser's answer from the
    // button's tag.
    void random_files_button(int number);

private:
    void make_models(RemoteProgram& program);
    // The random-files window over page 3, showing the catalogue's rows as they are now.
    void build_files_window();
    void register_handlers(RemoteProgram& program);
    // A received file of kind 30: the draw whose connection received it takes it.
    void studio_random_file(const std::string& folder, const std::string& name);

    RemoteProgram* program_ = nullptr;
    SeededRandom random_;
    std::unique_ptr<FramePorts> frame_;
    std::unique_ptr<FrameChoosers> open_dialog_;
    std::unique_ptr<MainWindowMenu> menu_;
    std::unique_ptr<SettingsPlaceholders> placeholders_;
    std::unique_ptr<PlayerListRandomFiles> random_file_elements_;
    std::unique_ptr<FoundRandomFilesList> found_list_;
    ShownMessages messages_;
    // The fill's later turns and the draw's waits; a step still waiting when the part goes does not run.
    EventLoopSteps steps_;
    // Found in wire.
    RemoteSearchWindows* remote_search_ = nullptr;
    StudioSideSlots* side_slots_ = nullptr;
    std::unique_ptr<RandomCatalogue> catalogue_;
    std::unique_ptr<RandomFolderPicker> folders_;
    std::unique_ptr<RotationEngine> engine_;
    std::unique_ptr<RandomFileDraw> draw_;
    std::unique_ptr<NamedTimer> aggiornalistacasuali_;
    std::unique_ptr<RandomFilesWindow> files_window_;
    std::unique_ptr<RandomFileCommands> commands_;
    std::unique_ptr<RandomCategoryWindow> category_window_;
    std::unique_ptr<RandomFileChooserWindow> chooser_;
    // The random-song window and its editor side, made in wire with the ports they take.
    std::unique_ptr<ArchiveSongGenres> song_genres_;
    std::unique_ptr<EditorRandomSongs> editor_songs_;
    std::unique_ptr<RandomSongWindow> song_window_;
};

}  // namespace vorna
