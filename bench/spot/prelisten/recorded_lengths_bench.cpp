// A finished take's length into the items that name its file, over a large schedule: 2,000 breaks
// and 1,000 customers of 39 file items each (117,000 items), every item a stored path under one of
// twenty folders, one in a thousand naming the take.
//
// BM_RecordedItemLengths: update_recorded_item_lengths, which compares each item's folder and name as
// a local path with the take's.
// BM_NameOnlyWalk (baseline): the least the update can do, one pass comparing each item's file name
// with the take's name (the plain rule, which also hits a file of that name in another folder).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/ratio_reporter.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "spot/prelisten/recorded_lengths.h"

namespace {

using namespace vorna;

constexpr int kBreaks = 2'000;
constexpr int kCustomers = 1'000;

struct Schedule {
    Schedule() {
        breaks.sequence_table.assign(kBreaks + 1, sequence_record{});
        breaks.customer_table.assign(kCustomers + 1, customer_record{});
        int n = 0;
        auto fill = [&](playout_element* items) {
            for (int s = 1; s <= 39; ++s, ++n) {
                playout_element& e = items[s];
                e.kind = element_kind::media_file;
                write_field(e.second_text, "\\Download\\Spot\\Folder" + std::to_string(n % 20) + "\\");
                write_field(e.file_name,
                            n % 1000 == 0 ? std::string("take.mp3") : "spot" + std::to_string(n) + ".mp3");
            }
        };
        for (int b = 1; b <= kBreaks; ++b) {
            breaks.sequence_table[static_cast<std::size_t>(b)].time_of_day = b * 30;
            fill(breaks.sequence_table[static_cast<std::size_t>(b)].slots);
        }
        for (int c = 1; c <= kCustomers; ++c) {
            write_field(breaks.customer_table[static_cast<std::size_t>(c)].name,
                        "Customer " + std::to_string(c));
            fill(breaks.customer_table[static_cast<std::size_t>(c)].slots);
        }
    }
    BreakTables breaks;
};

void BM_RecordedItemLengths(benchmark::State& state) {
    Schedule s;
    float seconds = 10;
    for (auto _ : state) {
        const RecordedLengthChanges c =
            update_recorded_item_lengths(s.breaks, "\\Download\\Spot\\Folder0\\take.mp3", seconds);
        benchmark::DoNotOptimize(c);
        seconds += 0.5f;
    }
}

void BM_NameOnlyWalk(benchmark::State& state) {
    Schedule s;
    float seconds = 10;
    for (auto _ : state) {
        int hits = 0;
        auto walk = [&](playout_element* items) {
            for (int k = 1; k <= 39; ++k) {
                playout_element& e = items[k];
                if (e.kind == element_kind::media_file &&
                    cut_and_trim(read_field(e.file_name)) == "take.mp3") {
                    e.cue_points.end = seconds;
                    ++hits;
                }
            }
        };
        for (sequence_record& b : s.breaks.sequence_table)
            if (b.time_of_day > 0) walk(b.slots);
        for (customer_record& c : s.breaks.customer_table)
            if (c.name[0] != 0) walk(c.slots);
        benchmark::DoNotOptimize(hits);
        seconds += 0.5f;
    }
}

BENCHMARK(BM_RecordedItemLengths)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_NameOnlyWalk)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(argc, argv,
                                  {{"BM_RecordedItemLengths", "BM_NameOnlyWalk", "limit: one pass by name"}});
    return 0;
}
