// The tail-file grammar (weekdays, hour, day and month lists and ranges, single dates and date
// ranges) and dammicodino's choice among the files of a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/ole_date.h"
#include "platform/core/random_source.h"
#include "platform/text/fixed_field.h"
#include "remote/podcast/podcast_tails.h"
#include "remote/records/element_ops.h"
#include "support/test_support.h"

namespace vorna::test {
namespace {

// Monday 21 December 2026 06:00 unless a case says otherwise.
double at(int year, int month, int day, int hour = 6) { return ole_from_civil(year, month, day, hour, 0, 0); }
// The default moment is a Monday, the 21st, in December, at 06:00, so the weekday, day and month
// codes below can all be tested against this one value.
const double kMonday = at(2026, 12, 21);

TEST(TailGrammar, CodesHoldForTheirHoursDaysMonthsAndDates) {
    struct Case {
        const char* name;
        // Seconds since midnight. The hour codes are judged by this value and not by the clock
        // time in now: hh23-2 holds at break_time 0 although kMonday stands at 06:00.
        std::int32_t break_time;
        double now;
        bool holds;
    };
    const std::int32_t h = 3600;
    // An hour range leaves out its end and may cross midnight: hh23-2 holds at 7199 s (01:59:59)
    // and fails at 7200 s. A single hour covers all of itself, so hh18 holds at 18:30. A day range
    // includes its end and may cross into the next month: dd28-3 holds on 3 March and fails on the
    // 4th. A date range runs through its last day, still holding at 23:00. Several codes in one
    // name must all hold, so Monday++hh6-7 fails at 08:00 on a Monday.
    const std::vector<Case> cases = {
        {"Promo++hh23-2.mp3", 23 * h + 600, kMonday, true},
        {"Promo++hh23-2.mp3", 0, kMonday, true},
        {"Promo++hh23-2.mp3", 2 * h - 1, kMonday, true},
        {"Promo++hh23-2.mp3", 2 * h, kMonday, false},
        {"Promo++hh23-2.mp3", 22 * h, kMonday, false},
        {"Promo++hh6-12+18.mp3", 6 * h, kMonday, true},
        {"Promo++hh6-12+18.mp3", 12 * h, kMonday, false},
        {"Promo++hh6-12+18.mp3", 18 * h + 1800, kMonday, true},
        {"Promo++HH6-12+18.mp3", 11 * h, kMonday, true},
        {"Promo++dd28-3.mp3", 0, at(2030, 2, 28), true},
        {"Promo++dd28-3.mp3", 0, at(2030, 1, 31), true},
        {"Promo++dd28-3.mp3", 0, at(2030, 3, 1), true},
        {"Promo++dd28-3.mp3", 0, at(2030, 3, 3), true},
        {"Promo++dd28-3.mp3", 0, at(2030, 3, 4), false},
        {"Promo++dd28-3.mp3", 0, at(2030, 1, 27), false},
        {"Promo++dd1-15+21.mp3", 0, kMonday, true},
        {"Promo++dd1-15.mp3", 0, kMonday, false},
        {"Promo++mm3-5.mp3", 0, at(2030, 4, 2), true},
        {"Promo++mm3-5.mp3", 0, at(2030, 6, 2), false},
        {"Promo++mmdecember.mp3", 0, kMonday, true},
        {"Promo++mmDec.mp3", 0, kMonday, true},
        {"Promo++mmdecember.mp3", 0, at(2026, 11, 30), false},
        {"Promo++mm11-february.mp3", 0, at(2027, 1, 10), true},
        {"Promo++mm11-2.mp3", 0, at(2027, 3, 10), false},
        {"Promo++25122030.mp3", 0, at(2030, 12, 25), true},
        {"Promo++25122030.mp3", 0, at(2030, 12, 26), false},
        {"Promo++20122030++31122030.mp3", 0, at(2030, 12, 20), true},
        {"Promo++20122030++31122030.mp3", 0, at(2030, 12, 31, 23), true},
        {"Promo++20122030++31122030.mp3", 0, at(2030, 12, 19), false},
        {"Promo++20122030++31122030.mp3", 0, at(2031, 1, 1), false},
        {"Promo++Monday.mp3", 0, kMonday, true},
        {"Promo++Mon.mp3", 0, kMonday, true},
        {"Promo++Tuesday.mp3", 0, kMonday, false},
        {"Promo++Monday++hh6-7.mp3", 6 * h, kMonday, true},
        {"Promo++Monday++hh6-7.mp3", 8 * h, kMonday, false},
        {"Promo++jingle.mp3", 0, kMonday, true},
        {"Promo++31022030.mp3", 0, kMonday, true},  // not a date: no condition
    };
    for (const Case& c : cases) {
        const TailCodeResult r = tail_name_holds(c.name, kReplacingTail, c.break_time, c.now);
        EXPECT_EQ(r.holds, c.holds) << c.name << " at " << c.now << " + " << c.break_time << " s";
        // A condition that is merely not met must stay distinct from one that cannot be read, so
        // this is checked for the rejected rows too.
        EXPECT_FALSE(r.unreadable) << c.name;
    }
    // The following kind of tail separates its codes with a double underscore; both codes are true
    // on Monday the 21st.
    EXPECT_TRUE(tail_name_holds("Promo__Monday__dd21.mp3", kFollowingTail, 0, kMonday).holds);
}

TEST(TailGrammar, ACodeThatCannotBeReadHoldsNowhere) {
    // The terms fail for different reasons: no number, an empty list, a range without an end, a
    // range with two dashes, a misspelt month. A lone month number is refused as well: mm12 does
    // not hold although kMonday is in December, while numbers are accepted inside a range such as
    // mm3-5.
    for (const char* name : {"Promo++hhx.mp3", "Promo++hh.mp3", "Promo++dd5-.mp3", "Promo++dd1-2-3.mp3",
                             "Promo++mmsmarch.mp3", "Promo++mm12.mp3"}) {
        const TailCodeResult r = tail_name_holds(name, kReplacingTail, 6 * 3600, kMonday);
        EXPECT_FALSE(r.holds) << name;
        EXPECT_TRUE(r.unreadable) << name;
    }
    // A readable term of the list still holds.
    EXPECT_TRUE(tail_hour_matches(6 * 3600, "x+6", kMonday));
    EXPECT_TRUE(name_has_weekday_code("++", "Promo++Sun.mp3"));
    // The name does carry a weekday, but after the other separator, so a search for "++" must not
    // find it.
    EXPECT_FALSE(name_has_weekday_code("++", "Promo__Sunday.mp3"));
}

class TailFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is joined to file names by plain concatenation, here and in the expected
        // results, so it has to end with a separator.
        folder = make_short_folder("vtf");
        // Promo++a.wav carries no condition but has another extension than Promo.mp3, so it shows
        // whether candidates must share the extension of the element's file.
        for (const char* name : {"Promo.mp3", "Promo++Monday.mp3", "Promo++Tuesday.mp3", "Promo++a.wav",
                                 "Jingle.mp3", "Jingle++a.mp3", "Jingle++b.mp3", "Jingle++Friday.mp3"})
            write_text(folder + name, "x");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    playout_element element(const std::string& name) {
        playout_element e;
        init_object(e);
        e.kind = element_kind::media_file;
        write_field(e.file_name, name);
        write_field(e.second_text, folder);
        // 06:00, the same hour as kMonday.
        e.break_time = 6 * 3600;
        return e;
    }
    std::string folder;
};

TEST_F(TailFolder, TheValidTailIsChosenAtRandomAmongTheCandidates) {
    // The scripted values stand for the index drawn, which makes the random choice predictable.
    ScriptedRandom first({0}), second({1});
    EXPECT_EQ(dammicodino(element("Promo.mp3"), "++", {kMonday, first, {}}), folder + "Promo++Monday.mp3");
    EXPECT_EQ(dammicodino(element("Jingle.mp3"), "++", {kMonday, first, {}}), folder + "Jingle++a.mp3");
    // Friday's file drops out on a Monday before the draw, leaving a and b; index 1 gives b.
    EXPECT_EQ(dammicodino(element("Jingle.mp3"), "++", {kMonday, second, {}}), folder + "Jingle++b.mp3");
    // 23 December 2026 is a Wednesday, so neither weekday tail holds. The empty result also proves
    // that the unconditional .wav was not taken.
    EXPECT_EQ(dammicodino(element("Promo.mp3"), "++", {at(2026, 12, 23), first, {}}), "");
    EXPECT_EQ(dammicodino(element("Promo.mp3"), "__", {kMonday, first, {}}), "");
    // A tail has no tails; the name is expanded first.
    EXPECT_EQ(dammicodino(element("Promo++Monday.mp3"), "++", {kMonday, first, {}}), "");
    const auto expand = [](std::string_view text) {
        return std::string(text) == "%x%.mp3" ? std::string("Promo.mp3") : std::string(text);
    };
    EXPECT_EQ(dammicodino(element("%x%.mp3"), "++", {kMonday, first, expand}), folder + "Promo++Monday.mp3");
    playout_element elsewhere = element("Promo.mp3");
    // This subfolder is never created; a missing folder must give an empty result and not an
    // exception.
    write_field(elsewhere.second_text, folder + "none/");
    EXPECT_EQ(dammicodino(elsewhere, "++", {kMonday, first, {}}), "");
}

}  // namespace
}  // namespace vorna::test
