// The schedule report of one spot over a year: 500 breaks of 20 items each, 20 of the breaks in two
// rotating bands, the spot in 60 breaks (some valid on working days only).
//
// BM_ScheduleReport: build_schedule_text for 365 days, as the customer card's report runs it.
// BM_ScheduleDescribedDaily (reference): the same days with every item described on every day, the
// order of the studio's original report (its descriptions are text built per call).
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "platform/text/language_texts.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/operator_messages.h"
#include "spot/customers/spot_item_rules.h"
#include "spot/reports/aired_log_fetch.h"
#include "spot/reports/customer_reports.h"
#include "spot/schedule/break_schedule.h"
#include "spot/schedule/spot_validity.h"

namespace {

using namespace vorna;

constexpr int kBreaks = 500;
constexpr int kItems = 20;
constexpr int kDays = 365;

// The day mask is the only part of the rule that callers vary; both dates stay 0.
playout_element item(const std::string& name, std::int16_t days) {
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.file_name, "C:\\Spots\\" + name + ".mp3");
    write_field(e.title, name);
    e.validity_rule = {0xFFFFFF, days, 0xFFF, 0, 0};
    return e;
}

// Holds the tables and the helpers that work on them in one object. The items member keeps a
// reference to the Data around it, so a copied Data would still read the holidays and day of the
// first one.
struct Data {
    Data() {
        texts.set(598, "Airings");
        texts.set(117, "Total");
        breaks.customer_table.assign(2, customer_record{});
        write_field(breaks.customer_table[1].name, "Acme");
        breaks.customer_table[1].slots[1] = item("acme_summer", 0x7F);
        breaks.sequence_table.assign(kBreaks, sequence_record{});
        for (int b = 0; b < kBreaks; ++b) {
            sequence_record& s = breaks.sequence_table[static_cast<std::size_t>(b)];
            // Starting at 1 keeps break 0 clear of the time_of_day <= 0 skip in the daily walk.
            // The last break gets 1 + 499 * 173 = 86328, so the times rise without wrapping.
            s.time_of_day = 1 + (b * 173) % 86399;
            s.slots[0] = item("band", 0x7F);
            // The first 20 breaks rotate, ten titled Evening (even b) and ten Morning (odd b).
            s.rotation = b < 20 ? 1 : 0;
            write_field(s.slots[0].element_properties.log_title, b % 2 ? "Morning" : "Evening");
            for (int k = 1; k <= kItems; ++k)
                s.slots[k] = item("spot_" + std::to_string((b * 7 + k) % 300), 0x7F);
            // This has to follow the loop, which would otherwise overwrite slot 3. It hits 63
            // breaks (0, 8, ... 496): b = 8 gets the full mask 0x7F, b = 16 gets 0x3E.
            if (b % 8 == 0) s.slots[3] = item("acme_summer", b % 16 ? 0x7F : 0x3E);
        }
    }

    std::int32_t today = ole_day_from_civil(2026, 6, 15);
    std::array<std::int32_t, 16> holidays{};
    LanguageTexts texts;
    BreakTables breaks;
    SpotDataTables spot;
    std::vector<random_category_record> categories;
    // Members are initialised in declaration order, so the tables and texts must stay above this
    // line. The breaks are still empty here; the constructor body fills them afterwards.
    BreakSchedule schedule{{breaks, spot, categories, HolidayTable(holidays), texts}};
    // The report's today is the clock's.
    ManualClock clock{static_cast<double>(ole_day_from_civil(2026, 6, 15)) + 0.4};
    // Declared after the clock, so it is destroyed before the clock it refers to.
    ScopedClock scoped{clock};

    // descrivioggetto builds its line from the record's texts on every call.
    struct Items final : SpotItemRules {
        explicit Items(Data& d) : d(d) {}
        // Cutting after the first " - " leaves the file path, as long as the title has no such
        // separator: "acme_summer - C:\Spots\acme_summer.mp3" gives "C:\Spots\acme_summer.mp3".
        std::string item_line(const playout_element& e) override {
            std::string line = read_field(e.title);
            line += " - ";
            line += read_field(e.file_name);
            return line.substr(line.find(" - ") + 3);
        }
        std::int32_t check_calendario_spot(const validity_rule& r, std::int32_t day) override {
            // The vorna:: prefix is needed: the bare name would find this two-argument member
            // instead of the free function.
            return vorna::check_calendario_spot(r, day, HolidayTable(d.holidays), d.today);
        }
        Data& d;
    } items{*this};
    // The schedule report fetches nothing and shows no message.
    struct Unused final : AiredLogFetch, OperatorMessages {
        // Calls done before returning, so a caller never waits for a fetch.
        void fetch_day_file(const std::string&, std::function<void()> done) override { done(); }
        void show_message(const std::string&, const std::string&, int) override {}
        void report_wrong_file_version(const std::string&, float) override {}
    } unused;
};

// Built on the first call, which both benchmarks make before their timed loop.
Data& data() {
    static Data d;
    return d;
}

void BM_ScheduleReport(benchmark::State& state) {
    Data& d = data();
    CustomerReports reports(d.breaks, d.spot, d.texts, {d.items, d.schedule, d.unused, d.unused, nullptr});
    for (auto _ : state) {
        // The last day is included, hence the - 1 for 365 days.
        std::string text = reports.build_schedule_text(1, 1, d.today, d.today + kDays - 1);
        benchmark::DoNotOptimize(text);
    }
}

void BM_ScheduleDescribedDaily(benchmark::State& state) {
    Data& d = data();
    const std::string spot_name =
        path_base_name(d.items.item_line(d.breaks.customer_table[1].slots[1]));
    for (auto _ : state) {
        // A fresh copy for each iteration, because rotate_bands works on it and the next iteration
        // must start from the unrotated order. The copy is part of the measured time.
        std::vector<sequence_record> work = d.breaks.sequence_table;
        int total = 0;
        for (std::int32_t day = d.today; day < d.today + kDays; ++day) {
            for (const sequence_record& s : work) {
                if (s.time_of_day <= 0) continue;
                for (int k = 1; k <= kLastSpotSlot; ++k) {
                    const playout_element& e = s.slots[k];
                    if (e.kind == 0) continue;
                    // The description comes first on purpose: 500 * 20 * 365 = 3,650,000 lines are
                    // built per iteration, while the calendar is tested only for items whose name
                    // matches.
                    if (path_base_name(d.items.item_line(e)) == spot_name &&
                        d.items.check_calendario_spot(e.validity_rule, day) == 1)
                        ++total;
                }
            }
            // Rotates after the day is counted, so the first day sees the order as stored and each
            // later day the order left by the call before it.
            d.schedule.rotate_bands(work, day + 1);
        }
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_ScheduleReport)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ScheduleDescribedDaily)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    // The strings must match the registered function names, so renaming a benchmark means changing
    // them here too.
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"BM_ScheduleReport", "BM_ScheduleDescribedDaily", "reference: every item described on every day"}});
    return 0;
}
