// Expected start times and real play lengths of the player and edit lists, the play window of an
// element about to be played, and the edit list's total length text.
//
// The rules read a few values of the studio's configuration block (StartTimeSettings) and, for the
// two list start times, the playlist editor's date, start hour and minute, selected page and total
// label (PlaylistEditorFields) and the commercial breaks' lengths (BreakLengths). ListStartTimes and
// StudioLengths give the rules to the element lists as their ExpectedTimes and RealLengths. Date-time
// values are OLE days; durations and cue times are f32 seconds. Times are added in whole seconds, each length rounded to the nearest second (halves to the
// even second, as the studio's programs convert to whole numbers), so 512 additions never drift.
//
// Threading: user-interface thread only, where the element lists live; the render position and the
// break lookups handed in are only read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_lengths.h"
#include "remote/playlists/expected_times.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/playlists/real_lengths.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"

namespace vorna {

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
// and minute), the selected page of pltab (pages counted from 1) and the label lbclockdurataplaylist
// with its tag (whole seconds).
class PlaylistEditorFields {
public:
    virtual ~PlaylistEditorFields() = default;
    virtual std::string date_tag() const = 0;
    virtual void set_date_tag(const std::string& tag) = 0;
    virtual std::string start_hour_text() const = 0;
    virtual std::string start_minute_text() const = 0;
    virtual int selected_page() const = 0;
    virtual std::string total_caption() const = 0;
    virtual std::string total_seconds_tag() const = 0;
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
    std::string total_seconds_tag() const override { return total_tag; }
    void set_total(const std::string& c, const std::string& t) override {
        caption = c;
        total_tag = t;
        ++total_writes;
    }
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
// playing position of the podcast render mixer (render_position seconds; 0 when it does not play);
// the edit list from today's midnight or, on pages 1 and 4, the editor's start, one day later when
// that lies before now, a commercial break taking its length on its day from breaks (nullptr: the
// stored length); then the total label. Failures are logged "Error on calcola_oraprevista ..." and
// the elements keep what was written before.
void calcola_oraprevista(PlaylistTables state, PlaylistEditorFields& editor, BreakLengths* breaks,
                         double render_position, const StartTimeSettings& settings);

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

// dammiduratareale on the studio's configuration block and texts, read at each call.
class StudioLengths final : public RealLengths {
public:
    explicit StudioLengths(const SettingsState& config) : config_(config) {}
    void dammiduratareale(playout_element& element, playout_element& previous, const playout_element& next,
                          bool song_limit, bool shift) override;

private:
    const SettingsState& config_;
};

// calcola_oraprevista of the program's lists on the studio's configuration block (read at each
// call), the commercial breaks and the playlist editor's fields. No podcast render plays while the
// lists are computed.
class ListStartTimes final : public ExpectedTimes {
public:
    ListStartTimes(PlaylistTables state, BreakLengths& breaks) : state_(state), breaks_(breaks) {}
    // The playlist editor's fields once the editor exists (nullptr: values kept in memory).
    void set_editor(PlaylistEditorFields* editor) { editor_ = editor; }

    void calcola_oraprevista(int list) override;
    std::int32_t list_seconds(int list) override;

private:
    PlaylistEditorFields& editor() { return editor_ ? *editor_ : memory_; }

    PlaylistTables state_;
    BreakLengths& breaks_;
    PlaylistEditorFields* editor_ = nullptr;
    EditorFieldValues memory_;
};

}  // namespace vorna
