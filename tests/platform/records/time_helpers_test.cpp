// Durations, clock texts, times of day and shown dates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/time_helpers.h"
#include "support/test_support.h"

using namespace vorna;

namespace {
class TimeHelpersTest : public test::AppFolderFixture {
protected:
    // Reads the file anew on each call, so a check sees the lines logged by the calls just before
    // it.
    std::string log() const { return test::read_text(debug_log_path()); }
};
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

TEST_F(TimeHelpersTest, Sectotime) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions are cut, never rounded up, so 59.99999 stays at 59 seconds. Negative values and
    // NaN count as zero. Hours do not wrap at 24: 1e9 s is 277777 h with 2800 s left, which is 46
    // min 40 s.
    const Case cases[] = {
        {0.0f, "00:00:00"},          {59.9f, "00:00:59"},     {3661.5f, "01:01:01"},
        {7199.5f, "01:59:59"},       {-5.0f, "00:00:00"},     {360000.0f, "100:00:00"},
        {std::nanf(""), "00:00:00"}, {59.99999f, "00:00:59"}, {3599.9998f, "00:59:59"},
        {86399.99f, "23:59:59"},     {3600.0f, "01:00:00"},   {1e9f, "277777:46:40"},
    };
    for (const Case& c : cases) EXPECT_EQ(sectotime(c.seconds), c.text) << c.seconds;

    // Too large for the hour count: logged, and nothing was built.
    EXPECT_EQ(sectotime(kInf), "");
    // A finite value overflows too: 3.0e38 / 3600 is still far beyond a 32-bit hour count.
    EXPECT_EQ(sectotime(3.0e38f), "");
    EXPECT_NE(log().find("Error on sectotime Overflow"), std::string::npos);
}

TEST_F(TimeHelpersTest, NascondizeriHidesLeadingZeros) {
    struct Case {
        const char* in;
        bool hide;
        const char* out;
    };
    // With hide set, an eight-character clock loses its first zero and the other leading zeros of
    // hours and minutes turn into dashes, while the seconds stay. A clock of nothing but zeros
    // becomes empty, though a lone "0" gives "-". Without hide, only a leading "00" pair is
    // replaced, by two blanks, so the width is kept and the minutes stay as they are.
    const Case cases[] = {
        {"00:00:05", true, "-:--:05"},
        {"01:02:03", true, "1:02:03"},
        {"00:10:00", true, "-:10:00"},
        {"10:00:00", true, "10:00:00"},
        {"00:00:00", true, ""},
        {"00:00", true, ""},
        {"00:05", true, "--:05"},
        {"100:00:00", true, "100:00:00"},
        {"0", true, "-"},
        {"", true, ""},
        {"00:05:07", false, "  :05:07"},
        {"10:05:07", false, "10:05:07"},
        {"00", false, "  "},
    };
    for (const Case& c : cases) EXPECT_EQ(nascondizeri(c.in, c.hide), c.out) << c.in << " " << c.hide;
}

TEST_F(TimeHelpersTest, CountsArePaddedWithBlanks) {
    const struct {
        std::int32_t count;
        std::size_t digits;
        const char* out;
    } cases[] = {{3, 2, " 3"},  {4, 2, " 4"},    {0, 2, "  "},  {12, 2, "12"},
                 {39, 2, "39"}, {105, 2, "105"}, {7, 3, "  7"}, {10, 3, " 10"}};
    // Zero comes out as blanks only, not as " 0", and a count wider than the field is kept whole:
    // 105 in 2 digits stays "105".
    for (const auto& c : cases) EXPECT_EQ(blank_padded_count(c.count, c.digits), c.out) << c.count;
}

TEST_F(TimeHelpersTest, DammiCentesimiIn32Bits) {
    struct Case {
        float seconds;
        const char* text;
    };
    // The results depend on single precision. 0.29f * 100 rounds to exactly 29 in a float, where a
    // double would give 28.99 and be cut to 28. The fraction of 1.01f is slightly under 0.01, so
    // times 100 it stays below 1 and is cut to "00".
    const Case cases[] = {
        {3.0f, "00"},   {12.5f, "50"}, {0.29f, "29"},   {1.01f, "00"},
        {59.99f, "99"}, {0.05f, "05"}, {120.75f, "75"},
    };
    for (const Case& c : cases) EXPECT_EQ(dammi_centesimi(c.seconds), c.text) << c.seconds;
    // NaN gives an empty text here, whereas sectotime shows it as a zero clock.
    EXPECT_EQ(dammi_centesimi(std::nanf("")), "");
    EXPECT_EQ(dammi_centesimi(kInf), "");
    EXPECT_NE(log().find("Error on dammi_centesimi Overflow"), std::string::npos);
}

TEST_F(TimeHelpersTest, SectotimedmyWritesOnlyThePartsItComputes) {
    struct Case {
        float seconds;
        std::int32_t h, m, s;  // outputs preset to -1
    };
    // Seconds are written in each case, hours only from 3600 up, and minutes only if something is
    // left after the hours. So 7200 leaves m at -1, while 59 sets m to 0. A caller has to preset h
    // and m, or it will read old values.
    const Case cases[] = {
        {3661.5f, 1, 1, 1}, {59.0f, -1, 0, 59},    {7200.0f, 2, -1, 0},    {0.0f, -1, -1, 0},
        {-3.0f, -1, -1, 0}, {36000.0f, 10, -1, 0}, {86399.0f, 23, 59, 59}, {std::nanf(""), -1, -1, 0},
    };
    for (const Case& c : cases) {
        // Preset anew for each case, otherwise an output left unwritten would show the result of
        // the case before.
        std::int32_t h = -1, m = -1, s = -1;
        sectotimedmy(c.seconds, h, m, s);
        EXPECT_EQ(h, c.h) << c.seconds;
        EXPECT_EQ(m, c.m) << c.seconds;
        EXPECT_EQ(s, c.s) << c.seconds;
    }
}

TEST_F(TimeHelpersTest, HmsToSeconds) {
    EXPECT_EQ(hms_to_seconds("1", "2", "3"), 3723);
    // Leading blanks are skipped, reading stops at the first non-digit and an empty text counts as
    // 0: 1 * 3600 + 30 * 60 = 5400.
    EXPECT_EQ(hms_to_seconds(" 01", "30x", ""), 5400);
    EXPECT_EQ(hms_to_seconds("", "", ""), 0);
    EXPECT_EQ(hms_to_seconds("-1", "5", "5.9"), 305);  // no sign, no fraction: reading stops there
    // Too large a total stops at the 32-bit maximum instead of wrapping to a negative number.
    EXPECT_EQ(hms_to_seconds("99999999999999", "0", "0"), std::numeric_limits<std::int32_t>::max());
}

TEST_F(TimeHelpersTest, OmstosecintRoundsToTheSecond) {
    EXPECT_EQ(omstosecint(ole_from_civil(2026, 3, 5, 10, 0, 0)), 36000);
    EXPECT_EQ(omstosecint(ole_from_civil(2026, 3, 5, 23, 59, 59)), 86399);
    // Dates count in days, so 0.6 / 86400 is 0.6 s. 59.6 s rounds up to 60 and carries into the
    // minute, giving 10:01:00, or 36060.
    EXPECT_EQ(omstosecint(ole_from_civil(2026, 3, 5, 10, 0, 59) + 0.6 / 86400), 36060);
    EXPECT_EQ(omstosecint(ole_from_civil(2026, 3, 5, 10, 0, 59) + 0.4 / 86400), 36059);
    EXPECT_EQ(omstosecint(std::nan("")), 0);
    EXPECT_EQ(omstosecint(1e12), 0);
    EXPECT_NE(log().find("Error on omstosecint Overflow"), std::string::npos);
}

TEST_F(TimeHelpersTest, SecondsUntilTime) {
    const double at10 = ole_from_civil(2026, 3, 5, 10, 0, 0);
    struct Case {
        std::int32_t time_of_day, seconds;
    };
    // At 10:00:00 a time already past means tomorrow: 35999 was one second ago, so 86399 s remain.
    // Past a day's length nothing is reduced, 90000 - 36000 = 54000, and a negative time is taken
    // as midnight, like 0.
    const Case cases[] = {{36000, 0}, {35999, 86399}, {36060, 60}, {0, 50400}, {90000, 54000}, {-5, 50400}};
    for (const Case& c : cases)
        EXPECT_EQ(seconds_until_time(at10, c.time_of_day), c.seconds) << c.time_of_day;
    EXPECT_EQ(seconds_until_time(std::nan(""), 36000), 0);
}

TEST_F(TimeHelpersTest, FormatDateShowsOnlyTheProgramsDateSpan) {
    struct Case {
        double value;
        const char* format;
        const char* text;
    };
    // An empty format gives the long date with its weekday. The span is tested on the rounded day,
    // from 32875 up to but not including 73050, so 32874.4 is hidden and 32874.6 is shown. In the
    // formats mm is the month and nn the minutes.
    const Case cases[] = {
        {32874.0, "", ""},
        {32874.4, "Short Date", ""},
        {32874.6, "Short Date", "1/1/1990"},  // rounds to day 32875: shown with its own date
        {32875.0, "", "Tuesday, January 2, 1990"},
        {73050.0, "Short Date", ""},
        {73049.0, "Short Date", "12/30/2099"},
        {ole_from_civil(2026, 3, 5, 14, 7, 9), "General Date", "3/5/2026 2:07:09 PM"},
        {ole_from_civil(2026, 3, 5, 14, 7, 9), "yyyy.mm.dd hh:nn:ss", "2026.03.05 14:07:09"},
        {ole_from_civil(2026, 3, 5, 14, 7, 9), "ddmmyyyy", "05032026"},
        {std::nan(""), "Short Date", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_date(c.value, c.format), c.text) << c.value << " " << c.format;
}

TEST_F(TimeHelpersTest, FormatDateSerial) {
    struct Case {
        std::int32_t day;
        const char* format;
        const char* text;
    };
    // Day 32874 is shown here, though format_date hides it; the upper limit is the same. Days of
    // 2000 and 2001 stand for dates without a year and come out as day and month, whatever the
    // format asks for.
    const Case cases[] = {
        {32874, "", "Monday, January 1, 1990"},
        {32873, "Short Date", ""},
        {73050, "Short Date", ""},
        {73049, "General Date", "12/30/2099"},
        {ole_day_from_civil(2000, 3, 5), "dd/mm/yyyy", "5 March"},
        {ole_day_from_civil(2001, 12, 25), "General Date", "25 December"},
        {ole_day_from_civil(2026, 3, 5), "dddd dd mmmm yyyy", "Thursday 05 March 2026"},
        {ole_day_from_civil(2026, 3, 5), " dd ", "05"},  // trimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_date_serial(c.day, c.format), c.text) << c.day << " " << c.format;
}

TEST_F(TimeHelpersTest, YearlessRangeToThisYear) {
    ManualClock clock(ole_from_civil(2026, 6, 15, 9, 0, 0));
    // Declared after the clock it refers to, so it is destroyed first and the clock outlives its
    // use.
    ScopedClock use(clock);
    struct Case {
        int sy, sm, sd, ey, em, ed;  // in
        int ry, rm, rd, qy, qm, qd;  // out
    };
    // A start in 2000 moves to the clock's year, 2026. A yearless end follows it, into 2027 if the
    // period runs over the new year, whether that end was stored in 2001 or, as in the fifth row,
    // in 2000 before its start.
    const Case cases[] = {
        {2000, 11, 1, 2001, 2, 28, 2026, 11, 1, 2027, 2, 28},
        {2000, 3, 1, 2000, 3, 31, 2026, 3, 1, 2026, 3, 31},
        {2025, 3, 1, 2025, 3, 31, 2025, 3, 1, 2025, 3, 31},    // a start outside 2000: left alone
        {2000, 2, 29, 2000, 3, 10, 2026, 3, 1, 2026, 3, 10},   // no 29 February in 2026
        {2000, 12, 1, 2000, 1, 31, 2026, 12, 1, 2027, 1, 31},  // wraps within the year 2000
        {2000, 5, 1, 2030, 6, 1, 2026, 5, 1, 2030, 6, 1},      // a dated end stays
    };
    for (const Case& c : cases) {
        std::int32_t s = ole_day_from_civil(c.sy, c.sm, c.sd), e = ole_day_from_civil(c.ey, c.em, c.ed);
        yearless_range_to_this_year(s, e);
        EXPECT_EQ(s, ole_day_from_civil(c.ry, c.rm, c.rd)) << c.sy << "-" << c.sm << "-" << c.sd;
        EXPECT_EQ(e, ole_day_from_civil(c.qy, c.qm, c.qd)) << c.ey << "-" << c.em << "-" << c.ed;
    }
    // Around a day of January a period over the new year is the one that began the December before.
    const Case around[] = {
        {2000, 12, 1, 2001, 1, 31, 2025, 12, 1, 2026, 1, 31},  // 15 January 2026
        {2000, 11, 1, 2001, 2, 28, 2025, 11, 1, 2026, 2, 28},  // 15 January 2026
        {2000, 3, 1, 2000, 3, 31, 2026, 3, 1, 2026, 3, 31},    // not over the new year
    };
    for (const Case& c : around) {
        std::int32_t s = ole_day_from_civil(c.sy, c.sm, c.sd), e = ole_day_from_civil(c.ey, c.em, c.ed);
        // The reference day is passed in and wins over the clock, which still stands at June 2026
        // and would put the first start in 2026, not 2025.
        yearless_range_for_day(s, e, ole_day_from_civil(2026, 1, 15));
        EXPECT_EQ(s, ole_day_from_civil(c.ry, c.rm, c.rd)) << c.sy << "-" << c.sm << "-" << c.sd;
        EXPECT_EQ(e, ole_day_from_civil(c.qy, c.qm, c.qd)) << c.ey << "-" << c.em << "-" << c.ed;
    }
    // Today in January: the same.
    clock.set_now(ole_from_civil(2027, 1, 31, 23, 0, 0));
    // The last day of the period, even late in the evening, still belongs to the one begun the
    // December before. Otherwise the start would jump to December 2027.
    std::int32_t ws = ole_day_from_civil(2000, 12, 1), we = ole_day_from_civil(2001, 1, 31);
    yearless_range_to_this_year(ws, we);
    EXPECT_EQ(ws, ole_day_from_civil(2026, 12, 1));
    EXPECT_EQ(we, ole_day_from_civil(2027, 1, 31));
    // Only a yearless start with a yearless end comes back every year.
    EXPECT_TRUE(every_year_range(ole_day_from_civil(2000, 12, 1), ole_day_from_civil(2001, 1, 31)));
    EXPECT_TRUE(every_year_range(ole_day_from_civil(2000, 3, 1), ole_day_from_civil(2000, 3, 31)));
    EXPECT_FALSE(every_year_range(ole_day_from_civil(2000, 5, 1), ole_day_from_civil(2030, 6, 1)));
    // An end of 0 is no yearless date, so a start in 2000 alone is not enough.
    EXPECT_FALSE(every_year_range(ole_day_from_civil(2000, 5, 1), 0));
    EXPECT_FALSE(every_year_range(ole_day_from_civil(2026, 3, 1), ole_day_from_civil(2026, 3, 31)));
    // Days not after 1989-12-31 leave both alone.
    std::int32_t s = ole_day_from_civil(2000, 1, 1), e = 0;
    // One unusable end is enough to stop the move: the start lies in 2000 and would otherwise
    // become 2027.
    yearless_range_to_this_year(s, e);
    EXPECT_EQ(s, ole_day_from_civil(2000, 1, 1));
    EXPECT_EQ(e, 0);
}
