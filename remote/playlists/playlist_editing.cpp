// The playlist editor's commands, rules, questions, file-list menu and multi-day generator.
#include "remote/playlists/playlist_editing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/main/main_pages.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/rotation/request_texts.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/program_window.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/csv_exports.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/song_table_index.h"
#include "remote/songs/validity_rules.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// Carries out the playlist editor's commands on element list 1 and its header, while a set of
// values mirrors the editor's controls. A command that would discard changes asks first; the
// answer clicks a save command, or clears the change flag and clicks the interrupted command
// again. Saving turns the values into a file name and header, and loading turns the name and
// header back into values, so both must agree on character positions and box numbers. The
// generator chains loading, song generation and saving for each day and template, with a running
// flag that suppresses the questions.
constexpr const char* kCrLf = "\r\n";
// Taken from the header field itself, so titles are cut to exactly what it can hold.
constexpr std::size_t kTitleWidth = sizeof(playlist_header{}.playlist_title);
// set_range_day treats a first day below this number as not set.
constexpr std::int32_t kFirstAcceptedDay = 32874;
constexpr int kMessageErrorKind = 0;  // the message window's kind "error"
constexpr int kTextNoSongs = 1760, kTextNoSongFits = 1761, kTextNoTemplates = 1775;
constexpr std::size_t kUnresolvedShown = 8;  // the requests named in the message, the first few

// False for a folder too, and for a path that cannot be examined.
bool file_is_there(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Positions count from 1, as in the name layout; a position past the end gives an empty text, so
// short names need no check of their own.
std::string_view mid(std::string_view text, std::size_t from, std::size_t count) {
    if (from < 1 || from > text.size()) return {};
    return text.substr(from - 1, count);
}

// The name's extension (after its last ".") is ".vornap", in any letter case.
bool vornap_extension(std::string_view name) {
    // Only the last dot counts: "a.vornap.bak" has the extension ".bak" and is refused.
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && lower_ascii(name.substr(dot)) == ".vornap";
}

// 0 is Sunday, which makes the result a direct index into the first seven day boxes.
int weekday_of(std::int32_t day) { return static_cast<int>(((day - 1) % 7 + 7) % 7); }

// A fixed-width text field holds more than blanks before its first zero byte.
template <std::size_t N>
bool has_text(const char (&field)[N]) {
    // Stops at the field's width as well, because a completely filled field has no zero byte.
    for (std::size_t i = 0; i < N && field[i] != '\0'; ++i)
        if (field[i] != ' ') return true;
    return false;
}

// A record state of -1, or a blank file name, artist or title, takes the song out of use.
bool song_in_use(const song_record& s) {
    return s.record_state != -1 && has_text(s.file_name) && has_text(s.artist) && has_text(s.title);
}

}  // namespace

bool revert_rotation_song(playout_element& e, std::int32_t default_seconds) {
    // Songs without the rotation flag were not placed by transform_requests and are left as they
    // are.
    if (e.kind != element_kind::song || (e.item_flags & item_flag::rotation_song) == 0) return false;
    e.kind = element_kind::genre_request;
    e.item_flags = 0;
    e.duration = static_cast<float>(default_seconds);
    // Duration and end cue are set together, so nothing of the removed song's length remains in
    // either.
    e.cue_points.end = static_cast<float>(default_seconds);
    return true;
}

PlaylistEditing::PlaylistEditing(PlaylistTables state, SongTables& songs, Playlists& lists,
                                 PlaylistFiles& files, PlaylistEditorPorts ports)
    : state_(state), songs_(songs), lists_(lists), files_(files), ports_(ports) {
    values_.caption = texts().text(63);
}

playlist_header& PlaylistEditing::header() { return state_.lists.playlist_headers[1]; }

// Looks at place 1 alone: a list whose first place is empty counts as empty even if later places
// are filled.
bool PlaylistEditing::list_empty() const { return state_.lists.edit_list[1].kind == element_kind::empty; }

// Scans to the end instead of stopping at the first gap, so elements behind an empty place count
// as well. An empty list gives 0.
int PlaylistEditing::last_element_place() const {
    int last = 0;
    for (int p = 1; p <= kListLastPlace; ++p)
        if (state_.lists.edit_list[static_cast<std::size_t>(p)].kind != element_kind::empty) last = p;
    return last;
}

// -1 stands for true; the tests elsewhere compare with 0. Loading and starting a new playlist
// reset it.
void PlaylistEditing::mark_changed() { state_.lists.edit_list_changed = -1; }

void PlaylistEditing::show_values() {
    // The values are kept whether or not a view exists, so the editor's rules also work without
    // one.
    if (view_) view_->show_values();
}

// The main window's caption follows the editor's while page 2 is shown.
void PlaylistEditing::refresh_main_tab() {
    show_values();
    if (ports_.pages.shown_page() == 2) ports_.pages.maintab_Change();
}

void PlaylistEditing::click_command(int command) {
    if (view_) {
        view_->click_command(command);
    } else {
        // Logged because without a view the requested command is not carried out at all.
        write_debug_log("No button for command " + std::to_string(command));
    }
}

void PlaylistEditing::refresh_file_lists() {
    if (view_) view_->pltab_Click();
}

void PlaylistEditing::focus_title() {
    if (view_) view_->focus_title();
}

// The playlist's picture: the cover of a file element labelled with the playlist's title, looked up
// here only (opening the editor asks nothing of the studio).
std::string PlaylistEditing::playlist_picture(const std::string& title) {
    // Without a title there is nothing to look up, so the cover search is not started.
    if (title.empty()) return {};
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.label, title);
    return ports_.covers.dammi_copertina(e, true);
}

void PlaylistEditing::request_media_delete(const std::string& name, int kind) {
    ports_.uploads.request_media_delete(name, kind, -1);
}

void PlaylistEditing::playlist_loaded() {
    // The values have to be filled from the loaded header before the view is told to show them.
    visualizzaproprietaplaylist();
    show_values();
}

void PlaylistEditing::list_file_saved() { refresh_file_lists(); }

PlaylistDayContext PlaylistEditing::day_context() const {
    PlaylistDayContext c;
    c.texts = &state_.config.texts;
    const auto holidays = state_.archive.holiday_table.all();
    c.holidays = std::span<const std::int32_t>(holidays.data(), holidays.size());
    c.m3u_text = read_field(state_.config.studio_settings->playlist_check_folder);
    // Captures this, so the context may be used only as long as the editor exists.
    c.expand_placeholders = [this](std::string_view text, std::int32_t day) {
        return ports_.placeholders.expand_placeholders(text, static_cast<double>(day));
    };
    return c;
}

// ---- commands ------------------------------------------------------------------------------------------

void PlaylistEditing::command(int number) {
    // A known command ends with a redraw of list 1 and the values, even if it merely opened a
    // question. Work done later in an answer must therefore redraw for itself. An unknown number
    // is logged and changes nothing.
    guarded("playlist_editor_command " + std::to_string(number), [&] {
        switch (number) {
            case 59:
                new_playlist();
                break;
            case 60:
                generate_songs(true);
                break;
            case 61:
                undo_generation();
                break;
            case 62:
                export_list();
                break;
            case 63:
                load_selected();
                break;
            case 64:
            case 65:
                save(number);
                break;
            case 69:
                picture_button(5);
                break;
            case 70:
                picture_button(6);
                break;
            default:
                write_debug_log("Playlist editor: no command " + std::to_string(number));
                return;
        }
        lists_.display_playlist(1);
        show_values();
    });
}

void PlaylistEditing::new_playlist() {
    // Asks only if there is something to lose. Discarding clears the change flag and clicks 59
    // again, which then passes this test.
    if (!list_empty() && state_.lists.edit_list_changed != 0) {
        chiedisalvarelista(59);
        return;
    }
    if (!list_empty()) {
        const playout_element& empty = state_.lists.element_template[0];
        for (std::size_t p = 1; p <= static_cast<std::size_t>(kListLastPlace); ++p) {
            // Resources are released while the place still holds its element; after the assignment
            // below they could no longer be reached through it.
            ports_.media.liberarisorseoggetto(state_.lists.edit_list[p]);
            state_.lists.edit_list[p] = empty;
        }
    }
    playlist_header& h = header();
    write_field(h.playlist_name, "");
    write_field(h.playlist_title, "");
    write_field(h.playlist_subtitle, "");
    write_field(h.saved_name, "");
    h.playlist_options = 0x1;
    values_.first_hour = values_.last_hour = 0;
    // The seven weekday boxes are switched on and the six boxes of the exclusion pairs off.
    for (int i = 0; i < kDayBoxes; ++i) values_.days[static_cast<std::size_t>(i)] = i < 7;
    values_.first_day = values_.last_day = 0;
    values_.title.clear();
    values_.subtitle.clear();
    // The last argument tells set_option that this is no operator's change, so no message appears
    // and the list is not marked.
    for (int i = 0; i < kOptionBoxes; ++i) set_option(i, i == 0, false);
    values_.caption = texts().text(63);
    refresh_main_tab();
    // Cleared so that the fresh, empty playlist does not count as unsaved.
    state_.lists.edit_list_changed = 0;
    // The title was cleared above, so this empties the picture without a cover lookup.
    values_.picture_file = playlist_picture(values_.title);
}

// With ask set, up to two confirmations precede the work; the generator passes false and goes
// straight to it.
void PlaylistEditing::generate_songs(bool ask) {
    if (list_empty()) return;
    if (ports_.songs.last_used_song_index() <= 0) {
        ports_.messages.show_message(texts().text(27), texts().text(kTextNoSongs), kMessageErrorKind);
        return;
    }
    // The generator has just loaded a template and is exempt, otherwise its run would stop at a
    // question.
    if (state_.lists.edit_list_changed != 0 && !values_.generator_running) {
        chiedisalvarelista(60);
        return;
    }
    // Has to come first: the start date used in the questions below is the item date of place 1.
    lists_.calcola_oraprevista(1);
    if (!ask) {
        transform_requests();
        return;
    }
    const LanguageTexts& t = texts();
    const double first_date = state_.lists.edit_list[1].item_date;
    // Holds the second step, so that it can run at once or after a yes to the first question. On
    // the generator page it transforms without asking. The date is captured by value because this
    // function may have returned by then.
    auto second = [this, first_date] {
        if (values_.page == editor_page::generator) {
            transform_requests();
            return;
        }
        const LanguageTexts& t2 = texts();
        ports_.questions.ask_yes_no(t2.text(27) + " " + t2.text(1112) + kCrLf +
                                 vb_format_date(first_date, "LongDate") + " " +
                                 vb_format_date(first_date, "Medium Time") + kCrLf + t2.text(201),
                             t2.text(44), [this](bool yes) {
                                 if (!yes) return;
                                 transform_requests();
                                 // The command's own redraw may be over before this answer
                                 // arrives, so the result is shown from here.
                                 lists_.display_playlist(1);
                                 show_values();
                             });
    };
    // std::floor drops the time of day: a start at 45000.75 on day 45000 counts as today and gets
    // the additional question, as does any earlier date.
    if (std::floor(first_date) <= today_day_number()) {
        ports_.questions.ask_yes_no(t.text(1114) + kCrLf + t.text(1115) + kCrLf + t.text(201), t.text(44),
                             [second](bool yes) {
                                 if (yes) second();
                             });
        return;
    }
    second();
}

// Songs from an earlier run are turned back into requests first, so a repeated run chooses anew
// for them while songs placed by other means stay.
void PlaylistEditing::transform_requests() {
    auto& edit = state_.lists.edit_list;
    const std::int32_t length = state_.config.studio_settings->default_item_duration;
    for (std::size_t p = 1; p <= static_cast<std::size_t>(kListLastPlace); ++p)
        revert_rotation_song(edit[p], length);
    // Reverting changed durations, which shifts the expected times of the places that follow.
    lists_.calcola_oraprevista(1);
    OperatorProgress& progress = ports_.progress;
    progress.show_progress(texts().text(27), "", true);
    progress.set_progress_value(0, last_element_place());
    std::vector<int> unresolved;
    for (int p = 1; p <= kListLastPlace; ++p) {
        playout_element& e = edit[static_cast<std::size_t>(p)];
        if (e.kind != element_kind::genre_request) continue;
        // Works on list 1 at place p; the outcome is read from that place afterwards.
        ports_.rotation.CanzoneTrasformaGenere(1, p, 0);
        mark_changed();
        progress.set_progress_value(p, 0);
        playout_element& done = edit[static_cast<std::size_t>(p)];
        // The flag is what lets undo_generation and the next run recognise this song as a replaced
        // request.
        if (done.kind == element_kind::song) done.item_flags |= item_flag::rotation_song;
        // Still being a request means that no song was put in its place.
        if (done.kind == element_kind::genre_request) unresolved.push_back(p);
        // Tested after a place is finished, so stopping keeps the songs found so far. Requests not
        // yet reached stay in the list without being reported.
        if (progress.stop_requested()) break;
    }
    // The progress display is closed before the message about open requests may appear.
    progress.hide_progress();
    if (!unresolved.empty()) tell_unresolved(unresolved);
}

void PlaylistEditing::tell_unresolved(const std::vector<int>& places) {
    // A request the rotation left in place: even with its rules relaxed no song of the archive has
    // what it asks for on the day and hour it airs. Each is named with its time and what it asks.
    const LanguageTexts& t = texts();
    const RequestTexts& requests = ports_.requests;
    std::string text = t.text(kTextNoSongFits);
    // With twelve open requests the first eight are named, and the line of dots below stands for
    // the other four.
    for (std::size_t i = 0; i < places.size() && i < kUnresolvedShown; ++i) {
        const playout_element& e = state_.lists.edit_list[static_cast<std::size_t>(places[i])];
        text += kCrLf + std::to_string(places[i]) + ". " + vb_format_date(e.item_date, "Short Date") + " " +
                vb_format_date(e.item_date, "Short Time") + requests.descrivigenere(e);
    }
    if (places.size() > kUnresolvedShown) text += std::string(kCrLf) + "...";
    // Line breaks become blanks so that the message takes up one line in the log.
    write_debug_log(filtraqualcosa(text, kCrLf, " ", kReplaceAll));
    ports_.messages.show_message(t.text(27), text, kMessageErrorKind);
}

void PlaylistEditing::undo_generation() {
    const std::int32_t length = state_.config.studio_settings->default_item_duration;
    bool any = false;
    // The call stands left of ||, because the other way round short-circuiting would skip all
    // places after the first reverted one.
    for (std::size_t p = 1; p <= static_cast<std::size_t>(kListLastPlace); ++p)
        any = revert_rotation_song(state_.lists.edit_list[p], length) || any;
    if (any) mark_changed();
}

void PlaylistEditing::export_list() {
    // A list needs a playlist name before it can be exported; with a name but no elements the
    // command does nothing.
    if (read_field(header().playlist_name).empty()) {
        ports_.messages.show_message(texts().text(127), texts().text(502), kMessageErrorKind);
        return;
    }
    if (!list_empty()) ports_.csv.build_csv_export_window(1);
}

void PlaylistEditing::load_selected() {
    if (state_.lists.edit_list_changed != 0 && !list_empty()) {
        chiedisalvarelista(63);
        return;
    }
    const std::string name = values_.selected_file;
    if (name.empty()) {
        ports_.messages.show_message("Playlist", texts().text(603), kMessageErrorKind);
        return;
    }
    const std::string folder = editor_page_folder(values_.page);
    // The file may have gone since the list was filled, so it is looked for again before loading.
    if (!file_is_there(folder + list_file_name_part(name))) {
        ports_.messages.show_message("Playlist", folder + name + kCrLf + texts().text(558), kMessageErrorKind);
        return;
    }
    load_file(folder, name);
}

// Gives nullopt when the file could not be opened; caption, values and change flag are then not
// touched here.
std::optional<int> PlaylistEditing::load_file(const std::string& folder, const std::string& name) {
    std::string dir = folder.empty() ? playlist_folder() : folder;
    // Accepts a folder with or without the closing slash. An empty folder was replaced above,
    // since back() needs at least one character.
    if (dir.back() != '/') dir += '/';
    const std::optional<int> placed = files_.open_local_playlist(dir + list_file_name_part(name));
    if (!placed) return placed;
    values_.caption = texts().text(63) + " " + read_field(header().playlist_name);
    refresh_main_tab();
    visualizzaproprietaplaylist();
    // Cleared at the end, so no step of the load can leave the new playlist marked as changed.
    state_.lists.edit_list_changed = 0;
    return placed;
}

// True means the file was written during this call. When a question about an existing file is
// opened, the result is false even though a later yes still writes it. Command 64 may also replace
// the file saved under an earlier name; 65 leaves that file alone.
bool PlaylistEditing::save(int command) {
    if (list_empty()) return false;
    const LanguageTexts& t = texts();
    playlist_header& h = header();
    if (trim_blanks(values_.title).empty()) {
        ports_.messages.show_message(t.text(63), t.text(411), kMessageErrorKind);
        focus_title();
        return false;
    }
    const int page = values_.page;
    std::string name;
    std::string old_to_delete;
    if (page == editor_page::playlists || page == editor_page::archive || page == editor_page::generator) {
        // A blank subtitle is filled in through set_title, which updates the header as well.
        if (trim_blanks(values_.subtitle).empty()) set_title(1, t.text(351));
        int count = 0;
        double total = 0;
        for (std::size_t p = 1; p <= static_cast<std::size_t>(kListLastPlace); ++p) {
            const playout_element& e = state_.lists.edit_list[p];
            if (e.kind == element_kind::empty) continue;
            ++count;
            // An element without a positive duration counts as an element but adds no time.
            if (e.duration > 0) total += e.duration;
        }
        // Applies when the name already in the header ends in .vornap. Three elements of 15
        // seconds make 45 and are refused, as is a single long one.
        if (vornap_extension(read_field(h.playlist_name)) && (count < 2 || total < 60)) {
            ports_.messages.show_message("Playlist", t.text(1458) + kCrLf + t.text(1459), kMessageErrorKind);
            return false;
        }
        PlaylistNameParts parts;
        if (values_.first_day > 0 && values_.last_day > 0) {
            // For a single day the weekday boxes are narrowed to that day before they are copied
            // into the name: day 45000 leaves only box 3, Wednesday. Other letters would
            // contradict the range.
            if (values_.first_day == values_.last_day) {
                const int w = weekday_of(values_.first_day);
                for (int i = 0; i < 7; ++i) set_day(i, i == w);
            }
            parts.date_range = std::make_pair(values_.first_day, values_.last_day);
        }
        std::string cleaned(trim_blanks(values_.title));
        // The cleaned copy serves to detect a title with no usable character left in it.
        clean_file_name(cleaned);
        if (cleaned.empty()) {
            ports_.messages.show_message(t.text(63), t.text(411), kMessageErrorKind);
            focus_title();
            return false;
        }
        parts.start_hour = values_.first_hour;
        parts.end_hour = values_.last_hour;
        for (int d = 0; d < 7; ++d)
            parts.days[static_cast<std::size_t>(d)] = values_.days[static_cast<std::size_t>(d)];
        // Box 7 + 2p + b holds choice b of pair p, so pair 1, choice 1 is box 10.
        // visualizzacalendarioplaylist uses the same numbering in reverse.
        for (int p = 0; p < 3; ++p)
            for (int b = 0; b < 2; ++b)
                parts.pairs[static_cast<std::size_t>(p)][static_cast<std::size_t>(b)] =
                    values_.days[static_cast<std::size_t>(7 + 2 * p + b)];
        parts.title = values_.title;
        name = playlist_file_name(parts, t);
        const std::string saved = read_field(h.saved_name);
        // Only a save that renames the playlist replaces the file it was saved as.
        if (command == 64 && saved.find(".vornap") != std::string::npos && saved != name) {
            const EditorLogin login{ports_.connection.login_level(), ports_.connection.login_name()};
            // The old file may go if the login level is at least 2 or the login name occurs in its
            // file name. Otherwise a message appears, but the save continues and the old file
            // stays.
            if (login.level >= 2 || (!login.name.empty() && saved.find(login.name) != std::string::npos)) {
                old_to_delete = saved;
            } else {
                ports_.messages.show_message(t.text(417), t.text(1176), kMessageErrorKind);
            }
        }
    } else if (page == editor_page::minilists) {
        // A minilist's name comes from its title alone; hours, options and day boxes play no part
        // in it.
        name = minilist_file_name(values_.title);
        if (name.empty()) {
            ports_.messages.show_message(t.text(63), t.text(411), kMessageErrorKind);
            focus_title();
            return false;
        }
        if (trim_blanks(values_.subtitle).empty()) set_title(1, t.text(351));
        write_field(h.playlist_subtitle, values_.subtitle);
        h.playlist_options = 0;
        values_.first_hour = values_.last_hour = 0;
        // The boxes are cleared directly and not through set_option, since the header's option
        // word has just been set to 0.
        for (int i = 0; i < kOptionBoxes; ++i) values_.options[static_cast<std::size_t>(i)] = false;
    } else {
        // The remaining pages keep the name already in the header.
        name = read_field(h.playlist_name);
    }
    // write_playlist reads the name back from the header, so it has to be stored before either way
    // into that function.
    write_field(h.playlist_name, name);
    write_field(h.playlist_title, values_.title);
    const std::string path = editor_page_folder(page) + list_file_name_part(name);
    // The generator replaces an existing file without asking, as a question would leave its run
    // waiting.
    if (file_is_there(path) && !values_.generator_running) {
        ports_.questions.ask_yes_no(path_base_name(name) + kCrLf + t.text(290), t.text(44),
                             [this, old_to_delete](bool yes) {
                                 if (!yes) return;
                                 write_playlist(old_to_delete);
                                 lists_.display_playlist(1);
                                 show_values();
                             });
        // Nothing has been written yet; the answer above finishes the job.
        return false;
    }
    return write_playlist(old_to_delete);
}

bool PlaylistEditing::write_playlist(const std::string& old_to_delete) {
    const int page = values_.page;
    PlaylistSaveRequest request;
    request.list = 1;
    request.folder = editor_page_folder(page);
    request.take_saved_name = page != editor_page::podcast;
    // A picture file that no longer exists is left out of the request instead of failing the save.
    if (file_is_there(values_.picture_file)) request.picture_file = values_.picture_file;
    // Leaving here protects the old file: it is deleted only after the new one has been saved.
    if (!files_.save_playlist_file(request)) return false;
    const std::string name = read_field(header().playlist_name);
    if (page != editor_page::podcast) {
        values_.caption = texts().text(63) + " " + name;
        refresh_main_tab();
    }
    // The second comparison prevents deleting the file just written when both names are the same.
    if (!old_to_delete.empty() && old_to_delete != name) {
        // delete_file reports success with -1, and only then is the removal of the studio's copy
        // requested.
        if (delete_file(request.folder + list_file_name_part(old_to_delete), false) == -1) {
            request_media_delete(old_to_delete, editor_page_transfer_kind(page));
            // The save refreshed the file list while the old file was still there.
            refresh_file_lists();
        }
    }
    return true;
}

// Index 5 chooses a picture and 6 deletes the current one; both finish in a callback, after this
// method may have returned.
void PlaylistEditing::picture_button(int index) {
    const LanguageTexts& t = texts();
    if (index == 5) {
        if (!view_) return;
        view_->choose_picture([this](const std::string& chosen) {
            if (chosen.empty()) return;
            // The studio takes pictures from the cover folder: the chosen file is copied there.
            const std::string target = app_path("Download\\Pictures\\") + path_file_name(chosen);
            std::error_code ec;
            std::filesystem::create_directories(path_folder(target), ec);
            // A picture picked from the target folder itself is not copied onto itself. An empty
            // text means that the copy succeeded.
            const std::string error = chosen == target ? std::string() : copy_file(chosen, target);
            if (!error.empty()) {
                ports_.messages.show_message(texts().text(1057), chosen + kCrLf + error, kMessageErrorKind);
                return;
            }
            values_.picture_file = target;
            mark_changed();
            show_values();
        });
        return;
    }
    // A copy, so the answer concerns the picture named in the question even if the value has
    // changed meanwhile.
    const std::string picture = values_.picture_file;
    if (picture.empty()) return;
    ports_.questions.ask_yes_no(
        t.text(188) + " " + path_file_name(picture) + " ?", t.text(44), [this, picture](bool yes) {
            if (!yes) return;
            // If the file cannot be deleted, the value stays and no removal is requested.
            if (delete_file(picture, true) != -1) return;
            values_.picture_file.clear();
            request_media_delete(path_file_name(picture), list_transfer_kind::picture);
            show_values();
        });
}

void PlaylistEditing::chiedisalvarelista(int control) {
    try {
        // While another question is open this one is dropped, and the interrupted command simply
        // does not run.
        if (ports_.questions.question_open()) return;
        const LanguageTexts& t = texts();
        ports_.questions.ask_with_buttons(t.text(502) + kCrLf + t.text(344),
                                   t.text(99) + "|" + t.text(105) + "|" + t.text(503),
                                   [this, control](int answer) {
                                       switch (answer) {
                                           case 11:
                                               // Saving does not resume the interrupted command;
                                               // the operator has to give it again.
                                               click_command(64);
                                               break;
                                           case 12:
                                               click_command(65);
                                               break;
                                           case 13:
                                               // The flag must be cleared before the click, or the
                                               // repeated command would ask the same question
                                               // again.
                                               state_.lists.edit_list_changed = 0;
                                               click_command(control);
                                               break;
                                           default:  // dismissed: the interrupted command is not run
                                               break;
                                       }
                                   });
    } catch (...) {
        log_procedure_error("chiedisalvarelista");
    }
}

// ---- the generator -------------------------------------------------------------------------------------

int PlaylistEditing::run_generator(std::int32_t first_day, std::int32_t last_day,
                                   const std::vector<std::string>& templates) {
    // A second start during a run is ignored and reports 0 playlists written.
    if (values_.generator_running) return 0;
    const LanguageTexts& t = texts();
    if (first_day <= 0 || last_day < first_day) {
        ports_.messages.show_message(
            t.text(1393),
            t.text(753) + " " + date_caption(first_day) + kCrLf + t.text(754) + " " + date_caption(last_day),
            kMessageErrorKind);
        return 0;
    }
    if (templates.empty()) {
        ports_.messages.show_message(t.text(1393), t.text(kTextNoTemplates), kMessageErrorKind);
        return 0;
    }
    if (!list_empty() && state_.lists.edit_list_changed != 0) {
        // Passes the generator's own command number, so that discarding the changes starts the
        // generator again.
        chiedisalvarelista(kGeneratorCommand);
        return 0;
    }
    int written = 0;
    values_.generator_running = true;
    show_values();
    try {
        // The songs in use, once: each day starts their hit-list counters again.
        std::vector<song_record*> in_use;
        // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
        // number.
        const std::size_t last_song = static_cast<std::size_t>(std::max(0, songs_.song_count));
        for (std::size_t i = 1; i <= last_song && i < songs_.songs.size(); ++i) {
            song_record& s = songs_.songs[i];
            if (!song_in_use(s)) continue;
            // These pointers lead into the song table, so it must not be resized while the run
            // lasts.
            in_use.push_back(&s);
            // Raises the schedule count to the play count but does not lower it: 7 plays and 5
            // schedules give 7, while 9 schedules stay 9.
            if (s.play_count > 0 && s.schedule_count < static_cast<std::uint16_t>(s.play_count))
                s.schedule_count = static_cast<std::uint16_t>(s.play_count);
        }
        const PlaylistDayContext context = day_context();
        for (std::int32_t day = first_day; day <= last_day; ++day) {
            values_.generator_day = format_date_serial(day, "dddd dd mmm");
            write_debug_log(t.text(1393) + " " + values_.generator_day);
            // Each day gets the full allowance again; without this, later days would inherit what
            // earlier ones used up.
            for (song_record* s : in_use) s->hit_schedules_left = s->hit_value;
            for (const std::string& name : templates) {
                // Needed as an argument of the day test; the colours themselves are not used here.
                FileRowColours colours;
                if (verificaplaylist(name, day, colours, context) != -1) continue;
                // The previous playlist left the page on playlists, so it is set back for each
                // template before song generation reads it.
                values_.page = editor_page::generator;
                if (!files_.load_playlist_file(1, editor_page_folder(editor_page::generator), name)) {
                    write_debug_log("Generator: template " + name + " not read");
                    // An unreadable template is skipped and the run goes on with the next one.
                    continue;
                }
                values_.caption = t.text(63) + " " + read_field(header().playlist_name);
                refresh_main_tab();
                visualizzaproprietaplaylist();
                state_.lists.edit_list_changed = 0;
                // Must follow visualizzaproprietaplaylist, which fills both days from the
                // template's name. With both set to one day, save names the file for that day.
                values_.first_day = values_.last_day = day;
                lists_.calcola_oraprevista(1);
                // False means no confirmations, so the requests are replaced before the next line
                // runs.
                generate_songs(false);
                // Saving follows the page: without this switch the result would go to the template
                // folder instead of the playlist folder.
                values_.page = editor_page::playlists;
                // 65 writes the file without removing one saved under another name.
                if (save(65)) ++written;
            }
        }
    } catch (...) {
        // An exception ends the whole run, but the lines below still reset the state, and the
        // playlists written so far are counted in the result.
        log_procedure_error("cmdgeneratoreplaylist_Click");
    }
    write_debug_log(t.text(1393) + " end");
    // Reset after the catch block so that a failed run cannot leave the generator locked.
    values_.generator_running = false;
    values_.generator_day.clear();
    // Brings the editor to the playlists page with the search cleared, where the new files are
    // listed.
    values_.page = editor_page::playlists;
    values_.parameters_page = 4;
    values_.view_choice = 0;
    values_.search_text.clear();
    values_.show_generated = true;
    refresh_file_lists();
    lists_.display_playlist(1);
    show_values();
    return written;
}

// ---- the controls' rules -------------------------------------------------------------------------------

void PlaylistEditing::set_option(int box, bool on, bool by_operator) {
    if (box < 0 || box >= kOptionBoxes) return;
    auto& o = values_.options;
    // Box 5 cannot be switched on while box 0 is on. The header is still rebuilt, but the list is
    // not marked as changed.
    if (box == 5 && on && o[0]) {
        o[5] = false;
        if (by_operator) ports_.messages.show_message(texts().text(127), texts().text(1268), kMessageErrorKind);
        update_options_header();
        return;
    }
    o[static_cast<std::size_t>(box)] = on;
    // Switching a box on switches off its opposites: 0 clears 5, while 1 and 3 clear each other.
    // Switching off affects no other box.
    if (on) {
        if (box == 0) o[5] = false;
        if (box == 1) o[3] = false;
        if (box == 3) o[1] = false;
    }
    update_options_header();
    if (by_operator) mark_changed();
}

void PlaylistEditing::update_options_header() {
    // Starts from the present word, so bits that belong to no box survive.
    std::uint32_t bits = static_cast<std::uint32_t>(header().playlist_options);
    for (int i = 0; i < kOptionBoxes; ++i) {
        const std::uint32_t bit = kOptionBits[static_cast<std::size_t>(i)];
        bits = values_.options[static_cast<std::size_t>(i)] ? (bits | bit) : (bits & ~bit);
    }
    header().playlist_options = static_cast<std::int32_t>(bits);
}

void PlaylistEditing::set_day(int box, bool on) {
    // Leaves the change flag alone, so filling the boxes from a loaded name does not count as an
    // edit.
    if (box >= 0 && box < kDayBoxes) values_.days[static_cast<std::size_t>(box)] = on;
}

void PlaylistEditing::set_hours(int first, int last) {
    // Values outside the day are pulled to the nearest hour: 25 becomes 23 and -1 becomes 0.
    values_.first_hour = std::clamp(first, 0, 23);
    values_.last_hour = std::clamp(last, 0, 23);
    mark_changed();
}

void PlaylistEditing::set_title(int box, std::string_view text) {
    // Cut to the field's width before it is stored, so the value shown and the header hold the
    // same text.
    std::string value(text.substr(0, kTitleWidth));
    if (box == 0) {
        values_.title = value;
        write_field(header().playlist_title, value);
    } else {
        values_.subtitle = value;
        write_field(header().playlist_subtitle, value);
    }
    mark_changed();
}

void PlaylistEditing::set_range_day(int label, std::int32_t day) {
    if (label == 18) {
        values_.first_day = day;
        // Keeps the range in order: a first day of 45010 against a last day of 45005 sets both to
        // 45010.
        if (values_.last_day < day) values_.last_day = values_.first_day;
    } else if (label == 19) {
        values_.last_day = day;
        // The first day follows when the new last day lies before it, and also when no first day
        // has been set, which gives a range of one day.
        if (day < values_.first_day || values_.first_day < kFirstAcceptedDay)
            values_.first_day = values_.last_day;
    }
}

void PlaylistEditing::clear_range() {
    // Back to the state of a new playlist: no range, all weekdays on, no exclusions.
    values_.first_day = values_.last_day = 0;
    for (int i = 0; i < kDayBoxes; ++i) set_day(i, i < 7);
}

void PlaylistEditing::visualizzaproprietaplaylist() {
    try {
        const playlist_header& h = header();
        values_.title = read_field(h.playlist_title);
        values_.subtitle = read_field(h.playlist_subtitle);
        const std::string name = read_field(h.playlist_name);
        // The first four characters of the name are the first and last hour: "0608" gives 6 and 8,
        // and "2530" is limited to 23 and 23.
        values_.first_hour = std::clamp(static_cast<int>(vb_val(mid(name, 1, 2))), 0, 23);
        values_.last_hour = std::clamp(static_cast<int>(vb_val(mid(name, 3, 2))), 0, 23);
        // Copied before the loop, because set_option rewrites the header's option word at each
        // step and would spoil the bits still to be read.
        const auto bits = static_cast<std::uint32_t>(h.playlist_options);
        for (int i = 0; i < kOptionBoxes; ++i)
            set_option(i, (bits & kOptionBits[static_cast<std::size_t>(i)]) != 0, false);
        values_.picture_file = playlist_picture(values_.title);
        // Minilists and m3u lists carry no day codes in their names, so their day boxes and range
        // stay as they were.
        if (values_.page != editor_page::minilists && name.find(".vornap") != std::string::npos)
            visualizzacalendarioplaylist(name);
    } catch (...) {
        log_procedure_error("visualizzaproprietaplaylist");
    }
}

void PlaylistEditing::visualizzacalendarioplaylist(std::string_view name) {
    // Weekday i has its letters at position 6 + 2i, the place verificaplaylist looks at; letter
    // case is ignored.
    for (int i = 0; i < 7; ++i)
        set_day(i, lower_ascii(mid(name, 6 + 2 * static_cast<std::size_t>(i), 2)) ==
                       lower_ascii(weekday_code(i)));
    for (int i = 7; i < kDayBoxes; ++i) {
        // Box 10 gives pair 1, choice 1, with its code expected at position 22. A caption code of
        // "--" does not tick a box.
        const int pair = (i - 7) / 2, box = (i - 7) % 2;
        const std::string code = pair_code(texts(), pair, box);
        set_day(i, code != "--" && mid(name, 20 + 2 * static_cast<std::size_t>(pair), 2) == code);
    }
    // Cleared first, so a name without a range does not keep the days of the playlist shown
    // before.
    values_.first_day = values_.last_day = 0;
    if (auto range = playlist_date_range(name)) {
        values_.first_day = range->first;
        values_.last_day = range->second;
    }
}

std::string PlaylistEditing::date_caption(std::int32_t day) {
    // Day 0, meaning no date, gives an empty caption.
    return day > 0 ? format_date_serial(day, "dddd dd mmmm yyyy") : std::string();
}

// ---- the file lists' menu ------------------------------------------------------------------------------

void PlaylistEditing::file_list_menu(int page, const std::vector<std::string>& selected) {
    // Pages above the generator have no menu, and neither does an empty selection.
    if (selected.empty() || page < editor_page::playlists || page > editor_page::generator) return;
    const LanguageTexts& t = texts();
    // The position of an entry is the number the menu answers with, so entries that do not apply
    // keep their "-" instead of being left out.
    std::vector<std::string> entries(9, "-");
    if (page != editor_page::minilists) {
        if (page != editor_page::playlists) entries[0] = t.text(463) + " Playlist";
        if (page != editor_page::archive) entries[2] = t.text(463) + " " + t.text(829);
        if (page != editor_page::generator) entries[4] = t.text(463) + " " + t.text(1393);
    }
    entries[6] = t.text(417);
    entries[8] = t.text(64);
    // The selection is captured by value because the operator may choose after this method has
    // returned.
    ports_.window.popup_menu(entries, [this, page, selected](int chosen) {
        guarded("elencoplaylist_tastodestro", [&] {
            switch (chosen) {
                case 0:
                    move_files(page, editor_page::playlists, selected, false);
                    break;
                case 2:
                    move_files(page, editor_page::archive, selected, false);
                    break;
                case 4:
                    move_files(page, editor_page::generator, selected, false);
                    break;
                case 6:
                    delete_files(page, selected);
                    break;
                default:
                    break;
            }
        });
    });
}

// Handles one name per call and then calls itself with the rest, because a question about an
// existing target interrupts the work. moved_any carries forward whether the lists need a refresh.
void PlaylistEditing::move_files(int page, int target_page, std::vector<std::string> names, bool moved_any) {
    if (page == target_page) return;
    if (names.empty()) {
        // Refreshed once at the end of the chain, and only if at least one file was moved.
        if (moved_any) refresh_file_lists();
        return;
    }
    const std::string name = list_file_name_part(names.front());
    names.erase(names.begin());
    const std::string source = editor_page_folder(page) + name;
    const std::string target = editor_page_folder(target_page) + name;
    // Captures copies of what it needs, as it may run long after this call, from the answer to a
    // question.
    auto move_one = [this, page, target_page, name, source, target, names, moved_any]() {
        std::error_code ec;
        std::filesystem::create_directories(editor_page_folder(target_page), ec);
        const bool moved = !name.empty() && copy_or_move_file(source, target, true, true, false) != 0;
        if (moved) {
            // The name is withdrawn under the old page's transfer kind and offered under the new
            // page's, since the two pages use different kinds.
            request_media_delete(name, editor_page_transfer_kind(page));
            ports_.uploads.offer_file(name, editor_page_transfer_kind(target_page));
        }
        move_files(page, target_page, names, moved_any || moved);
    };
    if (!name.empty() && file_is_there(target)) {
        const LanguageTexts& t = texts();
        ports_.questions.ask_with_buttons(target + kCrLf + kCrLf + t.text(290), t.text(544) + "|" + t.text(64),
                                   [this, move_one, target, page, target_page, names, moved_any](int answer) {
                                       // The first button allows replacing, and the existing
                                       // target must really be gone before the move. Any other
                                       // answer or a failed deletion skips this file and goes on
                                       // with the rest.
                                       if (answer == 11 && delete_file(target, true) == -1) {
                                           move_one();
                                       } else {
                                           move_files(page, target_page, names, moved_any);
                                       }
                                   });
        return;
    }
    move_one();
}

void PlaylistEditing::delete_files(int page, const std::vector<std::string>& names) {
    const LanguageTexts& t = texts();
    const std::string text =
        names.size() == 1 ? t.text(188) + kCrLf + names.front() + " ?"
                          : std::to_string(names.size()) + " " + t.text(296) + kCrLf + t.text(572) + " ?";
    ports_.questions.ask_yes_no(text, t.text(44), [this, page, names](bool yes) {
        if (!yes) return;
        bool any = false;
        for (const std::string& n : names) {
            const std::string name = list_file_name_part(n);
            if (name.empty()) continue;
            // A file that cannot be deleted does not stop the others, and no removal is requested
            // for it.
            if (delete_file(editor_page_folder(page) + name, true) == -1) {
                request_media_delete(name, editor_page_transfer_kind(page));
                any = true;
            }
        }
        if (any) refresh_file_lists();
    });
}

// ---- the expected start times' fields ------------------------------------------------------------------

std::string PlaylistEditing::date_tag() const {
    // An unset first day gives an empty tag, not "0".
    return values_.first_day > 0 ? std::to_string(values_.first_day) : std::string();
}

void PlaylistEditing::set_date_tag(const std::string& tag) {
    // Sets the first day alone; unlike set_range_day it does not adjust the last day.
    values_.first_day = static_cast<std::int32_t>(vb_val(tag));
}

std::string PlaylistEditing::start_hour_text() const { return std::to_string(values_.first_hour); }

// The second hour box holds the playlist's last hour: a playlist starts on the full hour.
std::string PlaylistEditing::start_minute_text() const { return "0"; }

void PlaylistEditing::set_total(const std::string& caption, const std::string& tag) {
    // Both texts are stored even without a view; only the caption is passed on to it.
    values_.total_caption = caption;
    values_.total_tag = tag;
    if (view_) view_->show_total(caption);
}

}  // namespace vorna
