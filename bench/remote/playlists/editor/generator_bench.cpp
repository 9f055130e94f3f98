// The playlist generator over a week from one 512-element template: seven playlists written (each
// through the atomic file write) and queued for the studio, without the transfer itself. Beside it,
// the baseline of the same file work done directly: one read of the template and seven saves of it
// under the day's name, which the generator cannot do without.
//
// The template holds archive songs, media files and events in turn, against an archive of 20,480
// songs (the generator also walks the archive's counters once a day).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/playlist_catalogue.h"
#include "remote/playlists/playlist_editing.h"
#include "remote/playlists/playlist_files.h"
#include "remote/records/element_ops.h"
#include "tests/support/playlist_models.h"

namespace {

using namespace vorna;

// The same name serves three times: the constructor writes the template under it, the generator is
// given it, and the baseline loads it, so all three must change together.
const char* const kTemplate = "0023-SuMoTuWeThFrSa------_Bench.vornap";

// The program folder under $VORNA_BENCH_DIR (default /tmp): on a tmpfs (/dev/shm) the figures leave
// out the disk's flushes, which the atomic writes wait for.
struct BenchFolder {
    BenchFolder() {
        const char* base = std::getenv("VORNA_BENCH_DIR");
        // mkdtemp replaces the six trailing X characters in place, so the pattern has to be a
        // writable string and must end with them. An empty VORNA_BENCH_DIR counts as unset.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorna-generator-bench-XXXXXX";
        path = std::string(::mkdtemp(pattern.data())) + "/";
        std::filesystem::create_directories(path + "Debug");
        set_app_folder(path);
    }
    ~BenchFolder() {
        // The error_code overload reports a failed removal without throwing, which matters because
        // an exception leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// The order of the members matters. The folder is built first, so the program folder is set before
// the rest is constructed, and it is destroyed last, after everything that could still use its
// files. The editing object comes after the state, models and fakes it is built from, so it goes
// before them.
struct Program {
    Program() {
        init_defaults(state);
        // Songs count from 1, so slot 0 stays as init_defaults left it. song_count is read after
        // that call.
        for (std::int32_t i = 1; i <= state.archive.song_count; ++i) {
            song_record& s = state.archive.songs[static_cast<std::size_t>(i)];
            write_field(s.file_name, "song" + std::to_string(i) + ".mp3");
            write_field(s.artist, "Artist " + std::to_string(i));
            write_field(s.title, "Title " + std::to_string(i));
        }
        // Stands in for the transfer: each offered file only raises the counter that both
        // benchmarks check. The lambda keeps this object's address, so a Program must stay where
        // it was built.
        models.studio.offered = [this](const std::string&, int) { ++queued; };
        editing = std::make_unique<PlaylistEditing>(
            PlaylistTables::of(state), state.archive, models.lists, models.files,
            PlaylistEditorPorts{questions, window, models.messages, models.progress, pages, models.placeholders,
                                models.media, models.requests, rotation, songs, csv, covers, models.studio,
                                connection});
        write_template();
    }
    void write_template() {
        std::vector<playout_element> places;
        for (int place = 1; place <= 512; ++place) {
            playout_element e;
            init_object(e);
            switch (place % 3) {
                case 0:
                    // Spreads the songs over the archive: place 3 takes 3 * 37 + 1 = 112 and place
                    // 510 takes 18871. The remainder plus one stays within 1 to 20000, so slot 0
                    // is never picked.
                    element_from_song(place * 37 % 20000 + 1, e, 1,
                                      SongTableView{state.archive.songs, state.archive.song_count});
                    break;
                case 1:
                    e.kind = element_kind::media_file;
                    write_field(e.file_name, "jingle" + std::to_string(place) + ".wav");
                    e.duration = 12.0f;
                    break;
                default:
                    e.kind = element_kind::event;
                    write_field(e.file_name, "delay");
                    e.sub_type = event_code::delay;
                    e.duration = 2.0f;
                    break;
            }
            places.push_back(e);
        }
        const std::string folder = playlist_generator_folder();
        std::filesystem::create_directories(folder);
        // The vector starts at index 0, unlike the edit list whose places start at 1, and goes in
        // whole as the 512 elements.
        write_file_atomic(folder + kTemplate, playlist_file_bytes("Bench", "Week", 1, 3600, places));
    }

    BenchFolder folder;
    RemoteState state;
    test::PlaylistModels<RemoteState> models{state, test::ListRules::none};
    PlaylistFiles* files = &models.files;
    test::FakeQuestions questions;
    test::FakeProgramWindow window;
    test::FakePages pages;
    test::NoSongRotation rotation;
    test::FakeSongIndex songs;
    test::FakeCsvExports csv;
    test::NoCovers covers;
    test::FakeConnection connection;
    std::unique_ptr<PlaylistEditing> editing;
    int queued = 0;
};

Program& program() {
    static Program p;
    return p;
}

void BM_GenerateWeekFrom512Template(benchmark::State& s) {
    Program& p = program();
    // Starts tomorrow; the last day is included, so first to first + 6 makes the seven days
    // checked below.
    const std::int32_t first = today_day_number() + 1;
    for (auto _ : s) {
        p.queued = 0;
        const int written = p.editing->run_generator(first, first + 6, {kTemplate});
        if (written != 7 || p.queued != 7) s.SkipWithError("not 7 playlists written and queued");
    }
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * 7);
}
BENCHMARK(BM_GenerateWeekFrom512Template)->Unit(benchmark::kMillisecond);

void BM_BaselineReadTemplateAndSaveSevenTimes(benchmark::State& s) {
    Program& p = program();
    for (auto _ : s) {
        p.queued = 0;
        if (p.files->load_playlist_file(1, playlist_generator_folder(), kTemplate) != 512)
            s.SkipWithError("template not read");
        for (int day = 0; day < 7; ++day) {
            // Day 3 gives "..._Bench__030127__030127.vornap". The seven names differ from each
            // other but repeat in each iteration, so later iterations save over the earlier files.
            write_field(p.state.lists.playlist_headers[1].playlist_name,
                        "0023-SuMoTuWeThFrSa------_Bench__0" + std::to_string(day) + "0127__0" +
                            std::to_string(day) + "0127.vornap");
            if (!p.files->save_playlist_file({})) s.SkipWithError("save failed");
        }
        // Each save has to queue its file once, which keeps the queueing inside the baseline as it
        // is inside the generator's figure.
        if (p.queued != 7) s.SkipWithError("not 7 queued");
    }
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * 7);
}
BENCHMARK(BM_BaselineReadTemplateAndSaveSevenTimes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The pair is matched by the registered names, so renaming a benchmark function means changing
    // its string here too.
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_GenerateWeekFrom512Template", "BM_BaselineReadTemplateAndSaveSevenTimes",
          "limit: reading the template once and saving seven playlists"}});
    return 0;
}
