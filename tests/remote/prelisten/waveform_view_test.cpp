// The arithmetic of the pre-listen waveform: the views of the waveform buttons, where the cue markers
// stand, the fade-out texts and the position scroll bar's range.
#include <gtest/gtest.h>

#include "remote/prelisten/waveform_view.h"

namespace vorna {
namespace {

TEST(WaveformViewTest, TheButtonsAskForTheViewsOfTheirRules) {
    struct Case {
        int index;
        WaveView view;
        float position, length;
        std::optional<WaveView> expected;
        const char* what;
    };
    const Case cases[] = {
        {7, {5, 20}, 3, 180, WaveView{0, 180}, "all"},
        {8, {0, 5}, 2, 180, std::nullopt, "zoom in below 3 s keeps the view"},
        {8, {90, 110}, 100, 180, WaveView{95, 105}, "zoom in: half the span around the position"},
        {9, {95, 105}, 100, 180, WaveView{60, 140}, "zoom out: eight times the span"},
        {9, {0, 30}, 10, 180, WaveView{-110, 130}, "zoom out near the start (clamped later)"},
        {10, {2, 12}, 5, 180, WaveView{0, 10}, "back: never before 0"},
        {10, {30, 40}, 35, 180, WaveView{20, 30}, "back a span"},
        {11, {165, 175}, 170, 180, WaveView{170, 180}, "forward stops at the end"},
        {11, {10, 20}, 15, 180, WaveView{20, 30}, "forward a span"},
        {12, {10, 20}, 50, 180, WaveView{50, 60}, "a page on at the position"},
        {3, {10, 20}, 50, 180, std::nullopt, "the cue buttons play, the view stays"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wave_button_view(c.index, c.view, c.position, c.length), c.expected) << c.what;
    }
    EXPECT_EQ(clamp_view({-110, 130}, 100), (WaveView{0, 100}));
}

TEST(WaveformViewTest, CueMarkersStandStrictlyInsideTheViewUnderTheirRules) {
    cue_points c{};
    c.start = 1.0f;
    c.intro = 2.5f;
    c.ref_in = 1.0f;  // not above 1 s: no line
    c.ref_out = 4.0f;
    c.outro = 2.0f;  // not above Intro: no line
    c.end = 9.0f;
    c.fade_out = 5.0f;  // End + 5 lies past the length: the fade line at the length
    c.original_length = 10.0f;
    const CueMarkers m = cue_marker_places(c, {0, 10}, 472);
    EXPECT_TRUE(m.shown[1]);
    EXPECT_EQ(m.x[1], 47);
    EXPECT_TRUE(m.shown[2]);
    EXPECT_EQ(m.x[2], 118);
    EXPECT_FALSE(m.shown[3]);
    EXPECT_TRUE(m.shown[4]);
    EXPECT_FALSE(m.shown[5]);
    EXPECT_TRUE(m.shown[6]);
    EXPECT_EQ(m.x[6], 425);
    EXPECT_TRUE(m.shown[7]);
    EXPECT_FLOAT_EQ(m.time[7], 10.0f);
    // A Start cue of exactly 0 at a view that starts at 0 is not drawn; a fade of 0.1 s or 12 s none.
    c.start = 0;
    c.fade_out = 0.1f;
    EXPECT_FALSE(cue_marker_places(c, {0, 10}, 472).shown[1]);
    EXPECT_FALSE(cue_marker_places(c, {0, 10}, 472).shown[7]);
    c.fade_out = 12.0f;
    EXPECT_FALSE(cue_marker_places(c, {0, 10}, 472).shown[7]);
    EXPECT_FALSE(cue_marker_places(c, {0, 0}, 472).shown[6]) << "no view, no markers";
}

TEST(WaveformViewTest, FadeOutTextsAndTheScrollRange) {
    LanguageTexts texts;
    texts.set(383, "No fade");
    texts.set(550, "Whole item");
    struct Case {
        float seconds;
        const char* text;
    };
    for (const Case& c :
         {Case{-10.1f, "Whole item"}, Case{-0.5f, "-0.5 sec."}, Case{5.5f, "+5.5 sec."},
          Case{10.0f, "+10 sec."}, Case{0.0f, "No fade"}, Case{0.1f, "No fade"}, Case{12.0f, "No fade"}}) {
        EXPECT_EQ(fade_out_text(c.seconds, texts), c.text) << c.seconds;
    }
    EXPECT_EQ(position_range(10.0f, 300).maximum, 10);
    EXPECT_EQ(position_range(10.0f, 300).large_change, 300) << "10 s keeps the large step";
    EXPECT_EQ(position_range(16.0f, 300).maximum, 13);
    EXPECT_EQ(position_range(16.0f, 300).large_change, 2);
    EXPECT_EQ(position_range(0.0f, 300).maximum, 1);
    EXPECT_FALSE(plays_from_start_cue(0.99f));
    EXPECT_TRUE(plays_from_start_cue(1.0f));
}

}  // namespace
}  // namespace vorna
