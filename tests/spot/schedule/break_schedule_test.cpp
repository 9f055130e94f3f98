// The break-duration estimate, the placement rules and the item-slot working copy on small tables.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "spot/schedule/break_schedule.h"
#include "tests/support/schedule_fakes.h"
#include "tests/support/test_support.h"

namespace vorna {
namespace {

// Bit h allows hour h, so the 24 low bits set mean the whole day.
constexpr std::uint32_t kAllHours = 0xFFFFFF;

// The fixture holds three breaks, three customers and four category entries, with break 0 at
// 10:00. The schedule works on these tables by reference: tests change records after creating it
// and expect the next call to see the change. Fakes supply the durations and collect the messages.
class BreakScheduleTest : public test::AppFolderFixture {
protected:
    BreakScheduleTest() {
        breaks.sequence_table.assign(3, sequence_record{});
        breaks.customer_table.assign(3, customer_record{});
        breaks.sequence_table[0].time_of_day = 10 * 3600;
        texts.set(128, "*");
        texts.set(626, "The break is full");
        categories.assign(4, random_category_record{});
    }

    BreakSchedule schedule() {
        return BreakSchedule({breaks, spot, categories, HolidayTable(holidays), texts},
                             {nullptr, &lengths, &customers, &messages});
    }

    // The rule lists hours, days, months, first day and last day. A zero first or last day leaves
    // that end open, so an item made with the defaults is valid on every date.
    playout_element item(const char* title, float seconds, std::int32_t first = 0, std::int32_t last = 0) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.title, title);
        e.duration = seconds;
        e.validity_rule = {kAllHours, 0x7F, 0xFFF, first, last};
        return e;
    }

    sequence_record& brk(int b = 0) { return breaks.sequence_table[static_cast<std::size_t>(b)]; }

    std::int32_t today = ole_day_from_civil(2026, 6, 15);
    // The clock stands on the same date as today, at 0.4 of the day, which is 09:36. Changing one
    // date without the other would set the rules and the clock apart.
    ManualClock clock{static_cast<double>(ole_day_from_civil(2026, 6, 15)) + 0.4};
    // Members are built in the order they are declared and destroyed in reverse, so this must stay
    // below the clock it refers to.
    ScopedClock scoped{clock};
    BreakTables breaks;
    SpotDataTables spot;
    std::vector<random_category_record> categories;
    std::array<std::int32_t, 16> holidays{};
    LanguageTexts texts;
    test::FakeRealDurations lengths;
    test::FakeCustomerSpotDurations customers;
    test::ShownTexts messages;
};

TEST_F(BreakScheduleTest, DurationCountsByModeAndValidity) {
    const std::int32_t t = today;
    brk().slots[1] = item("valid", 10, t - 5, t + 5);
    brk().slots[2] = item("later", 20, t + 1, 0);
    brk().slots[3] = item("expired", 30, 0, t - 1);
    // Slot 4 stays empty on purpose: a gap must not end the count, or the 40 seconds in slot 5
    // would be missed.
    brk().slots[5] = item("excluded", 40);
    brk().slots[5].validity_rule.day_flags = 0;
    auto s = schedule();
    // The arguments are the day, the break, extra seconds and the mode. Mode -1 counts what may
    // play on that day, here the first item alone.
    EXPECT_FLOAT_EQ(s.sequence_duration(t, 0, 0, -1), 10);
    // Mode 0 leaves out just the expired item: 2.5 + 10 + 20 + 40 = 72.5.
    EXPECT_FLOAT_EQ(s.sequence_duration(t, 0, 2.5f, 0), 72.5f);  // valid, not started and excluded

    // Every item expired: the extra alone, in both modes.
    for (int k : {1, 2, 5}) brk().slots[k].validity_rule = {kAllHours, 0x7F, 0xFFF, t - 30, t - 1};
    EXPECT_FLOAT_EQ(s.sequence_duration(t, 0, 7, 0), 7);
    EXPECT_FLOAT_EQ(s.sequence_duration(t, 0, 7, -1), 7);
    // An unknown break gives back the extra seconds, not zero.
    EXPECT_FLOAT_EQ(s.sequence_duration(t, 99, 7, -1), 7);  // no such break
}

TEST_F(BreakScheduleTest, RandomFileItems) {
    // A customer's rotation: the customer's shortest valid spot.
    write_field(breaks.customer_table[2].name, "Acme Cars");
    // The fake answers by writing into slot 0 of the customer's record, and the estimate picks the
    // 25 seconds up from there.
    customers.durations = [this](std::int32_t c, std::int32_t) {
        breaks.customer_table[static_cast<std::size_t>(c)].slots[0].duration = 25;
    };
    // File text equal to the title, letter case aside, marks the item as a customer's rotation.
    // The stored 99 seconds must give way to the customer's 25.
    playout_element rotation = item("acme cars", 99);
    rotation.kind = element_kind::random_file;
    write_field(rotation.file_name, "ACME CARS");
    brk().slots[1] = rotation;
    // File text equal to the title, but no such customer: 0.
    playout_element nobody = rotation;
    write_field(nobody.file_name, "Nobody");
    write_field(nobody.title, "nobody");
    brk().slots[2] = nobody;
    // Categories: the item's first ten characters are the wanted code.
    playout_element drawn = item("", 50);
    drawn.kind = element_kind::random_file;
    write_field(drawn.file_name, "JINGLE");
    brk().slots[3] = drawn;
    // No category entry carries this code, so the item keeps its stored 50 seconds.
    playout_element unmatched = drawn;
    write_field(unmatched.file_name, "NOSUCHCODE");
    brk().slots[4] = unmatched;
    // The record starts zeroed, so a code shorter than ten characters is followed by zero bytes.
    auto category = [](const char* code, float seconds, std::uint32_t hours) {
        random_category_record r{};
        r.entry_kind = 4;
        std::strncpy(r.category_codes[0], code, 10);
        r.entry_duration = seconds;
        r.entry_rule = {hours, 0x7F, 0xFFF, 0, 0};
        return r;
    };
    categories[1] = category("JINGLE", 10, kAllHours);
    categories[2] = category("JINGLE", 20, kAllHours);
    // The break starts at 10:00 and this entry is barred in that hour, so the average is (10 + 20)
    // / 2 = 15. If it were counted, the average would be 40.
    categories[3] = category("JINGLE", 90, kAllHours & ~(1u << 10));  // not at 10:00

    auto s = schedule();
    EXPECT_FLOAT_EQ(s.sequence_duration(today, 0, 0, -1), 25 + 0 + 15 + 50);
    // Estimating also writes to the items: the customer found, the cue points and the new duration
    // are stored in the slots, so a call changes the break's record.
    EXPECT_EQ(brk().slots[1].customer_index, 2);
    EXPECT_FLOAT_EQ(brk().slots[1].cue_points.end, 25);
    EXPECT_FLOAT_EQ(brk().slots[2].duration, 0);
    EXPECT_FLOAT_EQ(brk().slots[3].cue_points.original_length, 15);
    EXPECT_EQ(brk().slots[3].codes_moved, 1);
    EXPECT_FLOAT_EQ(brk().slots[4].duration, 50);

    // The hour of the break: 23:45 reads 23, 00:10 reads 0.
    categories[1] = category("JINGLE", 10, 1u << 23);
    categories[2] = category("JINGLE", 20, 1u << 0);
    categories[3] = random_category_record{};
    // With the other items cleared, the total is the category item's length alone. That item has
    // already been through one estimate, so its code must still be found the second and third
    // time.
    for (int k : {1, 2, 4}) brk().slots[k] = playout_element{};
    brk().time_of_day = 23 * 3600 + 45 * 60;
    EXPECT_FLOAT_EQ(s.sequence_duration(today, 0, 0, -1), 10);
    // Ten minutes past midnight is hour 0, which selects the 20-second entry; the 10-second one is
    // allowed in hour 23 alone.
    brk().time_of_day = 10 * 60;
    EXPECT_FLOAT_EQ(s.sequence_duration(today, 0, 0, -1), 20);
}

TEST_F(BreakScheduleTest, TimedEventRunsToItsTime) {
    brk().slots[1] = item("spot", 60);
    playout_element until = item("until", 0);
    until.kind = element_kind::event;
    until.sub_type = 22;
    // The value is 36300 seconds after midnight. Taken as a day number it would lie far before
    // today, which is why the expiry check has to treat this kind of event differently.
    until.validity_rule.last_day = 10 * 3600 + 5 * 60;  // the time of day it waits for
    brk().slots[2] = until;
    auto s = schedule();
    // The event starts at 10:01:00 and lasts to 10:05:00. Its rule's last day holds that time, not a
    // day: the event is not taken for expired and counts in both modes.
    EXPECT_FLOAT_EQ(s.sequence_duration(today, 0, 0, 0), 60 + 240);
    EXPECT_FLOAT_EQ(s.sequence_duration(today, 0, 0, -1), 60 + 240);
    // The computed wait is stored as the item's end: 36300 less the start at 36060 is 240.
    EXPECT_FLOAT_EQ(brk().slots[2].cue_points.end, 240);
}

TEST_F(BreakScheduleTest, PlacementRules) {
    brk().slots[1] = item("advert", 10);
    brk().slots[2] = item("Shoes", 10, 0, today - 1);  // expired: never a conflict
    // The spaces and the letter case differ between the label and the customer's genre on purpose;
    // the genre rule must ignore both.
    write_field(brk().slots[1].label, "Cars ");
    write_field(breaks.customer_table[1].genre, " CARS");
    breaks.customer_table[1].slots[1] = item("Advert", 10);
    breaks.customer_table[2].slots[1] = item("advert", 10);
    auto s = schedule();

    std::string text = "  ADVERT ";
    // The text is passed by reference and comes back trimmed and in lower case, so a caller gets
    // the form that was compared.
    EXPECT_EQ(s.object_in_sequence(0, text, today), kRuleConflict);
    EXPECT_EQ(text, "advert");
    std::string shoes = "shoes", empty = "  ";
    EXPECT_EQ(s.object_in_sequence(0, shoes, today), kRuleFree);
    // Blank text never conflicts; otherwise it would match items that have no title.
    EXPECT_EQ(s.object_in_sequence(0, empty, today), kRuleFree);
    EXPECT_EQ(s.object_in_sequence(-1, text, today), kRuleFree);

    std::string last;
    // This rule compares titles with their letter case, unlike the one above. Customer 2 has the
    // exact "advert" and conflicts, and the title found is handed back in the last argument.
    EXPECT_EQ(s.customer_in_sequence(0, 1, today, last), kRuleFree);  // "Advert" is not "advert"
    EXPECT_EQ(s.customer_in_sequence(0, 2, today, last), kRuleConflict);
    EXPECT_EQ(last, "advert");
    // A customer outside the table counts as free, not as an error.
    EXPECT_EQ(s.customer_in_sequence(0, 7, today, last), kRuleFree);

    EXPECT_EQ(s.genre_in_sequence(0, 1, today), kRuleConflict);
    EXPECT_EQ(s.genre_in_sequence(0, 2, today), kRuleFree);  // empty genre

    // Both rules at once, each text worked out once: either one finds its item; an accented letter
    // folds as the code page folds it.
    write_field(brk().slots[1].label, "Caf\xC9");
    write_field(breaks.customer_table[1].genre, "caf\xE9");
    // The key carries the prepared title and the genre of the given customer. The title matches
    // nothing here, so the conflict can come from the genre alone: C9 and E9 are the two cases of
    // one letter.
    EXPECT_EQ(s.spot_or_genre_in_sequence(0, s.spot_key(" nothing ", 1), today), kRuleConflict);
    // Customer 2 has no genre, so this conflict comes from the title.
    EXPECT_EQ(s.spot_or_genre_in_sequence(0, s.spot_key(" ADVERT", 2), today), kRuleConflict);
    EXPECT_EQ(s.spot_or_genre_in_sequence(0, s.spot_key("shoes", 2), today), kRuleFree);  // expired
    EXPECT_EQ(s.spot_or_genre_in_sequence(0, s.spot_key("", 0), today), kRuleFree);
    EXPECT_EQ(s.spot_or_genre_in_sequence(9, s.spot_key("advert", 1), today), kRuleFree);
}

TEST(CaseFolding, AgreesWithTheCodePagesLowerCaseForEveryByte) {
    const CaseFolding folding;
    // The counters are int, not char, so the loops can reach 255 and stop. All 65536 pairs are
    // tried, which ties the folding table to the code page's own lower case.
    for (int a = 0; a < 256; ++a) {
        const std::string text(1, static_cast<char>(a));
        const std::string lower = ansi_lower_case(text);
        ASSERT_EQ(folding.lower(text), lower) << a;
        for (int b = 0; b < 256; ++b) {
            const std::string other(1, static_cast<char>(b));
            ASSERT_EQ(folding.equals(text, other), lower == other) << a << " " << b;
        }
    }
    EXPECT_FALSE(folding.equals("ab", "abc"));
    // Reading stops at the zero byte, so the x, y and z after it must not show; the spaces around
    // the text are trimmed.
    const char field[8] = {' ', 'A', 'b', ' ', '\0', 'x', 'y', 'z'};
    EXPECT_EQ(field_text(field), "Ab");
    const char full[4] = {'a', 'b', 'c', 'd'};  // no zero byte: the whole field
    EXPECT_EQ(field_text(full), "abcd");
}

TEST_F(BreakScheduleTest, WorkingCopyKeepsSlotsPacked) {
    for (int k = 1; k <= 5; ++k) brk().slots[k] = item(("s" + std::to_string(k)).c_str(), 1);
    spot.current_break = 0;
    // Slot 12 lies beyond the five used ones.
    spot.current_slot = 12;
    auto s = schedule();
    // The first argument is 0 to insert and 1 to remove; the second is 1 for a replacement. The
    // result is -1 when the edit may go on and 0 when it is refused. The insertion is pulled back
    // from slot 12 to 6, the first free one, so no gap appears.
    EXPECT_EQ(s.edit_current_object_list(0, 0), -1);
    EXPECT_EQ(spot.current_slot, 6);
    EXPECT_EQ(brk().slots[6].kind, element_kind::empty);
    EXPECT_EQ(spot.sequences_modified, kModified);

    // Insert in the middle moves the rest down.
    spot.current_slot = 2;
    EXPECT_EQ(s.edit_current_object_list(0, 0), -1);
    // The edit opens the slot and leaves it empty; filling it is the caller's task. The items s2
    // to s5 now stand in slots 3 to 6.
    EXPECT_EQ(brk().slots[2].kind, element_kind::empty);
    EXPECT_EQ(read_field(brk().slots[3].title), "s2");
    EXPECT_EQ(read_field(brk().slots[6].title), "s5");

    // Removing slot 3 of 10 used slots leaves 1..9 used.
    for (int k = 1; k <= 10; ++k) brk().slots[k] = item(("r" + std::to_string(k)).c_str(), 1);
    spot.current_slot = 3;
    EXPECT_EQ(s.edit_current_object_list(1, 0), -1);
    EXPECT_EQ(read_field(brk().slots[3].title), "r4");
    // r10 has moved up to slot 9 and its old slot is cleared, so the last item is not left there
    // twice.
    EXPECT_NE(brk().slots[9].kind, element_kind::empty);
    EXPECT_EQ(brk().slots[10].kind, element_kind::empty);

    // Slot 0 and replacements pass at once and change nothing.
    spot.current_slot = 0;
    EXPECT_EQ(s.edit_current_object_list(1, 0), -1);
    spot.current_slot = 4;
    EXPECT_EQ(s.edit_current_object_list(1, 1), -1);
    // Slot 4 holds r5 because the earlier removal of r3 moved everything after it up by one.
    EXPECT_EQ(read_field(brk().slots[4].title), "r5");
}

TEST_F(BreakScheduleTest, RefusedEditLeavesTheRecordAsItWas) {
    // This item alone makes the break full, although slots 2 to 38 are empty: an insertion would
    // have to push it out.
    brk().slots[39] = item("last", 1);
    brk().slots[1] = item("first", 1);
    spot.current_break = 0;
    spot.current_slot = 20;
    auto before = std::make_unique<sequence_record>(brk());
    auto s = schedule();
    EXPECT_EQ(s.edit_current_object_list(0, 0), 0);
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.texts.back(), "The break is full");
    // The whole record is compared with a copy taken before the call, so a shift that was started
    // and then abandoned would be caught in any field.
    EXPECT_EQ(std::memcmp(before.get(), &brk(), sizeof(sequence_record)), 0);
    // The slot is not pulled back to the first free one either, as it would be in an accepted
    // edit.
    EXPECT_EQ(spot.current_slot, 20);
    EXPECT_EQ(spot.sequences_modified, 0);

    // No current record: refused, nothing changed.
    spot.current_break = 7;
    EXPECT_EQ(s.edit_current_object_list(0, 0), 0);
    spot.current_break = -1;
    // Customer 0 means that no customer is chosen, even though the table has a record at that
    // index.
    spot.current_customer = 0;
    EXPECT_EQ(s.edit_current_object_list(1, 0), 0);
    EXPECT_EQ(spot.customers_modified, 0);
}

TEST_F(BreakScheduleTest, WorkingCopyOfACustomer) {
    // Break -1 sends the edit to the current customer's slots.
    spot.current_break = -1;
    spot.current_customer = 2;
    spot.current_slot = 1;
    breaks.customer_table[2].slots[1] = item("one", 1);
    auto s = schedule();
    EXPECT_EQ(s.edit_current_object_list(0, 0), -1);
    EXPECT_EQ(read_field(breaks.customer_table[2].slots[2].title), "one");
    EXPECT_EQ(spot.customers_modified, kModified);
    // Each table has its own modified mark, and an edit of a customer must not mark the breaks.
    EXPECT_EQ(spot.sequences_modified, 0);
}

TEST_F(BreakScheduleTest, PositionTakenSkipsExpiredItems) {
    brk().slots[1] = item("old first", 1, 0, today - 1);
    brk().slots[1].element_properties.live_mode = 1;
    brk().slots[2] = item("last", 1);
    brk().slots[2].element_properties.live_mode = 2;
    auto s = schedule();
    // The result is the number of the slot that holds the wanted live mode, or 0 when the place is
    // free.
    EXPECT_EQ(s.position_taken(0, 1), 0);
    EXPECT_EQ(s.position_taken(0, 2), 2);
    brk().slots[3] = item("first", 1, today + 3, 0);  // not started yet still takes the place
    brk().slots[3].element_properties.live_mode = 1;
    EXPECT_EQ(s.position_taken(0, 1), 3);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST_F(BreakScheduleTest, CalendarCopiesAndFitting) {
    brk(0).slots[1] = item("jingle", 5);
    // Bit 0 is Sunday, so 0x3E sets bits 1 to 5, Monday to Friday.
    brk(0).slots[1].validity_rule.day_flags = 0x3E;  // weekdays only
    brk(0).slots[1].element_properties.volume = 0.5f;
    auto s = schedule();

    // Its only twin is itself: nothing found.
    playout_element same = brk(0).slots[1];
    // The break and slot passed in are the item's own place, which the search skips; without that
    // an item would copy its calendar from itself.
    EXPECT_FALSE(s.prendi_calendario_oggetto(same, 0, 1));
    playout_element fresh = item("Jingle", 5);
    // The title matches with letter case ignored, and the element properties come along with the
    // calendar.
    EXPECT_TRUE(s.prendi_calendario_oggetto(fresh, 1, 4));
    EXPECT_EQ(fresh.validity_rule.day_flags, 0x3E);
    EXPECT_FLOAT_EQ(fresh.element_properties.volume, 0.5f);

    breaks.customer_table[2].slots[3] = item("promo", 5, today, today + 9);
    playout_element promo = item("PROMO", 5);
    EXPECT_TRUE(s.prendi_calendario_cliente(promo));
    EXPECT_EQ(promo.validity_rule.last_day, today + 9);
    // The breaks are not searched here: "Jingle" exists in a break, but no customer has it.
    EXPECT_FALSE(s.prendi_calendario_cliente(fresh));

    // A band without Sunday, with odd days excluded, without December, chrono mode 1.
    brk(1).time_of_day = 8 * 3600;
    brk(1).slots[0].validity_rule = {kAllHours, static_cast<std::int16_t>(0x7E | day_flag::not_odd_days),
                                     static_cast<std::int16_t>(0x7FF), 0, 0};
    brk(1).slots[0].element_properties.timer_mode = 1;
    playout_element placed = item("spot", 5, today, 0);
    placed.validity_rule.day_flags = static_cast<std::int16_t>(0x3E | day_flag::not_on_holidays);
    s.autoset_calendar_from_sequence(placed, 1);
    // The weekday bits are those allowed by both sides: 0x3E and 0x7E give 0x3E. The exclusion
    // flags add up instead, so the item's holidays and the band's odd days both stay barred. The
    // months follow the first rule, and the item's own first day is kept.
    EXPECT_EQ(placed.validity_rule.day_flags, 0x3E | day_flag::not_on_holidays | day_flag::not_odd_days);
    EXPECT_EQ(placed.validity_rule.month_mask, 0x7FF);
    EXPECT_EQ(placed.element_properties.timer_mode, 1);
    EXPECT_EQ(placed.validity_rule.first_day, today);
    EXPECT_TRUE(test::log_mentions("AutoSet calendar from sequence 08:00:00 - spot - "));
}

TEST_F(BreakScheduleTest, PlacementChecks) {
    texts.set(790, "is in the break");
    texts.set(201, "Go on?");
    texts.set(782, "Longer than");
    texts.set(1203, "is a spot of");
    texts.set(427, "is a spot of this customer");
    brk().slots[1] = item("advert", 50);
    brk().maximum_duration = 40;
    auto s = schedule();
    // The arguments are the customer, the break, the slot and the item. Questions are returned as
    // texts for the caller to ask, while refused is set when the placement may not happen at all.
    auto check = s.confirm_object_placement(0, 0, 5, item("Advert", 10));
    EXPECT_FALSE(check.refused);
    ASSERT_EQ(check.questions.size(), 3u);  // the description, the title, the maximum
    EXPECT_EQ(check.questions[0], "Advert\r\nis in the break\r\nGo on?");
    EXPECT_EQ(check.questions[2], "Longer than 00:00:40\r\nGo on?");
    // The title is new to the break, so the length remains as the one question: 50 + 10 seconds
    // against a maximum of 40.
    EXPECT_TRUE(s.confirm_object_placement(0, 0, 5, item("other", 10)).questions.size() == 1);

    write_field(breaks.customer_table[1].name, "First");
    write_field(breaks.customer_table[2].name, "Second");
    breaks.customer_table[1].slots[1] = item("shoes", 10);
    // Another customer's spot is refused outright and the message names its owner; the same spot
    // under its own customer, below, just raises a question.
    auto other = s.confirm_object_placement(2, -1, 4, item("Shoes", 10));
    EXPECT_TRUE(other.refused);
    EXPECT_EQ(other.error_text, "Shoes\r\nis a spot of\r\nFirst");
    auto own = s.confirm_object_placement(1, -1, 4, item("shoes", 10));
    EXPECT_FALSE(own.refused);
    EXPECT_EQ(own.questions, std::vector<std::string>{"shoes\r\nis a spot of this customer\r\nGo on?"});
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST_F(BreakScheduleTest, ReplacingACustomerSpotSpreadsIntoTheBreaks) {
    playout_element old_spot = item("old spot", 10);
    old_spot.object_id = 77;
    playout_element new_spot = item("new spot", 12);
    new_spot.object_id = 78;
    // The new spot already stands in the customer's slot when the replacement runs, and the old
    // one waits in the clipboard, which is how the call knows both sides.
    breaks.customer_table[1].slots[2] = new_spot;
    spot.object_clipboard[0] = old_spot;
    spot.current_break = -1;
    spot.current_customer = 1;
    spot.current_slot = 2;
    spot.replace_mode = 1;
    // Break items copying the old spot, each with its own calendar and properties.
    brk(0).slots[1] = old_spot;
    brk(0).slots[1].validity_rule.first_day = today + 3;
    brk(0).slots[1].element_properties.volume = 0.25f;
    // This copy has another letter case and no object id, so it can be found by its title alone.
    brk(1).slots[4] = item("Old Spot", 10);
    brk(1).slots[5] = item("unrelated", 10);
    auto s = schedule();
    s.replace_object();
    EXPECT_EQ(read_field(brk(0).slots[1].title), "new spot");
    EXPECT_EQ(brk(0).slots[1].object_id, 78);
    // The replacement takes over the content, but each break item keeps its own calendar and
    // properties.
    EXPECT_EQ(brk(0).slots[1].validity_rule.first_day, today + 3);
    EXPECT_FLOAT_EQ(brk(0).slots[1].element_properties.volume, 0.25f);
    EXPECT_EQ(read_field(brk(1).slots[4].title), "new spot");
    EXPECT_EQ(read_field(brk(1).slots[5].title), "unrelated");
    // The mode is cleared once it has been carried out, so a later edit is not taken for a
    // replacement too.
    EXPECT_EQ(spot.replace_mode, 0);
    EXPECT_EQ(spot.sequences_modified, kModified);
    EXPECT_TRUE(test::log_mentions("10:00:00(1) Replace: old spot - with - new spot - "));
}

TEST_F(BreakScheduleTest, ReplacingInABreakCopiesToTheSelectedRows) {
    brk(0).slots[1] = item("a", 1);
    brk(0).slots[2] = item("b", 1);
    brk(0).slots[3] = item("c", 1);
    spot.current_break = 0;
    spot.current_slot = 1;
    auto s = schedule();
    // The current slot 1 is the source and is itself among the selected rows, which must do no
    // harm. Row 2 is not selected and keeps its item.
    const std::int32_t selected[] = {3, 1, 9};  // slot 9 is empty: passed over
    s.replace_object(selected);
    EXPECT_EQ(read_field(brk(0).slots[3].title), "a");
    EXPECT_EQ(read_field(brk(0).slots[2].title), "b");
    EXPECT_EQ(brk(0).slots[9].kind, element_kind::empty);
}

}  // namespace
}  // namespace vorna

#include "spot/main/spot_state.h"

namespace vorna {
namespace {

TEST(BreakScheduleOfState, WorksOnTheSpotProgramsSlices) {
    auto state = std::make_unique<SpotState>();
    state->breaks.sequence_table.assign(1, sequence_record{});
    state->breaks.sequence_table[0].slots[1].kind = element_kind::media_file;
    state->breaks.sequence_table[0].slots[1].duration = 12;
    state->breaks.sequence_table[0].slots[1].validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
    // The schedule is built from the view alone, without the ports the fixture passes, and must
    // still estimate plain media items.
    BreakSchedule s(ScheduleView::of(*state));
    // The item's rule has no first or last day, so day 0 serves as well as any other.
    s.refresh_expected_durations(0);
    EXPECT_FLOAT_EQ(state->breaks.sequence_table[0].expected_duration, 12);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST_F(BreakScheduleTest, RotatingBandsPassesContentsOn) {
    std::vector<sequence_record> copy(5);
    const int hours[] = {8, 9, 10, 11, 12};
    for (int i = 0; i < 5; ++i) {
        copy[i].time_of_day = hours[i] * 3600;
        copy[i].rotation = 1;
        copy[i].slots[0].kind = element_kind::media_file;
        copy[i].slots[0].validity_rule = {kAllHours, 0x7F, 0xFFF, 0, 0};
        // Slot 0 describes the band and its log title names the group: the first four belong to
        // "Morning", the last stands alone under "Noon".
        write_field(copy[i].slots[0].element_properties.log_title, i < 4 ? "Morning " : "Noon");
        // The title records the hour an item started from, so the checks below can tell where the
        // contents went.
        copy[i].slots[1] = item(("at " + std::to_string(hours[i])).c_str(), 1);
    }
    copy[3].disabled = 1;  // the fourth of the band is left out
    auto s = schedule();
    EXPECT_TRUE(s.rotate_bands(copy, today));
    // The three enabled morning bands form a ring: 8 passes to 9, 9 to 10, and 10 wraps round to
    // 8. The disabled band and the single "Noon" keep what they had.
    EXPECT_EQ(read_field(copy[1].slots[1].title), "at 8");
    EXPECT_EQ(read_field(copy[2].slots[1].title), "at 9");
    EXPECT_EQ(read_field(copy[0].slots[1].title), "at 10");
    EXPECT_EQ(read_field(copy[3].slots[1].title), "at 11");
    EXPECT_EQ(read_field(copy[4].slots[1].title), "at 12");
    // The contents move while the times stay with their records; otherwise the list would no
    // longer be in time order.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(copy[i].time_of_day, hours[i] * 3600);
    EXPECT_TRUE(test::log_mentions("08:00:00 -> 09:00:00"));

    std::vector<sequence_record> two(2, copy[0]);
    // A list of just two bands is not rotated, and the call says so with false.
    EXPECT_FALSE(s.rotate_bands(two, today));
}

}  // namespace
}  // namespace vorna

#include "remote/playlists/start_times.h"

namespace vorna {
namespace {

// The list refresh from the compact index: the day moves the states, an edit through the working
// copy or a reported change rebuilds it, and a voice item's real length shortens the item before it.
TEST_F(BreakScheduleTest, RefreshFollowsTheDayAndEveryReportedChange) {
    const std::int32_t t = today;
    brk().slots[1] = item("song", 100);
    brk().slots[1].cue_points.end = 100;
    // The outro point at 90 leaves the song's last 10 seconds open for a voice.
    brk().slots[1].cue_points.outro = 90;
    brk().slots[2] = item("voice outro", 8, t, t);
    brk().slots[2].cue_points.end = 8;
    brk().slots[2].element_properties.play_mode = 3;
    StartTimeSettings settings;
    // The fake hands over to the real length calculation, which may also change the item before.
    // The lambda holds the local settings by reference, so it must not be called after this test
    // body ends.
    lengths.lengths = [&](playout_element& e, playout_element& before, const playout_element& after) {
        dammiduratareale(e, before, after, false, false, settings, texts);
    };
    auto s = schedule();
    s.refresh_expected_durations(t);
    // The voice is spoken over the song's last 10 s: 90 + 8.
    EXPECT_FLOAT_EQ(brk().expected_duration, 98);
    // The full estimate and the refresh from the index must give the same total.
    EXPECT_FLOAT_EQ(s.sequence_duration(t, 0, 0, -1), 98);
    s.refresh_expected_durations(t + 1);  // the voice's one day is over
    // The voice's 8 seconds are gone, while the song still counts 90, not 100.
    EXPECT_FLOAT_EQ(brk().expected_duration, 90);

    // An item written through the working copy counts at the next refresh.
    spot.current_break = 0;
    spot.current_slot = 3;
    // The edit opens slot 3 and marks the index as out of date; the item is filled in afterwards,
    // before the refresh reads it. The total is then 90 + 30.
    ASSERT_EQ(s.edit_current_object_list(0, 0), -1);
    brk().slots[3] = item("new", 30);
    brk().slots[3].cue_points.end = 30;
    s.refresh_expected_durations(t + 1);
    EXPECT_FLOAT_EQ(brk().expected_duration, 120);

    // A writer of its own reports its change.
    brk().slots[3].cue_points.end = 40;
    // The line above writes to the record directly, past the working copy. Such a write has to be
    // reported, or the refresh could go on with the old 30 seconds instead of reaching 90 + 40.
    breaks_changed(breaks);
    s.refresh_expected_durations(t + 1);
    EXPECT_FLOAT_EQ(brk().expected_duration, 130);
}

}  // namespace
}  // namespace vorna
