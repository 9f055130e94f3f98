// The cue rules of the pre-listen window: what set_cue_point makes of a value, the fine-adjust steps
// and the cue taken at the play position.
#include <gtest/gtest.h>

#include "remote/prelisten/cue_rules.h"

namespace vorna {
namespace {

// A song of 200 s: Start 1, Intro 10, refrain 40..60, Outro 170, End 190.
cue_points song_cues() {
    // Fields not set here, such as the fade, stay zero. The media runs 10 s past the End, so a
    // value beyond the End (195) can be told from one beyond the media (250).
    cue_points c{};
    c.start = 1;
    c.intro = 10;
    c.ref_in = 40;
    c.ref_out = 60;
    c.outro = 170;
    c.end = 190;
    c.original_length = 200;
    return c;
}

TEST(CueRulesTest, EachCueTakesOrRefusesAValueByTheOrderRules) {
    // A row holds all six cues as they must stand afterwards, so it also shows which neighbour was
    // cleared and that a refusal changed nothing.
    struct Case {
        const char* what;
        int cue;
        float value;
        CueOutcome outcome;
        float start, intro, ref_in, ref_out, outro, end;
    };
    // Limits count as crossed when equal: an Intro of 170 meets the Outro and sets it to 0, while
    // 190 meets the End and is refused. An End of 8 is above the Start of 1 but below the Intro of
    // 10, so it gets the Intro's own outcome rather than the plain refusal.
    const Case cases[] = {
        {"Start below End", cue::start, 5, CueOutcome::set, 5, 10, 40, 60, 170, 190},
        {"Start = End refused", cue::start, 190, CueOutcome::refused, 1, 10, 40, 60, 170, 190},
        {"Start 0 always", cue::start, 0, CueOutcome::set, 0, 10, 40, 60, 170, 190},
        {"Intro at Outro clears Outro", cue::intro, 170, CueOutcome::set, 1, 170, 40, 60, 0, 190},
        {"Intro at End refused", cue::intro, 190, CueOutcome::intro_after_end, 1, 10, 40, 60, 170, 190},
        {"refrain in at refrain out clears it", cue::ref_in, 60, CueOutcome::set, 1, 10, 60, 0, 170, 190},
        {"refrain out below refrain in refused", cue::ref_out, 30, CueOutcome::refused, 1, 10, 40, 60, 170,
         190},
        {"refrain out 0 clears it", cue::ref_out, 0, CueOutcome::set, 1, 10, 40, 0, 170, 190},
        {"Outro below Intro refused", cue::outro, 5, CueOutcome::refused, 1, 10, 40, 60, 170, 190},
        {"Outro 0 clears it", cue::outro, 0, CueOutcome::set, 1, 10, 40, 60, 0, 190},
        {"End 0 refused", cue::end, 0, CueOutcome::refused, 1, 10, 40, 60, 170, 190},
        {"End at Start refused", cue::end, 1, CueOutcome::refused, 1, 10, 40, 60, 170, 190},
        {"End before Intro refused", cue::end, 8, CueOutcome::intro_after_end, 1, 10, 40, 60, 170, 190},
        {"End past the media at its length", cue::end, 250, CueOutcome::set, 1, 10, 40, 60, 170, 200},
        {"Start before the media at 0", cue::start, -3, CueOutcome::set, 0, 10, 40, 60, 170, 190},
        {"not a cue", 7, 3, CueOutcome::unknown_cue, 1, 10, 40, 60, 170, 190},
    };
    for (const Case& c : cases) {
        // Fresh cues for each row, so that no row builds on the result of the one before.
        cue_points cues = song_cues();
        EXPECT_EQ(apply_cue_rule(cues, c.cue, c.value).outcome, c.outcome) << c.what;
        EXPECT_EQ(cues.start, c.start) << c.what;
        EXPECT_EQ(cues.intro, c.intro) << c.what;
        EXPECT_EQ(cues.ref_in, c.ref_in) << c.what;
        EXPECT_EQ(cues.ref_out, c.ref_out) << c.what;
        EXPECT_EQ(cues.outro, c.outro) << c.what;
        EXPECT_EQ(cues.end, c.end) << c.what;
    }
    // Both calls work on the same cues. 250 is pulled back to the length of 200 and reported as
    // moved; 195 then fits within the media and is taken as it is.
    cue_points cues = song_cues();
    EXPECT_TRUE(apply_cue_rule(cues, cue::end, 250).moved_into_media);
    EXPECT_FALSE(apply_cue_rule(cues, cue::end, 195).moved_into_media);
}

TEST(CueRulesTest, FineAdjustmentGrowsItsStepAndKeepsItsFloors) {
    // Ten steps down after one press: 0.01 + 0.02 + 0.04 + 0.08 + 6 x 0.1 = 0.75 s.
    cue_points c = song_cues();
    // The caller keeps the step: each press uses the current one and then asks for the next. It
    // doubles up to 0.08, where the next doubling would give 0.16 but is held at 0.1.
    float step = kFirstAdjustStep;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(step_cue_down(c, cue::intro, step));
        step = next_adjust_step(step);
    }
    EXPECT_NEAR(c.intro, 10.0f - 0.75f, 1e-4);
    EXPECT_FLOAT_EQ(step, 0.1f);
    // Indices 7..12 stand for 1..6.
    EXPECT_TRUE(step_cue_up(c, 6 + cue::intro, 0.5f));
    // 9.25 from the steps above plus 0.5; index 8 reaches the Intro just as index 2 does.
    EXPECT_NEAR(c.intro, 9.75f, 1e-4);
    // An Outro below 1 s cannot be lowered; a Start of 0.005 lowered by 0.01 becomes 0.
    c.outro = 0.9f;
    // A refusal returns false and leaves the cue as it was, where the Start below is lowered and
    // stopped at 0 instead.
    EXPECT_FALSE(step_cue_down(c, cue::outro, 0.01f));
    EXPECT_FLOAT_EQ(c.outro, 0.9f);
    c.start = 0.005f;
    EXPECT_TRUE(step_cue_down(c, cue::start, 0.01f));
    EXPECT_EQ(c.start, 0.0f);
    // A refrain out only above the refrain in; raising has no test and no limit.
    c.ref_out = c.ref_in;
    // Both refrain cues stand at 40 here, and equal is not above, so the step is refused.
    EXPECT_FALSE(step_cue_down(c, cue::ref_out, 0.01f));
    c.end = 200;
    // The End already stands at the media's length of 200 and still rises to 200.1, whereas
    // apply_cue_rule would hold it at 200.
    EXPECT_TRUE(step_cue_up(c, cue::end, 0.1f));
    EXPECT_NEAR(c.end, 200.1f, 1e-4);
    // 13 is one past the last index that stands for a cue.
    EXPECT_FALSE(step_cue_up(c, 13, 0.1f));
}

TEST(CueRulesTest, ACueTakenInAMixerIsATenthEarlierAndNeverNegative) {
    // 0.05 less a tenth would be -0.05, so the result is held at 0. Outside a mixer the position
    // is taken unchanged.
    EXPECT_FLOAT_EQ(taken_cue_position(0.05, true), 0.0f);
    EXPECT_NEAR(taken_cue_position(12.34, true), 12.24f, 1e-5);
    EXPECT_NEAR(taken_cue_position(12.34, false), 12.34f, 1e-5);
}

TEST(CueRulesTest, TheVideoSyncControlStepsByTenthsWithinTheSongsLength) {
    VideoSyncControl sync;
    // The length given here bounds the offset on both sides, from -2 to 2, and the value starts
    // again at 0.
    sync.reset(2.0f);
    EXPECT_EQ(sync.value, 0.0f);
    // Adding 0.1 over and over in floats would let a small error build up, so the count is long
    // enough to show drift.
    for (int i = 0; i < 13; ++i) sync.step(true);
    EXPECT_FLOAT_EQ(sync.value, 1.3f) << "thirteen steps land on 1.3, not near it";
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(sync.step(true));
    EXPECT_FLOAT_EQ(sync.value, 2.0f);
    EXPECT_FALSE(sync.step(true)) << "the End cue bounds it";
    // A value set directly is held to the same range: -7.5 becomes -2, and from there a step down
    // is refused.
    sync.set(-7.5f);
    EXPECT_FLOAT_EQ(sync.value, -2.0f);
    EXPECT_FALSE(sync.step(false));
    struct Case {
        float offset;
        const char* caption;
    };
    // One decimal at most, with 12.25 rounded up to 12.3. The zero before the point is dropped,
    // giving .3 and -.4, and a whole number keeps its bare point, as in -12., except for 0 itself.
    const Case cases[] = {{0.0f, "Sync 0"},      {1.3f, "Sync 1.3"},  {0.3f, "Sync .3"},
                          {12.25f, "Sync 12.3"}, {-0.4f, "Sync -.4"}, {-12.0f, "Sync -12."}};
    for (const Case& c : cases) EXPECT_EQ(video_sync_caption(c.offset), c.caption) << c.offset;
}

}  // namespace
}  // namespace vorna
