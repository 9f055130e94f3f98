// Expanding the podcast render list without opening media: a playlist of 152 media files, 20
// commercial-break events and 10 minilist elements that expands to the full 512 places (each break 6
// items framed by an opening, five between and a closing liner, each minilist 10 files), with the
// expected start times recomputed after every change as in the program. Beside it the same walk over
// a list of 512 media files that holds nothing to expand: the scans and the final pass alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/core/random_source.h"
#include "platform/text/fixed_field.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/start_times.h"
#include "remote/podcast/podcast_render_list.h"
#include "remote/records/element_ops.h"
#include "tests/support/playlist_models.h"
#include "tests/support/podcast_fakes.h"

namespace {

using namespace vorna;

// Times podcast_expand on two lists that share one static Program, so the temporary folder, liner
// set, break table and minilist files are built once. Each benchmark fills Program::playlist and
// hands over to run_expansion, which copies it into player_list with the timer paused and times
// the expansion. playlist is the master copy, while player_list is rewritten before each round.
// main pairs the two benchmarks by name, so that the first is set against the second.
constexpr int kBreaks = 20, kBreakItems = 6, kMinilists = 10, kMinilistItems = 10;

struct BenchFolder {
    BenchFolder() {
        // mkdtemp replaces the X's in its argument, so the pattern has to be a writable array.
        // path keeps a trailing slash because names are simply appended to it.
        char pattern[] = "/tmp/vorna-podcast-bench-XXXXXX";
        path = std::string(::mkdtemp(pattern)) + "/";
        std::filesystem::create_directories(path + "Debug");
        std::filesystem::create_directories(path + "Download/Playlist");
        set_app_folder(path);
    }
    ~BenchFolder() {
        std::error_code ec;
        // The error_code form reports a failed removal through ec instead of throwing out of the
        // destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

BenchFolder& folder() {
    static BenchFolder f;
    return f;
}

playout_element media(const std::string& name) {
    playout_element e;
    init_object(e);
    e.kind = element_kind::media_file;
    write_field(e.file_name, name);
    // No file stands behind the name, so the length is given by hand; End, original length and
    // duration agree on 30.
    e.cue_points.end = 30;
    e.cue_points.original_length = 30;
    e.duration = 30;
    return e;
}

struct Program {
    Program() {
        // Comes first for two reasons: the app folder must be set before the minilist files are
        // written below, and a static finished before Program is destroyed after it, so the folder
        // outlives its user.
        folder();
        init_defaults(state);
        models = std::make_unique<test::PlaylistModels<RemoteState>>(state);
        breaks = &models->breaks;
        // Answers -1 for each element without touching the disk, so the invented names need no
        // files.
        every_file_opens.open = [](playout_element&, std::uint32_t, bool) { return std::int32_t{-1}; };
        render = std::make_unique<PodcastRenderList>(
            PodcastTables::of(state),
            PodcastParts{models->lists, models->breaks, models->files, every_file_opens, nullptr, nullptr},
            ports.ports(), clock, random);

        liner_set& set = state.breaks.liner_sets[1];
        write_field(set.name, "Station");
        // A break of six items needs 1 + 5 + 1 = 7 liners, so these three have to repeat within
        // it.
        for (int n = 1; n <= 3; ++n) set.elements[n] = media("liner" + std::to_string(n) + ".mp3");
        // Breaks are numbered from 1 and entry 0 stays unused, hence 21 entries for 20 breaks.
        state.breaks.sequence_table.resize(kBreaks + 1);
        for (int b = 1; b <= kBreaks; ++b) {
            sequence_record& s = state.breaks.sequence_table[static_cast<std::size_t>(b)];
            s.time_of_day = 3600 + 1800 * b;
            s.liner_set = 1;
            // Slots start as copies of the empty template; slot 0 then carries the break's title
            // and slots 1 to 6 its items, while later slots stay as the template left them.
            for (playout_element& slot : s.slots) slot = state.lists.element_template[0];
            write_field(s.slots[0].element_properties.log_title, "Break " + std::to_string(b));
            for (int i = 1; i <= kBreakItems; ++i)
                s.slots[i] = media("spot" + std::to_string(b) + "-" + std::to_string(i) + ".mp3");
        }
        for (int m = 1; m <= kMinilists; ++m) {
            std::vector<playout_element> items;
            for (int i = 1; i <= kMinilistItems; ++i)
                items.push_back(media("mini" + std::to_string(m) + "-" + std::to_string(i) + ".mp3"));
            // The minilists are real files on disk. Their names, mini1.mpl to mini10.mpl, must
            // match those fill_playlist puts into the minilist elements.
            const auto bytes = playlist_file_bytes("mini", "", 0, 300, items);
            std::FILE* f =
                std::fopen((playlist_folder() + "mini" + std::to_string(m) + ".mpl").c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }

    // 152 media files with a break event after every seventh and a minilist after every fifteenth.
    void fill_playlist() {
        playlist.clear();
        int breaks_placed = 0, minilists_placed = 0;
        for (int i = 1; i <= 152; ++i) {
            playlist.push_back(media("file" + std::to_string(i) + ".mp3"));
            // 152 / 7 would give 21 breaks, so the cap stops them at 20, the last after file 140.
            // After file 105 both rules apply: break 15 goes in first, then minilist 7. The list
            // has 152 + 20 + 10 = 182 elements and expands to 152 + 20 * 13 + 10 * 10 = 512.
            if (i % 7 == 0 && breaks_placed < kBreaks) {
                playout_element e = state.lists.element_template[0];
                breaks->make_sequence_object(e, ++breaks_placed);
                playlist.push_back(e);
            }
            if (i % 15 == 0 && minilists_placed < kMinilists) {
                playout_element e = state.lists.element_template[0];
                e.kind = element_kind::minilist;
                write_field(e.file_name, "mini" + std::to_string(++minilists_placed) + ".mpl");
                playlist.push_back(e);
            }
        }
    }

    void load_list0() {
        // Clears what the last expansion left behind, since a shorter playlist would otherwise be
        // followed by old elements. Slot 0 stays blank and playlist[0] goes to slot 1.
        for (std::size_t i = 0; i < kListSlots; ++i) state.lists.player_list[i] = playout_element{};
        for (std::size_t i = 0; i < playlist.size() && i < 512; ++i)
            state.lists.player_list[i + 1] = playlist[i];
    }

    // Counts the filled places from slot 1 up to the first element of kind 0, at most 512.
    int places() const {
        int n = 0;
        while (n < 512 && state.lists.player_list[static_cast<std::size_t>(n + 1)].kind != 0) ++n;
        return n;
    }

    // The order of these members matters: use and render are built from members above them, and
    // destruction runs backwards, so render goes before the state, models and ports it was given.
    // The fixed clock and seed keep runs comparable.
    ManualClock clock{ole_from_civil(2026, 12, 21, 6, 0, 0)};
    ScopedClock use{clock};
    SeededRandom random{26};
    RemoteState state;
    std::unique_ptr<test::PlaylistModels<RemoteState>> models;
    CommercialBreaks* breaks = nullptr;
    test::FakeElementMedia every_file_opens;
    test::PodcastFakes ports;
    test::PostedMessages posted;
    std::unique_ptr<PodcastRenderList> render;
    std::vector<playout_element> playlist;
};

Program& program() {
    static Program p;
    return p;
}

void run_expansion(benchmark::State& st) {
    Program& p = program();
    for (auto _ : st) {
        st.PauseTiming();
        // The expansion changes player_list in place, so each round needs a fresh copy; the
        // copying is kept out of the measured time.
        p.load_list0();
        st.ResumeTiming();
        // Starts at 1 so that a callback that has not run by the time podcast_expand returns
        // counts as a failure too.
        std::int32_t result = 1;
        p.render->podcast_expand([&result](std::int32_t r) { result = r; });
        if (result != 0) st.SkipWithError("the expansion did not end with 0");
    }
    // Counted on the list the last round left; 512 is expected from both benchmarks.
    st.counters["places"] = p.places();
}

void BM_podcast_expand_breaks_and_minilists(benchmark::State& st) {
    program().fill_playlist();
    run_expansion(st);
}
BENCHMARK(BM_podcast_expand_breaks_and_minilists)->Unit(benchmark::kMillisecond);

void BM_podcast_expand_nothing_to_expand(benchmark::State& st) {
    Program& p = program();
    p.playlist.clear();
    for (int i = 1; i <= 512; ++i) p.playlist.push_back(media("file" + std::to_string(i) + ".mp3"));
    run_expansion(st);
}
BENCHMARK(BM_podcast_expand_nothing_to_expand)->Unit(benchmark::kMillisecond);

}  // namespace

// The names must be spelled as the benchmark functions are, since the pairs are given as plain
// text.
int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_podcast_expand_breaks_and_minilists", "BM_podcast_expand_nothing_to_expand",
          "limit: the same walk over a list of 512 media files, the scans and the final pass alone"}});
    return 0;
}
