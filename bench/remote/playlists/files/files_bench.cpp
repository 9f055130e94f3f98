// Reading and writing a full 512-element playlist, and loading a breaks file of 5,000 breaks.
//
// The playlist holds archive songs (found by their index, or by name through the song index when the
// stored index is stale), media files and events, against an archive of 20,480 songs. Writing goes
// through the atomic file write (temporary file, flush to the disk, rename). The breaks file holds
// 5,000 breaks of 12 items each (about 200 MB); the load reads, sanitises and logs the day's schedule.
// The limits: the playlist file's bytes written plainly the same way (temporary file, flush, rename)
// and read back plainly; the breaks file's bytes read plainly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/core/app_folder.h"
#include "platform/records/byte_io.h"
#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/playlist_files.h"
#include "remote/records/element_ops.h"
#include "tests/support/playlist_models.h"

namespace {

using namespace vorna;

// One program folder for the whole run, removed at the end.
bench::BenchFolder& folder() {
    static bench::BenchFolder f("/tmp/vorna-plfiles-bench-XXXXXX");
    return f;
}

struct Program {
    Program() {
        folder();
        init_defaults(state);
        for (std::int32_t i = 1; i <= state.archive.song_count; ++i) {
            write_field(state.archive.songs[static_cast<std::size_t>(i)].file_name,
                        "song" + std::to_string(i) + ".mp3");
        }
    }
    RemoteState state;
    test::ListFileModels<RemoteState> models{state};
    CommercialBreaks& breaks = models.breaks;
    PlaylistFiles& files = models.files;
};

Program& program() {
    static Program p;
    return p;
}

// The process's resident memory in MB.
double resident_mb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// 512 elements: songs, media files and events in turn; stale song indexes when asked.
void fill_playlist(Program& p, bool stale_song_index) {
    for (int place = 1; place <= 512; ++place) {
        playout_element e;
        init_object(e);
        switch (place % 3) {
            case 0: {
                const std::int32_t song = place * 37 % 20000 + 1;
                element_from_song(song, e, 1,
                                  SongTableView{p.state.archive.songs, p.state.archive.song_count});
                if (stale_song_index) e.song_index = 1;
                break;
            }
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
        p.state.lists.edit_list[static_cast<std::size_t>(place)] = e;
    }
    playlist_header& h = p.state.lists.playlist_headers[1];
    write_field(h.playlist_name, "0023-SuMoTuWeThFrSa------_Bench.vornap");
    write_field(h.playlist_title, "Bench");
    h.playlist_options = 1;
}

void BM_WritePlaylist512(benchmark::State& s) {
    Program& p = program();
    fill_playlist(p, false);
    for (auto _ : s) {
        if (!p.files.save_playlist_file({})) s.SkipWithError("save failed");
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * 512 * 972);
}
BENCHMARK(BM_WritePlaylist512)->Unit(benchmark::kMicrosecond);

void BM_PlaylistImage512(benchmark::State& s) {
    Program& p = program();
    fill_playlist(p, false);
    const auto places = p.state.lists.edit_list.all().subspan(1, 512);
    for (auto _ : s) benchmark::DoNotOptimize(playlist_file_bytes("Bench", "", 1, 3600, places));
}
BENCHMARK(BM_PlaylistImage512)->Unit(benchmark::kMicrosecond);

void BM_ReadPlaylist512(benchmark::State& s) {
    Program& p = program();
    const bool stale = s.range(0) != 0;
    fill_playlist(p, stale);
    p.files.save_playlist_file({});
    for (auto _ : s) {
        const auto placed = p.files.load_playlist_file(1, "", "0023-SuMoTuWeThFrSa------_Bench.vornap");
        if (placed != 512) s.SkipWithError("not all elements read");
    }
    s.SetLabel(stale ? "songs found by name" : "songs found by index");
}
BENCHMARK(BM_ReadPlaylist512)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The whole file read into memory with plain calls.
bool read_plainly(const std::string& path, std::vector<char>& into) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    into.resize(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
    std::size_t at = 0;
    while (at < into.size()) {
        const ssize_t n = ::pread(fd, into.data() + at, into.size() - at, static_cast<off_t>(at));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return at == into.size();
}

// The limit of writing: the playlist's bytes (made once) into a temporary file, flushed to the disk
// and renamed over the file.
void BM_PlainAtomicWrite512(benchmark::State& s) {
    Program& p = program();
    fill_playlist(p, false);
    const auto bytes = playlist_file_bytes("Bench", "", 1, 3600, p.state.lists.edit_list.all().subspan(1, 512));
    const std::string path = folder().path + "plain.vornap";
    const std::string temporary = path + ".tmp";
    for (auto _ : s) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                        ::fdatasync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) s.SkipWithError("plain write failed");
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * 512 * 972);
}
BENCHMARK(BM_PlainAtomicWrite512)->Unit(benchmark::kMicrosecond);

// The limit of reading: the same file's bytes read into memory.
void BM_PlainReadPlaylist512(benchmark::State& s) {
    Program& p = program();
    fill_playlist(p, false);
    const std::string path = folder().path + "plain.vornap";
    {
        const auto bytes =
            playlist_file_bytes("Bench", "", 1, 3600, p.state.lists.edit_list.all().subspan(1, 512));
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) std::fwrite(bytes.data(), 1, bytes.size(), f);
        if (f) std::fclose(f);
    }
    std::vector<char> into;
    for (auto _ : s) {
        if (!read_plainly(path, into)) s.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(into.data());
    }
}
BENCHMARK(BM_PlainReadPlaylist512)->Unit(benchmark::kMicrosecond);

void BM_LoadSequences5000(benchmark::State& s) {
    Program& p = program();
    const std::string path = app_path("Download\\Sequences\\Sequences.dat");
    {
        std::vector<sequence_record> table(5000);
        for (std::size_t i = 0; i < table.size(); ++i) {
            sequence_record& r = table[i];
            r.time_of_day = static_cast<std::int32_t>(i * 17 % 86399 + 1);
            init_object(r.slots[0]);
            write_field(r.slots[0].element_properties.log_title, "Break " + std::to_string(i));
            for (int k = 1; k <= 12; ++k) {
                init_object(r.slots[k]);
                r.slots[k].kind = element_kind::media_file;
                write_field(r.slots[k].file_name, "spot" + std::to_string(k) + ".mp3");
                write_field(r.slots[k].second_text, "C:\\Spots\\");
                r.slots[k].duration = 30.0f;
            }
        }
        std::filesystem::create_directories(path.substr(0, path.rfind('/')));
        if (!write_record_array(path, std::optional<float>(kStudioDataVersion), table)) {
            s.SkipWithError("cannot write the breaks file");
            return;
        }
    }
    const double before = resident_mb();
    for (auto _ : s) {
        p.breaks.load_customers_and_sequences();
        if (p.state.breaks.sequence_table.size() != 5002) s.SkipWithError("breaks not read");
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * 5000 * 39880);
    // What holding the loaded breaks costs in memory (the records of the file use far less).
    s.counters["held_MB"] = resident_mb() - before;
}
BENCHMARK(BM_LoadSequences5000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The limit of the load: the breaks file that BM_LoadSequences5000 wrote, its bytes read into memory.
void BM_PlainReadSequences5000(benchmark::State& s) {
    program();
    const std::string path = app_path("Download\\Sequences\\Sequences.dat");
    std::vector<char> into;
    for (auto _ : s) {
        if (!read_plainly(path, into)) s.SkipWithError("no breaks file: run BM_LoadSequences5000 first");
        benchmark::DoNotOptimize(into.data());
    }
}
BENCHMARK(BM_PlainReadSequences5000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_WritePlaylist512", "BM_PlainAtomicWrite512", "limit: the same bytes to a temporary file, flushed, renamed"},
         {"BM_ReadPlaylist512/0", "BM_PlainReadPlaylist512", "limit: the same file's bytes read plainly"},
         {"BM_ReadPlaylist512/1", "BM_PlainReadPlaylist512", "limit: the same file's bytes read plainly"},
         {"BM_LoadSequences5000", "BM_PlainReadSequences5000", "limit: the breaks file's bytes read plainly"}});
    return 0;
}
