// Format, Str, CStr and Val texts of dates and numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/vb_format.h"
#include "support/test_support.h"

using namespace vorna;

// One moment runs through the whole table, so rows differ only by their pattern. Named formats are
// matched without regard to case, and an empty format or "c" gives the General Date text.
TEST(VbFormat, DatesWithNamedFormatsAndPatterns) {
    // Month, day, minute and second have one digit so that padding shows: m gives 3 and mm gives
    // 03. The afternoon hour tells the clocks apart: hh alone gives 14, but with AMPM it gives 02.
    const double t = ole_from_civil(2026, 3, 5, 14, 7, 9);  // a Thursday afternoon
    struct Case {
        const char* format;
        const char* text;
    };
    // The row "w ww q y" counts as follows. Weekdays start at Sunday = 1, so Thursday is 5.
    // January 1, 2026 is a Thursday, so week 1 has three days, week 2 starts on January 4 and day
    // 64 (31 + 28 + 5) falls in week 10. In "mm hh mm" the first mm comes before the hour and is
    // the month, 03, while the last one follows it and is the minute, 07.
    const Case cases[] = {
        {"General Date", "3/5/2026 2:07:09 PM"},
        {"general date", "3/5/2026 2:07:09 PM"},
        {"", "3/5/2026 2:07:09 PM"},
        {"Long Date", "Thursday, March 5, 2026"},
        {"LongDate", "Thursday, March 5, 2026"},
        {"Medium Date", "05-Mar-26"},
        {"Short Date", "3/5/2026"},
        {"Long Time", "2:07:09 PM"},
        {"Medium Time", "02:07 PM"},
        {"Short Time", "14:07"},
        {"yyyy.mm.dd hh:nn:ss", "2026.03.05 14:07:09"},
        {"dd.mm.yy - hh.nn.ss", "05.03.26 - 14.07.09"},
        {"ddmmyy-hhnnss", "050326-140709"},
        {"yyyymmddhhnnss", "20260305140709"},
        {"dd_MMMM_yyyy", "05_March_2026"},
        {"dddd dd mmm", "Thursday 05 Mar"},
        {"ddd dd mmm", "Thu 05 Mar"},
        {"mm/dd  -  dd mmmm", "03/05  -  05 March"},
        {"dddd mmmm yyyy - hh:nn", "Thursday March 2026 - 14:07"},
        {"m/d/yy", "3/5/26"},
        {"hh:mm", "14:07"},        // m right after an hour is the minute
        {"hh mm ss", "14 07 09"},  // also with literals between
        {"mm hh mm", "03 14 07"},
        {"h:nn AM/PM", "2:07 PM"},
        {"h:nn am/pm", "2:07 pm"},
        {"h A/P", "2 P"},
        {"hh AMPM", "02 PM"},
        {"w ww q y", "5 10 1 64"},
        {"ddddd", "3/5/2026"},
        {"dddddd", "Thursday, March 5, 2026"},
        {"ttttt", "2:07:09 PM"},
        {"c", "3/5/2026 2:07:09 PM"},
        {"\\h\\h hh", "hh 14"},
        {"\"Day\" d", "Day 5"},
        {"'at' h", "at 14"},
        {"YYYY-MM-DD HH:NN", "2026-03-05 14:07"},
    };
    for (const Case& c : cases) EXPECT_EQ(vb_format_date(t, c.format), c.text) << c.format;
}

TEST(VbFormat, DateEdges) {
    struct Case {
        double value;
        const char* format;
        const char* text;
    };
    // Seconds are rounded before the date is split: 23:59:59 plus 0.6 s becomes midnight and
    // carries into March 6. A negative value takes its day from the whole part and its time from
    // the size of the fraction, so -1.25 is one day before 1899-12-30, at 0.25 of a day, 06:00.
    // Values with no calendar date, such as 1e12 and NaN, give an empty text.
    const Case cases[] = {
        {ole_from_civil(2026, 3, 5), "General Date", "3/5/2026"},  // no time: the date alone
        {0.5, "General Date", "12:00:00 PM"},                      // day 0: the time alone
        {0.0, "General Date", "12:00:00 AM"},
        {ole_from_civil(2026, 3, 5, 0, 30, 0), "h:nn AM/PM", "12:30 AM"},
        {ole_from_civil(2026, 3, 5, 23, 59, 59) + 0.6 / 86400, "yyyy.mm.dd hh:nn:ss", "2026.03.06 00:00:00"},
        {ole_from_civil(2026, 1, 1), "ww w", "1 5"},
        {ole_from_civil(2026, 12, 31), "ww y q", "53 365 4"},
        {-1.25, "yyyy-mm-dd hh:nn", "1899-12-29 06:00"},
        {1e12, "General Date", ""},
        {std::nan(""), "Short Date", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb_format_date(c.value, c.format), c.text) << c.value << " " << c.format;
}

TEST(VbFormat, Numbers) {
    struct Case {
        double value;
        const char* format;
        const char* text;
    };
    // Halves round away from zero, and on the decimal digits: 1.005 is stored slightly below
    // itself, yet gives 1.01. A value that rounds to zero loses its sign, as -0.001 does. A comma
    // after the last digit place divides by 1000, so "#," turns 123456 into 123. When rounding
    // overflows the mantissa the exponent moves up: 99999 is 9.9999E+4, then 1.0E+5. Sections
    // stand for positive, negative and zero, and an empty middle one prints nothing for -1.
    const Case cases[] = {
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {5, "00", "05"},
        {45, "000", "045"},
        {12345, "0000", "12345"},
        {7, "00000", "00007"},
        {-5, "00", "-05"},
        {1.005, "0.00", "1.01"},
        {2, "0.00", "2.00"},
        {0.125, "0.00", "0.13"},
        {12.3456, "0.00", "12.35"},
        {-0.001, "0.00", "0.00"},
        {1.5, "#0.00", "1.50"},
        {0.25, "#0.00", "0.25"},
        {0, "#", ""},
        {12, "#", "12"},
        {1, "#.##", "1."},
        {0.5, "#.##", ".5"},
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {1234567, "#,##0", "1,234,567"},
        {999, "#,##0", "999"},
        {1234.5, "#,##0.00", "1,234.50"},
        {123456, "#,", "123"},
        {0.256, "0%", "26%"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.00012345, "0.00E-00", "1.23E-04"},
        {99999, "0.0E+0", "1.0E+5"},
        {0, "0.0E+0", "0.0E+0"},
        {1234, "00-00", "12-34"},
        {5, "\\$0", "$5"},
        {5, "\"No. \"0", "No. 5"},
        {-5, "0;(0)", "(5)"},
        {1, "'Yes';;'No'", "Yes"},
        {-1, "'Yes';;'No'", ""},
        {0, "'Yes';;'No'", "No"},
        {5, "Yes/No", "Yes"},
        {-1, "Yes/No", "Yes"},
        {0, "Yes/No", "No"},
        {2, "True/False", "True"},
        {0, "On/Off", "Off"},
        {3, "Fixed", "3.00"},
        {1234.5, "Standard", "1,234.50"},
        {0.256, "Percent", "25.60%"},
        {12345, "Scientific", "1.23E+04"},
        {1234.5, "Currency", "$1,234.50"},
        {-1234.5, "Currency", "($1,234.50)"},
        {0.5, "", "0.5"},
        {1234.5, "General Number", "1234.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb_format_number(c.value, c.format), c.text) << c.value << " " << c.format;

    // A 32-bit value is seen with its 7 digits; as a 64-bit value it is a hair below.
    EXPECT_EQ(vb_format_single(0.285f, "0.00"), "0.29");
    // The cast yields about 0.2849999964. That is still below the half when cut to 15 digits, so
    // it rounds down, while 1.005 in the table becomes an exact half at that length.
    EXPECT_EQ(vb_format_number(static_cast<double>(0.285f), "0.00"), "0.28");
    EXPECT_EQ(vb_format_single(1.01f, "0.00"), "1.01");
}

TEST(VbFormat, StrAndCStr) {
    struct Case {
        double value;
        const char* str;
        const char* cstr;
    };
    // Str puts a space where the minus sign would be and drops the zero before the point; CStr
    // does neither. Both show up to 15 digits: 123456789012345 is written out, but 1E+15 would
    // need 16 and goes to exponent form. On the small side 0.0001 stays plain and 0.00001 does
    // not.
    const Case cases[] = {
        {5, " 5", "5"},
        {-5, "-5", "-5"},
        {0, " 0", "0"},
        {0.5, " .5", "0.5"},
        {-0.25, "-.25", "-0.25"},
        {1e15, " 1E+15", "1E+15"},
        {1234567.5, " 1234567.5", "1234567.5"},
        {0.0001, " .0001", "0.0001"},
        {0.00001, " 1E-05", "1E-05"},
        {123456789012345.0, " 123456789012345", "123456789012345"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb_str(c.value), c.str) << c.value;
        EXPECT_EQ(vb_cstr(c.value), c.cstr) << c.value;
    }
    EXPECT_EQ(vb_str_single(1.81f), " 1.81");
    EXPECT_EQ(vb_cstr_single(8.81f), "8.81");
    EXPECT_EQ(vb_cstr_single(0.1f), "0.1");
    // The same 32-bit 0.1 widened to a double shows its stored error, because 15 digits are
    // printed instead of 7.
    EXPECT_EQ(vb_cstr(static_cast<double>(0.1f)), "0.100000001490116");
    // Ten million has eight digits, one more than a 32-bit value shows, so it takes the exponent
    // form that a double needs only from 1E+15.
    EXPECT_EQ(vb_cstr_single(1e7f), "1E+07");
    EXPECT_EQ(vb_str_single(-12.5f), "-12.5");
}

// Val reports its overflow in the debug log, which the test reads back, so it runs on a fixture
// and not as a plain TEST.
class VbValTest : public test::AppFolderFixture {};

TEST_F(VbValTest, Val) {
    struct Case {
        const char* text;
        double value;
    };
    // Blanks are skipped even between digits, so "1615 198th" reads as 1615198 and stops at the t.
    // D is an exponent letter like E. Up to four hex digits are a signed 16-bit number, so &HFFFF
    // is -1 while &H10000 is 65536; eight digits wrap the same way at 32 bits. A bare & means
    // octal: &17 is 8 + 7 = 15. Text with no leading number gives 0.
    const Case cases[] = {
        {"  12.5abc", 12.5},
        {"1 2 3", 123},
        {"\t-3.5e2", -350},
        {"1.5D1", 15},
        {"&HFF", 255},
        {"&hffff", -1},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H7FFFFFFF", 2147483647.0},
        {"&O17", 15},
        {"&17", 15},
        {"&H", 0},
        {"abc", 0},
        {"", 0},
        {".", 0},
        {"1e", 1},
        {"+7", 7},
        {"1,000", 1},
        {"--5", 0},
        {".5", 0.5},
        {"  1615 198th Street N.E.", 1615198},
    };
    for (const Case& c : cases) EXPECT_EQ(vb_val(c.text), c.value) << c.text;
    // 1e400 is beyond the range of a double. The result is 0 and not infinity, so only the log
    // line tells it from a real zero.
    EXPECT_EQ(vb_val("1e400"), 0.0);
    EXPECT_NE(test::read_text(debug_log_path()).find("Error on Val Overflow: 1e400"), std::string::npos);
}

TEST(VbFormat, WholeNumbersAreRangeCheckedAsTheRuntimeStoresThem) {
    struct Case {
        const char* text;
        // An empty optional means the number does not fit the type. Text without a number is not a
        // failure and gives 0, as "abc" shows.
        std::optional<std::int32_t> long_value;
        std::optional<std::int16_t> integer_value;
    };
    // Rounding comes before the range check: 2147483647.4 rounds down and fits, while 2147483647.5
    // goes to the even 2147483648 and is refused. Halves differ from Format here: 2.5 becomes 2,
    // not 3.
    const Case cases[] = {
        {"12", 12, 12},
        {" 2.5", 2, 2},  // halves go to the even number
        {"3.5", 4, 4},
        {"-2.5", -2, -2},
        {"2147483647", 2147483647, std::nullopt},
        {"2147483647.4", 2147483647, std::nullopt},
        {"2147483647.5", std::nullopt, std::nullopt},
        {"-2147483648", std::numeric_limits<std::int32_t>::min(), std::nullopt},
        {"-2147483649", std::nullopt, std::nullopt},
        {"32767", 32767, 32767},
        {"32768", 32768, std::nullopt},
        {"-32768", -32768, -32768},
        {"9e99", std::nullopt, std::nullopt},
        {"-9e99", std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},  // Val's own overflow
        {"&HFFFFFFFFFFFFFFFFF", std::nullopt, std::nullopt},
        {"&HFFFF", -1, -1},
        {"abc", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb_val_long(c.text), c.long_value) << c.text;
        EXPECT_EQ(vb_val_integer(c.text), c.integer_value) << c.text;
    }
    // NaN is neither below the minimum nor above the maximum, so a check that only looks for those
    // two cases would let it through to the integer conversion.
    EXPECT_EQ(vb_long(std::nan("")), std::nullopt);
    EXPECT_EQ(vb_long(-std::numeric_limits<double>::infinity()), std::nullopt);
}
