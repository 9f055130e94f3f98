// The rotation tests' starting state: the slices the rotation works on, a clock standing on Tuesday
// 5 March 2030 12:30, a seeded random source, the folder picker on the test's data folder and the
// engine with fakes of the ports it takes, which record what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/core/random_source.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/list_tables.h"
#include "remote/rotation/random_file_draw.h"
#include "remote/rotation/random_folder.h"
#include "remote/rotation/random_tables.h"
#include "remote/rotation/rotation_engine.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"
#include "remote/songs/validity_rules.h"
#include "support/test_support.h"

namespace vorna::test {

// The audio engine's media as the rotation opens them: `opens` answers sound_header1 (false: the
// media did not open).
struct MediaOpener final : ElementMedia {
    // Until a test or recording_ports assigns another handler, an open fails.
    std::function<bool(playout_element& e, std::uint32_t flags, bool no_search, tag_trailer* tag)> opens =
        [](playout_element&, std::uint32_t, bool, tag_trailer*) { return false; };
    std::int32_t sound_header1(playout_element& e, std::uint32_t flags, bool no_search,
                               tag_trailer* tag) override {
        return opens(e, flags, no_search, tag) ? 1 : 0;
    }
    // Nothing to release: the fake opens no stream, it only fills in the element.
    void liberarisorseoggetto(playout_element&) override {}
    std::string descrivistream(const playout_element&) override { return {}; }
    std::string stream_source_name(const playout_element&) override { return {}; }
    bool channel_live(std::uint32_t) override { return false; }
    bool channel_in_mixer(std::uint32_t) override { return false; }
    void free_stream(std::uint32_t) override {}
    std::optional<std::string> output_name(int) const override { return std::nullopt; }
};

// The message window: `shown` gets the title and the text.
struct RecordedMessages final : OperatorMessages {
    // The third argument of show_message is dropped before this is called, so a test cannot check
    // it here.
    std::function<void(const std::string& title, const std::string& text)> shown = [](const std::string&,
                                                                                      const std::string&) {};
    void show_message(const std::string& title, const std::string& text, int) override { shown(title, text); }
    // Not passed on to `shown`, so a wrong-version report leaves no entry in the fixture's
    // `messages`.
    void report_wrong_file_version(const std::string&, float) override {}
};

// The element lists, the song archive and the event loop as the engine reaches them; each call goes
// to the member of its name, which a test may replace.
struct RotationProgram final : ExpectedTimes,
                               ElementListEdits,
                               SongTableIndex,
                               SongRecordEdits,
                               DelayedSteps {
    std::function<void(int list)> expected_times = [](int) {};
    std::function<void(int list, int place)> removed = [](int, int) {};
    std::function<std::int32_t()> free_song = [] { return std::int32_t{0}; };
    std::function<void(std::int32_t index)> song_sent = [](std::int32_t) {};
    // Assign a handler that stores the steps to run them later, at a moment the test chooses.
    std::function<void(std::function<void()> step)> post;  // empty: the step runs at once

    void calcola_oraprevista(int list) override { expected_times(list); }
    std::int32_t list_seconds(int) override { return 0; }
    void oggetto_inserisci(int, int, const playout_element&) override {}
    void oggetto_sostituisci(int, int, const playout_element&) override {}
    // Only reports the call. The element stays in the list tables unless the handler takes it out,
    // so a test should look at what was asked for and not at the list.
    void oggetto_cancella(int list, int position, int) override { removed(list, position); }
    std::int32_t free_song_index() const override { return free_song(); }
    std::int32_t last_used_song_index() const override { return 0; }
    bool forget_song(const std::string&) override { return false; }
    bool forget_song_at(std::int32_t) override { return false; }
    void clear_song_video_mark(const std::string&) override {}
    bool set_song_video_mark(std::int32_t, bool) override { return false; }
    void mark_announcement_requested(std::int32_t) override {}
    // Answers false without calling the edit function, so the song record keeps its old contents.
    bool edit_song(std::int32_t, const std::function<void(song_record&)>&) override { return false; }
    bool song_saved(std::int32_t) override { return false; }
    void send_song_record(std::int32_t index) override { song_sent(index); }
    // The delay is dropped. With `post` empty the step has finished before this returns, so the
    // caller's next lines already see its effects, and a step that schedules itself again without
    // a condition would recurse without end.
    void after(int, std::function<void()> step) override {
        if (post) {
            post(std::move(step));
        } else {
            step();
        }
    }
};

struct RotationState {
    SettingsState config;
    SongTables archive;
    ElementListTables lists;
    BreakTables breaks;
    RandomTables random;
};

// A copy of a field of a packed record for the test macros.
template <class T>
T copy_of(T value) {
    // Taking the argument by value gives an aligned copy. The gtest comparison macros bind their
    // operands to const references, which a misaligned packed field cannot be bound to.
    return value;
}

// The order of the members matters: they are built top to bottom and destroyed bottom to top. The
// engine therefore goes first, while the folder picker, the ports, the random source, the tables
// and the clock it was built with still exist.
class RotationFixture : public AppFolderFixture {
protected:
    // An OLE date counts days, with the time of day as the fraction, so 12:30 adds about 0.5208
    // and half an hour later is now + 30.0 / 1440.
    const double now = ole_from_civil(2030, 3, 5, 12, 30, 0);
    ManualClock clock{now};
    ScopedClock scoped{clock};  // the distance tests read the program's clock
    std::unique_ptr<RotationState> state_ptr = std::make_unique<RotationState>();
    // Bound once to the object state_ptr owns, so state_ptr must be declared first and must not be
    // reset during a test.
    RotationState& state = *state_ptr;
    // The fixed seed repeats the same draws on each run. One draw more or less in the code under
    // test shifts those after it, which can change expected picks.
    SeededRandom random{20300305};

    struct Message {
        std::string title, text;
    };
    std::vector<Message> messages;
    std::vector<std::pair<int, int>> removed;  // (list, place) of oggetto_cancella
    std::vector<std::int32_t> sent_songs;
    // Includes the names whose opening failed, since the name is stored before media_opens is
    // looked at.
    std::vector<std::string> opened;  // file names the media opener was asked for
    // Read at each open, so a test can switch it between two calls.
    bool media_opens = true;

    MediaOpener media;
    RecordedMessages messages_port;
    RotationProgram parts;
    // Null until SetUp. The engine is given a reference to the picker, so replacing it means
    // building the engine again.
    std::unique_ptr<RandomFolderPicker> folders;
    std::unique_ptr<RotationEngine> engine;

    void SetUp() override {
        AppFolderFixture::SetUp();
        LanguageTexts& t = state.config.texts;
        // The type is spelled out because a range-for cannot deduce one from nested braces.
        for (auto [n, text] :
             std::initializer_list<std::pair<int, const char*>>{{5, "Random file"},
                                                                {24, "Random files"},
                                                                {35, "Genre"},
                                                                {37, "Year"},
                                                                {66, "Artist"},
                                                                {67, "Title"},
                                                                {123, "Random request:"},
                                                                {124, "Chosen:"},
                                                                {128, "All languages"},
                                                                {166, "Language"},
                                                                {193, "Comment"},
                                                                {211, "Rating"},
                                                                {234, "Refrain"},
                                                                {445, "Longest not played"},
                                                                {448, "Least played"},
                                                                {449, "Newest songs"},
                                                                {458, "No file was found for this request."},
                                                                {483, "Excluded"},
                                                                {791, "or"},
                                                                {877, "Random song"},
                                                                {1308, "In name order"},
                                                                {1309, "Newest not yet played"},
                                                                {1310, "Oldest not yet played"},
                                                                {1311, "Newest file"},
                                                                {1312, "Oldest file"},
                                                                {1488, "Alternative version"},
                                                                {1556, "Random order"},
                                                                {1557, "Mixed rotation"}})
            t.set(n, text);
        // The index is the language number of a song: add_song's default of 1 is English.
        state.config.language_list.names[1] = "English";
        state.config.language_list.names[2] = "Italiano";
        state.config.language_list.names[3] = "Deutsch";
        studio_settings_block& studio = *state.config.studio_settings;
        // The three distances differ, so a result can show which of them was applied.
        studio.default_artist_distance = 2;
        studio.default_title_distance = 4;
        studio.hit_list_distance = 3;
        studio.default_item_duration = 210;
        // Leaves just the unused slot 0; tests add the songs they need.
        small_archive(0);
        folders = std::make_unique<RandomFolderPicker>(app() + "Temp/Random/", clock, random);
        engine = std::make_unique<RotationEngine>(RotationEngineTables::of(state), clock, random, *folders,
                                                  recording_ports());
    }

    // Installs the recording handlers and returns pointers to the fixture's own members, valid as
    // long as the fixture. SetUp calls it, so a test must put in its own handlers after SetUp;
    // calling it again overwrites them. expected_times and post are left as they are.
    RotationPorts recording_ports() {
        messages_port.shown = [this](const std::string& title, const std::string& text) {
            messages.push_back({title, text});
        };
        parts.removed = [this](int list, int place) { removed.emplace_back(list, place); };
        media.opens = [this](playout_element& e, std::uint32_t, bool, tag_trailer* tag) {
            opened.push_back(read_field(e.file_name));
            if (!media_opens) return false;
            // Stands in for measuring the file: a start of 0 and an end of 180 give a duration of
            // 180, replacing what the element held.
            e.duration = e.cue_points.end - e.cue_points.start;
            // The tag is optional; when given, it is blanked so that no stale bytes pass for tag
            // data.
            if (tag) std::memset(tag, 0, sizeof *tag);
            return true;
        };
        parts.free_song = [this] {
            // Finds the lowest slot without a file name. Slot 0 is skipped because 0 is the answer
            // for a full archive. After add_song(3, ...) on an empty archive, slots 1 and 2 are
            // blank and the answer is 1.
            for (std::int32_t i = 1; i <= state.archive.song_count; ++i)
                if (read_field(state.archive.songs[static_cast<std::size_t>(i)].file_name).empty()) return i;
            return 0;
        };
        parts.song_sent = [this](std::int32_t i) { sent_songs.push_back(i); };
        RotationPorts p;
        // One object fills five ports; each assignment converts the pointer to a different base
        // class.
        p.times = &parts;
        p.edits = &parts;
        p.messages = &messages_port;
        p.media = &media;
        p.song_index = &parts;
        p.song_edits = &parts;
        p.later = &parts;
        return p;
    }

    // An archive of n songs, all empty.
    void small_archive(std::int32_t n) {
        // Songs are numbered from 1, hence the extra slot. Earlier songs are discarded, and
        // references from add_song no longer hold.
        state.archive.songs.assign(static_cast<std::size_t>(n + 1), song_record{});
        state.archive.song_count = n;
    }

    // Song i: valid every hour and day since 2020, genre, language, year, never played.
    song_record& add_song(std::int32_t i, const std::string& artist, const std::string& title,
                          const std::string& genre = "pop", std::uint8_t language = 1,
                          std::int16_t year = 2000) {
        if (i > state.archive.song_count) {
            // add_song(3, ...) on an empty archive makes four slots, with 1 and 2 blank. Growing
            // can move the records, so a reference returned earlier may dangle; size the archive
            // first with small_archive to keep several.
            state.archive.songs.resize(static_cast<std::size_t>(i + 1));
            state.archive.song_count = i;
        }
        song_record& s = state.archive.songs[static_cast<std::size_t>(i)];
        // Clears what an earlier song left under the same number.
        s = song_record{};
        write_field(s.artist, artist);
        write_field(s.title, title);
        // Never empty, even with a blank artist and title, so the slot counts as taken in
        // free_song. Two songs with the same artist and title share a file name.
        write_field(s.file_name, artist + " - " + title + ".mp3");
        write_field(s.genre1, genre);
        s.language = language;
        s.year = year;
        // Filled by position, so it depends on the order of the rule's fields. 0xFFFFFF sets 24
        // bits, one per hour, and 127 sets seven, one per day.
        s.validity_rule = {0xFFFFFF, 127, 4095, ole_day_from_civil(2020, 1, 1), 0};
        s.cue_points.end = 180;
        return s;
    }

    // A request of list 1 at the place, for the air time.
    playout_element& place_request(int place, double air_time, int mode = 0) {
        // The place must already exist: unlike add_song, nothing grows here.
        playout_element& e = state.lists.edit_list[static_cast<std::size_t>(place)];
        e = playout_element{};
        e.kind = element_kind::genre_request;
        e.item_date = air_time;
        // Narrowed to eight bits: a mode of 256 would arrive as 0.
        e.day_part = static_cast<std::uint8_t>(mode);
        e.element_properties.stop_mode = cue_point::end;
        e.duration = 210;
        // Equal to the duration above, so with a start of 0 opening the element gives 210 again.
        e.cue_points.end = 210;
        write_field(e.minilist_name, "test origin");
        return e;
    }

    bool logged(const std::string& text) const { return log_mentions(text); }
    // Counts lines, not occurrences: a line holding the text twice adds one, and an empty text
    // matches each line.
    int log_count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : main_log_texts())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace vorna::test
