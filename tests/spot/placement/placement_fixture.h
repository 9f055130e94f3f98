// A small schedule for the placement's tests: customer 1 "Acme" (genre "cars") with its spot in slot
// 1, valid from today in every hour but noon, and breaks of band "Day" made by the test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "spot/customers/spot_data_files.h"
#include "spot/placement/placement_window_hooks.h"
#include "spot/placement/spot_placement.h"
#include "tests/support/schedule_fakes.h"
#include "tests/support/test_support.h"

#pragma push_macro("slots")
#undef slots

namespace vorna::test {

// Sets up customer and break tables in memory, under a clock fixed at one moment, and builds a
// schedule and a placement over those same tables. A test first adds breaks, then composes a
// request and runs the placement. The hooks fake stands apart: it keeps what a window reports so
// that a test can check it afterwards.
inline constexpr std::uint32_t kAllHours = 0xFFFFFF;

// The placement windows' owner: errors and questions recorded, every question answered with answer.
class FakePlacementHooks final : public PlacementWindowHooks {
public:
    void show_error(const std::string&, const std::string& text) override { errors.push_back(text); }
    // The answer arrives before this call returns, so a test can check the outcome on its next
    // line; set answer to false beforehand to follow the No path.
    void ask_yes_no(const std::string&, const std::string& text, std::function<void(bool)> then) override {
        questions.push_back(text);
        then(answer);
    }
    // The callback is dropped, so asking for a date never yields one.
    void pick_date(std::int32_t, std::function<void(std::int32_t)>) override {}
    void refresh() override { ++refreshes; }
    void enable_spot_list(bool on) override { spot_list_enabled = on; }
    void edit_template() override {}
    void new_break() override {}

    std::vector<std::string> errors;
    std::vector<std::string> questions;
    bool answer = true;
    int refreshes = 0;
    bool spot_list_enabled = true;
};

class PlacementFixture : public test::AppFolderFixture {
protected:
    // Runs after every member below is initialised: today is already set, and the schedule and
    // placement were built while the tables were still empty.
    PlacementFixture() {
        breaks.sequence_table.clear();
        breaks.customer_table.assign(3, customer_record{});
        write_field(breaks.customer_table[1].name, "Acme");
        write_field(breaks.customer_table[1].genre, "cars");
        breaks.customer_table[1].slots[1] = item("acme spot", 30, today, 0);
        // Bit h stands for hour h, so clearing bit 12 leaves 0xFFEFFF.
        breaks.customer_table[1].slots[1].validity_rule.hour_mask = kAllHours & ~(1u << 12);  // not at noon
        write_field(breaks.customer_table[1].slots[1].label, "cars");
    }

    // Only the title is written; file_name stays empty.
    static playout_element item(const char* title, float seconds, std::int32_t first = 0,
                                std::int32_t last = 0) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.title, title);
        e.duration = seconds;
        e.validity_rule = {static_cast<std::int32_t>(kAllHours), 0x7F, 0xFFF, first, last};
        return e;
    }

    // Breaks every 15 minutes from 08:00 on, of band "Day".
    void make_breaks(int count, const char* band = "Day") {
        // Break i starts at 28800 + 900 * i seconds, so i = 4 is 09:00 and i = 16 is noon, the
        // hour the spot excludes.
        for (int i = 0; i < count; ++i) add_break(8 * 3600 + i * 900, band);
    }
    // Appends without sorting and returns the new index. The push_back may reallocate, so a
    // reference taken from brk earlier must not be used afterwards.
    std::int32_t add_break(std::int32_t time, const char* band = "Day") {
        sequence_record s{};
        s.time_of_day = time;
        s.slots[0].kind = element_kind::media_file;
        write_field(s.slots[0].element_properties.log_title, band);
        s.slots[0].validity_rule = {static_cast<std::int32_t>(kAllHours), 0x7F, 0xFFF, 0, 0};
        breaks.sequence_table.push_back(s);
        return static_cast<std::int32_t>(breaks.sequence_table.size()) - 1;
    }
    sequence_record& brk(std::int32_t b) { return breaks.sequence_table[static_cast<std::size_t>(b)]; }

    PlacementRequest request(int quantity, std::int32_t first, std::int32_t last) {
        PlacementRequest r;
        r.customer = 1;
        r.slot = 1;
        // Differs from "Day" in case and outer blanks, so a match depends on the comparison
        // ignoring both.
        r.band = " day ";
        r.quantity = quantity;
        r.first_break = first;
        r.last_break = last;
        return r;
    }

    std::int32_t today = ole_day_from_civil(2026, 6, 15);
    // 0.4 of a day is 09:36, so breaks 0 to 6 of make_breaks (08:00 to 09:30) are already past and
    // break 7, at 09:45, is the first ahead.
    ManualClock clock{static_cast<double>(ole_day_from_civil(2026, 6, 15)) + 0.4};
    ScopedClock scoped{clock};
    BreakTables breaks;
    SpotDataTables spot;
    std::vector<random_category_record> categories{1};
    std::array<std::int32_t, 16> holidays{};
    LanguageTexts texts;
    ShownTexts shown;
    // The customers' slot 0 durations, as the program works them out.
    SpotDataFiles data_files{SpotDataView{breaks, spot, texts}, SpotDataPorts{.messages = shown}};
    // Members initialise in declaration order, so the tables and data_files must stay above this
    // one, and placement below it.
    BreakSchedule schedule{{breaks, spot, categories, HolidayTable(holidays), texts},
                           SchedulePorts{.customers = &data_files}};
    SpotPlacement placement{schedule, breaks, spot, texts, data_files};
};

}  // namespace vorna::test

#pragma pop_macro("slots")
