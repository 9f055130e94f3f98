// The podcast renderer tests' starting state: the program's tables with their start values, the
// English texts and a clock on Monday 21 December 2026 06:00 (the playlists fixture), the element
// lists, the breaks and the list files working on them, a rotation and a random-file draw that turn
// requests into named files, a seeded random source, and media, studio and window services that
// record what they were asked. podcast_expand's waits run on a queue of timer steps the test drives.
#pragma once

#include "support/playlists_fixture.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/random_source.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/playlist_files.h"
#include "remote/podcast/podcast_render_list.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/song_rotation.h"
#include "support/podcast_fakes.h"

namespace vorna::test {

// Turns a genre request into the song "<request> song.mp3", or leaves it out of the list.
class FakeRotation final : public SongRotation {
public:
    explicit FakeRotation(Playlists& lists) : lists_(lists) {}
    std::int32_t CanzoneTrasformaGenere(int list, int position, int count_flag) override;
    std::int32_t count_matching_songs(int, int, const playout_element&) override { return 0; }
    void revert_rotation_song(playout_element&) override {}
    void revert_rotation(int) override {}
    void fill_rotation(int, std::function<void(int)> done) override { done(0); }
    void set_play_history(std::span<const playout_element> history) override {
        history_size = history.size();
    }
    void count_songs() override {}
    std::int32_t current_hour() const override { return 0; }

    std::vector<int> places;  // the places asked for
    bool leave_out = false;
    std::size_t history_size = 0;

private:
    Playlists& lists_;
};

// A request whose file name (or, without one, category; for a studio folder's file, the folder) is a
// key of `files` draws that media file
// (category 1; a value with a folder sets the element's folder too); a key of
// `minilists` that minilist; anything else draws nothing and, when `fallback` is set, leaves the
// element a media file of that name (a file the studio has to send). With `later` the draw's answer
// waits until the test runs it. As the program's draw, only the asynchronous draw picks a studio
// folder's file.
class FakeDraw final : public RandomDraw {
public:
    float genera_casuale(playout_element& element, int mode) override;
    void draw_random_file(const playout_element& element, DrawDone done) override;
    float draw_now(playout_element& element);

    std::map<std::string, std::string> files, minilists;
    std::string fallback;
    bool later = false;
    std::deque<std::function<void()>> pending;
    std::vector<std::string> drawn;  // the request names asked for
};

// The multi-voice file the renderer would write: add answers.
class FakeVoices final : public MultiVoiceFile {
public:
    std::function<bool(playout_element& part, bool last)> add = [](playout_element&, bool) { return false; };
    bool multi_voice_file(playout_element& part, bool last) override { return add(part, last); }
};

class PodcastFixture : public PlaylistsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Places 1..n of list 0 hold the elements, slot 0 the given one (empty by default).
    void set_list(const std::vector<playout_element>& places, const playout_element* on_air = nullptr);
    playout_element& place(int p) { return state->lists.player_list[static_cast<std::size_t>(p)]; }
    // The names of places 1.. up to the first empty place: a liner as "L<n>/<break index>", anything
    // else by its file name.
    std::vector<std::string> list_names();
    static std::string name_of(const playout_element& e);

    playout_element media(const std::string& name, const std::string& folder = {});
    // Liner set 1..20 named `name`: liners "<name>1.mp3", "<name>2.mp3" (unless without_between) and
    // "<name>3.mp3".
    void add_liner_set(int set, const std::string& name, bool without_between = false);
    // A break at a time of day with a liner set and items in the given slots (slot, element).
    sequence_record& add_break(std::int32_t time_of_day, std::uint8_t liner_set,
                               const std::vector<std::pair<int, playout_element>>& items);
    std::int32_t break_index_at(std::int32_t time_of_day) const;
    playout_element break_event(std::int32_t time_of_day);
    // A minilist file <name>.mpl in the playlist folder with the elements.
    void write_minilist(const std::string& name, const std::vector<playout_element>& elements);
    playout_element minilist(const std::string& name);

    // Runs podcast_expand to its end: pending draws and timer steps run in turn (each timer step
    // moves the clock by its milliseconds). nullopt when it did not end.
    std::optional<std::int32_t> expand();

    // The ports of the breaks and list files (every rule on the holiday table, every medium opens).
    FakeCalendar calendar;
    FakePlaceholders placeholders;
    FakeMessages break_messages;
    FakeProgress progress;
    NameDescriber break_describer;
    StoredLengthDraw file_draw;
    FakeStatistics statistics;
    std::unique_ptr<CommercialBreaks> breaks;
    std::unique_ptr<PlaylistFiles> files;
    std::unique_ptr<FakeRotation> rotation;
    FakeDraw draw;
    ScriptedRandom random;
    // The render list's own ports: the media it opens (podcast_media), the studio, the download
    // window, the wait's timer steps, messages, placeholders, announcements, speech and streams
    // (podcast), the multi-voice file (voices) and what it posts (posted).
    FakeElementMedia podcast_media;
    PodcastFakes podcast;
    FakeVoices voices;
    PostedMessages posted;
    std::unique_ptr<PodcastRenderList> render;

    // Media: names that do not open (until the studio sends them, when they are in `at_studio`).
    std::set<std::string> missing, at_studio;
    std::vector<std::string> opened;     // "<name>:<flags>"
    std::vector<std::string> requested;  // "<name>:<kind>"
    std::vector<std::string> shown;      // "<title>|<text>"
    int busy_checks = 0;                 // transfers_busy answers true this many times
    bool& download_cancelled = podcast.downloads.cancelled;
    // WM_APP_SEQUENCE_USED posts.
    int sequence_used() const;
    std::vector<std::string> voice_parts;  // "<name>:<last>"
    bool announcement_ok = false;
    std::deque<QueuedSteps::Step>& timers = podcast.steps.steps;
};

}  // namespace vorna::test
