// Packing and unpacking the spot data at the size of a large station beside a plain copy of the same
// bytes: 1,000 customers of 20 spots (Customers.dat, about 40 MB), 500 breaks (Sequences.dat, about
// 20 MB) and the banners (1 MB).
//
// "copy" reads the three files and writes them into one file, flushed as the zip is. "pack" is
// zip_data_files (the holidays written, the six entries compressed into the dated zip). "unpack" opens
// that zip and writes its files into a folder, each through a temporary name renamed when whole, as
// the configuration package is unpacked; its baseline copies the three files into that folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "platform/core/app_folder.h"
#include "platform/zip/zip_archive.h"
#include "remote/records/command_codes.h"
#include "spot/customers/spot_data_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"
#include "spot/studiolink/spot_studio_link.h"
#include "tools/studiosim/spot_package.h"

namespace {

using namespace vorna;
namespace fs = std::filesystem;

bench::BenchFolder& folder() {
    static bench::BenchFolder f("/var/tmp/vorna-spot-package-bench-XXXXXX");
    return f;
}

const std::vector<std::string>& data_files() {
    static const std::vector<std::string> files = [] {
        const std::string base = folder().path + "Download/";
        fs::create_directories(base + "Sequences");
        fs::create_directories(folder().path + "Temp");
        std::vector<std::string> written;
        for (const auto& [name, bytes] : studiosim::spot_package_files(1000, 500, 20)) {
            if (name == "Holidays.cfg") continue;
            std::ofstream(base + name, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            written.push_back(base + name);
        }
        return written;
    }();
    return files;
}

std::int64_t total_bytes() {
    std::int64_t n = 0;
    for (const std::string& f : data_files()) n += static_cast<std::int64_t>(fs::file_size(f));
    return n;
}

void copy_into(const std::string& from, int out) {
    std::vector<char> buffer(1 << 20);
    const int in = ::open(from.c_str(), O_RDONLY);
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) break;
    }
    ::close(in);
}

struct Program {
    Program() : data(SpotDataView::of(state)) {
        inizializza_globali(state);
        link = std::make_unique<SpotStudioLink>(SpotLinkTables{state.link, state.config, state.breaks,
                                                               state.spot, state.program.holiday_table.all()},
                                                data);
    }
    SpotState state;
    SpotDataFiles data;
    std::unique_ptr<SpotStudioLink> link;
};

void BM_CopyBaseline(benchmark::State& st) {
    data_files();
    const std::string target = folder().path + "Temp/copy.bin";
    for (auto _ : st) {
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (const std::string& f : data_files()) copy_into(f, out);
        ::fsync(out);
        ::close(out);
    }
    st.SetBytesProcessed(st.iterations() * total_bytes());
}
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Pack(benchmark::State& st) {
    data_files();
    auto program = std::make_unique<Program>();
    std::string zip;
    for (auto _ : st) {
        zip = program->link->zip_data_files(CMD_CONFIG_PACKAGE_SPOT);
        benchmark::DoNotOptimize(zip);
    }
    st.SetBytesProcessed(st.iterations() * total_bytes());
    st.counters["zip_MB"] = static_cast<double>(fs::file_size(zip)) / 1e6;
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UnpackBaseline(benchmark::State& st) {
    data_files();
    const std::string out = folder().path + "CopyOut/";
    fs::create_directories(out);
    for (auto _ : st) {
        for (const std::string& f : data_files()) {
            const std::string to = out + fs::path(f).filename().string();
            const int o = ::open((to + ".part").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            copy_into(f, o);
            ::fsync(o);
            ::close(o);
            fs::rename(to + ".part", to);
        }
    }
    st.SetBytesProcessed(st.iterations() * total_bytes());
}
BENCHMARK(BM_UnpackBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Unpack(benchmark::State& st) {
    data_files();
    auto program = std::make_unique<Program>();
    const std::string zip = program->link->zip_data_files(CMD_CONFIG_PACKAGE_SPOT);
    const std::string out = folder().path + "ZipOut/";
    for (auto _ : st) {
        ZipReader r;
        r.open(zip);
        const ZipResult result = r.unpack(out);
        if (!result.ok) st.SkipWithError(result.error_text.c_str());
    }
    st.SetBytesProcessed(st.iterations() * total_bytes());
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
