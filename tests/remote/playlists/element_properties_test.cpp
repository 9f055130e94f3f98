// The properties group: applying the window's choices (propok), typed lengths, merging groups and
// the video regions of the position codes.
#include <cstring>

#include "playlist_fixture.h"
#include "remote/playlists/element_properties_ops.h"

using namespace vorna;
using namespace vorna::test;

using Properties = PlaylistFixture;

// The chosen start and stop are not stored as given. Play modes 3, 4 and 8 force 0 and 5, so {8,
// 4, 1} becomes 0 and 5. In the other modes tested the start is kept and the stop must lie behind
// it: start 3 with stop 1 gives 4, and equal points 4 and 4 give 4 and 5. A stop already behind
// the start, as in 2 and 5, stays.
TEST_F(Properties, StartAndStopPointsFollowThePlayMode) {
    struct Case {
        int play_mode, start, stop;
        int want_start, want_stop;
    };
    const Case cases[] = {
        {4, 1, 4, 0, 5},                                    // overlay modes play from Start to End
        {3, 2, 3, 0, 5}, {8, 4, 1, 0, 5}, {0, 3, 1, 3, 4},  // stop before start: one after it
        {0, 4, 4, 4, 5}, {0, 2, 5, 2, 5}, {6, 4, 5, 4, 5}, {1, 1, 2, 1, 2},
    };
    for (const Case& c : cases) {
        element_properties p{};
        PropertiesChoices ch;
        ch.play_mode = c.play_mode;
        ch.start_point = c.start;
        ch.stop_point = c.stop;
        apply_properties_choices(p, ch, 1);
        EXPECT_EQ(p.start_mode, c.want_start) << c.play_mode << " " << c.start << " " << c.stop;
        EXPECT_EQ(p.stop_mode, c.want_stop) << c.play_mode << " " << c.start << " " << c.stop;
    }
    struct Value {
        int volume_bar;
        float volume;
        std::int64_t typed_index;
        int index;
    };
    // An index keeps only its low eight bits: 300 is stored as 300 - 256 = 44, 256 becomes 0, and
    // 12 fits unchanged. The volume is the bar divided by 100, so 50 gives 0.5.
    for (const Value& v : {Value{100, 1.0f, 300, 44}, Value{1, 0.01f, 12, 12}, Value{50, 0.5f, 256, 0}}) {
        element_properties p{};
        PropertiesChoices ch;
        ch.volume_bar = v.volume_bar;
        ch.start_index = v.typed_index;
        ch.end_index = v.typed_index;
        ch.video_shrink = -30;
        ch.live_mode = 3;
        apply_properties_choices(p, ch, 1);
        EXPECT_EQ(p.volume, v.volume);
        EXPECT_EQ(p.start_index, v.index);
        EXPECT_EQ(p.end_index, v.index);
        EXPECT_EQ(p.video_shrink, 30);
        EXPECT_EQ(p.live_mode, 0);  // only the live list has a live mode
        // The second call runs on the same group with only the list number changed, so the list
        // alone decides whether live mode 3 is stored or replaced by 0.
        apply_properties_choices(p, ch, 2);
        EXPECT_EQ(p.live_mode, 3);
    }
}

// Which elements receive the group depends on the list. The edit list changes the element at the
// insert position plus the selected rows, the live list only the one at the insert position even
// though rows are selected there too, and the player list none. The window closes in each of these
// cases.
TEST_F(Properties, OkWritesTheGroupIntoTheEditedAndSelectedElements) {
    fill(1, 6);
    fill(2, 6);
    pl->display_playlist(1);
    pl->display_playlist(2);
    // Rows count from 0 and places from 1, so rows 1, 3 and 4 stand for places 2, 4 and 5.
    // Together with insert position 1 that gives the expected edit-list places 1, 2, 4 and 5.
    for (int row : {1, 3, 4}) rows1.set_selected(row, true);
    for (int row : {1, 3, 4}) rows2.set_selected(row, true);
    state->lists.element_template[3].colour = 0x123456;
    PropertiesChoices ch;
    ch.play_mode = 1;
    ch.volume_bar = 80;
    ch.hours = "0", ch.minutes = "1", ch.seconds = "5";
    pl->working_properties.flags = 0x8;

    struct Case {
        int list;
        std::vector<int> changed;
    };
    for (const Case& c : {Case{1, {1, 2, 4, 5}}, Case{2, {1}}, Case{0, {}}}) {
        fill(c.list, 6);
        fill(0, 6);
        state->lists.current_list = c.list;
        state->lists.insert_position = 1;
        pl->properties_window_open = true;
        propok_apply(*pl, ch);
        EXPECT_FALSE(pl->properties_window_open);
        Playlists::ElementList& l = *pl->list(c.list);
        for (int i = 1; i <= 6; ++i) {
            const bool want = std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end();
            // An element counts as changed only when its properties equal the working group and
            // its colour is the one set in element template 3; taking over just one of the two is
            // not enough.
            const bool got = std::memcmp(&l[i].element_properties, &pl->working_properties, 96) == 0 &&
                             l[i].colour == 0x123456;
            EXPECT_EQ(got, want) << "list " << c.list << " place " << i;
        }
    }
    EXPECT_EQ(pl->working_properties.volume, 0.8f);
    // Media files have their own length; only elements of later kinds and pictures take the typed one.
    EXPECT_EQ(state->lists.edit_list[1].cue_points.end, 0.0f);

    // An insert position outside 1..512 applies nothing but still closes.
    fill(1, 2);
    state->lists.current_list = 1;
    state->lists.insert_position = 0;
    pl->properties_window_open = true;
    propok_apply(*pl, ch);
    EXPECT_FALSE(pl->properties_window_open);
    EXPECT_EQ(state->lists.edit_list[1].colour, 0);
}

// The length typed as 1, 2 and 3 is 1 x 3600 + 2 x 60 + 3 = 3723 seconds. Of the pairs tested,
// kinds 5, 9 and 11 take it with media types 0 and 1, kinds 1 and 4 with media type 2, while kinds
// 0 and 3, and kind 4 with media type 0, keep their old end point of 7.
TEST_F(Properties, TypedLengthGoesToElementsWithoutAMediaLength) {
    struct Case {
        int kind;
        int media_type;
        bool takes;
    };
    const Case cases[] = {{0, 0, false}, {0, 2, false}, {3, 0, false}, {4, 0, false}, {4, 2, true},
                          {1, 2, true},  {5, 0, true},  {9, 0, true},  {11, 1, true}};
    for (const Case& c : cases) {
        playout_element e{};
        e.kind = static_cast<std::uint8_t>(c.kind);
        e.media_type = static_cast<std::uint8_t>(c.media_type);
        e.cue_points.end = 7;
        // The settings are shared by all rounds, and a length taken with media type 2 also becomes
        // the new picture default. Without this reset the 3723 left by {4, 2} and {1, 2} would
        // still be there when {5, 0} expects 10.
        state->config.settings->picture_default_duration = 10;
        set_object_duration(e, "1", "2", "3", *state->config.settings);
        const float want = c.takes ? 3723.0f : 7.0f;
        EXPECT_EQ(e.cue_points.end, want) << c.kind << "/" << c.media_type;
        EXPECT_EQ(e.cue_points.original_length, c.takes ? 3723.0f : 0.0f) << c.kind;
        EXPECT_EQ(e.duration, c.takes ? 3723.0f : 0.0f) << c.kind;
        EXPECT_EQ(state->config.settings->picture_default_duration, c.takes && c.media_type == 2 ? 3723 : 10)
            << c.kind;
    }
}

TEST(PropertiesMerge, BitsAreAddedAndEmptyFieldsFilled) {
    element_properties source{}, target{};
    source.flags = 0x40;
    source.start_signal_bits = 0x8001;
    source.end_signal_bits = 0x2;
    source.velleman_start_bits = 0x41;
    source.velleman_end_bits = 0x3;
    source.start_index = 12, source.end_index = 13, source.timer_mode = 2;
    write_field(source.log_title, "Band");
    write_field(source.log_comment, "Liner");
    write_field(source.start_command, "GO");
    write_field(source.end_command, "END");
    source.metadata_display = 1, source.transition_style = 4;
    source.video_x = 20, source.video_y = 30, source.video_shrink = 40, source.video_position = 5;
    // These fields differ from the target's, so a merge that copied them would fail the checks
    // below; the target must keep its own values, such as volume 1.0 and stop mode 5.
    source.repeat = 1, source.play_mode = 4, source.volume = 0.3f, source.input_bits = 7;
    source.start_mode = 1, source.stop_mode = 2, source.title_overlay_position = 9, source.live_mode = 3;

    target.flags = 0x20;
    target.end_index = 99;
    write_field(target.log_title, "   ");
    write_field(target.end_command, "STOP");
    target.video_x = 10;
    target.volume = 1.0f, target.stop_mode = 5;
    eredita_proprieta(source, target);

    EXPECT_EQ(target.flags, 0x60u);
    EXPECT_EQ(target.start_signal_bits, 0x8001);
    EXPECT_EQ(target.end_signal_bits, 0x2);
    EXPECT_EQ(target.velleman_start_bits, 0x41);
    EXPECT_EQ(target.velleman_end_bits, 0x3);
    EXPECT_EQ(target.start_index, 12);
    EXPECT_EQ(target.end_index, 99);
    EXPECT_EQ(target.timer_mode, 2);
    EXPECT_EQ(read_field(target.log_title), "Band");  // blanks count as empty
    EXPECT_EQ(read_field(target.log_comment), "Liner");
    EXPECT_EQ(read_field(target.start_command), "GO");
    EXPECT_EQ(read_field(target.end_command), "STOP");
    EXPECT_EQ(target.metadata_display, 1);
    EXPECT_EQ(target.transition_style, 4);
    // The free placement is taken only as a whole: video_x 10 keeps y and shrink.
    EXPECT_EQ(target.video_x, 10);
    EXPECT_EQ(target.video_y, 0);
    EXPECT_EQ(target.video_shrink, 0);
    // The position code is not part of the free placement: it is filled on its own, so 5 arrives
    // although y and shrink did not.
    EXPECT_EQ(target.video_position, 5);
    // Never changed.
    EXPECT_EQ(target.repeat, 0);
    EXPECT_EQ(target.play_mode, 0);
    EXPECT_EQ(target.volume, 1.0f);
    EXPECT_EQ(target.input_bits, 0);
    EXPECT_EQ(target.start_mode, 0);
    EXPECT_EQ(target.stop_mode, 5);
    EXPECT_EQ(target.title_overlay_position, 0);
    EXPECT_EQ(target.live_mode, 0);
    // Merging again changes nothing more (bits are only added).
    element_properties again = target;
    eredita_proprieta(source, again);
    EXPECT_EQ(std::memcmp(&again, &target, sizeof again), 0);
}

// For the free code 0 one step is the size divided by 100, rounded: 1920 gives 19 and 1080 gives
// 11, so x 10 and y 20 start at 190 and 220 and leave 1730 by 860. The shrink takes its step from
// the region's own size and leaves the corner in place: code 13 with shrink 10 cuts 960 by 10 x 10
// to 860 and 540 by 5 x 10 to 490. Code 99 gives the whole picture, as 14 does.
TEST(VideoRegions, EveryPositionCode) {
    struct Case {
        int code, w, h, x, y, shrink;
        VideoRegion want;
    };
    const Case cases[] = {
        {0, 1920, 1080, 10, 20, 0, {190, 220, 1730, 860}},  // free, cut at the edges
        {0, 1920, 1080, 0, 0, 50, {0, 0, 970, 530}},        // w - round(w/100) x s
        {1, 1920, 1080, 0, 0, 0, {0, 0, 640, 360}},
        {2, 1920, 1080, 0, 0, 0, {640, 0, 640, 360}},
        {3, 1920, 1080, 0, 0, 0, {1280, 0, 640, 360}},
        {4, 1920, 1080, 0, 0, 0, {0, 270, 960, 523}},
        {5, 1920, 1080, 0, 0, 0, {480, 270, 960, 540}},
        {6, 1920, 1080, 0, 0, 0, {960, 270, 960, 523}},
        {7, 1920, 1080, 0, 0, 0, {0, 720, 640, 360}},
        {8, 1920, 1080, 0, 0, 0, {640, 720, 640, 360}},
        {9, 1920, 1080, 0, 0, 0, {1280, 720, 640, 360}},
        {10, 1920, 1080, 0, 0, 0, {0, 0, 960, 540}},
        {11, 1920, 1080, 0, 0, 0, {960, 0, 960, 540}},
        {12, 1920, 1080, 0, 0, 0, {0, 540, 960, 540}},
        {13, 1920, 1080, 0, 0, 0, {960, 540, 960, 540}},
        {14, 1920, 1080, 0, 0, 90, {0, 0, 1920, 1080}},  // the full picture never shrinks
        {13, 1920, 1080, 0, 0, 10, {960, 540, 860, 490}},
        {1, 1001, 563, 0, 0, 0, {0, 0, 334, 188}},     // divisions round to the nearest integer
        {11, 1001, 563, 0, 0, 0, {501, 0, 500, 282}},  // 500.5 rounds to even
        {99, 800, 600, 0, 0, 0, {0, 0, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video_region(c.code, c.w, c.h, c.x, c.y, c.shrink), c.want) << c.code;
}
