// The break-duration estimate over the whole schedule, as every refresh of the break list runs it:
// 5,000 breaks of 20 items each, every item with its own validity rule (half of them with a first and
// a last day, a tenth excluding holidays).
//
// BM_SequenceDuration: sequence_duration (mode -1) of every break, media items only.
// BM_SequenceDurationRandomFiles: the same with one random-file item in each break, estimated from
// 200 categories, one call a break.
// BM_RefreshRandomFiles: the same schedule through refresh_expected_durations, as the list refresh runs.
// BM_RefreshPlain: the break list's refresh of the media-only schedule, from the compact index
// (each item's real length worked out by dammiduratareale when the index is built).
// BM_RefreshAfterEdit: the same with one break edited before every refresh (it is taken again).
// BM_RefreshAfterReload: the same with the whole table reported changed (as after loading it).
// BM_SumOfDurations (baseline): the least the estimate can do, one pass adding up the durations of
// the same used slots without any test.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>

#include "bench/support/ratio_reporter.h"
#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/start_times.h"
#include "spot/schedule/break_schedule.h"

namespace {

using namespace vorna;

constexpr int kBreaks = 5'000;
constexpr int kItems = 20;
constexpr int kCategories = 200;

struct Schedule {
    Schedule(bool random_files) {
        const std::int32_t today = ole_day_from_civil(2026, 6, 15);
        holidays[0] = ole_day_from_civil(2000, 12, 25);
        breaks.sequence_table.assign(kBreaks, sequence_record{});
        breaks.customer_table.assign(101, customer_record{});
        for (int c = 1; c <= 100; ++c)
            write_field(breaks.customer_table[c].name, "Customer " + std::to_string(c));
        texts.set(128, "*");
        categories.assign(kCategories + 1, random_category_record{});
        for (int k = 1; k <= kCategories; ++k) {
            random_category_record& r = categories[static_cast<std::size_t>(k)];
            r.entry_kind = 4;
            std::strncpy(r.category_codes[0], k % 2 ? "JINGLE" : "PROMO", 10);
            r.entry_duration = static_cast<float>(5 + k % 20);
            r.entry_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
        }
        for (int b = 0; b < kBreaks; ++b) {
            sequence_record& s = breaks.sequence_table[static_cast<std::size_t>(b)];
            s.time_of_day = 1 + (b * 17) % 86399;
            for (int k = 1; k <= kItems; ++k) {
                playout_element& e = s.slots[k];
                e.kind = element_kind::media_file;
                write_field(e.title, "Spot " + std::to_string(b * kItems + k));
                e.duration = static_cast<float>(10 + (b + k) % 50);
                std::int16_t flags = 0x7F;
                if ((b + k) % 10 == 0) flags |= day_flag::not_on_holidays;
                e.validity_rule = {0xFFFFFF, flags, 0xFFF, 0, 0};
                if ((b + k) % 2)
                    e.validity_rule.first_day = today - 30, e.validity_rule.last_day = today + 30;
            }
            if (random_files) {
                playout_element& r = s.slots[kItems];
                r.kind = element_kind::random_file;
                write_field(r.file_name, "JINGLE");
            }
        }
        clock.set_now(today + 0.5);
    }

    BreakSchedule schedule() {
        return BreakSchedule({breaks, spot, categories, HolidayTable(holidays), texts}, {nullptr, &lengths});
    }

    // The main program's real play lengths with the default start-time settings.
    struct Lengths final : ItemRealDurations {
        explicit Lengths(Schedule& s) : s(s) {}
        void real_duration(playout_element& e, playout_element& before, const playout_element& after) override {
            dammiduratareale(e, before, after, false, false, s.settings, s.texts);
        }
        Schedule& s;
    };

    BreakTables breaks;
    SpotDataTables spot;
    std::vector<random_category_record> categories;
    std::array<std::int32_t, 16> holidays{};
    LanguageTexts texts;
    StartTimeSettings settings;
    Lengths lengths{*this};
    ManualClock clock;
    ScopedClock scoped{clock};
};

Schedule& schedule_of(bool random_files) {
    static Schedule plain(false);
    static Schedule with_random(true);
    return random_files ? with_random : plain;
}

void run_estimates(benchmark::State& state, bool random_files) {
    Schedule& data = schedule_of(random_files);
    BreakSchedule s = data.schedule();
    const std::int32_t day = today_day_number();
    for (auto _ : state) {
        double total = 0;
        for (int b = 0; b < kBreaks; ++b) {
            const float d = s.sequence_duration(day, b, 0, -1);
            data.breaks.sequence_table[static_cast<std::size_t>(b)].expected_duration = d;
            total += d;
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_SequenceDuration(benchmark::State& state) { run_estimates(state, false); }
void BM_SequenceDurationRandomFiles(benchmark::State& state) { run_estimates(state, true); }

// The break list's refresh: every break at once, the categories gathered once.
void BM_RefreshRandomFiles(benchmark::State& state) {
    Schedule& data = schedule_of(true);
    BreakSchedule s = data.schedule();
    for (auto _ : state) {
        s.refresh_expected_durations(today_day_number());
        benchmark::DoNotOptimize(data.breaks.sequence_table[0].expected_duration);
    }
}

void BM_RefreshPlain(benchmark::State& state) {
    Schedule& data = schedule_of(false);
    BreakSchedule s = data.schedule();
    for (auto _ : state) {
        s.refresh_expected_durations(today_day_number());
        benchmark::DoNotOptimize(data.breaks.sequence_table[0].expected_duration);
    }
}

// The schedule tab's share of one turn of the event loop: the 18 rows it shows, or one slice of 500.
void BM_RefreshShownRows(benchmark::State& state) {
    Schedule& data = schedule_of(false);
    BreakSchedule s = data.schedule();
    const auto rows = static_cast<std::size_t>(state.range(0));
    std::size_t first = 0;
    for (auto _ : state) {
        s.refresh_expected_durations(today_day_number(), first, rows);
        first = (first + rows) % kBreaks;
        benchmark::DoNotOptimize(data.breaks.sequence_table[first].expected_duration);
    }
}

void BM_SumOfDurations(benchmark::State& state) {
    Schedule& data = schedule_of(false);
    for (auto _ : state) {
        double total = 0;
        for (const sequence_record& s : data.breaks.sequence_table) {
            float sum = 0;
            for (int k = 1; k <= kLastSpotSlot; ++k)
                if (s.slots[k].kind != element_kind::empty) sum += s.slots[k].duration;
            total += sum;
        }
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_SequenceDuration)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SequenceDurationRandomFiles)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RefreshRandomFiles)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RefreshPlain)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RefreshShownRows)->Arg(18)->Arg(500)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SumOfDurations)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_SequenceDuration", "BM_SumOfDurations", "limit: one pass over the items"},
         {"BM_SequenceDurationRandomFiles", "BM_SumOfDurations", "limit: one pass over the items"},
         {"BM_RefreshRandomFiles", "BM_SumOfDurations", "limit: one pass over the items"},
         {"BM_RefreshPlain", "BM_SumOfDurations", "limit: one pass over the items"},
         {"BM_RefreshShownRows/18", "BM_SumOfDurations", "share of one pass over the items"},
         {"BM_RefreshShownRows/500", "BM_SumOfDurations", "share of one pass over the items"}});
    return 0;
}
