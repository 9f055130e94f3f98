// Writing and reading a song-archive-sized record file through the record layer beside plain stdio.
//
// 20,481 records of 1,036 bytes (about 21 MB) behind a 4-byte version. The record layer writes a
// temporary file, flushes it to the disk and renames it; "plain" is fwrite/fread of the same bytes,
// once without and once with the flush to the disk, so the ratio shows what the safety costs and
// what the layer itself costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "platform/records/record_file.h"

namespace {

#pragma pack(push, 1)
// Writes and reads one table of fixed-size records, through the record layer and through stdio,
// and compares the two. The table is generated once and shared by all runs, while each run has its
// own file in a folder named after the process. Runs that write and read count the bytes twice;
// the read-only runs write their file before timing starts and count them once. After the runs
// main removes the folder with all its files.
struct SongImage {
    char bytes[1036];
};
#pragma pack(pop)
// The plain functions store the struct's memory as it is, so any padding would change the file's
// layout and size.
static_assert(sizeof(SongImage) == 1036);

constexpr std::size_t kRecords = 20'481;

const std::vector<SongImage>& table() {
    static const std::vector<SongImage> t = [] {
        std::vector<SongImage> v(kRecords);
        // A fixed pattern that varies with record and position: byte 2 of record 1 is 31 + 14 =
        // 45. The mask keeps the value within one byte.
        for (std::size_t i = 0; i < v.size(); ++i)
            for (std::size_t b = 0; b < sizeof(SongImage); ++b)
                v[i].bytes[b] = static_cast<char>((i * 31 + b * 7) & 0xFF);
        return v;
    }();
    return t;
}

std::string bench_file(const char* name) {
    // The process number keeps two runs at the same time from writing to each other's files. The
    // folder is created once, on the first call.
    static const std::string folder = [] {
        auto p =
            std::filesystem::temp_directory_path() / ("vorna_bench_records_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string() + "/";
    }();
    return folder + name;
}

void plain_write(const std::string& path, bool flush_to_disk) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const auto head = vorna::version_bytes(vorna::kStudioDataVersion);
    std::fwrite(head.data(), 1, head.size(), f);
    std::fwrite(table().data(), sizeof(SongImage), table().size(), f);
    // Hands stdio's buffer to the system. It must come before fsync, which can only flush what the
    // system has already received.
    std::fflush(f);
    if (flush_to_disk) ::fsync(::fileno(f));
    std::fclose(f);
}

std::size_t plain_read(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    float version = 0;
    // Reading the version moves the file on to the first record; the value itself plays no part in
    // the result.
    if (std::fread(&version, 4, 1, f) != 1) version = 0;
    std::vector<SongImage> back(kRecords);
    // With the record as the element size, fread counts whole records, so a cut-off last one is
    // left out.
    const std::size_t n = std::fread(back.data(), sizeof(SongImage), back.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(back.data());
    return n;
}

void layer_write(const std::string& path) {
    // Stops the program on failure, so that a write that did not happen is never timed as a fast
    // one.
    if (!vorna::write_record_array<SongImage>(path, vorna::kStudioDataVersion, table())) std::abort();
}

std::size_t layer_read(const std::string& path) {
    // The f32 header matches the 4-byte float that plain_read takes from the start of its file.
    auto got = vorna::read_record_array<SongImage>(path, vorna::VersionHeader::f32);
    if (!got) std::abort();
    benchmark::DoNotOptimize(got->records.data());
    return got->records.size();
}

void set_bytes(benchmark::State& state, int passes) {
    // One pass is 20,481 x 1,036 + 4 = 21,218,320 bytes, version included. The cast to 64 bits
    // comes before the multiplication, as many iterations would overflow 32 bits.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * passes *
                            static_cast<std::int64_t>(kRecords * sizeof(SongImage) + 4));
}

void BM_PlainWriteRead(benchmark::State& state) {
    const std::string path = bench_file("plain.dat");
    for (auto _ : state) {
        plain_write(path, false);
        // The read follows the write within the iteration, so its data may still come from the
        // system's cache.
        benchmark::DoNotOptimize(plain_read(path));
    }
    set_bytes(state, 2);
}
void BM_PlainFsyncWriteRead(benchmark::State& state) {
    const std::string path = bench_file("plain_fsync.dat");
    for (auto _ : state) {
        plain_write(path, true);
        benchmark::DoNotOptimize(plain_read(path));
    }
    set_bytes(state, 2);
}
void BM_RecordLayerWriteRead(benchmark::State& state) {
    const std::string path = bench_file("layer.dat");
    for (auto _ : state) {
        layer_write(path);
        benchmark::DoNotOptimize(layer_read(path));
    }
    set_bytes(state, 2);
}
void BM_PlainRead(benchmark::State& state) {
    const std::string path = bench_file("plain_read.dat");
    // Written once before the loop, so the loop times reading alone.
    plain_write(path, false);
    for (auto _ : state) benchmark::DoNotOptimize(plain_read(path));
    set_bytes(state, 1);
}
void BM_RecordLayerRead(benchmark::State& state) {
    const std::string path = bench_file("layer_read.dat");
    layer_write(path);
    for (auto _ : state) benchmark::DoNotOptimize(layer_read(path));
    set_bytes(state, 1);
}

// The writes wait for the disk: elapsed time, not the processor's.
BENCHMARK(BM_PlainWriteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PlainFsyncWriteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RecordLayerWriteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// The read runs keep the default processor time, so waiting for the disk would not show in them.
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecordLayerRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_RecordLayerWriteRead", "BM_PlainWriteRead", "limit: fwrite + fread, no flush"},
         {"BM_RecordLayerWriteRead", "BM_PlainFsyncWriteRead", "limit: fwrite + fsync + fread, elapsed"},
         {"BM_RecordLayerRead", "BM_PlainRead", "limit: a plain fread"}});
    // With an error code remove_all reports failure without throwing, so a failed clean-up does
    // not end the program. The name "x" just serves to get at the folder; no such file is needed.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(bench_file("x")).parent_path(), ec);
    return 0;
}
