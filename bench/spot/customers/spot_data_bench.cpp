// Loading and saving the spot program's data at full size beside a plain read and write of the same
// files: 5,001 customers of 20 spots each (Customers.dat, about 203 MB) and 5,000 breaks of 20 items
// (Sequences.dat, about 199 MB), the items copying the customers' spots and elements.
//
// "plain" reads both files into memory with read() and writes them to other files with write(), once
// without and once with the flush to the disk that the savers make. The load runs the loaders' repairs
// and the link check; the save sorts, orders the items, links them again and writes through a temporary
// file that is flushed and renamed. Counters: the tables' size in MB and the resident memory at its peak
// during the load and save (the peak is reset before), in MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "bench/support/bench_support.h"
#include "platform/core/app_folder.h"
#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/operator_messages.h"
#include "spot/customers/spot_data_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"

namespace {

using namespace vorna;

constexpr int kCustomers = 5'001;
constexpr int kBreaks = 5'000;
constexpr int kSpots = 20;

// The program folder on the disk (not a memory file system), for the whole run.
bench::BenchFolder& folder() {
    static bench::BenchFolder f("/var/tmp/vorna-spot-bench-XXXXXX");
    return f;
}

std::string customer_name(int c) { return "Customer " + std::to_string(100000 + c); }

playout_element spot_element(int c, int k) {
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.file_name, "c" + std::to_string(c) + "_spot" + std::to_string(k) + ".mp3");
    e.object_id = c * 100 + k;
    e.customer_index = c;
    e.duration = static_cast<float>(15 + k);
    e.element_properties.volume = 1.0f;
    e.validity_rule = {0x7FFFFFFF, 127, 4095, 45000, 0};
    write_field(e.title, customer_name(c));
    return e;
}

// Both files written one record at a time, so that making them does not raise the memory peak.
void write_files() {
    const auto version = version_bytes(kSpotDataVersion);
    {
        std::ofstream out(SpotDataFiles::customers_file(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(version.data()), 4);
        customer_record r{};
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
        for (int c = 1; c <= kCustomers; ++c) {
            r = customer_record{};
            write_field(r.name, customer_name(c));
            write_field(r.genre, "Genre " + std::to_string(c % 40));
            r.slots[0].kind = element_kind::random_file;
            write_field(r.slots[0].file_name, customer_name(c));
            write_field(r.slots[0].title, customer_name(c));
            r.slots[0].object_id = c * 100;
            r.slots[0].duration = 16.0f;
            for (int k = 1; k <= kSpots; ++k) r.slots[k] = spot_element(c, k);
            out.write(reinterpret_cast<const char*>(&r), sizeof r);
        }
    }
    {
        std::ofstream out(SpotDataFiles::sequences_file(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(version.data()), 4);
        sequence_record s{};
        for (int j = 0; j < kBreaks; ++j) {
            s = sequence_record{};
            s.time_of_day = j * 17 + 1;
            s.maximum_duration = 600.0f;
            write_field(s.slots[0].element_properties.log_title, "Band " + std::to_string(j % 12));
            for (int k = 1; k <= kSpots; ++k) {
                const int c = (j * 7 + k * 13) % kCustomers + 1;
                if (k % 4 == 0) {
                    playout_element& e = s.slots[k];
                    e.kind = element_kind::random_file;
                    write_field(e.file_name, customer_name(c));
                    write_field(e.title, customer_name(c));
                    e.element_properties.volume = 1.0f;
                } else {
                    s.slots[k] = spot_element(c, k);
                }
            }
            out.write(reinterpret_cast<const char*>(&s), sizeof s);
        }
    }
}

struct Program {
    Program() {
        std::filesystem::create_directories(folder().path + "Download/Sequences");
        write_files();
        inizializza_globali(state);
    }
    struct Quiet final : OperatorMessages {
        void show_message(const std::string&, const std::string&, int) override {}
        void report_wrong_file_version(const std::string&, float) override {}
    } messages;
    SpotState state;
    SpotDataFiles files{SpotDataView::of(state), SpotDataPorts{.messages = messages}};
};

Program& program() {
    static Program p;
    return p;
}

long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double tables_mb(const SpotState& s) {
    return static_cast<double>(s.breaks.customer_table.size() * sizeof(customer_record) +
                               s.breaks.sequence_table.size() * sizeof(sequence_record)) /
           (1024.0 * 1024.0);
}

std::vector<std::uint8_t> read_whole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::filesystem::file_size(path)));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return out;
}

void write_whole(const std::string& path, const std::vector<std::uint8_t>& bytes, bool flush) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (flush) ::fsync(fd);
    ::close(fd);
}

void BM_PlainReadAndWrite(benchmark::State& s) {
    program();
    const bool flush = s.range(0) != 0;
    for (auto _ : s) {
        for (const std::string& path : {SpotDataFiles::customers_file(), SpotDataFiles::sequences_file()}) {
            const auto bytes = read_whole(path);
            write_whole(path + ".copy", bytes, flush);
        }
    }
    s.SetLabel(flush ? "write flushed to the disk" : "write not flushed");
}
BENCHMARK(BM_PlainReadAndWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadAndSave(benchmark::State& s) {
    Program& p = program();
    double peak = 0;
    for (auto _ : s) {
        reset_peak();
        p.files.load_customers_file();
        p.files.load_sequences_file();
        p.state.spot.customers_modified = p.state.spot.sequences_modified = kModified;
        if (!p.files.save_customers_file() || !p.files.save_sequences_file()) s.SkipWithError("not saved");
        peak = std::max(peak, status_kb("VmHWM:") / 1024.0);
    }
    if (p.state.breaks.customer_table.size() != kCustomers + 22) s.SkipWithError("customers not read");
    s.counters["tables_mb"] = tables_mb(p.state);
    s.counters["peak_rss_mb"] = peak;
}
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Load(benchmark::State& s) {
    Program& p = program();
    for (auto _ : s) {
        p.files.load_customers_file();
        p.files.load_sequences_file();
    }
    s.counters["rss_mb"] = status_kb("VmRSS:") / 1024.0;
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Save(benchmark::State& s) {
    Program& p = program();
    for (auto _ : s) {
        if (!p.files.save_customers_file() || !p.files.save_sequences_file()) s.SkipWithError("not saved");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_LoadAndSave", "BM_PlainReadAndWrite/1", "limit: a plain read and flushed write of the same files"}});
    return 0;
}
