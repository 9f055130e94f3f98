// The automatic placement on a full schedule (the grid's drawing: placement_grid_bench.cpp): 5,000 breaks of
// one band, ten items each (a tenth of the breaks with a maximum duration, every fifth item of another
// customer's genre), a spot placed 30 times a day for 60 days: 60 plans of 30 airings over the whole day,
// each applied; the placed copies are taken out again after each iteration (not timed apart: 1,800 slots
// cleared).
//
// BM_PlaceSixtyDays: cmdgeneraorari and its apply, sixty times.
// BM_ReadEverySlot (baseline): the least the same work can do, reading the kind and the dates of
// every slot of every break once a day for the sixty days.
#include <benchmark/benchmark.h>

#include <array>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "spot/placement/spot_placement.h"

namespace {

using namespace vorna;

constexpr int kBreaks = 5'000;
constexpr int kItems = 10;
constexpr int kDays = 60;
constexpr int kPerDay = 30;

struct Schedule {
    Schedule() {
        breaks.sequence_table.assign(kBreaks, sequence_record{});
        breaks.customer_table.assign(3, customer_record{});
        write_field(breaks.customer_table[1].name, "Acme");
        write_field(breaks.customer_table[1].genre, "cars");
        playout_element& spot = breaks.customer_table[1].slots[1];
        spot.kind = element_kind::media_file;
        write_field(spot.title, "Acme spot");
        spot.duration = 30;
        spot.validity_rule = {0xFFFFFF, 0x7F, 0xFFF, today, 0};
        for (int b = 0; b < kBreaks; ++b) {
            sequence_record& s = breaks.sequence_table[static_cast<std::size_t>(b)];
            s.time_of_day = 1 + b * 17;  // 00:00:01 .. 23:36:24
            s.slots[0].kind = element_kind::media_file;
            write_field(s.slots[0].element_properties.log_title, "Day");
            s.slots[0].validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
            if (b % 10 == 0) s.maximum_duration = 400;
            for (int k = 1; k <= kItems; ++k) {
                playout_element& e = s.slots[k];
                e.kind = element_kind::media_file;
                write_field(e.title, "Spot " + std::to_string(b * kItems + k));
                if ((b + k) % 5 == 0) write_field(e.label, (b % 7) ? "food" : "cars");
                e.duration = static_cast<float>(10 + (b + k) % 40);
                e.validity_rule = {0xFFFFFF, 0x7F, 0xFFF, today - 30 + (b + k) % 20,
                                   today + 30 + (b + k) % 40};
            }
        }
        clock.set_now(today + 0.5);
    }

    std::int32_t today = ole_day_from_civil(2026, 6, 15);
    BreakTables breaks;
    SpotDataTables spot;
    std::vector<random_category_record> categories{1};
    std::array<std::int32_t, 16> holidays{};
    LanguageTexts texts;
    ManualClock clock;
    ScopedClock scoped{clock};
};

Schedule& schedule() {
    static Schedule s;
    return s;
}

void BM_PlaceSixtyDays(benchmark::State& state) {
    Schedule& data = schedule();
    BreakSchedule s({data.breaks, data.spot, data.categories, HolidayTable(data.holidays), data.texts});
    // The spot of slot 1: no customer's slot 0 duration is asked for.
    struct : CustomerSpotDurations {
        void customer_spot_duration(std::int32_t, std::int32_t) override {}
    } durations;
    SpotPlacement placement(s, data.breaks, data.spot, data.texts, durations);
    PlacementRequest r;
    r.customer = 1;
    r.slot = 1;
    r.band = "Day";
    r.quantity = kPerDay;
    r.first_break = 0;
    r.last_break = kBreaks - 1;
    playout_element& spot = data.breaks.customer_table[1].slots[1];
    RandomSource random = seeded_random_source(7);
    std::int64_t placed = 0;
    for (auto _ : state) {
        for (int d = 0; d < kDays; ++d) {
            spot.validity_rule.first_day = data.today + d;
            placement.placement_template().validity_rule = {0xFFFFFF, 0x7F, 0xFFF, data.today + d,
                                                            data.today + d};
            const PlacementPlan plan = placement.generate_plan(r, random);
            placed += placement.apply(r, plan.breaks, 0).placed;
        }
        for (sequence_record& b : data.breaks.sequence_table)
            for (int k = kItems + 1; k <= kLastSpotSlot; ++k) b.slots[k].kind = element_kind::empty;
    }
    spot.validity_rule.first_day = data.today;
    state.counters["placed"] = static_cast<double>(placed) / static_cast<double>(state.iterations());
}

void BM_ReadEverySlot(benchmark::State& state) {
    Schedule& data = schedule();
    for (auto _ : state) {
        std::int64_t active = 0;
        for (int d = 0; d < kDays; ++d) {
            const std::int32_t day = data.today + d;
            for (const sequence_record& s : data.breaks.sequence_table)
                for (int k = 1; k <= kLastSpotSlot; ++k) {
                    const playout_element& e = s.slots[k];
                    active += e.kind != element_kind::empty && e.validity_rule.first_day <= day &&
                              day <= e.validity_rule.last_day;
                }
        }
        benchmark::DoNotOptimize(active);
    }
}

BENCHMARK(BM_PlaceSixtyDays)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadEverySlot)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
