// The spot program's element description: texts, pictures and colours by kind, validity colours, the
// event kinds recognised from names, the properties text's spot wording, and that describing leaves
// the element as it was (the load-time changes are settle_described_fields').
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "spot/elements/spot_element_description.h"

namespace vorna {
namespace {

// Three masks with every bit set, then first and last day. A zero day sets no limit, so elements
// built with this rule are valid on whatever day they are described.
constexpr validity_rule kAlways{0xFFFFFF, 0x7F, 0xFFF, 0, 0};

// Supplies the tables a describer needs, with few entries filled. The expected strings in the
// tests are pieced together from the texts set here, so changing one, such as 91 "Repeat", also
// changes the lines that contain it.
class SpotDescription : public ::testing::Test {
protected:
    SpotDescription() {
        texts.set(91, "Repeat");
        texts.set(155, "Break");
        texts.set(115, "Hour");
        texts.set(58, "Date");
        texts.set(234, "Refrain");
        texts.set(255, "Normal");
        texts.set(260, "Voice intro");
        texts.set(383, "Default");
        texts.set(5, "Random file");
        texts.set(1343, "Customer rotation");
        texts.set(437, "Speech");
        texts.set(956, "Transition");
        texts.set(929, "Cut");
        texts.set(263, "Customer spot");
        texts.set(67, "Log");
        texts.set(368, "Flag zero");
        texts.set(387, "Start");
        texts.set(385, "Signal A");
        texts.set(1157, "Command");
        studio = std::make_unique<studio_settings_block>();
    }
    // Builds a new describer on each call from the fixture's tables, so a test can fill a table
    // such as urls first. The lambda hands out the member today, which keeps the results
    // independent of the real clock.
    SpotElementDescriber describer() {
        return SpotElementDescriber(
            {texts, *studio, urls, agenda, HolidayTable(holidays), [this] { return today; }, {}});
    }
    // Starts from zeroed fields, so a test sets only what it is about. The rule and the volume are
    // filled in to keep validity and loudness from influencing the result.
    playout_element element(std::uint8_t kind, const char* file = "") {
        playout_element e{};
        e.kind = kind;
        write_field(e.file_name, file);
        e.validity_rule = kAlways;
        e.element_properties.volume = 1.0f;
        return e;
    }

    LanguageTexts texts;
    std::unique_ptr<studio_settings_block> studio;
    std::array<url_entry, 256> urls{};
    std::array<agenda_record, 4> agenda{};
    std::array<std::int32_t, 16> holidays{};
    std::int32_t today = ole_day_from_civil(2026, 6, 15);
};

TEST_F(SpotDescription, KindsGiveTheirTextsPicturesAndColours) {
    // The element is held by value: set up all its fields before the cases array is built, because
    // later edits would not reach the copy.
    struct Case {
        const char* name;
        playout_element e;
        const char* line;
        int icon;
        std::uint32_t text;
    };
    playout_element video = element(element_kind::media_file, "C:\\Spots\\promo.mp4");
    playout_element drawn = element(element_kind::media_file, "C:\\Spots\\a;b.mp3");
    drawn.item_flags = item_flag::drawn;
    playout_element rotation = element(element_kind::random_file, "Acme");
    write_field(rotation.title, "Acme");
    playout_element speech = element(element_kind::speech);
    write_field(speech.title, "Hello");
    // table_index picks entry 3 of urls, whose name is shown in place of the address in file_name.
    playout_element url = element(element_kind::stream, "http://x");
    url.table_index = 3;
    write_field(urls[3].name, "Radio Three");
    urls[3].kind = 1;
    // The file name is filled on purpose: a song must not fall back to it, so the line stays empty
    // and the picture 0.
    playout_element song = element(element_kind::song, "ignored.mp3");
    const Case cases[] = {
        {"video file", video, "promo.mp4", spot_icon::video, kDescriptionText},
        {"drawn file, ; dropped", drawn, "ab.mp3", spot_icon::media_file, kTextBlueGrey},
        {"customer rotation", rotation, "Customer rotation: Acme", spot_icon::random_file,
         kSpotRandomFileText},
        {"speech", speech, "Speech: Hello", spot_icon::speech, kTextGrey},
        {"url slot name", url, "Radio Three", spot_icon::video, kTextGrey},
        {"archive song unknown here", song, "", 0, kDescriptionText},
    };
    for (const Case& c : cases) {
        // Day 0 means the fixture's today. The validity test relies on this too: yesterday's last
        // day counts as expired when 0 is passed.
        const ElementDescription d = describer().describe(c.e, 0);
        EXPECT_EQ(d.line_text, c.line) << c.name;
        EXPECT_EQ(d.icon, c.icon) << c.name;
        EXPECT_EQ(d.text_colour, c.text) << c.name;
    }
}

TEST_F(SpotDescription, ValidityColoursTheRow) {
    playout_element e = element(element_kind::media_file, "spot.mp3");
    e.validity_rule.last_day = today - 1;
    ElementDescription d = describer().describe(e, 0);
    EXPECT_EQ(d.back_colour, 0u);
    EXPECT_EQ(d.text_colour, kSpotExpiredText);
    EXPECT_EQ(d.icon, spot_icon::expired);

    // The past last day has to be cleared first, or the row would still be expired and the
    // not-yet-valid case would never show.
    e.validity_rule.last_day = 0;
    e.validity_rule.first_day = today + 1;
    d = describer().describe(e, 0);
    EXPECT_EQ(d.text_colour, kTextGrey);
    EXPECT_EQ(d.icon, spot_icon::media_file);
    // On the first day itself the spot is valid: a customer's spot takes its background.
    e.element_properties.timer_mode = 1;
    // An explicit day replaces today: the same element that was grey for day 0 is valid when
    // described for its first day.
    d = describer().describe(e, today + 1);
    EXPECT_EQ(d.back_colour, kSpotCustomerBack);

    // A timed event holds its time of day in the last day: it is not expired for that.
    playout_element timed = element(element_kind::event, "WAIT");
    timed.sub_type = event_code::wait_until_time;
    // 28800 is eight o'clock in seconds. Read as a day number it would lie before today, 46188,
    // and the event would wrongly appear expired.
    timed.validity_rule.last_day = 8 * 3600;
    d = describer().describe(timed, 0);
    EXPECT_EQ(d.icon, spot_icon::timed_event);
    EXPECT_NE(d.text_colour, kSpotExpiredText);
}

TEST_F(SpotDescription, LaterPictureRulesWin) {
    playout_element e = element(element_kind::media_file, "x.mp3");
    e.element_properties.play_mode = 5;
    EXPECT_EQ(describer().describe(e, 0).icon, spot_icon::voice_intro);
    // play_mode is still 5 here, so both picture rules apply and the one for flag bit 14 has to
    // override the voice intro.
    e.element_properties.flags = 1u << 14;
    EXPECT_EQ(describer().describe(e, 0).icon, spot_icon::background_stop);
}

// Names match with letter case, so "delay" is unknown. EXT takes its number as the code, but 300
// gives 253, not the 44 that wrapping to eight bits would leave.
TEST_F(SpotDescription, EventKindsFromNames) {
    const std::pair<const char*, int> cases[] = {
        {"DELAY", event_code::delay},
        {"delay", event_code::unknown},
        {"Break at the Hour", 16},
        {"EXT3", 3},
        {"EXT300", 253},
        {"RELOAD REFRAIN", event_code::reload},
        {"Vorna LIVE Stream", event_code::live_stream},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(spot_event_code_of_name(name, texts), code) << name;
}

// Each element carries one thing that settling changes: a band's colour, a play mode on a genre
// request, and a delay event without its sub type.
TEST_F(SpotDescription, DescribingChangesNothingLoadingSettlesTheFields) {
    playout_element band = element(element_kind::empty);
    write_field(band.element_properties.log_title, "Morning");
    band.colour = 0x20202020;
    playout_element song = element(element_kind::genre_request);
    song.element_properties.play_mode = 4;
    playout_element delay = element(element_kind::event, "DELAY");
    write_field(delay.second_text, "5;s");

    for (playout_element* e : {&band, &song, &delay}) {
        // The copy is compared byte for byte, so a write to any field would be noticed, not just
        // to the three that settling touches.
        const playout_element before = *e;
        (void)describer().describe(*e, 0);
        EXPECT_EQ(std::memcmp(&before, e, sizeof before), 0);
    }
    const ElementDescription b = describer().describe(band, 0);
    EXPECT_EQ(b.line_text, "Morning");
    // The band's own colour is still stored, yet the description already shows the default
    // background, as it will after settling.
    EXPECT_EQ(b.back_colour, kDescriptionBack);
    EXPECT_EQ(describer().describe(song, 0).icon, spot_icon::random_song);  // not the voice-track picture
    // The semicolon in "5;s" is dropped from the shown text, as it is for file names.
    EXPECT_EQ(describer().describe(delay, 0).line_text, "DELAY - 5s");

    // Settling writes to the elements, so it must come after the description checks above, which
    // need the unsettled values.
    EXPECT_TRUE(settle_described_fields(band, texts));
    EXPECT_TRUE(settle_described_fields(song, texts));
    EXPECT_TRUE(settle_described_fields(delay, texts));
    EXPECT_EQ(band.colour, 0);
    EXPECT_EQ(song.element_properties.play_mode, 0);
    EXPECT_EQ(delay.sub_type, event_code::delay);
    // The result tells whether anything changed: the first call filled in the sub type from the
    // name, so a second finds nothing to do.
    EXPECT_FALSE(settle_described_fields(delay, texts));
}

TEST_F(SpotDescription, PropertiesInTheSpotWording) {
    playout_element e = element(element_kind::media_file, "x.mp3");
    e.element_properties.repeat = 1;
    // Repeat puts its separator after itself, so it remains at the end when nothing follows.
    EXPECT_EQ(describer().describe_properties(e), "Repeat - ");

    e = element(element_kind::media_file, "x.mp3");
    // A fade of 0.15 seconds is too short to be mentioned, while -3.4 is told in whole seconds as
    // -3.
    e.cue_points.fade_out = -0.15f;
    EXPECT_EQ(describer().describe_properties(e), "");
    e.cue_points.fade_out = -3.4f;
    EXPECT_EQ(describer().describe_properties(e), "Fade out -3 sec.");

    // The transition and the log text take their separator whatever came before; a customer's spot
    // tells its customer and place in the break.
    e = element(element_kind::media_file, "x.mp3");
    e.element_properties.transition_style = 1;
    e.element_properties.timer_mode = 1;
    // With timer_mode 1 marking a customer's spot, this value adds the "!!" after the customer and
    // label.
    e.element_properties.live_mode = 2;
    write_field(e.title, "Acme");
    write_field(e.label, "Cars");
    write_field(e.element_properties.log_title, "L1");
    EXPECT_EQ(describer().describe_properties(e),
              " - Transition:Cut - Customer spot (Acme)(Cars)  !! - Log: L1");

    // The description adds the flags and signals to the extra information.
    e = element(element_kind::media_file, "x.mp3");
    // Bit 0 of the flags gives text 368, and bit 0 of the start signals gives text 385 behind the
    // "Start" label.
    e.element_properties.flags = 1;
    e.element_properties.start_signal_bits = 1;
    write_field(e.element_properties.start_command, "GO");
    EXPECT_EQ(describer().describe(e, 0).info_text, "Flag zero - Start: Signal A - Command GO");
}

}  // namespace
}  // namespace vorna
