// The playlist editor's commands on the edit list (list 1) and its header, without the window: new,
// generate and undo the random songs, export, load, save and save as a copy, the picture buttons, the
// option and date rules, the question about unsaved changes, the right-click menu of a file list
// (move and delete) and the multi-day generator that writes one playlist per day from templates.
//
// The window keeps its controls' values in PlaylistEditorValues: it writes into them what the
// operator changes (through the setters, which apply the rules and mark the list changed) and shows
// them again after every command (show_values). Questions never wait: each asks with a call-back and
// the command goes on there.
//
// Saving writes the new file whole (temporary file and rename) before anything else happens: only then
// is the renamed playlist's old file deleted (here and at the studio), and only a written file is
// offered to the studio.
//
// Threading: user-interface thread only, like the element lists it changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/playlists/playlist_catalogue.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/playlists/start_times.h"
#include "remote/songs/song_tables.h"

namespace vorna {

class CsvExports;
class ElementMedia;
class MainPages;
class OperatorMessages;
class OperatorProgress;
class OperatorQuestions;
class PlaceholderTexts;
class PlaylistFiles;
class Playlists;
class ProgramWindow;
class RequestTexts;
class SongCovers;
class SongRotation;
class SongTableIndex;
class StudioConnection;
class StudioUploads;

inline constexpr int kOptionBoxes = 9;
// The command number of the generator's button cmdgeneratoreplaylist (for click_command).
inline constexpr int kGeneratorCommand = 1395;
inline constexpr int kDayBoxes = 13;
// The flag bit of option box 0..8.
inline constexpr std::array<std::uint32_t, kOptionBoxes> kOptionBits = {0x1,  0x8,  0x10, 0x2,  0x4,
                                                                        0x20, 0x40, 0x80, 0x100};

// The editor's controls as the commands read and write them.
struct PlaylistEditorValues {
    int page = editor_page::playlists;  // pltab, 1..5
    int first_hour = 0;                 // cborarioplaylist(0): the first hour, 0..23
    int last_hour = 0;                  // cborarioplaylist(1): the last hour, 0..23
    std::array<bool, kDayBoxes> days{true, true, true, true, true, true, true};  // checkgiorno
    std::int32_t first_day = 0;  // lbmostradata(18)'s tag: the first day of the range, 0 = none
    std::int32_t last_day = 0;   // lbmostradata(19)'s tag
    std::string title;           // tbtitoloplaylist(0), at most 32 characters
    std::string subtitle;        // tbtitoloplaylist(1)
    std::array<bool, kOptionBoxes> options{true};  // chkopzioniplaylist
    std::string picture_file;                      // immagineplaylist's tag: a local path, empty for none
    std::string caption;                           // the editor's caption
    std::string total_caption;                     // lbclockdurataplaylist and its tag (whole seconds)
    std::string total_tag;
    std::string selected_file;  // the selected row of the page's file list
    // The generator: its button's mark, the day label lbgeneratoredata, the choices shown afterwards.
    bool generator_running = false;
    std::string generator_day;
    int parameters_page = 1;  // plparametritab, 1..4
    std::string search_text;  // tbricercaplaylist
    int view_choice = 0;      // cbvisualizzaplaylist, 0 = every title
    int filter_choice = 0;    // cbfiltroplaylist
    // After the generator: the playlists page lists the playlists still to come (day filter 10) and
    // is sorted by the first day (column 5) until the operator changes a choice.
    bool show_generated = false;
};

// The studio's login answer: the level and the second field (a name).
struct EditorLogin {
    std::int32_t level = 0;
    std::string name;
};

// The editor window as the commands use it (implemented by the window, which hands itself to the
// commands once it is built).
class PlaylistEditorView {
public:
    virtual ~PlaylistEditorView() = default;
    // The window shows the values again / puts the focus on the title box / runs a command button
    // again as if clicked (posted) / reads its file lists again (pltab_Click).
    virtual void show_values() = 0;
    virtual void focus_title() = 0;
    virtual void click_command(int command) = 0;
    virtual void pltab_Click() = 0;
    // The edit list's total length label lbclockdurataplaylist shows a new caption.
    virtual void show_total(const std::string& caption) = 0;
    // Picture file chooser (jpg, jpeg, png): then gets the chosen path, empty when none.
    virtual void choose_picture(std::function<void(const std::string& path)> then) = 0;
};

// What the editor's commands work with besides the lists and files: the questions (kept in front of
// the editor), the messages, the progress window, the main window's pages (its caption follows the
// editor's while page 2 is shown), the text variables, the audio engine's media, the rotation (its
// request texts and songs for requests), the song archive (whether it has songs, the CSV export
// window, the playlist's picture as a cover) and the studio link (uploads and deletes, the login).
struct PlaylistEditorPorts {
    OperatorQuestions& questions;
    ProgramWindow& window;  // the file lists' pop-up menus
    OperatorMessages& messages;
    OperatorProgress& progress;
    MainPages& pages;
    PlaceholderTexts& placeholders;
    ElementMedia& media;
    RequestTexts& requests;
    SongRotation& rotation;
    SongTableIndex& songs;
    CsvExports& csv;
    SongCovers& covers;
    StudioUploads& uploads;
    StudioConnection& connection;
};

class PlaylistEditing final : public PlaylistEditorFields, public ListFileEvents {
public:
    PlaylistEditing(PlaylistTables state, SongTables& songs, Playlists& lists, PlaylistFiles& files,
                    PlaylistEditorPorts ports);
    PlaylistEditing(const PlaylistEditing&) = delete;
    PlaylistEditing& operator=(const PlaylistEditing&) = delete;

    // The editor window, once it is built (nullptr: nothing is shown, no button is clicked).
    void set_view(PlaylistEditorView* view) { view_ = view; }
    OperatorMessages& messages() { return ports_.messages; }
    PlaylistEditorValues& values() { return values_; }
    const PlaylistEditorValues& values() const { return values_; }

    // playlist_editor_command: 59 new, 60 generate the random songs, 61 undo them, 62 CSV export, 63
    // load the selected file, 64 save (renaming), 65 save as a copy, 69 and 70 the picture buttons.
    // List 1 is shown again after each.
    void command(int number);
    // Reads a playlist file of a folder (a local folder ending in "/") into the edit list as Load does
    // (open_local_playlist): caption, properties, unchanged. The number of elements read, nullopt when
    // nothing was read.
    std::optional<int> load_file(const std::string& folder, const std::string& name);
    // chiedisalvarelista: asks whether to save the changed list first; the first button saves (64),
    // the second saves a copy (65), the third discards the changes and runs `control` again. A
    // dismissed question changes nothing (the interrupted command is not run).
    void chiedisalvarelista(int control);
    // cmdgeneratoreplaylist_Click: one playlist per day from first_day to last_day, from each template
    // (file names of the generator page) that applies on the day; the playlists are written to the
    // playlist folder and offered to the studio. The number of playlists written.
    int run_generator(std::int32_t first_day, std::int32_t last_day,
                      const std::vector<std::string>& templates);

    // The operator's changes of the controls.
    void set_option(int box, bool on, bool by_operator = true);  // chkopzioniplaylist_Click
    void set_day(int box, bool on);                              // checkgiorno_Click
    void set_hours(int first, int last);                         // cborarioplaylist_Click
    void set_title(int box, std::string_view text);              // tbtitoloplaylist_KeyUp
    // okdata_Click for label 18 (first day) or 19 (last day) with the chosen day: the other label
    // follows when the range would end before it starts.
    void set_range_day(int label, std::int32_t day);
    // cmdmostradata(20): no date range, every weekday, no exclusion.
    void clear_range();

    // visualizzaproprietaplaylist: the header of list 1 into the values; visualizzacalendarioplaylist:
    // a name's days and date range into the values.
    void visualizzaproprietaplaylist();
    void visualizzacalendarioplaylist(std::string_view name);

    // elencoplaylist_tastodestro: the right-click menu of the page's file list for the selected files.
    void file_list_menu(int page, const std::vector<std::string>& selected);

    // What verificaplaylist reads besides the name: the captions, holidays and the studio's m3u text.
    PlaylistDayContext day_context() const;

    // The texts of the date labels: "dddd dd mmmm yyyy", empty for no day.
    static std::string date_caption(std::int32_t day);

    // PlaylistEditorFields: what the expected start times read and write.
    std::string date_tag() const override;
    void set_date_tag(const std::string& tag) override;
    std::string start_hour_text() const override;
    std::string start_minute_text() const override;
    int selected_page() const override { return values_.page; }
    std::string total_caption() const override { return values_.total_caption; }
    std::string total_seconds_tag() const override { return values_.total_tag; }
    void set_total(const std::string& caption, const std::string& tag) override;

    // ListFileEvents: a playlist read into the edit list shows its properties; a saved file shows in
    // the file lists.
    void playlist_loaded() override;
    void list_file_saved() override;

private:
    void new_playlist();
    // Command 60; ask is false inside the generator (its questions could not be answered there).
    void generate_songs(bool ask);
    void transform_requests();
    // The message about requests of the edit list that no song fits (their places, in order).
    void tell_unresolved(const std::vector<int>& places);
    void undo_generation();
    void export_list();
    void load_selected();
    // Commands 64 and 65; true when the file was written now (false also while a question waits).
    bool save(int command);
    // The save once the name is built and every question answered.
    bool write_playlist(const std::string& old_to_delete);
    void picture_button(int index);
    void move_files(int page, int target_page, std::vector<std::string> names, bool moved_any);
    void delete_files(int page, const std::vector<std::string>& names);
    void update_options_header();
    void mark_changed();
    bool list_empty() const;
    int last_element_place() const;
    playlist_header& header();
    const LanguageTexts& texts() const { return state_.config.texts; }
    void show_values();
    void refresh_main_tab();
    void click_command(int command);
    void refresh_file_lists();
    void focus_title();
    std::string playlist_picture(const std::string& title);
    void request_media_delete(const std::string& name, int kind);

    PlaylistTables state_;
    SongTables& songs_;
    Playlists& lists_;
    PlaylistFiles& files_;
    PlaylistEditorPorts ports_;
    PlaylistEditorView* view_ = nullptr;
    PlaylistEditorValues values_;
};

// revert_rotation_song: a song the rotation chose (item flag 0x1) becomes a random-song request again
// with the default length; false for any other element.
bool revert_rotation_song(playout_element& element, std::int32_t default_seconds);

}  // namespace vorna
