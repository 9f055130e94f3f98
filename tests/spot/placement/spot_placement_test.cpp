// The automatic placement, the time-slot chooser's breaks and the 60-day grid on small schedules; the
// placed breaks are checked by a predicate of their own, not by the placement's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "spot/placement/spot_placement.h"
#include "tests/spot/placement/placement_fixture.h"

namespace vorna {
namespace {

using test::kAllHours;

class SpotPlacementTest : public test::PlacementFixture {};

// The rules, checked on the tables as they are, without the placement's code: a copy of the spot may
// stand in a break only when the break is used, enabled and of the band, the spot's hour mask has the
// break's hour, no other item of the break is the same spot or of the customer's genre, and the break's
// items together stay within its maximum.
std::vector<std::string> rule_breaks(const std::vector<sequence_record>& before,
                                     const std::vector<sequence_record>& after, std::uint32_t hours) {
    std::vector<std::string> faults;
    for (std::size_t b = 0; b < after.size(); ++b) {
        const sequence_record& was = before[b];
        const sequence_record& now = after[b];
        int added = 0;
        float length = 0;
        int same = 0;
        int genre = 0;
        for (int k = 1; k <= 39; ++k) {
            const playout_element& e = now.slots[k];
            if (e.kind == element_kind::empty) continue;
            length += e.duration;
            if (read_field(e.title) == "acme spot") ++same;
            if (read_field(e.label) == "cars") ++genre;
            if (read_field(e.title) == "acme spot" && read_field(was.slots[k].title) != "acme spot") ++added;
        }
        if (added == 0) continue;
        const std::string at = "break " + std::to_string(b) + ": ";
        if (now.time_of_day <= 0 || now.disabled) faults.push_back(at + "free or disabled");
        if (read_field(now.slots[0].element_properties.log_title) != "Day")
            faults.push_back(at + "other band");
        if (!(hours & (1u << (now.time_of_day / 3600)))) faults.push_back(at + "hour not allowed");
        if (added > 1 || same > 1) faults.push_back(at + "the spot twice");
        if (genre > 1) faults.push_back(at + "two spots of the genre");
        if (now.maximum_duration > 0 && length > now.maximum_duration)
            faults.push_back(at + "over its maximum");
    }
    return faults;
}

TEST_F(SpotPlacementTest, SeededPlansPlaceWhatTheRulesAllowAndBreakNone) {
    make_breaks(40);  // 08:00 .. 17:45
    brk(2).disabled = 1;
    write_field(brk(3).slots[0].element_properties.log_title, "Night");
    brk(5).slots[1] = breaks.customer_table[1].slots[1];  // already holds the spot
    brk(6).slots[1] = item("other cars", 20);
    write_field(brk(6).slots[1].label, "Cars");  // same genre, other case
    brk(7).maximum_duration = 50;
    brk(7).slots[1] = item("long", 30);  // 30 + 30 > 50
    brk(8).maximum_duration = 60;        // 30 + 30 fits
    brk(8).slots[1] = item("short", 30);
    for (int k = 1; k <= 39; ++k) brk(9).slots[k] = item("full", 1);
    const std::uint32_t hours =
        static_cast<std::uint32_t>(breaks.customer_table[1].slots[1].validity_rule.hour_mask);

    const std::vector<sequence_record> before = breaks.sequence_table;
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        breaks.sequence_table = before;
        placement.placement_template().validity_rule = {static_cast<std::int32_t>(kAllHours), 0x7F, 0xFFF, 0,
                                                        0};
        const PlacementPlan plan = placement.generate_plan(request(8, 0, 39), seeded_random_source(seed));
        ASSERT_EQ(plan.outcome, PlacementPlan::Outcome::planned) << seed;
        EXPECT_EQ(plan.candidates, 40 - 6 - 4);  // 2,3,5,6,7,9 and the four noon breaks
        EXPECT_EQ(plan.spacing, (17 * 3600 + 2700 - 8 * 3600) / 8);
        std::set<std::int32_t> times;
        for (std::int32_t b : plan.breaks) times.insert(brk(b).time_of_day);
        EXPECT_EQ(times.size(), 8u) << seed;
        const PlacementApply done = placement.apply(request(8, 0, 39), plan.breaks, 0);
        EXPECT_EQ(done.placed, 8);
        EXPECT_TRUE(done.full_breaks.empty());
        const auto faults = rule_breaks(before, breaks.sequence_table, hours);
        EXPECT_TRUE(faults.empty()) << seed << ": " << faults.front();
        EXPECT_EQ(spot.sequences_modified, kModified);
    }
}

TEST_F(SpotPlacementTest, RefusedInputsAndImpossibleRequestsEndWithAReport) {
    const std::int32_t a = add_break(10 * 3600);
    const std::int32_t b = add_break(16 * 3600);
    for (int i = 0; i < 6; ++i) add_break(11 * 3600 + i * 600);
    texts.set(1346, "breaks found");
    texts.set(1347, "too few");

    // Spacing (T - F) / N.
    PlacementPlan plan = placement.generate_plan(request(4, a, b), seeded_random_source(3));
    EXPECT_EQ(plan.spacing, 5400);
    EXPECT_EQ(plan.outcome, PlacementPlan::Outcome::planned);

    // A quantity below 1, a window the wrong way round, no spot: refused, nothing planned.
    for (const PlacementRequest& r : {request(0, a, b), request(-3, a, b), request(2, b, a), [&] {
                                          PlacementRequest x = request(2, a, b);
                                          x.slot = 7;
                                          return x;
                                      }()}) {
        plan = placement.generate_plan(r, seeded_random_source(1));
        EXPECT_EQ(plan.outcome, PlacementPlan::Outcome::refused);
        EXPECT_TRUE(plan.breaks.empty());
    }

    // More airings than candidates: the count and nothing planned.
    plan = placement.generate_plan(request(9, a, b), seeded_random_source(1));
    EXPECT_EQ(plan.outcome, PlacementPlan::Outcome::too_few_candidates);
    EXPECT_EQ(plan.error_text, "8 breaks found\r\ntoo few");
    EXPECT_EQ(plan.unplaced, 9);

    // More airings than seconds in the window: no spacing, still planned.
    breaks.sequence_table.clear();
    const std::int32_t f = add_break(10 * 3600);
    for (int i = 1; i <= 4; ++i) add_break(10 * 3600 + i);
    plan = placement.generate_plan(request(5, f, 4), seeded_random_source(2));
    EXPECT_EQ(plan.spacing, 0);
    EXPECT_EQ(plan.outcome, PlacementPlan::Outcome::planned);

    // Two breaks at one time: both candidates, but never both planned; the plan stops and says so.
    breaks.sequence_table.clear();
    add_break(9 * 3600);
    add_break(10 * 3600);
    add_break(10 * 3600);
    plan = placement.generate_plan(request(3, 0, 2), seeded_random_source(5));
    EXPECT_EQ(plan.outcome, PlacementPlan::Outcome::stopped);
    EXPECT_EQ(plan.breaks.size(), 2u);
    EXPECT_EQ(plan.unplaced, 1);
    EXPECT_FALSE(plan.reason.empty());

    // Override with the first position taken everywhere: candidates that can never pass.
    for (int k = 0; k < 3; ++k) {
        brk(k).slots[1] = item("opener", 5);
        brk(k).slots[1].element_properties.live_mode = 1;
    }
    PlacementRequest r = request(2, 0, 2);
    r.position = 1;
    plan = placement.generate_plan(r, seeded_random_source(5));
    EXPECT_EQ(plan.outcome, PlacementPlan::Outcome::too_few_candidates);
    r.override_rules = true;
    plan = placement.generate_plan(r, seeded_random_source(5));
    EXPECT_EQ(plan.outcome, PlacementPlan::Outcome::stopped);
    EXPECT_EQ(plan.unplaced, 2);
}

TEST_F(SpotPlacementTest, OverrideLiftsSameSpotGenreAndPositionButNeverTheMaximum) {
    make_breaks(4);
    brk(0).slots[1] = breaks.customer_table[1].slots[1];
    brk(1).slots[1] = item("van", 10);
    write_field(brk(1).slots[1].label, "cars");
    brk(2).slots[1] = item("first", 10);
    brk(2).slots[1].element_properties.live_mode = 1;
    brk(3).maximum_duration = 35;
    brk(3).slots[1] = item("x", 10);
    add_break(12 * 3600 + 60);  // outside the spot's hours

    PlacementRequest r = request(1, 0, 3);
    r.position = 1;
    EXPECT_TRUE(placement.chooser_breaks(r).empty());
    r.override_rules = true;
    EXPECT_EQ(placement.chooser_breaks(r), (std::vector<std::int32_t>{0, 1, 2}));
    // The chooser leaves the spot's own calendar in the template.
    EXPECT_EQ(placement.placement_template().validity_rule.first_day, today);
}

TEST_F(SpotPlacementTest, ApplyWritesPositionsAndReportsFullBreaks) {
    make_breaks(3);
    for (int k = 1; k <= 39; ++k) brk(2).slots[k] = item("old", 1, 0, today - 10);  // all expired
    EXPECT_EQ(placement.count_active_items(2, 0, today), 39);
    brk(0).slots[1] = item("x", 5);
    placement.placement_template().validity_rule = {static_cast<std::int32_t>(kAllHours), 0x3E, 0xFFF, today,
                                                    today + 7};

    PlacementApply done = placement.apply(request(1, 0, 2), {0, 1, 2}, 1);
    EXPECT_EQ(done.placed, 2);
    EXPECT_EQ(done.full_breaks, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(read_field(brk(0).slots[2].title), "acme spot");
    EXPECT_EQ(brk(0).slots[2].element_properties.live_mode, 1);
    EXPECT_EQ(brk(0).slots[2].validity_rule.last_day, today + 7);

    done = placement.apply(request(1, 0, 2), {1}, kPositionMark);
    EXPECT_EQ(brk(1).slots[2].element_properties.live_mode, 0);
    EXPECT_EQ(brk(1).slots[2].element_properties.flags & kPositionMarkFlag, kPositionMarkFlag);

    // The customer's own element: the shortest valid spot; 30 s for a customer without spots.
    breaks.customer_table[1].slots[2] = item("short", 12, today, 0);
    breaks.customer_table[1].slots[3] = item("shorter expired", 5, 0, today - 1);
    placement.customer_spot_duration(1, today);
    EXPECT_FLOAT_EQ(breaks.customer_table[1].slots[0].duration, 12);
    write_field(breaks.customer_table[2].name, "Empty");
    placement.customer_spot_duration(2, today);
    EXPECT_FLOAT_EQ(breaks.customer_table[2].slots[0].duration, 30);
}

TEST_F(SpotPlacementTest, GridCellsStretchingAndTheStopAtAFullBreak) {
    make_breaks(3);
    // A copy valid from next week in break 0; break 1 blocked by the genre; break 2 counts.
    brk(0).slots[1] = breaks.customer_table[1].slots[1];
    brk(0).slots[1].validity_rule.first_day = today + 7;
    brk(1).slots[1] = item("van", 10);
    write_field(brk(1).slots[1].label, "cars");
    brk(2).slots[1] = item("a", 10);
    brk(2).slots[2] = item("b", 10, today + 30, 0);

    PlacementGrid g = placement.grid(request(0, 0, 0), false);
    ASSERT_EQ(g.breaks, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(g.first_day, today + 1);
    EXPECT_EQ(g.at(0, 5).kind, GridCell::Kind::count);  // today + 6
    EXPECT_EQ(g.at(0, 6).kind, GridCell::Kind::own);    // today + 7
    EXPECT_EQ(g.at(0, 6).text, "acme spot");
    EXPECT_EQ(g.at(1, 0).kind, GridCell::Kind::blocked);
    EXPECT_EQ(g.at(2, 0).count, 1);
    EXPECT_EQ(g.at(2, 59).count, 2);
    EXPECT_EQ(g.total(6), 1);
    EXPECT_EQ(g.total(5), 0);

    // The day before the copy's first day stretches it; a day in the middle adds a one-day copy.
    auto done = placement.apply_calendar_choice(request(0, 0, 0), {{today + 6, 0}, {today + 9, 2}}, 2);
    EXPECT_EQ(done.stretched, 1);
    EXPECT_EQ(done.placed, 1);
    EXPECT_EQ(brk(0).slots[1].validity_rule.first_day, today + 6);
    EXPECT_EQ(brk(2).slots[3].validity_rule.first_day, today + 9);
    EXPECT_EQ(brk(2).slots[3].validity_rule.last_day, today + 9);
    EXPECT_EQ(brk(2).slots[3].element_properties.live_mode, 2);

    // A break that filled up stops the apply at its cell; the cells before it stay placed.
    for (int k = 2; k <= 39; ++k) brk(1).slots[k] = item("filler", 1);
    done = placement.apply_calendar_choice(request(0, 0, 0),
                                           {{today + 20, 2}, {today + 20, 1}, {today + 21, 2}}, 0);
    EXPECT_EQ(done.placed, 1);
    EXPECT_EQ(done.stopped_at, 1);
    EXPECT_EQ(brk(2).slots[5].kind, element_kind::empty);  // the third cell was not handled
}

TEST_F(SpotPlacementTest, CalendarSpreadsToMatchingItemsAndBandsOfTheSameName) {
    make_breaks(3);
    write_field(brk(2).slots[0].element_properties.log_title, "Day");
    brk(0).slots[1] = item("Jingle", 5);
    brk(0).slots[1].object_id = 7;
    brk(1).slots[2] = item("jingle", 5);  // other case, no id: matches
    brk(1).slots[2].object_id = 0;
    brk(2).slots[1] = item("JINGLE", 5);  // another id: not the same item
    brk(2).slots[1].object_id = 9;
    brk(1).slots[0] = item("Morning", 0);
    brk(2).slots[0] = item("MORNING", 0);
    const validity_rule rule{static_cast<std::int32_t>(kAllHours), 0x7F, 0xFFF, today, today + 3};
    EXPECT_EQ(placement.spread_calendar(0, 1, rule), 1);
    EXPECT_EQ(brk(1).slots[2].validity_rule.last_day, today + 3);
    EXPECT_EQ(brk(2).slots[1].validity_rule.last_day, 0);
    EXPECT_EQ(placement.spread_calendar(1, 0, rule), 1);  // the other band of that name
    EXPECT_EQ(brk(2).slots[0].validity_rule.last_day, today + 3);
    EXPECT_EQ(brk(0).slots[0].validity_rule.last_day, 0);
}

}  // namespace
}  // namespace vorna
