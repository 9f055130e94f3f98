// The customers tab and the customer card at a station's size: 1,000 customers of 20 spots and 500
// breaks of 20 items, the items copying the customers' spots (ids and customer indexes), every spot
// valid for a year.
//
// - StateFilter/each_customer: the state filter as one scan of every break per customer (the way the
//   state of one customer is worked out), for reference.
// - StateFilter/one_pass: the rows of the filtered list as the tab builds them (every break item's
//   calendar tested once, then each customer's spots looked up by id).
// - StateFilter/plain_pass: its limit, one plain pass over the break items, each item's calendar
//   tested once and its customer marked (by its index, else by its spot id in a table of ids), then
//   a row with the name of each customer on the air.
// - ObjectsPage: the card's objects page of one customer, with its airing counts over the year.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include <string>

#include "bench/support/ratio_reporter.h"
#include "platform/core/clock.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/operator_messages.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/customers/customer_card.h"
#include "spot/customers/customer_list.h"
#include "spot/customers/spot_calendar.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"

namespace {

using namespace vorna;

constexpr int kCustomers = 1'000;
constexpr int kBreaks = 500;
constexpr int kSpots = 20;
constexpr std::int32_t kToday = 46'000;

std::unique_ptr<SpotState> make_state() {
    auto state = std::make_unique<SpotState>();
    inizializza_globali(*state);
    state->breaks.customer_table.resize(kCustomers + 1);
    state->breaks.sequence_table.resize(kBreaks);
    for (int c = 1; c <= kCustomers; ++c) {
        customer_record& r = state->breaks.customer_table[static_cast<std::size_t>(c)];
        write_field(r.name, "Customer " + std::to_string(c));
        for (int k = 1; k <= kSpots; ++k) {
            playout_element& e = r.slots[k];
            e.kind = element_kind::media_file;
            write_field(e.file_name, "c" + std::to_string(c) + "_" + std::to_string(k) + ".mp3");
            e.object_id = c * 100 + k;
            // Half of the customers' spots ended yesterday.
            e.validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, kToday - 200, c % 2 ? kToday + 165 : kToday - 1};
        }
    }
    for (int b = 0; b < kBreaks; ++b) {
        sequence_record& s = state->breaks.sequence_table[static_cast<std::size_t>(b)];
        s.time_of_day = 3600 + b * 60;
        s.slots[0].validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, 0, 0};
        for (int k = 1; k <= kSpots; ++k) {
            const int c = 1 + (b * kSpots + k) % kCustomers;
            s.slots[k] =
                state->breaks.customer_table[static_cast<std::size_t>(c)].slots[1 + (b + k) % kSpots];
            s.slots[k].customer_index = (b + k) % 3 ? c : 0;  // a third not linked yet: found by id
        }
    }
    return state;
}

const SpotCalendarCheck kCheck = [](const validity_rule& r, std::int32_t day) {
    if (r.last_day > 0 && day > r.last_day) return 3;
    if (r.first_day > 0 && day < r.first_day) return 2;
    return 1;
};

void StateFilter_each_customer(benchmark::State& st) {
    auto state = make_state();
    for (auto _ : st) {
        int on_air = 0;
        for (int c = 1; c <= kCustomers; ++c) on_air += customer_state(state->breaks, c, kToday, kCheck) == 1;
        benchmark::DoNotOptimize(on_air);
    }
}
BENCHMARK(StateFilter_each_customer)->Unit(benchmark::kMillisecond);

void StateFilter_one_pass(benchmark::State& st) {
    auto state = make_state();
    for (auto _ : st) {
        auto rows = customer_list_rows(state->breaks, "", CustomerFilter::on_air, kToday, kCheck);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(StateFilter_one_pass)->Unit(benchmark::kMillisecond);

void StateFilter_plain_pass(benchmark::State& st) {
    auto state = make_state();
    const BreakTables& breaks = state->breaks;
    for (auto _ : st) {
        std::vector<int> customer_of_id(static_cast<std::size_t>(kCustomers + 1) * 100 + kSpots + 1, 0);
        for (int c = 1; c <= kCustomers; ++c)
            for (int k = 1; k <= kSpots; ++k) {
                const auto id = breaks.customer_table[static_cast<std::size_t>(c)].slots[k].object_id;
                if (id >= 0 && static_cast<std::size_t>(id) < customer_of_id.size())
                    customer_of_id[static_cast<std::size_t>(id)] = c;
            }
        std::vector<char> on_air(kCustomers + 1, 0);
        for (const sequence_record& s : breaks.sequence_table)
            for (int k = 1; k <= kSpots; ++k) {
                const playout_element& e = s.slots[k];
                if (kCheck(e.validity_rule, kToday) != 1) continue;
                int c = e.customer_index;
                if (c <= 0 && e.object_id >= 0 && static_cast<std::size_t>(e.object_id) < customer_of_id.size())
                    c = customer_of_id[static_cast<std::size_t>(e.object_id)];
                if (c > 0 && c <= kCustomers) on_air[static_cast<std::size_t>(c)] = 1;
            }
        std::vector<CustomerRow> rows;
        for (int c = 1; c <= kCustomers; ++c)
            if (on_air[static_cast<std::size_t>(c)])
                rows.push_back({c, read_field(breaks.customer_table[static_cast<std::size_t>(c)].name)});
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(StateFilter_plain_pass)->Unit(benchmark::kMillisecond);

void ObjectsPage(benchmark::State& st) {
    auto state = make_state();
    struct Calendar final : SpotCalendar {
        std::int32_t check_calendario_spot(const validity_rule& r, std::int32_t day) override { return kCheck(r, day); }
    } calendar;
    struct Quiet final : OperatorMessages {
        void show_message(const std::string&, const std::string&, int) override {}
        void report_wrong_file_version(const std::string&, float) override {}
    } messages;
    SpotDataFiles files(SpotDataView::of(*state), SpotDataPorts{.messages = messages, .calendar = &calendar});
    struct NoStudio final : StudioSender {
        void send_to_studio(std::string) override {}
    } studio;
    const ManualClock clock(kToday + 0.5);
    const ScopedClock scoped(clock);
    CustomerCard card(files, state->breaks, state->spot, state->config.texts, studio, nullptr);
    for (auto _ : st) {
        auto rows = card.object_rows(1);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(ObjectsPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vorna::bench::run_with_ratios(
        argc, argv,
        {{"StateFilter_one_pass", "StateFilter_plain_pass",
          "limit: one plain pass over the break items, each calendar tested once"},
         {"StateFilter_each_customer", "StateFilter_plain_pass",
          "limit: one plain pass over the break items, each calendar tested once"}});
    return 0;
}
