// What the podcast renderer's model works on and through: the slices of the program's state, the
// element lists' operations, the commercial breaks and list files, the rotation's ports, the outside
// services (media, the studio's downloads, messages, placeholders, announcements, speech, the
// multi-voice file), a clock and a random source. PodcastContext joins them and gives the small list
// operations the render list and the breaks share.
//
// The render list is element list 0: slot 0 holds the element on air, places 1..512 the elements to
// come, an element of kind 0 ends the list.
//
// Clock: the renderer reads its dates ("today", "now") from the clock it is given. The element lists
// and the breaks it calls read the program's clock (app_clock()); a test installs the same clock for
// both.
//
// Threading contract: user-interface thread only, like the element lists and the tables it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/random_source.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/list_tables.h"
#include "remote/records/element_record.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"

namespace vorna {

class ElementMedia;
class Playlists;
class PlaylistFiles;
class RandomDraw;
class SongRotation;

// The slices the renderer changes or reads.
struct PodcastTables {
    ElementListTables& lists;  // list 0, the render list; element template 0, the empty element
    BreakTables& breaks;       // expected durations and sequence-used entries; the liner sets
    const SettingsState& config;
    SongTables& archive;   // the songs (read; the refrain test takes the table as it is)
    RandomTables& random;  // a category's last play given back

    template <class State>
    static PodcastTables of(State& state) {
        return {state.lists, state.breaks, state.config, state.archive, state.random};
    }
};

// The program's parts the renderer works through. rotation and draw may be missing (a render list of
// its own, without them): a request then cannot be turned into a song or file, which is logged once and
// leaves the request out.
struct PodcastParts {
    Playlists& lists;          // oggetto_inserisci, oggetto_cancella, descrivioggetto, the start times
    CommercialBreaks& breaks;  // the break at a time, its valid items, liners and event element
    PlaylistFiles& files;      // load_minilist, check_minilist
    ElementMedia& media;       // the streams of the list's elements
    SongRotation* rotation = nullptr;
    RandomDraw* draw = nullptr;
};

// What the renderer asks of the rest of the program. Every member has a default that works without
// that part (noted at each).
struct PodcastServices {
    PodcastServices();

    // sound_header1: opens and measures the element's media (no_search: only its own folder); true
    // when it opened. Default: nothing opens.
    std::function<bool(playout_element& element, std::uint32_t flags, bool no_search)> sound_header1;
    // Whether the file of a media file or minilist is on this computer. Default: the stored folder
    // and name (a minilist: the playlist folder) name an existing file.
    std::function<bool(const playout_element& element)> media_is_local;

    // The studio's downloads: request_file (name, transfer kind), whether a transfer runs, the download
    // progress window (made ready for a wait, shown, closed by the operator). Defaults: logged; no
    // transfer; nothing; hidden; not closed.
    std::function<void(const std::string& name, int kind)> request_file;
    std::function<bool()> transfers_busy;
    std::function<void()> reset_download_window;
    std::function<bool()> download_window_visible;
    std::function<bool()> download_cancelled;
    // Runs a step after some milliseconds (the download wait's checks). Default: empty, a wait then
    // ends at once.
    std::function<void(int ms, std::function<void()> step)> after;

    // The message window (kind 0 an error). Default: the debug log.
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    // The text with its %placeholders% expanded for a place of list 0 (-1: none) and a date-time.
    // Default: unchanged.
    std::function<std::string(std::string_view text, int place, double reference)> expand_placeholders;
    // The podcast panel shows that the list is being expanded (language text 1215). Default: nothing.
    std::function<void(const std::string& text)> show_expanding;

    // pick_song_announcement (flag 0): turns a copy of a song into the song's announcement file; true
    // when it did. Default: no announcement.
    std::function<bool(playout_element& song_copy)> pick_song_announcement;
    // Generates the speech audio of a speech element at a place; true when the element can play.
    // Default: no speech.
    std::function<bool(playout_element& element, int place)> generate_speech;
    // The speech of the element on air made now (place 0): true when the request started; done then
    // runs later, on the user-interface thread, with whether the audio file was written (the element
    // names it). Empty: a speech element on air is not played.
    std::function<bool(playout_element& element, std::function<void(bool written)> done)> speak_now;
    // Opens the sound of a stream element (an internet stream, the studio's live audio) as a decoding
    // stream; done runs later, on the user-interface thread, with the stream, or 0 when it could not
    // be reached in the network's time-out (the reason was shown). Empty: no stream opens.
    std::function<void(const playout_element& element, std::function<void(std::uint32_t stream)> done)>
        open_stream;
    // multi_voice_file: adds a voice element to the multi-voice file; the last part finishes the file
    // and points the element at it. False when the part cannot be added. Default: false.
    std::function<bool(playout_element& part, bool last)> multi_voice_part;
    // WM_APP_SEQUENCE_USED to the main window. Default: posted through the program's message sink.
    std::function<void()> sequence_used;
};

// The element text descrivioggetto gives.
struct PodcastText {
    std::string line;
    std::string extra;
};

class PodcastContext {
public:
    PodcastContext(PodcastTables tables, PodcastParts parts, const Clock& clock, RandomSource& random,
                   PodcastServices services = {});
    PodcastContext(const PodcastContext&) = delete;
    PodcastContext& operator=(const PodcastContext&) = delete;

    PodcastTables& tables() { return tables_; }
    PodcastParts& parts() { return parts_; }
    PodcastServices& services() { return services_; }
    RandomSource& random() { return random_; }

    double now() const { return clock_.now(); }
    std::int64_t monotonic_ms() const { return clock_.monotonic_ms(); }
    std::int32_t today() const;
    std::string text(int n) const;  // language text n, trimmed

    // Slot 0..513 of list 0 (any other number gives slot 513, the spare record).
    playout_element& at(int place);
    // The first empty place of 1..512 (513 when the list is full).
    int end_place();
    // oggetto_inserisci into list 0. A full list (place 512 taken) refuses the element with a log
    // line instead of pushing its last element out; false then, and for an element of kind 0.
    bool insert(int place, const playout_element& element);
    // oggetto_cancella of list 0.
    void remove(int place);
    // calcola_oraprevista and display_playlist of list 0.
    void recompute_times();
    void display();
    // The audio engine through the element lists' services: every stream of the element freed
    // (liberarisorseoggetto) and its handles cleared; the element's own stream freed (an element in
    // play mode 6 plays without it); whether a stream is plugged into a mixer.
    void free_element(playout_element& element);
    void free_own_stream(playout_element& element);
    bool in_mixer(std::uint32_t handle);
    // descrivioggetto of a copy of the element.
    PodcastText describe(const playout_element& element);
    // check_calendario of today.
    bool valid_today(const validity_rule& rule) const;
    // The element's file name with its placeholders expanded.
    std::string expanded(std::string_view text, int place, double reference) const;
    void message(const std::string& title, const std::string& text);

    // Writes the line to the debug log the first time it is given (a fault of the same input met
    // again on every scan and every render is logged once).
    void log_once(const std::string& line);

private:
    PodcastTables tables_;
    PodcastParts parts_;
    const Clock& clock_;
    RandomSource& random_;
    PodcastServices services_;
    std::vector<std::string> logged_;
};

// A random-file request drawn from a category (kind 4, item flag "drawn", category 1..5000); kept
// counts the ones marked to be kept too.
bool is_drawn_random_file(const playout_element& e, bool also_kept = true);
// The event code of an event element: its sub-type, or the code of its name when that is 0.
std::int32_t event_code_of(const playout_element& e, const LanguageTexts& texts);

}  // namespace vorna
