// Fakes of the spot program's window ports as the customer card reaches them: the element windows,
// the reports, the schedule's pop-ups and print period, and the placement windows. Each records what
// reached it; the print period answers with the days it was offered, unless a test sets `answer`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "spot/elements/element_windows.h"
#include "spot/placement/placement_windows.h"
#include "spot/reports/spot_report_windows.h"
#include "spot/schedule_ui/print_periods.h"
#include "spot/schedule_ui/schedule_item_popups.h"

namespace vorna::test {

// Every call as a line: "properties C/S" per selected row, "break properties B", "tails C S",
// "picture I name".
class FakeElementWindows final : public SpotElementWindows {
public:
    // Each row adds its own line, in the order of the span: rows 12/3 and 15/1 leave "properties
    // 12/3" and then "properties 15/1". An empty selection leaves no trace.
    void open_properties_window(std::span<const SelectedItemRow> rows) override {
        for (const SelectedItemRow& r : rows)
            calls.push_back("properties " + std::to_string(r.record) + "/" + std::to_string(r.slot));
    }
    void open_break_properties(std::span<const std::int32_t> breaks) override {
        for (std::int32_t b : breaks) calls.push_back("break properties " + std::to_string(b));
    }
    void hide_break_properties() override {}
    // Stays false even after open_break_properties, so a caller that asks first always finds the
    // window closed.
    bool break_properties_shown() const override { return false; }
    void refresh_band_picture() override {}
    void open_band_copy(std::int32_t) override {}
    // A space parts the two numbers here, where the properties line has a slash; a test that
    // compares whole lines depends on it.
    void open_tails_window(std::int32_t customer, std::int32_t slot) override {
        calls.push_back("tails " + std::to_string(customer) + " " + std::to_string(slot));
    }
    // The label is neither read nor kept, so it may be null.
    void customer_picture_command(int index, QLabel*, const std::string& name) override {
        calls.push_back("picture " + std::to_string(index) + " " + name);
    }
    // In order of arrival across the methods above; nothing here empties it, so a test that checks
    // a second step clears it or counts on from the old size.
    std::vector<std::string> calls;
};

// stampacliente fills this by position, so the order of the fields matters: from and to have the
// same type, and swapping them here would still compile.
struct PrintedReport {
    std::int32_t customer = 0;
    int slot = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::string template_file;
};

class FakeReportWindows final : public SpotReportWindows {
public:
    void open_template(const std::string&, const std::string&) override {}
    void stampacliente(std::int32_t c, int slot, std::int32_t from, std::int32_t to,
                       const std::string& template_file) override {
        printed.push_back({c, slot, from, to, template_file});
    }
    std::vector<PrintedReport> printed;
};

class FakePrintPeriods final : public PrintPeriods {
public:
    // The continuation runs before this call returns, and proposed is stored first, so it can
    // already be read there. With days 10 to 20 offered and answer set to 12 and 15, proposed
    // holds 10 and 20 while the continuation gets 12 and 15. It never gets an empty optional,
    // since an empty answer falls back to the offered days.
    void ask_print_period(
        std::int32_t first_day, std::int32_t last_day,
        std::function<void(std::optional<std::pair<std::int32_t, std::int32_t>>)> then) override {
        proposed = {first_day, last_day};
        if (then) then(answer ? answer : proposed);
    }
    // Empty until the first question; each further one overwrites it.
    std::optional<std::pair<std::int32_t, std::int32_t>> proposed;
    // Not used up by a question: it holds for later ones until the test resets it.
    std::optional<std::pair<std::int32_t, std::int32_t>> answer;  // none: the proposed days
};

class FakeItemPopups final : public SpotItemPopups {
public:
    void open_customer_popup(int mode) override { modes.push_back(mode); }
    void run_customer_command(int index) override { commands.push_back(index); }
    void show_airing(std::int32_t brk, int slot) override { airings.emplace_back(brk, slot); }
    void recorded_file(int, const std::string&) override {}
    // Modes and commands go to separate lists, so the order between a pop-up and a command is not
    // kept.
    std::vector<int> modes;
    std::vector<int> commands;
    // Break first, then slot.
    std::vector<std::pair<std::int32_t, int>> airings;
};

// The calendars as "customer C S" and "break B S"; the placement commands by their names.
class FakePlacementWindows final : public SpotPlacementWindows {
public:
    // Only the fact of the call is kept; the request is dropped.
    void generate_plan(const PlacementRequest&) override { calls.push_back("plan"); }
    void open_chooser(const PlacementRequest&, std::int32_t) override { calls.push_back("chooser"); }
    void open_grid(const PlacementRequest&, std::int32_t) override { calls.push_back("grid"); }
    void edit_placement_template() override { calls.push_back("template"); }
    void apply_generated_plan() override { calls.push_back("apply plan"); }
    void apply_chosen_sequences() override { calls.push_back("apply chosen"); }
    void apply_calendar_choice() override { calls.push_back("apply calendar"); }
    // Read afresh at each call, so a test can change first_break between two steps; open_chooser
    // does not set it.
    std::int32_t chooser_first_break() const override { return first_break; }
    void card_choices_changed(const PlacementRequest&, std::int32_t) override {}
    void hide_placement_windows() override {}
    // Leaves no line in calls, and neither function is kept or run.
    void open_calendar(const std::string&, bool, std::int32_t, bool, std::function<playout_element*()>,
                       std::function<void(const validity_rule&, bool)>) override {}
    void open_break_calendar(const std::string&, bool, std::int32_t b, std::int32_t slot, bool) override {
        calls.push_back("break " + std::to_string(b) + " " + std::to_string(slot));
    }
    void open_customer_calendar(const std::string&, std::int32_t c, std::int32_t slot) override {
        calls.push_back("customer " + std::to_string(c) + " " + std::to_string(slot));
    }
    void open_banner_calendar(const std::string&, std::int32_t) override {}
    // One list for calendars and commands together, so a test can check their order, such as
    // "plan" before "apply plan".
    std::vector<std::string> calls;
    std::int32_t first_break = -1;
};

}  // namespace vorna::test
