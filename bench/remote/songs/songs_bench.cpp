// Loading and saving a 20,480-song VornaSongs.dat (about 21 MB) through the song archive beside a
// plain read and write of the same file, and the artist count over the full table.
//
// "plain read" reads the file into a buffer that is reused (the least a loader can do), "fresh buffer"
// into fresh pages from the system; the archive's load reads and checks the header and records into
// its spare table (reused from the previous load, or allocated on the first) and swaps it in. "plain write"
// is fwrite + fsync of the same bytes; the archive's save writes a temporary file, flushes it to the
// disk and renames it over the old one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "platform/core/app_folder.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/list_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/song_tables.h"

namespace {

// The slices the archive and the rotation tests work on.
struct SongsState {
    vorna::SettingsState config;
    vorna::SongTables archive;
    vorna::ElementListTables lists;
};

constexpr std::int32_t kSongs = 20480;

std::string folder() {
    static const std::string f = [] {
        auto p = std::filesystem::temp_directory_path() / ("vorna_bench_songs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p / "Download");
        vorna::set_app_folder(p.string() + "/");
        return p.string() + "/";
    }();
    return f;
}

std::string make_archive(std::int32_t count) {
    std::vector<vorna::song_record> songs(static_cast<std::size_t>(count) + 1);
    for (std::int32_t i = 1; i <= count; ++i) {
        vorna::song_record& s = songs[static_cast<std::size_t>(i)];
        vorna::write_field(s.artist, "Artist " + std::to_string(i % 3000));
        vorna::write_field(s.title, "Title " + std::to_string(i));
        vorna::write_field(s.file_name, "song" + std::to_string(i) + ".mp3");
        vorna::write_field(s.genre1, "g" + std::to_string(i % 40));
        s.own_index = i;
    }
    std::vector<std::uint8_t> header(472, 0x5A);
    const float version = 8.81f;
    std::memcpy(header.data(), &version, 4);
    const std::string p = folder() + "Download/VornaSongs" + std::to_string(count) + ".dat";
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    std::fwrite(songs.data(), sizeof(vorna::song_record), songs.size(), f);
    std::fclose(f);
    return p;
}

const std::string& archive_path() {
    static const std::string path = make_archive(kSongs);
    return path;
}

std::size_t archive_size() { return 472 + static_cast<std::size_t>(kSongs + 1) * 1036; }

void BM_PlainRead(benchmark::State& st) {
    const std::string& path = archive_path();
    std::vector<char> buffer(archive_size());
    for (auto _ : st) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t r = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (r <= 0) break;
            done += static_cast<std::size_t>(r);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * archive_size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// An archive of `count` songs (the file made once).
const std::string& archive_of(std::int32_t count) {
    static std::map<std::int32_t, std::string> made;
    auto it = made.find(count);
    if (it == made.end()) it = made.emplace(count, make_archive(count)).first;
    return it->second;
}
std::size_t size_of(std::int32_t count) { return 472 + static_cast<std::size_t>(count + 1) * 1036; }

// The file of the argument's song count into fresh memory from the system, given back after it:
// what a first load costs at the least (the kernel hands out each page zeroed). A buffer from the heap
// would, from the second run on, reuse the pages of the last.
void BM_PlainReadFreshBuffer(benchmark::State& st) {
    const auto count = static_cast<std::int32_t>(st.range(0));
    const std::string& path = archive_of(count);
    const std::size_t size = size_of(count);
    for (auto _ : st) {
        void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        auto* buffer = static_cast<char*>(block);
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t r = ::read(fd, buffer + done, size - done);
            if (r <= 0) break;
            done += static_cast<std::size_t>(r);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer);
        ::munmap(block, size);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * size));
}
BENCHMARK(BM_PlainReadFreshBuffer)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LoadSongArchive(benchmark::State& st) {
    const std::string& path = archive_path();
    auto state = std::make_unique<SongsState>();
    vorna::SongArchive archive(state->archive, state->config);
    for (auto _ : st) {
        if (archive.load_song_archive_files(path, folder() + "none.dat") != vorna::SongArchiveLoad::loaded)
            st.SkipWithError("load failed");
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * archive_size()));
}
BENCHMARK(BM_LoadSongArchive)->Unit(benchmark::kMillisecond);

// The first load of a file whose song count (the argument) differs from the start-up table's: the
// table for its size is allocated as well.
void BM_LoadSongArchiveNewSize(benchmark::State& st) {
    const auto count = static_cast<std::int32_t>(st.range(0));
    const std::string& path = archive_of(count);
    for (auto _ : st) {
        st.PauseTiming();
        auto state = std::make_unique<SongsState>();
        auto archive = std::make_unique<vorna::SongArchive>(state->archive, state->config);
        st.ResumeTiming();
        if (archive->load_song_archive_files(path, folder() + "none.dat") != vorna::SongArchiveLoad::loaded)
            st.SkipWithError("load failed");
        st.PauseTiming();
        archive.reset();
        state.reset();
        st.ResumeTiming();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * size_of(count)));
}
BENCHMARK(BM_LoadSongArchiveNewSize)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PlainWrite(benchmark::State& st) {
    std::vector<char> buffer(archive_size(), 0x11);
    const std::string path = folder() + "plain.dat";
    for (auto _ : st) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(buffer.data(), 1, buffer.size(), f);
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * archive_size()));
}
// Both writes wait for the disk: elapsed time, not the processor's.
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveSongArchive(benchmark::State& st) {
    auto state = std::make_unique<SongsState>();
    vorna::SongArchive archive(state->archive, state->config);
    archive.load_song_archive_files(archive_path(), folder() + "none.dat");
    const std::string path = folder() + "saved.dat";
    for (auto _ : st) {
        if (!archive.save_song_archive(path)) st.SkipWithError("save failed");
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * archive_size()));
}
BENCHMARK(BM_SaveSongArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CanzoneContaInterpreti(benchmark::State& st) {
    auto state = std::make_unique<SongsState>();
    vorna::SongArchive archive(state->archive, state->config);
    archive.load_song_archive_files(archive_path(), folder() + "none.dat");
    for (auto _ : st)
        benchmark::DoNotOptimize(
            vorna::CanzoneContaInterpreti(vorna::RotationTables::of(*state), vorna::kSongListAll));
}
BENCHMARK(BM_CanzoneContaInterpreti)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_LoadSongArchive", "BM_PlainRead", "limit: a plain read into a reused buffer"},
         {"BM_LoadSongArchiveNewSize/5000", "BM_PlainReadFreshBuffer/5000",
          "limit: a plain read into a fresh buffer"},
         {"BM_LoadSongArchiveNewSize/20000", "BM_PlainReadFreshBuffer/20000",
          "limit: a plain read into a fresh buffer"},
         {"BM_SaveSongArchive", "BM_PlainWrite", "limit: fwrite + fsync of the same bytes, elapsed"}});
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
