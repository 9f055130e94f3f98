// Expected start times and real play lengths of the player and edit lists, the play window of an
// element about to be played, and the edit list's total length text.
//
// The rules read a few values of the studio's configuration block (StartTimeSettings) and, for the
// two list start times, the playlist editor's date, start hour and minute, selected page and total
// label (PlaylistEditorFields). Date-time values are OLE days; durations and cue times are f32
// seconds. Times are added in whole seconds, each length rounded to the nearest second (halves to the
// even second, as the studio's programs convert to whole numbers), so 512 additions never drift.
//
// Threading: user-interface thread only, where the element lists live; the render position and the
// break lookups handed in are only read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"

namespace vorna {

struct PlaylistServices;

// What the rules read of the studio configuration block.
struct StartTimeSettings {
    float overlap_seconds = 0;         // +12 subtracted from every ordinary element
    float default_fade_seconds = 0;    // +28
    std::int32_t max_song_length = 0;  // +100 seconds; 0 = no limit
    bool refrain_cut = false;          // +104
    std::uint8_t refrain_length = 0;   // +105 seconds
    std::int32_t voice_overlap = 0;    // +108 seconds; -61 = the voice's whole length
    bool whole_outro = false;          // +1449
    std::int32_t request_length = 0;   // +21192 assumed length of a random-song request
};
StartTimeSettings start_time_settings(const studio_settings_block& block);

// The playlist editor's controls that the list start times read and write: the tag of
// lbmostradata(18) (the playlist's day number), the texts of cborarioplaylist(0) and (1) (start hour
// and minute), the selected page of pltab (pages counted from 1) and the label lbclockdurataplaylist.
class PlaylistEditorFields {
public:
    virtual ~PlaylistEditorFields() = default;
    virtual std::string date_tag() const = 0;
    virtual void set_date_tag(const std::string& tag) = 0;
    virtual std::string start_hour_text() const = 0;
    virtual std::string start_minute_text() const = 0;
    virtual int selected_page() const = 0;
    virtual std::string total_caption() const = 0;
    virtual void set_total(const std::string& caption, const std::string& tag) = 0;
};

// The same fields kept in memory, until the playlist editor window exists (and in tests).
class EditorFieldValues final : public PlaylistEditorFields {
public:
    std::string date, hour, minute, caption, total_tag;
    int page = 1;
    int total_writes = 0;  // how often set_total ran

    std::string date_tag() const override { return date; }
    void set_date_tag(const std::string& tag) override { date = tag; }
    std::string start_hour_text() const override { return hour; }
    std::string start_minute_text() const override { return minute; }
    int selected_page() const override { return page; }
    std::string total_caption() const override { return caption; }
    void set_total(const std::string& c, const std::string& t) override {
        caption = c;
        total_tag = t;
        ++total_writes;
    }
};

// What calcola_oraprevista asks of the rest of the program.
struct StartTimeInputs {
    // Playing position of the podcast render mixer (card 16) in seconds; 0 when it does not exist.
    std::function<double()> render_position;
    // SequenzaTrovaDaOrario without a message: the break at that time of day, -1 when none.
    std::function<std::int32_t(std::int32_t time_of_day)> find_break;
    // sequence_duration: seconds of the break's elements valid on the day.
    std::function<float(std::int32_t break_index, std::int32_t day)> sequence_duration;
};

// The cue value a start or stop mode names: 1 Intro, 2 RefIn, 3 RefOut, 4 Outro; any other start mode
// means Start, any other stop mode End.
float start_mode_cue(const cue_points& c, int start_mode);
float stop_mode_cue(const cue_points& c, int stop_mode);

// Writes the element's real play length (+336) from its cue points, modes and neighbours. A voice
// element (play modes 3 and 4) spoken over the previous element shortens the previous element's
// duration (or lengthens it for a negative default overlap) and, with shift set, moves its own
// expected start as many seconds earlier. song_limit applies the maximum song length. Failures are
// logged "Error on dammiduratareale <error> - Lastsub:<step>".
void dammiduratareale(playout_element& element, playout_element& previous, const playout_element& next,
                      bool song_limit, bool shift, const StartTimeSettings& settings,
                      const LanguageTexts& texts);

// The edit list's total length as the label shows it: hours (no leading zeros) + "h:" + two-digit
// minutes + "m:" + two-digit seconds + "s" ("1h:05m:09s"); negative totals count as 0.
std::string playlist_total_text(std::int64_t seconds);

// The day number of the playlist editor's date tag: empty = today; a day before today or after
// 31 December 2099 (73050) is replaced by today and the tag corrected.
std::int32_t playlist_day(PlaylistEditorFields& editor);

// Recomputes both lists: durations (dammiduratareale) and the expected start (+4) of places 1..512 up
// to and including the first empty record (which receives the end time), the player list from the
// editor's start (".vornap" playlists of list 1) or today, plus the element being played and the
// render position; the edit list from today's midnight or, on pages 1 and 4, the editor's start, one
// day later when that lies before now; then the total label. Failures are logged "Error on
// calcola_oraprevista ..." and the elements keep what was written before.
void calcola_oraprevista(PlaylistTables state, PlaylistEditorFields& editor, const StartTimeInputs& inputs,
                         const StartTimeSettings& settings);

// Fixes the play window of an element about to be played: Start, End, fade-out, duration and possibly
// the start and stop modes.
struct TalkOver {
    float voice_end_mark = 0;  // the player's end mark of the voice, seconds
    float voice_position = 0;  // the voice channel's position in seconds (0 at 1 byte or less)
};
// talk_over is given when the element is the one being played in the player list, the voice channel
// is attached to a mixer and record 1 of the play history is in play mode 4.
void prepare_object_times(playout_element& element, const StartTimeSettings& settings,
                          const std::optional<TalkOver>& talk_over = std::nullopt);

// Keeps the fade-out in range: a fade-out whose tenfold rounds to -1, 0 or 1, lies above 10 or below
// -11 (or is not a number) becomes the default fade-out.
void normalise_fade_time(cue_points& cues, float default_fade_seconds);

// Installs the rules into the element lists' services: calcola_oraprevista (both lists, whichever list
// is asked for) and dammiduratareale, reading the studio settings and texts of state at each call.
// editor gives the playlist editor's fields (nullptr: none yet, the in-memory values are used).
void install_start_times(PlaylistServices& services, PlaylistTables state,
                         std::function<PlaylistEditorFields*()> editor, StartTimeInputs inputs);

}  // namespace vorna
