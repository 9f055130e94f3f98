// The spot program's validity states against dates, every-year periods, weekdays, parities, months
// and holidays, and its agreement with the main program's yes/no test.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "spot/schedule/spot_validity.h"

namespace vorna {
namespace {

// Two validity checks are run on hand-made and random rules. The table of cases fixes one date or
// rule per row and compares the state number, and the week test pins the point where a week's
// parity changes. The random test then reduces the state to yes or no and compares it with the
// main program's check. Dates are whole day numbers, so the cases step from day to day by adding
// to the fixture's today. The last test stands apart and needs neither the clock nor a rule.
std::int32_t day(int y, int m, int d) { return ole_day_from_civil(y, m, d); }

// One row of the table. The name is printed when the row fails, as the rules themselves would be
// hard to tell apart.
struct ValidityCase {
    const char* name;
    validity_rule rule;
    std::int32_t date;  // 0 today
    std::array<std::int32_t, 16> holidays;
    // 1 is valid, 0 excluded by weekday, parity, month or holiday, 2 not started yet and 3
    // expired.
    std::int32_t expected;
};

constexpr std::uint32_t kAllHours = 0xFFFFFF;
// One bit per weekday, with Monday at bit 1. The parity and holiday flags are added above these
// seven bits.
constexpr std::int16_t kAllDays = 0x7F;
constexpr std::int16_t kAllMonths = 0xFFF;

class SpotValidity : public ::testing::Test {
protected:
    // Monday 15 June 2026.
    ManualClock clock{static_cast<double>(day(2026, 6, 15)) + 0.4};
    // Declared after the clock it refers to, so it is built later and destroyed earlier.
    ScopedClock scoped{clock};
    std::int32_t today = day(2026, 6, 15);
};

TEST_F(SpotValidity, StatesOfTheTable) {
    const std::int32_t t = today;
    const std::array<std::int32_t, 16> none{};
    std::array<std::int32_t, 16> june15{};
    // Placed at index 3 behind three zeros, so the lookup has to go on past empty entries.
    june15[3] = day(2000, 6, 15);  // the year is ignored
    std::array<std::int32_t, 16> june14{};
    june14[0] = day(1999, 6, 14);  // a Sunday in 2026
    const auto rule = [](std::int16_t flags, std::int32_t first, std::int32_t last,
                         std::int16_t months = kAllMonths) {
        return validity_rule{kAllHours, flags, months, first, last};
    };
    // 0x7F without bit 1 is 0x7D. Today is a Monday, so this mask excludes today and still admits
    // Tuesday to Sunday.
    const std::int16_t no_monday = kAllDays & ~(1 << 1);
    // The period is decided before the masks, so an expired rule gives 3 even on an excluded
    // weekday. A first day after the last day means a gap: with first t + 10 and last t, day t
    // gives 1, t + 5 gives 2 and t + 400 gives 1. Limits written in the year 2000 recur every year
    // and may run into 2001: for 1 December to 31 January, 15 February 2026 gives 2, since the
    // next period is still to come, while 1 July after a June period gives 3.
    const ValidityCase cases[] = {
        {"first day is the date", rule(kAllDays, t, 0), t, none, 1},
        {"last day is the date", rule(kAllDays, 0, t), t, none, 1},
        {"before the first day", rule(kAllDays, t + 1, 0), t, none, 2},
        {"after the last day", rule(kAllDays, 0, t - 1), t, none, 3},
        {"no limits", rule(kAllDays, 0, 0), t, none, 1},
        {"expired beats an excluded weekday", rule(no_monday, t - 30, t - 1), t, none, 3},
        {"not started beats month mask 0", rule(0, t + 5, 0, 0), t, none, 2},
        {"weekday excluded", rule(no_monday, 0, 0), t, none, 0},
        {"rule of zeros", validity_rule{}, t, none, 0},
        {"wrap: up to the last day", rule(kAllDays, t + 10, t), t, none, 1},
        {"wrap: between last and first", rule(kAllDays, t + 10, t), t + 5, none, 2},
        {"wrap: from the first day on", rule(kAllDays, t + 10, t), t + 400, none, 1},
        {"yearless: 15 January, in the period of last December",
         rule(kAllDays, day(2000, 12, 1), day(2001, 1, 31)), day(2026, 1, 15), none, 1},
        {"yearless: 15 February, before this December", rule(kAllDays, day(2000, 12, 1), day(2001, 1, 31)),
         day(2026, 2, 15), none, 2},
        {"yearless: 15 December", rule(kAllDays, day(2000, 12, 1), day(2001, 1, 31)), day(2026, 12, 15), none,
         1},
        {"yearless: 20 January of next year", rule(kAllDays, day(2000, 12, 1), day(2001, 1, 31)),
         day(2027, 1, 20), none, 1},
        {"yearless: in the summer period", rule(kAllDays, day(2000, 6, 1), day(2000, 6, 30)), t, none, 1},
        {"yearless: after the summer period", rule(kAllDays, day(2000, 6, 1), day(2000, 6, 30)),
         day(2026, 7, 1), none, 3},
        {"date 0 is today", rule(kAllDays, t, t), 0, none, 1},
        {"date 0 is today, excluded", rule(no_monday, 0, 0), 0, none, 0},
        {"odd days excluded on the 15th", rule(kAllDays | day_flag::not_odd_days, 0, 0), t, none, 0},
        {"even days excluded on the 15th", rule(kAllDays | day_flag::not_even_days, 0, 0), t, none, 1},
        {"odd and even days excluded",
         rule(kAllDays | day_flag::not_odd_days | day_flag::not_even_days, 0, 0), t + 1, none, 0},
        {"odd and even weeks excluded",
         rule(kAllDays | day_flag::not_odd_weeks | day_flag::not_even_weeks, 0, 0), t, none, 0},
        {"month mask 0", rule(kAllDays, 0, 0, 0), t, none, 0},
        {"June excluded", rule(kAllDays, 0, 0, kAllMonths & ~(1 << 5)), t, none, 0},
        {"holiday excluded on a holiday", rule(kAllDays | day_flag::not_on_holidays, 0, 0), t, june15, 0},
        {"holiday excluded on another day", rule(kAllDays | day_flag::not_on_holidays, 0, 0), t + 1, june15,
         1},
        {"only holidays on a holiday", rule(kAllDays | day_flag::only_on_holidays, 0, 0), t, june15, 1},
        {"only holidays on another day", rule(kAllDays | day_flag::only_on_holidays, 0, 0), t + 1, june15, 0},
        {"both holiday bits: only bit 11 counts",
         rule(kAllDays | day_flag::not_on_holidays | day_flag::only_on_holidays, 0, 0), t + 1, june15, 1},
        {"a Sunday holiday still passes", rule(kAllDays | day_flag::not_on_holidays, 0, 0), t - 1, june14, 1},
        {"only holidays: every Sunday passes", rule(kAllDays | day_flag::only_on_holidays, 0, 0), t - 1, none,
         1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_calendario_spot(c.rule, c.date, HolidayTable(c.holidays), today), c.expected)
            << c.name;
    }
}

TEST_F(SpotValidity, WeekParityFollowsTheWeeksOfTheYear) {
    // 1 January 2026 is a Thursday: week 1 runs to Saturday 3 January, week 2 starts on Sunday 4.
    const std::array<std::int32_t, 16> none{};
    // 3 and 4 January are neighbours on both sides of the change. Weeks counted in blocks of seven
    // from 1 January, or weeks starting on Monday, would put both days in one week and fail the
    // second check.
    const validity_rule odd_out{kAllHours, kAllDays | day_flag::not_odd_weeks, kAllMonths, 0, 0};
    EXPECT_EQ(check_calendario_spot(odd_out, day(2026, 1, 3), HolidayTable(none), today), 0);
    EXPECT_EQ(check_calendario_spot(odd_out, day(2026, 1, 4), HolidayTable(none), today), 1);
}

TEST_F(SpotValidity, AgreesWithTheMainProgramOnEveryRule) {
    // The fixed seed repeats the same draws on each run, so the n printed with a failure leads
    // back to its rule.
    std::mt19937 random(43);
    std::array<std::int32_t, 16> holidays{};
    holidays[0] = day(2000, 12, 25);
    holidays[1] = day(2000, 5, 1);
    const std::int16_t extra_bits[] = {0, day_flag::not_odd_days, day_flag::not_even_weeks,
                                       day_flag::not_on_holidays, day_flag::only_on_holidays};
    for (int n = 0; n < 3000; ++n) {
        const std::int32_t base = day(2026, 1, 1) + static_cast<std::int32_t>(random() % 365);
        // Any set of weekdays, including none, with at most one parity or holiday flag added. The
        // month mask can be 0 as well.
        validity_rule r{kAllHours, static_cast<std::int16_t>((random() % 128) | extra_bits[random() % 5]),
                        static_cast<std::int16_t>(random() % 4096), 0, 0};
        // About half the rules get each limit, from 30 days before the tested date to 29 after it.
        // The two are drawn independently, so the first day can fall after the last and the gap
        // form is covered too.
        if (random() % 2) r.first_day = base + static_cast<std::int32_t>(random() % 60) - 30;
        if (random() % 2) r.last_day = base + static_cast<std::int32_t>(random() % 60) - 30;
        const std::int32_t state = check_calendario_spot(r, base, HolidayTable(holidays), today);
        // The main program's check answers only yes or no, so states 0, 2 and 3 all count as no.
        EXPECT_EQ(state == 1 ? 1 : 0, check_calendario(r, base, HolidayTable(holidays))) << n;
    }
}

// Each hour takes its digits and a blank, and an hour that is off shows one dash per digit. The
// length is therefore the same for every mask: 10 * 2 + 14 * 3 = 62 characters.
TEST(SpotHourMask, TextsOfTheHours) {
    std::string none;
    for (int h = 0; h < 10; ++h) none += "- ";
    for (int h = 10; h < 24; ++h) none += "-- ";
    EXPECT_EQ(hour_mask_text(0), none);
    const std::string some = hour_mask_text((1u << 0) | (1u << 9) | (1u << 10) | (1u << 23));
    EXPECT_EQ(some.substr(0, 4), "0 - ");
    // Hours 0 to 7 take two characters each, so offset 16 is hour 8. The eight characters hold
    // hours 8, 9 and 10 and the first dash of hour 11.
    EXPECT_EQ(some.substr(16, 8), "- 9 10 -");
    EXPECT_EQ(some.substr(some.size() - 6), "-- 23 ");
    EXPECT_EQ(hour_mask_text(0xFFFFFF).size(), none.size());
}

}  // namespace
}  // namespace vorna
