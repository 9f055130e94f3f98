// Fakes of the ports the playlists' models take, for the tests that make the models without the
// program. Each does what the program's part would not be there to do (nothing, an empty text, no
// media opened), and each call can be replaced: a test sets the member of the same name.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/playlists/element_lists.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "message_fakes.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/element_media.h"
#include "remote/audio/properties_text.h"
#include "remote/audio/recorder_windows.h"
#include "remote/main/main_pages.h"
#include "remote/media/ai_requests.h"
#include "remote/media/speech_windows.h"
#include "remote/playlists/description_texts.h"
#include "remote/playlists/expected_times.h"
#include "remote/playlists/minilist_lengths.h"
#include "remote/playlists/playlist_menu.h"
#include "remote/playlists/real_lengths.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/random_windows.h"
#include "remote/rotation/request_texts.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/chooser_requests.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/settings/program_window.h"
#include "remote/songs/csv_exports.h"
#include "remote/songs/song_covers.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_play_statistics.h"
#include "remote/songs/song_table_index.h"
#include "remote/songs/validity_calendar.h"
#include "remote/songs/video_site_import.h"
#include "remote/studiolink/remote_search_windows.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna::test {

// The overrides carry the port's names, but what a test sets are the shorter members they forward
// to: sound_header1 calls open, liberarisorseoggetto calls free_element, channel_live calls live.
// With the defaults no media opens and no handle counts as live or in the mixer, so code under
// test takes its path for an element without sound.
class FakeElementMedia final : public ElementMedia {
public:
    // sound_header1: non-zero when the media opened.
    std::function<std::int32_t(playout_element& e, std::uint32_t flags, bool no_search)> open =
        [](playout_element&, std::uint32_t, bool) { return std::int32_t{0}; };
    // Only a notification: the element is passed by reference and stays as it was, so a test that
    // expects cleared fields after freeing has to clear them in its own replacement.
    std::function<void(playout_element& e)> free_element = [](playout_element&) {};
    std::function<std::string(const playout_element& e)> stream_text = [](const playout_element&) {
        return std::string();
    };
    std::function<std::string(const playout_element& e)> source_name = [](const playout_element&) {
        return std::string();
    };
    // Live and in_mixer are separate answers and neither follows from open. A test whose open
    // returns non-zero must also set these two if the code then asks about the handle.
    std::function<bool(std::uint32_t handle)> live = [](std::uint32_t) { return false; };
    std::function<bool(std::uint32_t handle)> in_mixer = [](std::uint32_t) { return false; };
    std::function<void(std::uint32_t handle)> free = [](std::uint32_t) {};
    // The default is an empty optional, meaning there is no such output, which is different from
    // an output whose name is an empty text.
    std::function<std::optional<std::string>(int output)> output = [](int) { return std::optional<std::string>(); };

    // The tag_trailer pointer is dropped here: it is neither filled nor handed to open, so a
    // replacement cannot supply tags through it.
    std::int32_t sound_header1(playout_element& e, std::uint32_t flags, bool no_search, tag_trailer*) override {
        return open(e, flags, no_search);
    }
    void liberarisorseoggetto(playout_element& e) override { free_element(e); }
    std::string descrivistream(const playout_element& e) override { return stream_text(e); }
    std::string stream_source_name(const playout_element& e) override { return source_name(e); }
    bool channel_live(std::uint32_t handle) override { return live(handle); }
    bool channel_in_mixer(std::uint32_t handle) override { return in_mixer(handle); }
    void free_stream(std::uint32_t handle) override { free(handle); }
    // Calling a std::function is allowed in a const method, and a replacement may still change
    // what it captured, for example to count the calls.
    std::optional<std::string> output_name(int n) const override { return output(n); }
};

// Four calls can be watched: upload_list_add, offer_file, start_playlist_transfer and
// request_media_delete reach added, offered, list_transfer and deleted. The other overrides do
// nothing, so a test cannot notice through this fake that they were called.
class FakeUploads final : public StudioUploads {
public:
    // By default an upload leaves only a log line, such as "Not queued for the studio: a.mp3 -
    // kind 2" for path a.mp3 and kind 2. Nothing is stored, so a test that checks uploads replaces
    // this member with one that collects them.
    std::function<void(const std::string& path, int kind)> added = [](const std::string& path, int kind) {
        write_debug_log("Not queued for the studio: " + path + " - kind " + std::to_string(kind));
    };
    std::function<void(const std::string& path, int kind)> offered = [](const std::string&, int) {};
    std::function<void(const std::string& name, int kind)> deleted = [](const std::string&, int) {};
    std::function<void(int code)> list_transfer = [](int) {};

    void upload_list_add(const std::string& path, int kind) override { added(path, kind); }
    void upload_list_remove(const std::string&) override {}
    // Stays false even after upload_list_add, because the fake keeps no list.
    bool upload_list_exists() override { return false; }
    void offer_file(const std::string& path, int kind) override { offered(path, kind); }
    void request_file(const std::string&, int) override {}
    void request_announcement(int, const std::string&, const std::string&) override {}
    void start_random_file_transfer(int) override {}
    void start_playlist_transfer(int code) override { list_transfer(code); }
    void stop_song_transfer() override {}
    void start_song_transfer(int) override {}
    // The last number is not passed on: deleted sees the name and the kind only.
    void request_media_delete(const std::string& name, int kind, int) override { deleted(name, kind); }
};

// Stands in for the operator's stop button through one flag. Since progress_shown stays false even
// after show_progress, code that asks whether progress is on screen gets the same answer before,
// during and after its work.
class FakeProgress final : public OperatorProgress {
public:
    // A test sets this to true to have the work stop. It stays set until clear_stop_request, so
    // work that clears old requests when it starts also wipes a stop set beforehand; such a test
    // must set it during the work, for example from another fake's replaced call.
    bool stop = false;
    void show_progress(const std::string&, const std::string&, bool) override {}
    void set_progress_label(const std::string&) override {}
    void set_progress_value(int, int) override {}
    void hide_progress() override {}
    bool progress_shown() const override { return false; }
    bool stop_requested() const override { return stop; }
    void clear_stop_request() override { stop = false; }
};

// Questions nobody answers: No, dismissed, no menu entry chosen.
class FakeQuestions final : public OperatorQuestions {
public:
    // The default answers inside the call: then(false) has already run when ask_yes_no returns.
    // Callers therefore see the continuation on their own stack, before the statement after the
    // question.
    std::function<void(const std::string& text, const std::string& title, std::function<void(bool)> then)> yes_no =
        [](const std::string& text, const std::string&, std::function<void(bool)> then) {
            write_debug_log("Question not asked: " + text);
            // An empty std::function throws bad_function_call when called, so a question asked
            // without a continuation is only logged.
            if (then) then(false);
        };
    // Like yes_no, this answers before it returns, here with the number 2 whatever the button text
    // says. A test that needs another choice replaces the member and calls then with its own
    // number.
    std::function<void(const std::string& text, const std::string& buttons, std::function<void(int)> then)> buttons =
        [](const std::string& text, const std::string&, std::function<void(int)> then) {
            write_debug_log("Question not asked: " + text);
            if (then) then(2);
        };
    // Not tied to the two questions: asking one does not make question_open true, since the
    // defaults have already answered by the time the call returns. A test of a waiting question
    // sets this itself.
    std::function<bool()> open = [] { return false; };
    void ask_yes_no(const std::string& text, const std::string& title, std::function<void(bool)> then) override {
        // The continuation is moved along rather than copied, so a replacement receives it and may
        // keep it to answer later, which is how a test can imitate an operator who takes time.
        yes_no(text, title, std::move(then));
    }
    void ask_with_buttons(const std::string& text, const std::string& b, std::function<void(int)> then) override {
        buttons(text, b, std::move(then));
    }
    bool question_open() const override { return open(); }
};

// A main window that is not there: no owner, no menu entry chosen.
class FakeProgramWindow final : public ProgramWindow {
public:
    // The default reports -1 at once, before popup_menu returns. A test that picks an entry
    // replaces this, can check the offered entries, and calls then with the number it wants.
    std::function<void(const std::vector<std::string>& entries, std::function<void(int)> then)> menu =
        [](const std::vector<std::string>&, std::function<void(int)> then) {
            if (then) then(-1);
        };
    // Null is a valid parent in Qt and stands for no parent, so code that only hands this on to a
    // new widget still works; code that calls methods on it must check first.
    QWidget* owner_window() override { return nullptr; }
    void popup_menu(const std::vector<std::string>& entries, std::function<void(int)> then) override {
        menu(entries, std::move(then));
    }
};

// Only the genre text can be replaced. The default genre is empty, so a described request shows no
// genre unless the test provides one.
class FakeRequestTexts final : public RequestTexts {
public:
    std::function<std::string(const playout_element& e)> genre = [](const playout_element&) { return std::string(); };
    std::string descrivigenere(const playout_element& e) const override { return genre(e); }
    // Gives the bare number, so mode 3 becomes "3". The text thus stays the same in any language
    // and still tells modes apart.
    std::string random_mode_text(int mode) const override { return std::to_string(mode); }
};

// The number lookups answer with an empty text for any number, including ones out of range, and do
// no range check of their own. A replacement that reads a table has to check the number itself.
class FakeDescriptionTexts final : public DescriptionTexts {
public:
    std::function<std::string(int)> language = [](int) { return std::string(); };
    std::function<std::string(int)> card_channels = [](int) { return std::string(); };
    std::function<std::string(int)> agenda = [](int) { return std::string(); };
    std::function<std::string(int)> url_info = [](int) { return std::string(); };
    std::function<std::string(int)> voice = [](int) { return std::string(); };
    // The answer of last_voice, kept apart from the names: with voices set to 2, voice_name still
    // returns empty texts until voice is replaced too.
    int voices = 0;
    std::function<int(const playout_element&)> buffer = [](const playout_element&) { return 0; };

    std::string song_language_name(int n) override { return language(n); }
    std::string card_channels_text(int n) override { return card_channels(n); }
    std::string agenda_entry_text(int n) override { return agenda(n); }
    std::string url_info_text(int n) override { return url_info(n); }
    std::string voice_name(int n) override { return voice(n); }
    int last_voice() override { return voices; }
    int stream_buffer_percent(const playout_element& e) override { return buffer(e); }
};

// One replaceable text for an element; the empty default adds nothing to whatever is built from
// it.
class FakePropertiesText final : public PropertiesText {
public:
    std::function<std::string(const playout_element&)> text = [](const playout_element&) { return std::string(); };
    std::string descrivi_proprieta(const playout_element& e) override { return text(e); }
};

// Computes nothing: calcola_oraprevista only reports the list number, and the expected times
// stored in the elements stay as they are. PlaylistModels uses it for the rules "none" for that
// reason.
class FakeExpectedTimes final : public ExpectedTimes {
public:
    std::function<void(int list)> computed = [](int) {};
    // Zero whatever the list holds, so sums built on it show no playing time, even for a filled
    // list.
    std::function<std::int32_t(int list)> seconds = [](int) { return 0; };
    void calcola_oraprevista(int list) override { computed(list); }
    std::int32_t list_seconds(int list) override { return seconds(list); }
};

class FakeRealLengths final : public RealLengths {
public:
    // The element and its previous one are both writable, because a length may depend on and
    // change its neighbour; the default changes neither. The last two arguments are song_limit and
    // then shift; both are bool, so a replacement that swaps them still compiles.
    std::function<void(playout_element& e, playout_element& previous, const playout_element& next, bool, bool)> set =
        [](playout_element&, playout_element&, const playout_element&, bool, bool) {};
    void dammiduratareale(playout_element& e, playout_element& previous, const playout_element& next,
                          bool song_limit, bool shift) override {
        set(e, previous, next, song_limit, shift);
    }
};

// An element described by its file name (or, without one, its title).
class NameDescriber final : public ElementDescriber {
public:
    ElementDescription descrivioggetto(playout_element& e) override {
        // Only line_text is filled below; the other fields keep what a new ElementDescription
        // starts with.
        ElementDescription d;
        d.line_text = read_field(e.file_name);
        // The title is read only when the file name is empty. With file name "f1.mp3" and title
        // "News" the line is "f1.mp3"; without the file name it is "News"; without both it stays
        // empty.
        if (d.line_text.empty()) d.line_text = read_field(e.title);
        return d;
    }
};

// By default a text comes back unchanged, placeholders included. The default expand_at goes
// through expand, so replacing expand changes both methods, while replacing expand_at touches only
// the one with a place. That default captures this object's address, so a copy of the fake would
// still call the expand of the object it was copied from.
class FakePlaceholders final : public PlaceholderTexts {
public:
    // Makes an own string from the view, so the result stays valid after the caller's text is
    // gone.
    std::function<std::string(std::string_view text, double reference)> expand = [](std::string_view t, double) {
        return std::string(t);
    };
    // The same for a place of a list (the podcast's render list, a speech job); default: expand.
    std::function<std::string(std::string_view text, int place, double reference)> expand_at =
        [this](std::string_view t, int, double reference) { return expand(t, reference); };
    std::string expand_placeholders(std::string_view text, double reference) override { return expand(text, reference); }
    std::string expand_placeholders_at(std::string_view text, int place, double reference) override {
        return expand_at(text, place, reference);
    }
};

// Every rule admits every day.
class FakeCalendar final : public ValidityCalendar {
public:
    // The port answers with a number, not a bool; 1 admits the day. Neither the rule nor the day
    // is looked at, so even an expired rule passes until a test replaces this.
    std::function<std::int32_t(const validity_rule&, std::int32_t day)> check = [](const validity_rule&, std::int32_t) {
        return 1;
    };
    std::int32_t check_calendario(const validity_rule& rule, std::int32_t day) override { return check(rule, day); }
    std::string validity_rule_text(const validity_rule&) override { return {}; }
};

// A random-file request keeps its stored length.
class StoredLengthDraw final : public RandomDraw {
public:
    // Reading the stored duration without touching the element keeps results repeatable: no random
    // number and no folder content takes part. A replacement may also write to the element, as it
    // gets a reference.
    std::function<float(playout_element& e, int mode)> draw = [](playout_element& e, int) { return e.duration; };
    float genera_casuale(playout_element& e, int mode) override { return draw(e, mode); }
    // Does not go through draw. It calls done before returning, with 0 and the element as it came,
    // so done must be callable and whatever it uses must be ready before the draw is asked for.
    void draw_random_file(const playout_element& e, DrawDone done) override { done(0, e); }
};

class FakeStatistics final : public SongPlayStatistics {
public:
    // Nothing is counted by default, so playing or reading elements leaves no statistics behind; a
    // test that checks them collects the element and kind here.
    std::function<void(const playout_element& e, std::int32_t kind)> counted = [](const playout_element&,
                                                                                  std::int32_t) {};
    void aggiornastatcanzone(const playout_element& e, std::int32_t kind) override { counted(e, kind); }
};

class FakePages final : public MainPages {
public:
    // The requested pages in order, repeats included. After show_page(3) and show_page(3) it holds
    // 3 twice, while shown_page still answers 0.
    std::vector<int> shown;
    void show_page(int page) override { shown.push_back(page); }
    int shown_page() const override { return 0; }
    void maintab_Change() override {}
};

// The rotation turns no request into a song.
class NoSongRotation final : public SongRotation {
public:
    std::int32_t CanzoneTrasformaGenere(int, int, int) override { return 0; }
    std::int32_t count_matching_songs(int, int, const playout_element&) override { return 0; }
    void revert_rotation_song(playout_element&) override {}
    void revert_rotation(int) override {}
    // Finishes at once by calling done(0) before returning, so code waiting for the rotation goes
    // on without an event loop. The list number is ignored and no element is changed.
    void fill_rotation(int, std::function<void(int)> done) override { done(0); }
    void set_play_history(std::span<const playout_element>) override {}
    void count_songs() override {}
    std::int32_t current_hour() const override { return 0; }
};

// The two answers are independent: free_song_index stays 0 even when last is replaced to report
// used songs.
class FakeSongIndex final : public SongTableIndex {
public:
    std::function<std::int32_t()> last = [] { return std::int32_t{0}; };
    std::int32_t free_song_index() const override { return 0; }
    std::int32_t last_used_song_index() const override { return last(); }
};

class FakeCsvExports final : public CsvExports {
public:
    // One entry for each requested export window, holding the list number; no file is written.
    std::vector<int> built;
    void build_csv_export_window(int list) override { built.push_back(list); }
};

// Says "no cover" in both forms the port has: an empty path from the lookups, and false from the
// extraction, which creates no file.
class NoCovers final : public SongCovers {
public:
    std::string dammi_copertina(playout_element&, bool) override { return {}; }
    std::string dammi_copertinadatag(const playout_element&) override { return {}; }
    bool estrai_copertina(const std::string&, const std::string&) override { return false; }
};

// Stays unconnected whatever is set, while the login level and name are plain values a test can
// change. This allows checks of what a login may do without any link to a studio.
class FakeConnection final : public StudioConnection {
public:
    std::int32_t level = 0;
    std::string name;
    bool connected() const override { return false; }
    void tcp_close(int) override {}
    // Returns no value at all rather than an empty list, so callers must test the optional before
    // using it.
    std::optional<std::vector<std::string>> mirror_at_login() const override { return std::nullopt; }
    std::int32_t login_level() const override { return level; }
    std::string login_name() const override { return name; }
};

// A pre-listen window without a window: it opens nothing and shows nothing; a test overrides what it
// watches (apri_preascolto, show_prelisten_page, ...).
class QuietPrelistenWindow : public PrelistenWindow {
public:
    // There is no widget behind this class, so callers of window() must cope with null.
    QWidget* window() override { return nullptr; }
    void apri_preascolto(const playout_element&, int) override {}
    void show_prelisten_cover(const std::string&) override {}
    void draw_cue_markers() override {}
    void lookup_shortcut() override {}
    void play_shortcut() override {}
    void show_stream_title(const std::string&) override {}
    void composers_received(int) override {}
    void enable_composer_lookup() override {}
    void show_prelisten_page(int) override {}
    bool midstream_page_shown() override { return false; }
    void set_midstream_text(const std::string&) override {}
    void imgmidstream_KeyPress(int, int) override {}
    void save_before_offer(const std::string&) override {}
};

// The windows and parts the playlist menu opens: each records its name (and what it got) in opened.
class MenuWindowsRecorder : public ChooserRequests,
                                  public FolderDirectory,
                                  public MinilistLengths,
                                  public RandomWindows,
                                  public SpeechWindows,
                                  public SongListRefresh,
                                  public PlaylistWindows,
                                  public RecorderWindows,
                                  public VideoSiteImport,
                                  public QuietPrelistenWindow,
                                  public AudioEditing,
                                  public AiRequests,
                                  public RemoteSearchWindows {
public:
    // One list shared by all the ports, so it also shows the order of calls across them. Tests
    // compare these texts, so changing the wording or the spacing of an entry breaks them. Calls
    // overridden with an empty body leave no entry here.
    std::vector<std::string> opened;
    std::string result;  // the file dialog's result

    // Answers 1 at once, whether result is filled or not, so a test sets result before it triggers
    // the dialog. A request titled "Open" with parameter 5 is recorded as "dialog Open 5".
    int select_and_open_file(const CommonDialog& request, std::intptr_t parameter) override {
        opened.push_back("dialog " + request.dialog_title + " " + std::to_string(parameter));
        return 1;
    }
    std::string dialog_result() const override { return result; }
    // Records the start folder only. No choice is reported back, so a test that continues after
    // the choice must deliver it itself.
    void choose_folder(std::intptr_t, const std::string& start, const std::string&) override {
        opened.push_back("folder chooser " + start);
    }
    // Of the four texts only the start folder is kept; the others and the flags cannot be checked
    // through opened.
    void choose_files(std::intptr_t, const std::string&, const std::string& start, const std::string&,
                      const std::string&, std::uint32_t) override {
        opened.push_back("file chooser " + start);
    }
    std::string find_in_folder_list(const std::string&) override { return {}; }
    void percorsi_carica(const std::string&) override {}
    void aggiorna_percorsi(const std::string& folder) override { opened.push_back("folder " + folder); }
    void percorsi_salva() override {}
    // Records the name and answers 0, so a mini list adds no length to whatever asked.
    std::int32_t minilist_length(const std::string& name, double) override {
        opened.push_back("minilist " + name);
        return 0;
    }
    void build_sceltacasuali_window() override { opened.push_back("build_sceltacasuali_window"); }
    void build_frmcanzonecasuale_window() override { opened.push_back("build_frmcanzonecasuale_window"); }
    void build_formspeech_window() override { opened.push_back("build_formspeech_window"); }
    void speech_window_buttons(int) override {}
    // The timer calls leave no entry, so a test sees the refresh itself through
    // aggiornalistacanzoni_Timer but not the pausing around it.
    void stop_song_list_timer() override {}
    void restart_song_list_timer() override {}
    void aggiornalistacanzoni_Timer() override { opened.push_back("aggiornalistacanzoni_Timer"); }
    void dimmievento() override { opened.push_back("dimmievento"); }
    // The file name is copied into the entry at the time of the call, so later changes to the
    // element do not alter what was recorded.
    void open_properties_window(const std::string& title, const playout_element& e) override {
        opened.push_back("properties " + title + " " + read_field(e.file_name));
    }
    void disable_list_view(int list) override { opened.push_back("disable " + std::to_string(list)); }
    void crea_form_registratoremanuale(playout_element& e) override {
        opened.push_back("recorder " + read_field(e.file_name));
    }
    void build_youtube_playlist_window() override { opened.push_back("build_youtube_playlist_window"); }
    void build_youtube_download_window() override {}
    QWidget* window() override { return nullptr; }
    // Replaces the silent version inherited from QuietPrelistenWindow. The numbers are the origin
    // list, the origin place and autoplay, in that order: f1.mp3 from list 0, place 3, with
    // autoplay 1 gives "prelisten f1.mp3 0 3 1".
    void apri_preascolto(const playout_element& e, int autoplay) override {
        opened.push_back("prelisten " + read_field(e.file_name) + " " + std::to_string(e.origin_list) + " " +
                         std::to_string(e.origin_place) + " " + std::to_string(autoplay));
    }
    // Answers true although no editor starts, so the caller goes on as after a successful call.
    bool edit_in_audio_editor(const playout_element& e) override {
        opened.push_back("audio editor " + read_field(e.file_name));
        return true;
    }
    void AI_Richiesta(const playout_element& e) override { opened.push_back("AI " + read_field(e.file_name)); }
    void show_remote_search_window() override { opened.push_back("remote search"); }
    void show_remote_folders_window(int, const std::string&) override {}
};

}  // namespace vorna::test
