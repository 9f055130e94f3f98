// What the podcast renderer's model works on and through: the slices of the program's state, the
// element lists' operations, the commercial breaks and list files, the rotation's ports, the ports of
// the other parts (media, the studio's downloads, messages, placeholders, announcements, speech,
// streams), a clock and a random source. PodcastContext joins them and gives the small list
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
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/random_source.h"
#include "remote/media/media_tables.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/element_describer.h"
#include "remote/playlists/list_tables.h"
#include "remote/records/element_record.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"

namespace vorna {

class DelayedSteps;
class DownloadProgress;
class ElementMedia;
class OperatorMessages;
class PlaceholderTexts;
class Playlists;
class PlaylistFiles;
class RandomDraw;
class SongAnnouncements;
class SongRotation;
class SpeechGenerator;
class StreamOpening;
class StudioFileRequests;
class StudioSideSlots;

// The slices the renderer changes or reads.
struct PodcastTables {
    ElementListTables& lists;  // list 0, the render list; element template 0, the empty element
    BreakTables& breaks;       // expected durations and sequence-used entries; the liner sets
    const SettingsState& config;
    SongTables& archive;   // the songs (read; the refrain test takes the table as it is)
    RandomTables& random;  // a category's last play given back
    const MediaTables& media;  // the stream URL table (a stream element's entry)

    template <class State>
    static PodcastTables of(State& state) {
        return {state.lists, state.breaks, state.config, state.archive, state.random, state.media};
    }
};

// The program's parts the renderer works through. rotation and draw may be missing (a render list of
// its own, without them): a request then cannot be turned into a song or file, which is logged once and
// leaves the request out.
struct PodcastParts {
    Playlists& lists;          // oggetto_inserisci, oggetto_cancella, descrivioggetto, the start times
    CommercialBreaks& breaks;  // the break at a time, its valid items, liners and event element
    PlaylistFiles& files;      // load_minilist, check_minilist
    ElementMedia& media;       // sound_header1 and the streams of the list's elements
    SongRotation* rotation = nullptr;
    RandomDraw* draw = nullptr;
};

// The other parts of the program the renderer works through.
struct PodcastPorts {
    StudioFileRequests& requests;      // request_file: what this computer lacks, asked of the studio
    const StudioSideSlots& transfers;  // transfers_busy: whether a transfer of the studio runs
    DownloadProgress& downloads;       // the download window: made ready for a wait, shown, closed
    DelayedSteps& steps;               // the download wait's checks
    OperatorMessages& messages;        // the message window
    PlaceholderTexts& placeholders;    // a text's %placeholders% for a place of list 0
    SongAnnouncements& announcements;  // pick_song_announcement (flag 0) of a copy of a song
    // A speech element's audio: made ahead for a place of the list, and for the element on air
    // (place 0) with done later, on the user-interface thread, saying whether the file was written.
    SpeechGenerator& speech;
    // A stream element's sound (an internet stream, the studio's live audio) as a decoding stream;
    // 0 when it could not be reached in the network's time-out (the reason was shown).
    StreamOpening& streams;
};

// Whether the file of a media file or minilist is on this computer: the stored folder and name (a
// minilist: the playlist folder) name an existing file.
bool media_is_local(const playout_element& element);

class PodcastContext {
public:
    PodcastContext(PodcastTables tables, PodcastParts parts, PodcastPorts ports, const Clock& clock,
                   RandomSource& random);
    PodcastContext(const PodcastContext&) = delete;
    PodcastContext& operator=(const PodcastContext&) = delete;

    PodcastTables& tables() { return tables_; }
    PodcastParts& parts() { return parts_; }
    PodcastPorts& ports() { return ports_; }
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
    // The audio engine's media (ElementMedia): every stream of the element freed
    // (liberarisorseoggetto) and its handles cleared; the element's own stream freed (an element in
    // play mode 6 plays without it); whether a stream is plugged into a mixer.
    void free_element(playout_element& element);
    void free_own_stream(playout_element& element);
    bool in_mixer(std::uint32_t handle);
    // descrivioggetto of a copy of the element (texts, picture and colours).
    ElementDescription describe(const playout_element& element);
    // sound_header1 of the element's media (no_search: only its own folder); true when it opened.
    bool open_media(playout_element& element, std::uint32_t flags, bool no_search = false);
    // check_calendario of today.
    bool valid_today(const validity_rule& rule) const;
    // The element's file name with its placeholders expanded.
    std::string expanded(std::string_view text, int place, double reference) const;
    // The message window (kind 0 an error).
    void message(const std::string& title, const std::string& text, int kind = 0);

    // Writes the line to the debug log the first time it is given (a fault of the same input met
    // again on every scan and every render is logged once).
    void log_once(const std::string& line);

private:
    PodcastTables tables_;
    PodcastParts parts_;
    const Clock& clock_;
    RandomSource& random_;
    PodcastPorts ports_;
    std::vector<std::string> logged_;
};

// A random-file request drawn from a category (kind 4, item flag "drawn", category 1..5000); kept
// counts the ones marked to be kept too.
bool is_drawn_random_file(const playout_element& e, bool also_kept = true);
// The event code of an event element: its sub-type, or the code of its name when that is 0.
std::int32_t event_code_of(const playout_element& e, const LanguageTexts& texts);

}  // namespace vorna
