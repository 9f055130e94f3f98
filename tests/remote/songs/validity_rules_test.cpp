// Validity rules against days, holidays, DateDiff and the text forms of a rule.
#include "remote/songs/validity_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "support/test_support.h"

namespace vorna {
namespace {

// Checks which days a validity rule lets through, how holidays are matched and read from disk, how
// hours between two dates are counted and how a rule is written out. Dates are OLE day numbers; a
// calendar case builds a rule with just the limits it is about and compares the 1 or 0 that
// check_calendario returns. These cases share a fixed clock and a holiday table, since the answer
// depends on today as well as on the day asked for.
std::int32_t day(int y, int m, int d) { return ole_day_from_civil(y, m, d); }

// The defaults set no limit: 127 is the seven weekday bits, 4095 the twelve month bits, and 0
// leaves the period open at that end.
validity_rule rule(std::int16_t flags = 127, std::int32_t first = 0, std::int32_t last = 0,
                   std::int16_t months = 4095) {
    // The record holds months before first and last, while the function takes them at the end.
    return validity_rule{0x7FFFFFFF, flags, months, first, last};
}

// Today is Tuesday 5 March 2030 in every test here.
class ValidityTest : public test::AppFolderFixture {
protected:
    // Must stay above scoped, which is built from it: members are constructed in the order they
    // are declared.
    ManualClock clock{ole_from_civil(2030, 3, 5, 12, 0, 0)};
    ScopedClock scoped{clock};
    std::array<std::int32_t, 16> holidays{};
    void SetUp() override {
        AppFolderFixture::SetUp();
        holidays[0] = day(2019, 12, 25);  // every 25 December
        holidays[1] = day(2030, 3, 4);    // a Monday
        holidays[5] = day(2028, 3, 3);    // 3 March: a Sunday in 2030
    }
    std::int32_t check(const validity_rule& r, std::int32_t d) { return check_calendario(r, d, holidays); }
};

struct CalendarCase {
    const char* name;
    validity_rule rule;
    std::int32_t day;
    std::int32_t expected;
};

// With first up to last, the days between pass, both ends included. With first after last the
// period wraps: for 10 March and 5 March 2030, the 3rd and the 12th pass and the 7th falls in the
// gap. A first day in the year 2000 means a yearly period. If only that day moves, to 1 March
// 2030, and the last stays in 2005, the period wraps too, so 2 March 2030 passes and 28 February
// does not.
TEST_F(ValidityTest, CheckCalendarioCases) {
    // Taken literally, day 0 would lie before a rule that starts today and be refused; the
    // expected 1 shows that the clock's day replaces it.
    const std::int32_t today = day(2030, 3, 5);
    // Bit 0 is Sunday, so 2 + 4 + 8 + 16 + 32 leaves out Sunday (1) and Saturday (64).
    const std::int16_t weekdays = 0x3E;  // Monday..Friday
    // Week numbers change on Sunday: 5 January 2030 is in week 1 and the 6th opens week 2. Month
    // bits start with January at bit 0, so 1 << 2 is March. For only_on_holidays a Sunday is
    // enough, even one not in the table, while not_on_holidays lets a Sunday through even when the
    // table has it. With both bits set, not_on_holidays decides.
    const CalendarCase cases[] = {
        {"default rule today", default_validity_rule(), today, 1},
        {"default rule later", default_validity_rule(), day(2031, 7, 1), 1},
        {"default rule yesterday", default_validity_rule(), today - 1, 0},
        {"day 0 means today", rule(127, today), 0, 1},
        {"day before 1990 means today", rule(127, today + 1), 30000, 0},
        {"wrapping period, before its end", rule(127, day(2030, 3, 10), day(2030, 3, 5)), day(2030, 3, 3), 1},
        {"wrapping period, in the gap", rule(127, day(2030, 3, 10), day(2030, 3, 5)), day(2030, 3, 7), 0},
        {"wrapping period, after its start", rule(127, day(2030, 3, 10), day(2030, 3, 5)), day(2030, 3, 12),
         1},
        {"wrapping period, years later", rule(127, day(2030, 3, 10), day(2030, 3, 5)), day(2035, 1, 1), 1},
        {"plain period inside", rule(127, day(2030, 1, 1), day(2030, 1, 31)), day(2030, 1, 31), 1},
        {"plain period after", rule(127, day(2030, 1, 1), day(2030, 1, 31)), day(2030, 2, 1), 0},
        {"only a last day", rule(127, 0, day(2030, 1, 31)), day(2030, 2, 1), 0},
        {"yearless over the new year, December", rule(127, day(2000, 12, 1), day(2001, 1, 31)),
         day(2030, 12, 15), 1},
        {"yearless over the new year, January", rule(127, day(2000, 12, 1), day(2001, 1, 31)),
         day(2030, 1, 15), 1},
        {"yearless over the new year, its last day", rule(127, day(2000, 12, 1), day(2001, 1, 31)),
         day(2030, 1, 31), 1},
        {"yearless over the new year, February", rule(127, day(2000, 12, 1), day(2001, 1, 31)),
         day(2030, 2, 1), 0},
        {"yearless over the new year, November", rule(127, day(2000, 12, 1), day(2001, 1, 31)),
         day(2030, 11, 30), 0},
        {"yearless within the year, a later year", rule(127, day(2000, 3, 1), day(2000, 3, 31)),
         day(2031, 3, 20), 1},
        {"yearless within the year", rule(127, day(2000, 3, 1), day(2000, 3, 31)), day(2030, 3, 5), 1},
        {"yearless within the year, outside", rule(127, day(2000, 3, 1), day(2000, 3, 31)), day(2030, 4, 1),
         0},
        {"yearless first, last in 2005: after the moved first", rule(127, day(2000, 3, 1), day(2005, 6, 1)),
         day(2030, 3, 2), 1},
        {"yearless first, last in 2005: before the moved first", rule(127, day(2000, 3, 1), day(2005, 6, 1)),
         day(2030, 2, 28), 0},
        {"weekdays only on a Saturday", rule(weekdays), day(2030, 1, 5), 0},
        {"weekdays only on a Tuesday", rule(weekdays), today, 1},
        {"not on odd days, the 5th", rule(127 | day_flag::not_odd_days), today, 0},
        {"not on odd days, the 4th", rule(127 | day_flag::not_odd_days), day(2030, 3, 4), 1},
        {"not on even days, the 4th", rule(127 | day_flag::not_even_days), day(2030, 3, 4), 0},
        {"not in odd weeks, week 1", rule(127 | day_flag::not_odd_weeks), day(2030, 1, 5), 0},
        {"not in odd weeks, week 2 starts on Sunday", rule(127 | day_flag::not_odd_weeks), day(2030, 1, 6),
         1},
        {"not in even weeks, week 2", rule(127 | day_flag::not_even_weeks), day(2030, 1, 6), 0},
        {"month not allowed", rule(127, 0, 0, 4095 & ~(1 << 2)), today, 0},
        {"month allowed", rule(127, 0, 0, 1 << 2), today, 1},
        {"not on holidays, holiday on a Sunday", rule(127 | day_flag::not_on_holidays), day(2030, 3, 3), 1},
        {"not on holidays, holiday on a Monday", rule(127 | day_flag::not_on_holidays), day(2030, 3, 4), 0},
        {"not on holidays, holiday of another year", rule(127 | day_flag::not_on_holidays), day(2030, 12, 25),
         0},
        {"not on holidays, ordinary Tuesday", rule(127 | day_flag::not_on_holidays), today, 1},
        {"only on holidays, ordinary Tuesday", rule(127 | day_flag::only_on_holidays), today, 0},
        {"only on holidays, a Sunday", rule(127 | day_flag::only_on_holidays), day(2030, 3, 10), 1},
        {"only on holidays, holiday Monday", rule(127 | day_flag::only_on_holidays), day(2030, 3, 4), 1},
        {"both holiday bits, ordinary Tuesday",
         rule(127 | day_flag::not_on_holidays | day_flag::only_on_holidays), today, 1},
        {"both holiday bits, holiday Monday",
         rule(127 | day_flag::not_on_holidays | day_flag::only_on_holidays), day(2030, 3, 4), 0},
    };
    for (const CalendarCase& c : cases) EXPECT_EQ(check(c.rule, c.day), c.expected) << c.name;
}

TEST_F(ValidityTest, AYearlessPeriodOverTheNewYearHoldsInBothOfItsMonths) {
    const validity_rule december = rule(127, day(2000, 12, 1), day(2001, 1, 31));
    clock.set_now(ole_from_civil(2031, 1, 10, 9, 0, 0));
    // In January 2031 the period is the one that began on 1 December 2030; the next one begins on
    // 1 December 2031.
    EXPECT_EQ(check(december, 0), 1);
    EXPECT_EQ(check(december, day(2031, 1, 15)), 1);
    EXPECT_EQ(check(december, day(2031, 2, 15)), 0);
    EXPECT_EQ(check(december, day(2031, 12, 2)), 1);
}

TEST_F(ValidityTest, HolidaysCompareDayAndMonthOnly) {
    // The table has 25 December 2019; neither the year nor the time of day, here 18:00, may count.
    EXPECT_EQ(dimmifesta(day(2045, 12, 25) + 0.75, holidays), 1);
    EXPECT_EQ(dimmifesta(day(2030, 12, 24), holidays), 0);
    std::array<std::int32_t, 16> empty{};
    EXPECT_EQ(dimmifesta(day(2030, 12, 25), empty), 0);
}

TEST_F(ValidityTest, LoadHolidaysReadsTheStudioFile) {
    std::array<std::int32_t, 16> table{};
    table[3] = 99;
    EXPECT_FALSE(load_holidays(table));  // no file: nothing changes
    EXPECT_EQ(table[3], 99);

    // A version of 4 bytes, then 16 day numbers of 4 bytes each: 4 + 16 * 4 = 68.
    std::vector<std::uint8_t> bytes(68, 0);
    const float version = 8.81f;
    std::memcpy(bytes.data(), &version, 4);
    const std::int32_t christmas = day(2020, 12, 25);
    std::memcpy(bytes.data() + 4 + 4 * 2, &christmas, 4);
    std::filesystem::create_directories(app() + "Download");
    test::write_bytes(app() + "Download/Holidays.cfg", bytes);
    ASSERT_TRUE(load_holidays(table));
    EXPECT_EQ(table[2], christmas);
    // The 99 is gone: a zero in the file overwrites what the entry held.
    EXPECT_EQ(table[3], 0);
    EXPECT_NE(test::read_text(debug_log_path()).find("Holyday 2 = 25 December"), std::string::npos);

    // A shorter file fills fewer entries, whole ones only; the others keep what they held. A file
    // without its version changes nothing.
    const std::int32_t new_year = day(2021, 1, 1);
    std::memcpy(bytes.data() + 4, &new_year, 4);
    bytes.resize(4 + 4 * 3 + 2);  // entries 0..2 and half of entry 3
    test::write_bytes(app() + "Download/Holidays.cfg", bytes);
    // Marks for the cut entry and for one the file does not reach; they would change if the loader
    // cleared the table first or copied the half entry.
    table[3] = 77;
    table[9] = 1234;
    ASSERT_TRUE(load_holidays(table));
    EXPECT_EQ(table[0], new_year);
    EXPECT_EQ(table[2], christmas);
    EXPECT_EQ(table[3], 77);
    EXPECT_EQ(table[9], 1234);
    EXPECT_TRUE(test::log_mentions("Holidays.cfg holds 3 of 16 holidays, and a cut one that is left out"));
    bytes.resize(3);
    test::write_bytes(app() + "Download/Holidays.cfg", bytes);
    EXPECT_FALSE(load_holidays(table));
    EXPECT_EQ(table[0], new_year);
}

// DateDiff drops the sign and the part of an hour, so 59 minutes give 0 and 23.5 hours give 23. A
// date before 1990 counts as midnight on 1 January 1990, which makes 1980 to 5:00 on that day 5
// hours.
TEST(DateDiffTest, WholeHours) {
    const double ten = ole_from_civil(2030, 3, 5, 10, 0, 0);
    struct Case {
        double a, b;
        std::int32_t hours;
    } cases[] = {
        {ten, ole_from_civil(2030, 3, 5, 10, 59, 0), 0},
        {ten, ole_from_civil(2030, 3, 5, 11, 0, 0), 1},
        {ole_from_civil(2030, 3, 5, 11, 0, 0), ten, 1},
        {ten, ole_from_civil(2030, 3, 6, 9, 30, 0), 23},
        {ole_from_civil(1980, 6, 1, 15, 0, 0), ole_from_civil(1990, 1, 1, 5, 0, 0), 5},
        {0.0, ole_from_civil(1990, 1, 2, 0, 0, 0), 24},
    };
    for (const Case& c : cases) EXPECT_EQ(DateDiff(c.a, c.b), c.hours) << c.a << " " << c.b;
    // 1.0 / 1440 of a day is one minute. Unlike DateDiff, this keeps the sign: second date minus
    // first.
    EXPECT_EQ(date_diff_minutes(ten, ten - 1.0 / 1440), -1);
}

TEST(RuleTextTest, MasksAndDays) {
    LanguageTexts texts;
    texts.set(370, " days ");
    texts.set(1022, "hours");
    texts.set(508, "Od");
    texts.set(509, "Ev");
    texts.set(511, "Ow");
    texts.set(687, "Ew");
    EXPECT_EQ(weekday_mask_text(127, texts), "SuMoTuWeThFrSa");
    // Once a bit above the weekdays is set, four more pairs follow for bits 7 to 10, with dashes
    // for the clear ones, then a mark for bit 11 or 12. Here 0x800 is bit 11.
    EXPECT_EQ(weekday_mask_text(127 + 0x800, texts), "SuMoTuWeThFrSa--------\x80\x80");
    // 0x1080 is bit 7, written Od, and bit 12, written ++; the clear bit 11 leaves no dashes.
    EXPECT_EQ(weekday_mask_text(0x3E | 0x1080, texts), "--MoTuWeThFr--Od------++");
    EXPECT_EQ(month_mask_text(4095 & ~2), "Ja--MaApMaJuJuAuSeOcNoDe");
    // 50 = 2 * 24 + 2. A part that is 0 is left out, unless the whole time is 0.
    EXPECT_EQ(hours_to_days_text(50, texts), "2 days 2 hours");
    EXPECT_EQ(hours_to_days_text(48, texts), "2 days ");
    EXPECT_EQ(hours_to_days_text(0, texts), "0 hours");
    // These take the number of a bit, not a mask; 13 has no text and gives an empty one.
    EXPECT_EQ(weekday_bit_long_text(1, texts), "Monday");
    EXPECT_EQ(weekday_bit_short_text(12, texts), "++");
    EXPECT_EQ(weekday_bit_letters(13, texts), "");
    // With all twelve months allowed no month letters appear, and a last day of 0 leaves its side
    // empty.
    EXPECT_EQ(validity_rule_text(validity_rule{0, 127, 4095, ole_day_from_civil(2030, 3, 5), 0}, texts),
              "SuMoTuWeThFrSa 3/5/2030<>");
}

}  // namespace
}  // namespace vorna
