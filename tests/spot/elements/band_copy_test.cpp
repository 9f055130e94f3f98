// The band copy: the target times of a run (past midnight, to an end, once), the breaks a run makes
// (written through the schedule: marked, their stored durations worked out), the clash answers, the
// question before a large copy, the refused requests and the operator's close of the progress window.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/text/fixed_field.h"
#include "spot/elements/band_copy.h"
#include "spot/schedule/break_schedule.h"
#include "tests/support/podcast_fakes.h"

namespace vorna {
namespace {

constexpr std::int32_t h(int hours, int minutes = 0, int seconds = 0) {
    return hours * 3600 + minutes * 60 + seconds;
}

class BandCopyTest : public ::testing::Test {
protected:
    BandCopyTest() {
        breaks.sequence_table.assign(3, sequence_record{});
        add_break(0, h(6), "Morning");
        texts.set(507, "A break already exists at this time:");
        questions.buttons = [this](const std::string& text, const std::string& buttons,
                                   std::function<void(int)> then) {
            asked.push_back(text);
            EXPECT_EQ(std::count(buttons.begin(), buttons.end(), '|'), 3);
            pending = std::move(then);
        };
        questions.yes_no = [this](const std::string& text, const std::string&, std::function<void(bool)> then) {
            asked.push_back(text);
            then(yes);
        };
        messages.shown = [this](const std::string&, const std::string& text, int) { warnings.push_back(text); };
    }
    void add_break(std::size_t i, std::int32_t time, const char* band) {
        sequence_record& s = breaks.sequence_table[i];
        s.time_of_day = time;
        write_field(s.slots[0].element_properties.log_title, band);
        s.slots[1].kind = element_kind::media_file;
        write_field(s.slots[1].file_name, band);
        s.slots[1].validity_rule = {0xFFFFFF, 0x7F, 0xFFF, 0, 0};
        s.slots[1].duration = 30;
    }
    // The copy's turns between targets, until it waits for an answer or ends.
    void run_steps() {
        while (!steps.steps.empty()) {
            auto step = std::move(steps.steps.front().step);
            steps.steps.pop_front();
            step();
        }
    }
    std::vector<std::int32_t> times() const {
        std::vector<std::int32_t> out;
        for (const sequence_record& s : breaks.sequence_table)
            if (s.time_of_day != 0) out.push_back(s.time_of_day);
        std::sort(out.begin(), out.end());
        return out;
    }
    BandCopy copier(OperatorProgress* progress = nullptr) {
        return BandCopy(breaks, texts,
                        BandCopyPorts{.writes = schedule,
                                      .messages = messages,
                                      .questions = questions,
                                      .steps = steps,
                                      .progress = progress},
                        [this] { ++finished; });
    }
    // Starts the copy and lets its turns run.
    bool run(BandCopy& copy, const BandCopyRequest& request) {
        const bool started = copy.start(request);
        run_steps();
        return started;
    }

    BreakTables breaks;
    SpotDataTables spot;
    LanguageTexts texts;
    std::array<std::int32_t, 16> holidays{};
    BreakSchedule schedule{{breaks, spot, {}, HolidayTable(holidays), texts}};
    test::FakeMessages messages;
    test::FakeQuestions questions;
    test::QueuedSteps steps;
    std::vector<std::string> asked, warnings;
    std::function<void(int)> pending;
    bool yes = false;
    int finished = 0;
};

TEST_F(BandCopyTest, TargetTimesOfARun) {
    struct Case {
        const char* name;
        std::int32_t src;
        BandCopyRequest request;
        std::vector<std::int32_t> expected;
    };
    std::vector<std::int32_t> day_round;
    for (int k = 9; k <= 23; ++k) day_round.push_back(h(k));
    day_round.push_back(1);  // midnight is the mark of a free break
    for (int k = 1; k <= 7; ++k) day_round.push_back(h(k));
    const Case cases[] = {
        {"hourly round the day", h(8), {0, false, 0, true, h(1), 0}, day_round},
        {"hourly to noon", h(8), {0, false, 0, true, h(1), h(12)}, {h(9), h(10), h(11), h(12)}},
        {"past midnight to two", h(22), {0, false, 0, true, h(1), h(2)}, {h(23), 1, h(1), h(2)}},
        {"once at a first time", h(8), {0, true, h(12, 30), false, 0, 0}, {h(12, 30)}},
        // The end lies after the source: the run goes on past midnight until it comes back to the source.
        {"first time, then every 4 hours", h(8), {0, true, h(20), true, h(4), h(23)}, {h(20), 1, h(4)}},
    };
    for (const Case& c : cases) EXPECT_EQ(BandCopy::targets(c.request, c.src, 1000), c.expected) << c.name;
}

TEST_F(BandCopyTest, EveryHalfHourFromSixMakesTheDaysBreaksAndNoneAtMidnight) {
    BandCopy copy = copier();
    ASSERT_TRUE(run(copy, {0, false, 0, true, h(0, 30), 0}));
    EXPECT_FALSE(copy.running());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(spot.sequences_modified, kModified);
    const std::vector<std::int32_t> got = times();
    std::vector<std::int32_t> expected = {1};
    for (std::int32_t t = h(0, 30); t < h(24); t += h(0, 30)) expected.push_back(t);
    EXPECT_EQ(got, expected);  // 06:00 itself is the source; 00:00:00 would be a free record
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](std::int32_t t) { return t > 0 && t < 86400; }));
    // Each copy holds the source's band and items, and its stored duration is its items' (the source's
    // was never worked out).
    for (std::size_t i = 1; i < breaks.sequence_table.size(); ++i) {
        const sequence_record& s = breaks.sequence_table[i];
        if (s.time_of_day == 0) continue;
        EXPECT_EQ(read_field(s.slots[1].file_name), "Morning");
        EXPECT_FLOAT_EQ(s.expected_duration, 30.0f) << s.time_of_day;
    }
}

TEST_F(BandCopyTest, ClashAnswers) {
    add_break(1, h(7), "Other");
    add_break(2, h(8), "Third");
    BandCopy copy = copier();
    ASSERT_TRUE(run(copy, {0, false, 0, true, h(1), h(9)}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("07:00:00"), std::string::npos);
    EXPECT_NE(asked[0].find("Other"), std::string::npos);
    // The next free second takes the copy; then 08:00 clashes too and is overwritten.
    std::exchange(pending, nullptr)(band_copy_answer::next_second);
    run_steps();
    ASSERT_EQ(asked.size(), 2u);
    std::exchange(pending, nullptr)(band_copy_answer::overwrite);
    run_steps();
    EXPECT_EQ(times(), (std::vector<std::int32_t>{h(6), h(7), h(7, 0, 1), h(8), h(9)}));
    EXPECT_EQ(read_field(breaks.sequence_table[2].slots[1].file_name), "Morning");
    EXPECT_EQ(finished, 1);

    // Stop ends the whole copy without touching the clashing break; so does a closed question.
    for (int answer : {band_copy_answer::stop, 2}) {
        spot.sequences_modified = 0;
        asked.clear();
        BandCopy again = copier();
        ASSERT_TRUE(run(again, {0, true, h(7), false, 0, 0}));
        std::exchange(pending, nullptr)(answer);
        run_steps();
        EXPECT_EQ(read_field(breaks.sequence_table[1].slots[1].file_name), "Other");
        EXPECT_EQ(spot.sequences_modified, 0);
        EXPECT_FALSE(again.running());
    }
}

// The progress window as the program's: showing it clears the operator's close.
class Progress final : public OperatorProgress {
public:
    int shown = 0, hidden = 0;
    std::vector<std::string> labels;
    bool closed = false;
    void show_progress(const std::string&, const std::string& text, bool) override {
        ++shown;
        labels.push_back(text);
        closed = false;
    }
    void set_progress_label(const std::string& text) override { labels.push_back(text); }
    void set_progress_value(int, int) override {}
    void hide_progress() override { ++hidden; }
    bool progress_shown() const override { return shown > hidden; }
    bool stop_requested() const override { return closed; }
    void clear_stop_request() override { closed = false; }
};

TEST_F(BandCopyTest, ALargeCopyAsksFirstAndRefusedRequestsChangeNothing) {
    Progress progress;
    BandCopy copy = copier(&progress);
    yes = false;
    ASSERT_TRUE(run(copy, {0, false, 0, true, h(0, 1), 0}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(times().size(), 1u);
    EXPECT_EQ(progress.shown + progress.hidden, 0);  // another part's progress window stays as it is
    yes = true;
    ASSERT_TRUE(run(copy, {0, false, 0, true, h(0, 10), h(7)}));  // 6 copies: no question
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(times().size(), 7u);

    spot.sequences_modified = 0;
    EXPECT_FALSE(run(copy, {0, true, 0, false, 0, 0}));        // a first time of 0
    EXPECT_FALSE(run(copy, {0, false, 0, true, 0, 0}));        // an interval of 0
    EXPECT_FALSE(run(copy, {1000, false, 0, true, h(1), 0}));  // no such break
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_EQ(spot.sequences_modified, 0);
}

TEST_F(BandCopyTest, ClosingTheProgressWindowBetweenTargetsEndsTheCopy) {
    Progress progress;
    BandCopy copy = copier(&progress);
    ASSERT_TRUE(copy.start({0, false, 0, true, h(1), 0}));
    ASSERT_EQ(steps.steps.size(), 1u);  // the first copy made, the events go through
    auto step = std::move(steps.steps.front().step);
    steps.steps.pop_front();
    step();
    progress.closed = true;  // the operator closes the window while the events go through
    run_steps();
    EXPECT_EQ(times().size(), 3u);  // the source and two copies
    EXPECT_FALSE(copy.running());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.labels, (std::vector<std::string>{"07:00:00", "08:00:00"}));
    EXPECT_EQ(progress.hidden, 1);
}

}  // namespace
}  // namespace vorna
