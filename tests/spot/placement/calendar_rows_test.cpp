// The validity calendar's several rows and spreads on a small schedule: the break contents list's rows
// (a break's own row stands for its band, footer rows and empty slots are passed over, an item is
// fitted to its break), the card's spots with their copies in the breaks, the customers' spots that a
// break item was copied from; and the window's several-rows question, whose No changes the window's
// own element alone.
#include <QApplication>

#include "spot/placement/calendar_rows.h"
#include "spot/placement/validity_calendar_window.h"
#include "tests/spot/placement/placement_fixture.h"

#pragma push_macro("slots")
#undef slots

namespace vorna {
namespace {

using test::FakePlacementHooks;
using test::kAllHours;

class CalendarRowsTest : public test::PlacementFixture {
protected:
    CalendarRowsTest() {
        for (int i = 0; i < 3; ++i) add_break(8 * 3600 + i * 3600);
        brk(0).slots[1] = item("news", 10);
        brk(0).slots[2] = breaks.customer_table[1].slots[1];  // acme spot
        brk(2).slots[1] = breaks.customer_table[1].slots[1];
        brk(2).slots[1].object_id = 7;  // another object of the same description
        breaks.customer_table[1].slots[2] = item("other", 15);
        breaks.customer_table[2].slots[1] = item("NEWS", 10);
        write_field(breaks.customer_table[2].name, "Paper");
    }
    bool logged(const std::string& text) const { return test::log_mentions(text); }

    CalendarSpread spread{schedule, breaks, spot, texts};
    CalendarBoxes boxes = calendar_boxes_of({0x00FF00, 0x3E, 0x0FE, today, today + 9}, true);
};

TEST_F(CalendarRowsTest, TheBreakContentsRowsTakeTheRuleInListOrder) {
    const std::int32_t news_hours = brk(0).slots[1].validity_rule.hour_mask;
    const std::vector<CalendarRow> rows = {
        {"1", 18, ""},     // break 1's own row: its band
        {"0", 4, " 1"},    // break 0, slot 1
        {"0", 100, " 2"},  // a footer row
        {"1", 4, " 5"},    // an empty slot
        {"9", 4, " 1"},    // no such break
    };
    EXPECT_EQ(spread.apply_to_rows(CalendarContext::break_contents, rows, boxes, false), 2);
    EXPECT_EQ(brk(1).slots[0].validity_rule.month_mask, 0x0FE);
    EXPECT_EQ(brk(0).slots[1].validity_rule.first_day, today);
    EXPECT_EQ(brk(0).slots[1].validity_rule.hour_mask, news_hours) << "opened without hours: its own";
    EXPECT_EQ(brk(0).slots[2].validity_rule.month_mask, 0xFFF) << "the footer row's slot is untouched";
    EXPECT_EQ(brk(1).slots[5].kind, 0);
    EXPECT_EQ(spot.sequences_modified, kModified);
    EXPECT_TRUE(logged("Set calendar at 0 "));
    EXPECT_TRUE(logged("08:00:00 Set calendar at 1 news - "));

    // In the break list every row is a break: its band.
    EXPECT_EQ(spread.apply_to_rows(CalendarContext::break_list, {{"2", 33, " 1"}}, boxes, true), 1);
    EXPECT_EQ(brk(2).slots[0].validity_rule.hour_mask, 0x00FF00);
    EXPECT_EQ(brk(2).slots[1].validity_rule.month_mask, 0xFFF);
}

TEST_F(CalendarRowsTest, ACustomersSpotsTakeTheRuleWithTheirCopiesAndABreakItemReachesTheCustomers) {
    const std::vector<CalendarRow> rows = {{"1", 4, " 1"}, {"1", 4, " 2"}, {"1", 0, " 3"}};
    EXPECT_EQ(spread.apply_to_rows(CalendarContext::customer, rows, boxes, true), 2);
    EXPECT_EQ(breaks.customer_table[1].slots[1].validity_rule.hour_mask, 0x00FF00);
    EXPECT_EQ(breaks.customer_table[1].slots[2].validity_rule.hour_mask, 0x00FF00);
    // The spot's copies in the breaks, any object id (the spot has none).
    EXPECT_EQ(brk(0).slots[2].validity_rule.hour_mask, 0x00FF00);
    EXPECT_EQ(brk(2).slots[1].validity_rule.hour_mask, 0x00FF00);
    EXPECT_EQ(brk(0).slots[1].validity_rule.hour_mask, static_cast<std::int32_t>(kAllHours));
    EXPECT_TRUE(logged("Set calendar at 2 other - "));
    EXPECT_TRUE(logged("10:00:00 Set calendar at 1 acme spot - "));
    EXPECT_EQ(spot.customers_modified, kModified);
    EXPECT_EQ(spot.sequences_modified, kModified);

    // "Every matching item" of a spot with an id: only the copies with its id or none.
    breaks.customer_table[1].slots[1].object_id = 7;
    brk(0).slots[2].object_id = 3;
    const validity_rule rule{static_cast<std::int32_t>(kAllHours), 0x7F, 0xFFF, today, today + 1};
    EXPECT_EQ(spread.spread_to_break_items(breaks.customer_table[1].slots[1], rule), 1);
    EXPECT_EQ(brk(2).slots[1].validity_rule.last_day, today + 1);
    EXPECT_EQ(brk(0).slots[2].validity_rule.last_day, today + 9);
    EXPECT_TRUE(logged("Set calendar at all 10:00:00 - 1 - acme spot - "));

    // A break item without an id reaches the customers' spots of its description in any letter case.
    spot.customers_modified = 0;
    EXPECT_EQ(spread.spread_to_customers(brk(0).slots[1], rule), 1);
    EXPECT_EQ(breaks.customer_table[2].slots[1].validity_rule.last_day, today + 1);
    EXPECT_EQ(spot.customers_modified, kModified);
    EXPECT_TRUE(logged("Set calendar at all Paper - 1 - news - "));
}

TEST_F(CalendarRowsTest, NoToTheSeveralRowsQuestionChangesTheWindowsOwnElementAlone) {
    FakePlacementHooks hooks;
    const std::vector<std::string>& questions = hooks.questions;
    bool& answer = hooks.answer;
    answer = false;
    ValidityCalendarWindow window(nullptr, texts, hooks, [](const std::string&) {});
    int rows_applied = 0;
    std::vector<bool> all;
    auto open = [&] {
        CalendarTarget target;
        target.element = [&]() -> playout_element* { return &brk(0).slots[1]; };
        target.slot = 1;
        target.apply_choice = true;
        target.rows = [] { return std::vector<CalendarRow>{{"0", 4, " 1"}, {"0", 4, " 2"}, {"1", 18, ""}}; };
        target.apply_rows = [&](const std::vector<CalendarRow>& rows, const CalendarBoxes&, bool) {
            rows_applied += static_cast<int>(rows.size());
        };
        target.applied = [&](const validity_rule&, bool all_matching) { all.push_back(all_matching); };
        window.open("news", false, std::move(target));
    };
    window.set_apply_scope(0);  // "also every matching item"
    open();
    window.calendariook_Click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(" 3 "), std::string::npos);
    EXPECT_EQ(rows_applied, 0);
    EXPECT_EQ(all, std::vector<bool>{false}) << "No: the window's element alone, nothing spread";
    EXPECT_FALSE(window.form()->isVisible());

    answer = true;
    open();
    window.calendariook_Click();
    EXPECT_EQ(questions.size(), 2u) << "Yes asks once: the target then takes the rule as this item only";
    EXPECT_EQ(rows_applied, 3);
    EXPECT_EQ(all, (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace vorna

#pragma pop_macro("slots")
