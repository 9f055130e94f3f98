// Packing and unpacking the spot data at the size of a large station beside the same work done with
// libzip plainly: 1,000 customers of 20 spots (Customers.dat, about 40 MB), 500 breaks (Sequences.dat,
// about 20 MB) and the banners (1 MB).
//
// "pack" is zip_data_files (the holidays written, the six entries compressed into the dated zip);
// beside it libzip deflates the three files at the same level into a zip and flushes it. "unpack"
// opens that zip and writes its files into a folder, each through a temporary name renamed when whole,
// as the configuration package is unpacked; beside it libzip inflates the same entries the same way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "bench/support/ratio_reporter.h"
#include "platform/core/app_folder.h"
#include "platform/zip/zip_archive.h"
#include "remote/records/command_codes.h"
#include "remote/settings/operator_messages.h"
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

struct Program {
    Program() : data(SpotDataView::of(state), SpotDataPorts{.messages = messages}) {
        inizializza_globali(state);
        link = std::make_unique<SpotStudioLink>(SpotLinkTables{state.link, state.config, state.breaks,
                                                               state.spot, state.program.holiday_table.all()},
                                                data, host);
    }
    struct Quiet final : OperatorMessages {
        void show_message(const std::string&, const std::string&, int) override {}
        void report_wrong_file_version(const std::string&, float) override {}
    } messages;
    SpotState state;
    SpotDataFiles data;
    LinkHost host;  // no window: messages to the log, later work at once
    std::unique_ptr<SpotStudioLink> link;
};

void flush_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The limit of packing: the same files deflated (the fastest level, as the package uses) into a new
// zip by libzip itself, flushed.
void BM_PlainZip(benchmark::State& st) {
    data_files();
    const std::string target = folder().path + "Temp/plain.zip";
    for (auto _ : st) {
        int error = 0;
        zip_t* z = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!z) {
            st.SkipWithError("libzip cannot make the zip");
            return;
        }
        for (const std::string& f : data_files()) {
            zip_source_t* source = zip_source_file(z, f.c_str(), 0, -1);
            const zip_int64_t index =
                source ? zip_file_add(z, fs::path(f).filename().c_str(), source, ZIP_FL_OVERWRITE) : -1;
            if (index < 0) {
                if (source) zip_source_free(source);
                st.SkipWithError("libzip cannot add a file");
                continue;
            }
            zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
        }
        if (zip_close(z) != 0) st.SkipWithError("libzip cannot write the zip");
        flush_file(target);
    }
    st.SetBytesProcessed(st.iterations() * total_bytes());
}
BENCHMARK(BM_PlainZip)->Unit(benchmark::kMillisecond)->Iterations(5);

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

// The limit of unpacking: the same zip's entries inflated by libzip itself, each into a temporary
// file that is flushed and renamed when whole.
void BM_PlainUnzip(benchmark::State& st) {
    data_files();
    auto program = std::make_unique<Program>();
    const std::string zip = program->link->zip_data_files(CMD_CONFIG_PACKAGE_SPOT);
    const std::string out = folder().path + "PlainOut/";
    fs::create_directories(out);
    std::vector<char> buffer(1 << 20);
    for (auto _ : st) {
        int error = 0;
        zip_t* z = zip_open(zip.c_str(), ZIP_RDONLY, &error);
        if (!z) {
            st.SkipWithError("libzip cannot open the zip");
            return;
        }
        for (zip_int64_t e = 0; e < zip_get_num_entries(z, 0); ++e) {
            const std::string to = out + fs::path(zip_get_name(z, static_cast<zip_uint64_t>(e), 0)).filename().string();
            zip_file_t* in = zip_fopen_index(z, static_cast<zip_uint64_t>(e), 0);
            const int o = ::open((to + ".part").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (zip_int64_t n; in && o >= 0 && (n = zip_fread(in, buffer.data(), buffer.size())) > 0;)
                if (::write(o, buffer.data(), static_cast<std::size_t>(n)) != n) break;
            if (in) zip_fclose(in);
            if (o >= 0) {
                ::fsync(o);
                ::close(o);
            }
            fs::rename(to + ".part", to);
        }
        zip_discard(z);
    }
    st.SetBytesProcessed(st.iterations() * total_bytes());
}
BENCHMARK(BM_PlainUnzip)->Unit(benchmark::kMillisecond)->Iterations(5);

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

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_Pack", "BM_PlainZip", "reference: the same files deflated at the same level by libzip plainly, flushed"},
         {"BM_Unpack", "BM_PlainUnzip", "reference: the zip's entries inflated by libzip plainly, each flushed and renamed"}});
    return 0;
}
