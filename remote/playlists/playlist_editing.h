// The playlist editor's commands on the edit list (list 1) and its header, without the window: new,
// generate and undo the random songs, export, load, save and save as a copy, the picture buttons, the
// option and date rules, the question about unsaved changes, the right-click menu of a file list
// (move and delete) and the multi-day generator that writes one playlist per day from templates.
//
// The window keeps its controls' values in PlaylistEditorValues: it writes into them what the
// operator changes (through the setters, which apply the rules and mark the list changed) and shows
// them again after every command (show_values). Questions never wait: each asks through a service
// with a call-back and the command goes on there.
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
#include "remote/playlists/playlist_tables.h"
#include "remote/playlists/start_times.h"
#include "remote/songs/song_tables.h"

namespace vorna {

class PlaylistFiles;
class Playlists;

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

struct PlaylistEditorServices {
    PlaylistEditorServices();  // defaults: questions answered No / dismissed, the rest logged

    // Non-blocking questions: then gets the answer once the operator has given it.
    std::function<void(const std::string& text, const std::string& title, std::function<void(bool yes)> then)>
        ask_yes_no;
    // Buttons joined by "|", answered 11, 12, ... in their order, 2 when dismissed.
    std::function<void(const std::string& text, const std::string& buttons,
                       std::function<void(int answer)> then)>
        ask_with_buttons;
    // A pop-up menu ("-" entries are separators): then gets the chosen index or -1.
    std::function<void(const std::vector<std::string>& entries, std::function<void(int chosen)> then)>
        popup_menu;
    // Whether a question dialog is open already (nothing more is asked then).
    std::function<bool()> question_open;
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;

    // The window shows the values again / puts the focus on the title box / runs a command button
    // again as if clicked (posted) / reads its file lists again (pltab_Click).
    std::function<void()> show_values;
    std::function<void()> focus_title;
    std::function<void(int command)> click_command;
    std::function<void()> pltab_Click;
    // The edit list's total length label lbclockdurataplaylist shows a new caption.
    std::function<void(const std::string& caption)> show_total;
    // The main window's caption follows the editor's (maintab_Change while page 2 is shown).
    std::function<void()> refresh_main_tab;

    // The rotation: turns the random-song request at the place of the list into a song (default: not
    // built, the request stays).
    std::function<void(int list, int place)> CanzoneTrasformaGenere;
    // The song archive: whether its list has songs; the CSV export window of list 1; the picture file
    // of a title (dammi_copertina; empty when none).
    std::function<bool()> song_list_has_songs;
    std::function<void(int list)> build_csv_export_window;
    std::function<std::string(const std::string& title)> dammi_copertina;
    // The studio link: asks the studio to delete a file of a transfer kind, the login answer.
    std::function<void(const std::string& name, int kind)> request_media_delete;
    std::function<EditorLogin()> login;
    // Picture file chooser (jpg, jpeg, png): then gets the chosen path, empty when none.
    std::function<void(std::function<void(const std::string& path)> then)> choose_picture;
};

class PlaylistEditing final : public PlaylistEditorFields {
public:
    PlaylistEditing(PlaylistTables state, SongTables& songs, Playlists& lists, PlaylistFiles& files,
                    PlaylistEditorServices services = {});
    PlaylistEditing(const PlaylistEditing&) = delete;
    PlaylistEditing& operator=(const PlaylistEditing&) = delete;

    PlaylistEditorServices& services() { return services_; }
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
    void set_total(const std::string& caption, const std::string& tag) override;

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

    PlaylistTables state_;
    SongTables& songs_;
    Playlists& lists_;
    PlaylistFiles& files_;
    PlaylistEditorServices services_;
    PlaylistEditorValues values_;
};

// revert_rotation_song: a song the rotation chose (item flag 0x1) becomes a random-song request again
// with the default length; false for any other element.
bool revert_rotation_song(playout_element& element, std::int32_t default_seconds);

}  // namespace vorna
