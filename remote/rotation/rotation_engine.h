// The song rotation: turning a random-song request of an element list into a song of the archive
// (CanzoneTrasformaGenere) under the station's rules, counting the songs a request matches, songs
// from a folder, turning chosen songs back into requests, and filling a list's rotation.
//
// A request (kind 1) asks for genres, languages, years, rate, BPM, texts, the hit list, videos,
// openers or closers, a refrain, or any file of a folder (mode 4). Choose mode filters the archive
// (validity and hour, language, genres, texts, ranges, refrain, hit list and its same-hour rule, the
// day-part rule, artist and title distances), scores the candidates by the request's mode and takes
// one of the best tenth at random. When nothing qualifies the rules are relaxed step by step (the
// time-outs: 1 nothing, 2 the relaxed mark, 3 distances at most 1 and no day parts, 4 no distances,
// no order, no hit list, 5 the end: the request leaves list 0 and stays in lists 1 and 2), so a run
// makes at most five passes over the table and always ends.
//
// The clock and the random source are given from outside: with a ManualClock and a SeededRandom a
// run can be replayed exactly. Every rule reads the song table and the hit-play history of the
// archive's slice, the studio's configuration block and the element lists; a run writes the request
// element in place (lists 0 and 1; a list-2 element is not written back), for a new folder song one
// temporary song record (sent to the studio), the current hour and nothing else.
//
// Threading contract: user-interface thread only. A pass takes the archive's mutex, so the song
// import's worker never sees a half-changed record; the element lists belong to this thread. The
// engine keeps a compact copy of what its filter reads of every song, made again whenever the song
// table counts a change (see SongTables).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/random_source.h"
#include "platform/hub/delayed_steps.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/element_list_display.h"
#include "remote/playlists/element_list_edits.h"
#include "remote/playlists/expected_times.h"
#include "remote/playlists/list_tables.h"
#include "remote/records/tag_trailer.h"
#include "remote/rotation/random_folder.h"
#include "remote/rotation/random_tables.h"
#include "remote/rotation/request_texts.h"
#include "remote/rotation/rotation_choice.h"
#include "remote/rotation/song_rotation.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/hit_list_count.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/song_table_index.h"
#include "remote/songs/song_tables.h"

namespace vorna {

// The slices the rotation works on.
struct RotationEngineTables {
    SongTables& archive;
    ElementListTables& lists;  // the request element is replaced in place
    const BreakTables& breaks;
    const SettingsState& config;
    RandomTables& random;  // the current hour

    template <class State>
    static RotationEngineTables of(State& state) {
        return {state.archive, state.lists, state.breaks, state.config, state.random};
    }
};

// What the rotation tells and asks of the rest of the program. Each may be null (tools, benchmarks,
// tests that leave one out): then its step is skipped, or done the plain way its comment names.
struct RotationPorts {
    // The element lists: the expected start times of a list, removing an element from a list
    // (oggetto_cancella), and the view of a list shown again.
    ExpectedTimes* times = nullptr;
    ElementListEdits* edits = nullptr;
    ElementListDisplay* display = nullptr;
    OperatorMessages* messages = nullptr;  // null: logged
    // The progress window of a fill (the operator's closing stops it); null: none, nothing stops.
    OperatorProgress* progress = nullptr;
    // sound_header1 of the element; null: the media counts as not opened.
    ElementMedia* media = nullptr;
    // The song archive: a free record (null: none), RemoteUpdate of kind 3, and the hit-list count.
    SongTableIndex* song_index = nullptr;
    SongRecordEdits* song_edits = nullptr;
    HitListCount* hit_list = nullptr;
    // The fill's requests of one turn of the event loop take at most kFillTurnMs, the rest follow
    // on later turns; null: all at once.
    DelayedSteps* later = nullptr;
};

// The time the requests of a fill take on one turn of the event loop (a frame is 16 ms).
inline constexpr std::int64_t kFillTurnMs = 10;

// What the last choose-mode run did, for the logs of tests and benchmarks.
struct RotationRun {
    std::int32_t timeouts = 0;
    std::int32_t candidates = 0;
    std::int32_t chosen_song = 0;  // 0 none
    std::int32_t attempt = 0;      // of the choice
};

class RotationEngine final : public SongRotation, public RequestTexts {
public:
    RotationEngine(RotationEngineTables tables, const Clock& clock, RandomSource& random,
                   RandomFolderPicker& folders, RotationPorts ports = {});
    RotationEngine(const RotationEngine&) = delete;
    RotationEngine& operator=(const RotationEngine&) = delete;

    // SongRotation.
    std::int32_t CanzoneTrasformaGenere(int list, int position, int count_flag) override;
    std::int32_t count_matching_songs(int list, int position, const playout_element& request) override;
    void revert_rotation_song(playout_element& element) override;
    void revert_rotation(int list) override;
    void fill_rotation(int list, std::function<void(int chosen)> done) override;
    void set_play_history(std::span<const playout_element> history) override { history_ = history; }
    void count_songs() override;
    std::int32_t current_hour() const override { return tables_.random.rotation_hour; }
    // RequestTexts.
    std::string descrivigenere(const playout_element& element) const override;
    std::string random_mode_text(int mode) const override;

    // The parts of the rules, by the names the logs use.
    // 2,147,483,647 when the song has a hit-play entry 0..48 whole hours before the air time at the
    // same time of day (within 3,600 s), else 0.
    std::int32_t check_hitliststessaora(std::int32_t song, double air_time) const;
    bool daypart_rotation_ok(int list, double air_time, std::int32_t song) const;
    bool song_spans_dayparts(std::int32_t song) const;
    static int daypart_of_hour(int hour) { return hour / 6; }

    const RotationRun& last_run() const { return run_; }
    // The description of the last request run (descrivigenere with the resolved mode).
    const std::string& description() const { return description_; }

private:
    struct Request;
    std::int32_t run(int list, int position, const playout_element* count_request);
    void prepare(Request& r, int list, int position, const playout_element* count_request);
    std::int32_t count(const Request& r);
    std::int32_t choose(Request& r);
    std::int32_t from_folder(Request& r);

    // What the filter reads of one song's record (a thousand bytes), kept together in 32 bytes so
    // that a pass over the table reads these and only the records of the songs that pass them.
    struct SongFacts {
        validity_rule rule;
        std::int32_t hit_end_day;
        std::uint32_t genre_list;  // the number of its "|g1|g2|g3|" in genre_lists_
        std::int16_t year;
        std::uint8_t language, rate, bpm;
        std::uint8_t marks;  // kFact...
        bool is_hit(std::int32_t today) const;
        bool eligible(std::uint32_t options) const;
        // Whether the daypart rotation test can fail for the song (see daypart_rotation_ok).
        bool daypart_rotation() const;
    };
    // Makes the facts again when the song table counted a change; the caller holds its mutex.
    void refresh_facts();
    // The part of the filter (steps 1 and 4 to 12) the facts answer; passes_texts the part that reads
    // the record's texts (the artist alias in choose mode only).
    bool passes_facts(const Request& r, const SongFacts& f);
    bool passes_texts(const Request& r, const song_record& s, bool count_mode) const;
    playout_element* list_element(int list, int position);
    void store(const Request& r);
    void fill_step(int list, int position, int chosen, std::function<void(int)> done);
    void message(const std::string& title, const std::string& text);
    std::int32_t last_used_song() const;
    RotationTables rotation_tables() const;
    bool song_referenced(std::int32_t index) const;
    std::int32_t unreferenced_temporary_song(std::int32_t after) const;

    RotationEngineTables tables_;
    const Clock& clock_;
    RandomSource& random_;
    RandomFolderPicker& folders_;
    RotationPorts ports_;
    std::span<const playout_element> history_;
    std::vector<ScoredCandidate> candidates_;
    std::vector<SongFacts> facts_;               // 0..song count
    std::vector<std::optional<SongKeys>> keys_;  // made when first asked, with the facts
    std::vector<std::string> genre_lists_;
    std::unordered_map<std::string, std::uint32_t> genre_list_numbers_;
    std::vector<std::uint8_t> genre_answers_;  // of the request run now, by list: 0 unknown, 1 pass, 2 fail
    bool facts_made_ = false;
    std::uint64_t facts_changes_ = 0;  // the table's change count the facts were made at
    std::int32_t facts_count_ = 0;
    const song_record* facts_records_ = nullptr;
    ListSongKeys list_keys_;
    RotationRun run_;
    std::string description_;
    int lastsub_ = 0;
};

}  // namespace vorna
