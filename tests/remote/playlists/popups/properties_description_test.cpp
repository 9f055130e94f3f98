// The properties group in words: descrivi_proprieta over a table of groups (texts numbered "T<n>",
// so each item shows which text it took), the captions, the installed hook of the element lists, and
// the example group in the program's English.
#include "popups_fixture.h"

#include <functional>

#include "remote/playlists/properties_description.h"

using namespace vorna;
using namespace vorna::test;

namespace {

// Checks the wording of an element's properties group. Each row of the first test changes a new
// element and cleared studio settings through set, and describe() runs descrivi_proprieta on the
// result with numbered texts, so an expected "T91" names the text that was looked up. The caption
// and fade-out helpers are then called directly at the limits of what they describe. The last test
// uses the loaded texts instead and puts the describer behind the properties.text hook, to see the
// same wording arrive in the element's information text.
struct Case {
    const char* name;
    std::function<void(playout_element&, studio_settings_block&)> set;
    std::string expected;
    bool in_mixer = false;
};

class Description : public ::testing::Test {
protected:
    void SetUp() override { numbered_texts(texts); }

    std::string describe(const playout_element& e, bool in_mixer = false) {
        PropertiesDescriptionContext c{texts, studio, [in_mixer](std::uint32_t) { return in_mixer; }, {}};
        return descrivi_proprieta(e, c);
    }

    LanguageTexts texts;
    studio_settings_block studio{};
};

TEST_F(Description, GroupsReadItemByItemInTheirOrder) {
    const std::vector<Case> cases = {
        {"new element", [](playout_element&, studio_settings_block&) {}, ""},
        {"repeat alone", [](playout_element& e, studio_settings_block&) { e.element_properties.repeat = 1; },
         "T91"},
        {"the example: mode, volume, start and stop",
         [](playout_element& e, studio_settings_block&) {
             // Items are joined by " - ", but the stop point follows the start point after a
             // single blank. Volume 0.5 gives "T267:50", start 1 gives T171 and stop 4 gives T832.
             auto& p = e.element_properties;
             p.play_mode = 1, p.volume = 0.5f, p.start_mode = 1, p.stop_mode = 4;
         },
         "T256 - T267:50 - T858:T171 T859:T832"},
        {"volume 0.01 is 1",
         [](playout_element& e, studio_settings_block&) { e.element_properties.volume = 0.01f; }, "T267:1"},
        {"volume 0 is not described",
         [](playout_element& e, studio_settings_block&) { e.element_properties.volume = 0.0f; }, ""},
        {"transition style first, no leading separator",
         [](playout_element& e, studio_settings_block&) { e.element_properties.transition_style = 3; },
         "T956:Standard"},
        {"transition equal to the studio's default",
         [](playout_element& e, studio_settings_block& s) {
             // The element's style counts one higher than the studio's default: 2 here equals a
             // default of 1, so nothing is described, while style 3 against a default of 0 is.
             e.element_properties.transition_style = 2;
             s.default_transition_style = 1;
         },
         ""},
        {"fade-out of 0.15 s",
         [](playout_element& e, studio_settings_block&) { e.cue_points.fade_out = 0.15f; }, ""},
        {"fade-out at the studio's default",
         [](playout_element& e, studio_settings_block& s) {
             e.cue_points.fade_out = -2.5f;
             s.default_fade_seconds = -2.5f;
         },
         ""},
        {"fade-out before End",
         [](playout_element& e, studio_settings_block&) { e.cue_points.fade_out = -0.5f; },
         "Fade out -0.5 sec."},
        {"stop point alone joins with a blank",
         [](playout_element& e, studio_settings_block&) { e.element_properties.stop_mode = 2; },
         " T859:T170"},
        {"timer mode 2",
         [](playout_element& e, studio_settings_block&) { e.element_properties.timer_mode = 2; }, "T264"},
        {"log title trimmed, comment not described",
         [](playout_element& e, studio_settings_block&) {
             // The padding goes, so "  News " reads "News". The comment is filled in so that
             // leaving it out of the description can be seen.
             write_field(e.element_properties.log_title, "  News ");
             write_field(e.element_properties.log_comment, "hidden");
         },
         "T67: News"},
        {"metadata note first",
         [](playout_element& e, studio_settings_block&) { e.element_properties.metadata_display = 1; },
         "T949"},
        {"metadata note when the studio shows them anyway",
         [](playout_element& e, studio_settings_block& s) {
             e.element_properties.metadata_display = 1;
             s.show_file_metadata = 1;
         },
         ""},
        {"free video placement",
         [](playout_element& e, studio_settings_block&) { e.element_properties.video_x = 10; },
         "T614 Video: x10 y0 w0"},
        {"fixed region with shrink",
         [](playout_element& e, studio_settings_block&) {
             e.element_properties.video_position = 3;
             e.element_properties.video_shrink = 20;
         },
         "T614:T563 T1160:20%"},
        {"position beyond the codes",
         [](playout_element& e, studio_settings_block&) { e.element_properties.video_position = 15; }, ""},
        {"flags 5 and 20",
         [](playout_element& e, studio_settings_block&) {
             e.element_properties.flags = (1u << 5) | (1u << 20);
         },
         "T167 T232 - T169 T611"},
        {"flags 5 and 20 of a stream in a mixer stop at bit 17",
         [](playout_element& e, studio_settings_block&) {
             // The same flags as in the row above. Bit 5 is still described, but bit 20 lies past
             // the stop at bit 17 and drops out once the context answers that the stream is in a
             // mixer.
             e.element_properties.flags = (1u << 5) | (1u << 20);
         },
         "T167 T232", true},
        {"flag 4 has no caption",
         [](playout_element& e, studio_settings_block&) { e.element_properties.flags = 1u << 4; }, ""},
        {"inputs", [](playout_element& e, studio_settings_block&) { e.element_properties.input_bits = 0x41; },
         "T3771 - T3782"},
        {"start signals 2 and 3 with their index",
         [](playout_element& e, studio_settings_block&) {
             // 0xC sets bits 2 and 3; the index 12 is repeated after each signal rather than given
             // once.
             e.element_properties.start_signal_bits = 0xC;
             e.element_properties.start_index = 12;
         },
         "T387: T386 (12) - T390 (12)"},
        {"end: Velleman bit 6 and a command",
         [](playout_element& e, studio_settings_block&) {
             e.element_properties.velleman_end_bits = 0x40;
             write_field(e.element_properties.end_command, "ABCD");
         },
         "T388: T169 Bit - T1157 ABCD"},
        {"a kind outside 1..11",
         [](playout_element& e, studio_settings_block&) {
             // A repeat alone gives "T91" for kind 4, so the empty result here comes from the
             // kind.
             e.kind = 12;
             e.element_properties.repeat = 1;
         },
         ""},
    };
    for (const Case& c : cases) {
        playout_element e = make_element(4, "a.mp3");
        // The settings are a fixture member, so a default set by one case would reach the next
        // without this reset. It has to come before set, which may fill them.
        studio = studio_settings_block{};
        c.set(e, studio);
        EXPECT_EQ(describe(e, c.in_mixer), c.expected) << c.name;
    }
}

TEST_F(Description, CaptionsFollowTheirTables) {
    // An index without a caption yields an empty string, as play mode 9, flag 16 and input bit 10
    // show.
    EXPECT_EQ(play_mode_caption(texts, 7), "T1218");
    EXPECT_EQ(play_mode_caption(texts, 9), "");
    EXPECT_EQ(flag_caption(texts, 28), "T1288 (PRO)");
    EXPECT_EQ(flag_caption(texts, 21), "T661 Video T1434");
    EXPECT_EQ(flag_caption(texts, 16), "");
    EXPECT_EQ(input_bit_caption(texts, 9), "T3785");
    EXPECT_EQ(input_bit_caption(texts, 10), "");
    EXPECT_EQ(signal_bit_caption(texts, 10), "T945 3");
    // The number shown counts from one: output 4 reads "Bit 5".
    EXPECT_EQ(velleman_output_caption(texts, 4), "T167 Bit 5");
    EXPECT_EQ(velleman_output_caption(texts, 5), "T207");
    // The numbered text "T913" is already in capitals and would not show the conversion, so a
    // lower-case text takes its place: "talk" must come out as "TALK".
    texts.set(913, "talk");
    EXPECT_EQ(signal_bit_caption(texts, 4), "T860 TALK");
}

TEST_F(Description, FadeOutTextsAtTheirEdges) {
    // -10 is still given in seconds, while -10.1 changes to T550. A positive value such as 5.5
    // gets a plus sign, and those too small or too large, 0.1 and 10.5, share T383.
    EXPECT_EQ(properties_fade_out_text(texts, -10.1f), "T550");
    EXPECT_EQ(properties_fade_out_text(texts, -10.0f), "-10 sec.");
    EXPECT_EQ(properties_fade_out_text(texts, 5.5f), "+5.5 sec.");
    EXPECT_EQ(properties_fade_out_text(texts, 0.1f), "T383");
    EXPECT_EQ(properties_fade_out_text(texts, 10.5f), "T383");
}

class InstalledDescription : public PopupsFixture {};

TEST_F(InstalledDescription, TheExampleGroupReadsInEnglishInTheElementsInformation) {
    ListPropertiesText lists_text(state->config, media);
    // The hook refers to the local lists_text, so it must not be called once this test body has
    // ended.
    properties.text = [&lists_text](const playout_element& e) { return lists_text.descrivi_proprieta(e); };
    playout_element e = make_element(4, "a.mp3");
    auto& p = e.element_properties;
    p.play_mode = 1, p.volume = 0.5f, p.start_mode = 1, p.stop_mode = 4;
    const LanguageTexts& t = state->config.texts;
    // Put together from the loaded texts, so what is fixed here is which texts are used, their
    // order, the separators and the volume figure.
    const std::string expected = t.text(256) + " - " + t.text(267) + ":50 - " + t.text(858) + ":" +
                                 t.text(171) + " " + t.text(859) + ":" + t.text(832);
    EXPECT_EQ(lists_text.descrivi_proprieta(e), expected);
    pl->descrivioggetto(e);
    EXPECT_NE(pl->element_description.info_text.find(expected), std::string::npos)
        << pl->element_description.info_text;
}

}  // namespace
