// The automatic placement, the time-slot chooser's breaks and the 60-day grid on small schedules; the
// placed breaks are checked by a predicate of their own, not by the placement's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "spot/placement/spot_placement.h"
#include "tests/spot/placement/placement_fixture.h"
#include "tests/spot/placement/random_schedule.h"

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
}

// The customer's own element placed by the plan: it stands for the customer's shortest spot valid
// today (a valid spot of 0 s is the shortest, wherever it stands among the spots), 0 s when none is
// valid, 30 s without spots. The placed item and the break's stored duration take that length, and a
// break whose maximum the length would pass is no candidate.
TEST_F(SpotPlacementTest, TheCustomersOwnElementStandsForItsShortestValidSpot) {
    struct Spot {
        float seconds;
        bool expired;
    };
    const struct {
        const char* name;
        std::vector<Spot> spots;
        float length;
    } cases[] = {
        {"a 0 s spot before a longer one", {{0, false}, {20, false}}, 0},
        {"a 0 s spot after a longer one", {{20, false}, {0, false}}, 0},
        {"a shorter spot expired", {{12, false}, {5, true}}, 12},
        {"every spot expired", {{5, true}, {8, true}}, 0},
        {"no spot", {}, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        breaks.sequence_table.clear();
        make_breaks(2);
        brk(0).maximum_duration = 10;
        customer_record& customer = breaks.customer_table[1];
        for (int k = 1; k <= 39; ++k) customer.slots[k] = playout_element{};
        for (std::size_t i = 0; i < c.spots.size(); ++i)
            customer.slots[i + 1] = c.spots[i].expired ? item("spot", c.spots[i].seconds, 0, today - 1)
                                                       : item("spot", c.spots[i].seconds, today, 0);
        playout_element& own = customer.slots[0];
        own = item("Acme", 99);
        own.kind = element_kind::random_file;
        write_field(own.file_name, "Acme");

        placement.placement_template().validity_rule = {static_cast<std::int32_t>(kAllHours), 0x7F, 0xFFF, 0, 0};
        PlacementRequest r = request(1, 0, 1);
        r.slot = 0;
        const PlacementPlan plan = placement.generate_plan(r, seeded_random_source(3));
        EXPECT_FLOAT_EQ(own.duration, c.length);
        EXPECT_EQ(plan.candidates, c.length <= 10 ? 2 : 1);
        ASSERT_EQ(plan.breaks.size(), 1u);
        const std::int32_t b = plan.breaks[0];
        ASSERT_EQ(placement.apply(r, plan.breaks, 0).placed, 1);
        EXPECT_EQ(read_field(brk(b).slots[1].title), "Acme");
        EXPECT_FLOAT_EQ(brk(b).slots[1].duration, c.length);
        EXPECT_FLOAT_EQ(brk(b).expected_duration, c.length);
    }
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

TEST_F(SpotPlacementTest, AnEmptyDescriptionMatchesNoOtherElement) {
    // 24 hourly breaks whose bands have no name (one empty description), each with an untitled item.
    for (int h = 0; h < 24; ++h) {
        const std::int32_t b = add_break(h * 3600 + 60, "");
        brk(b).slots[0] = item("", 0);
        brk(b).slots[1] = item("", 5);
        brk(b).slots[1].object_id = 0;
    }
    const validity_rule rule{static_cast<std::int32_t>(kAllHours), 0x7F, 0xFFF, today, today + 3};
    const struct {
        const char* what;
        int slot;
    } cases[] = {{"the band of the break", 0}, {"an item of the break", 1}};
    for (const auto& c : cases) {
        spot.sequences_modified = 0;
        EXPECT_EQ(placement.spread_calendar(5, c.slot, rule), 0) << c.what;
        for (int b = 0; b < 24; ++b)
            EXPECT_EQ(brk(b).slots[c.slot].validity_rule.last_day, 0) << c.what << ", break " << b;
        EXPECT_EQ(spot.sequences_modified, 0) << c.what;
    }
    // Blanks only are no description either; a name matches as before.
    write_field(brk(3).slots[0].title, "  ");
    write_field(brk(4).slots[0].title, "  ");
    EXPECT_EQ(placement.spread_calendar(3, 0, rule), 0);
    write_field(brk(3).slots[0].title, "Night");
    write_field(brk(4).slots[0].title, "night");
    EXPECT_EQ(placement.spread_calendar(3, 0, rule), 1);
    EXPECT_EQ(brk(4).slots[0].validity_rule.last_day, today + 3);
}

// The candidate rules written out one by one on the tables, for the comparison below.
class CandidateRulesTest : public test::PlacementFixture {
protected:
    bool candidate(const PlacementRequest& r, std::int32_t b, std::int32_t d) {
        const playout_element* spot = placement.spot_of(r);
        const sequence_record& s = brk(b);
        if (!spot || s.time_of_day <= 0 || s.disabled != 0) return false;
        const int hour = s.time_of_day / 3600;
        if (hour > 23 || !(static_cast<std::uint32_t>(spot->validity_rule.hour_mask) & (1u << hour)))
            return false;
        if (ansi_lower_case(read_field(s.slots[0].element_properties.log_title)) !=
            ansi_lower_case(trim_blanks(r.band)))
            return false;
        int slots_used = 0;
        for (int k = 1; k <= 39; ++k) slots_used += s.slots[k].kind != element_kind::empty;
        if (slots_used == 39) return false;
        if (!r.override_rules) {
            const std::string description = ansi_lower_case(trim_blanks(schedule.describe(*spot, today)));
            const std::string genre = ansi_lower_case(read_field(breaks.customer_table[r.customer].genre));
            for (int k = 1; k <= 39; ++k) {
                const playout_element& e = s.slots[k];
                if (e.kind == element_kind::empty || schedule.item_state(e, d) != validity::valid) continue;
                if (!description.empty() && ansi_lower_case(schedule.describe(e, today)) == description)
                    return false;
                if (!genre.empty() && ansi_lower_case(read_field(e.label)) == genre) return false;
            }
        }
        if (s.maximum_duration > 0 &&
            schedule.sequence_duration(d, b, spot->duration, 0) > s.maximum_duration)
            return false;
        if (!r.override_rules && (r.position == 1 || r.position == 2) &&
            schedule.position_taken(b, r.position) != 0)
            return false;
        return true;
    }
};

// On schedules of every kind of break, the chooser lists exactly the breaks the rules allow and the
// plan draws from exactly those of its window.
TEST_F(CandidateRulesTest, ChooserAndPlanTakeExactlyTheBreaksTheRulesAllow) {
    int compared = 0;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        test::fill_random_schedule(breaks, today, seed, 300);
        std::mt19937 random(seed);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        for (int q = 0; q < 30; ++q) {
            PlacementRequest r;
            r.customer = pick(4) == 0 ? 2 : 1;
            r.slot = r.customer == 2 ? 1 : pick(4);
            r.band = std::vector<std::string>{"Day", " DAY", "night"}[static_cast<std::size_t>(pick(3))];
            r.position = pick(4);
            r.override_rules = pick(3) == 0;
            r.quantity = 1 + pick(30);
            r.first_break = pick(100);
            r.last_break = 150 + pick(150);
            if (r.slot == 0) data_files.customer_spot_duration(r.customer, today);

            const std::int32_t d = placement.placement_day(r);
            std::vector<std::int32_t> allowed;
            for (std::int32_t b = 0; b < 300; ++b)
                if (candidate(r, b, d)) allowed.push_back(b);
            ASSERT_EQ(placement.chooser_breaks(r), allowed) << seed << " " << q;

            const std::int32_t from = brk(r.first_break).time_of_day;
            const std::int32_t to = brk(r.last_break).time_of_day;
            const PlacementPlan plan = placement.generate_plan(r, seeded_random_source(seed + q));
            if (from >= to) continue;
            const auto in_window = std::count_if(allowed.begin(), allowed.end(), [&](std::int32_t b) {
                return brk(b).time_of_day >= from && brk(b).time_of_day <= to;
            });
            ASSERT_EQ(plan.candidates, in_window) << seed << " " << q;
            for (std::int32_t b : plan.breaks)
                EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), b) != allowed.end())
                    << seed << " " << q;
            placement.apply(r, plan.breaks, r.position);  // later requests meet the placed copies
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);  // the others have no window (a free break at an end)
}

}  // namespace
}  // namespace vorna
