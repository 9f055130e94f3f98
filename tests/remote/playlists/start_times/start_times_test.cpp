// Real play lengths, expected start times of both lists, play windows and the fade-out range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/start_times.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

// End, original_length and duration all start at the same value, so a test that needs them to
// differ overwrites one afterwards. Cue points left at 0 count as not set.
playout_element song(float end, float outro = 0, std::uint8_t stop_mode = 0) {
    playout_element e{};
    e.kind = element_kind::song;
    e.cue_points.end = end;
    e.cue_points.outro = outro;
    e.cue_points.original_length = end;
    e.element_properties.stop_mode = stop_mode;
    e.duration = end;
    return e;
}

// The stop mode is End, so the voice runs for its full length unless the overlap rules change
// that. The mode argument is the play mode, which decides the neighbours the voice may cover.
playout_element voice(float length, std::uint8_t mode) {
    playout_element e{};
    e.kind = element_kind::media_file;
    e.cue_points.end = length;
    e.cue_points.original_length = length;
    e.element_properties.play_mode = mode;
    e.element_properties.stop_mode = cue_point::end;
    e.duration = length;
    return e;
}

// Here end fills both the End cue and the stored duration. Tests rely on the two being separate
// fields, because an event's End can change while its duration stays.
playout_element event(std::uint8_t sub_type, float end = 0, const char* name = "") {
    playout_element e{};
    e.kind = element_kind::event;
    e.sub_type = sub_type;
    e.cue_points.end = end;
    e.duration = end;
    write_field(e.file_name, name);
    return e;
}

// OLE dates count days, with the time of day as the fraction, so a difference of two results times
// 86400 gives seconds.
double at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return ole_from_civil(year, month, day, hour, minute, second);
}

// The clock stands still at 14 May 2026, 15:30, and every "today", "tomorrow" and "gone by" in the
// expected values comes from that moment. clock_ must stay declared before use_clock_, since
// members are built in order of declaration and the second one takes the first.
class StartTimes : public test::AppFolderFixture {
protected:
    ManualClock clock_{at(2026, 5, 14, 15, 30, 0)};
    ScopedClock use_clock_{clock_};
    StartTimeSettings settings_;
    LanguageTexts texts_;
    std::string log() { return test::read_text(debug_log_path()); }
};

}  // namespace

// ---- voice elements over their neighbours -------------------------------------------------------------

struct VoiceCase {
    const char* name;
    std::uint8_t mode;           // play mode of the 30 s voice
    bool whole_outro;            // +1449
    std::int32_t voice_overlap;  // +108
    float previous_outro;        // previous song: End 200
    std::uint8_t previous_stop;  // stop mode of the previous song
    float previous_duration;     // its duration before
    float expected_previous;     // its duration after
    float expected_voice;        // the voice's own duration
};

class VoiceOverlap : public StartTimes, public ::testing::WithParamInterface<VoiceCase> {};

// The previous element is changed through its reference, so its duration is set to the "before"
// value first. The seconds it loses must equal the seconds the voice moves earlier, which ties the
// two effects of one call together.
TEST_P(VoiceOverlap, ShortensThePreviousSongAndMovesTheVoiceEarlier) {
    const VoiceCase& c = GetParam();
    settings_.whole_outro = c.whole_outro;
    settings_.voice_overlap = c.voice_overlap;
    playout_element previous = song(200, c.previous_outro, c.previous_stop);
    previous.duration = c.previous_duration;
    playout_element v = voice(30, c.mode);
    v.item_date = at(2026, 5, 14, 12, 0, 0);
    const playout_element next{};
    dammiduratareale(v, previous, next, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(previous.duration, c.expected_previous) << c.name;
    EXPECT_FLOAT_EQ(v.duration, c.expected_voice) << c.name;
    // Turns the shift from days into seconds. A negative result means the voice moved later, as in
    // the case where the previous song grows from 200 to 210 s.
    const double moved = (at(2026, 5, 14, 12, 0, 0) - v.item_date) * 86400.0;
    EXPECT_NEAR(moved, c.previous_duration - c.expected_previous, 1e-3) << c.name;
}

// With an Outro, mode 3 covers 200 - 150 = 50 s, while mode 4 with the switch off covers the
// smaller of that and the 30 s voice. The overlap is capped at the previous duration (20 - 20 =
// 0), except with the switch on, where 20 - 50 = -30 is kept. Without an Outro, -61 stands for the
// voice length, 45 is cut to the 30 s voice, and -10 is subtracted as it is: 200 + 10 = 210. The
// generated names use the index because gtest allows no spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceOverlap,
    ::testing::Values(
        // The song's Outro at 150 s of 200 s.
        VoiceCase{"mode 3 covers End - Outro", 3, false, 0, 150, 0, 200, 150, 30},
        VoiceCase{"mode 4, switch off: the voice length", 4, false, 0, 150, 0, 200, 170, 30},
        VoiceCase{"mode 4, switch on: the whole outro", 4, true, 0, 150, 0, 200, 150, 30},
        VoiceCase{"mode 3, switch on", 3, true, 0, 150, 5, 200, 150, 30},
        VoiceCase{"mode 4, Outro within the voice", 4, false, 0, 185, 0, 200, 185, 30},
        VoiceCase{"previous stops at its Outro: the whole voice", 3, false, 0, 150, 4, 200, 170, 30},
        VoiceCase{"capped at the previous duration", 3, false, 0, 150, 0, 20, 0, 30},
        VoiceCase{"switch on ignores the cap", 4, true, 0, 150, 0, 20, -30, 30},
        // No Outro: the default voice overlap decides.
        VoiceCase{"-61 means the whole voice", 3, false, -61, 0, 0, 200, 170, 30},
        VoiceCase{"-61 whole voice in mode 4", 4, false, -61, 0, 5, 200, 170, 30},
        VoiceCase{"a shorter default overlap", 3, false, 5, 0, 0, 200, 195, 30},
        VoiceCase{"an overlap longer than the voice", 4, false, 45, 0, 0, 200, 170, 30},
        VoiceCase{"another negative value lengthens the previous", 3, false, -10, 0, 0, 200, 210, 30},
        VoiceCase{"play mode 5 overlaps nothing before it", 5, false, -61, 150, 0, 200, 200, 30},
        VoiceCase{"play mode 0 overlaps nothing", 0, false, -61, 150, 0, 200, 200, 30}),
    [](const ::testing::TestParamInfo<VoiceCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(StartTimes, VoiceOverlapNeedsASongOrFilePlayingBeforeIt) {
    settings_.voice_overlap = -61;
    playout_element v = voice(30, 3);
    const playout_element next{};
    playout_element skipped = song(200);
    // Play mode 2 takes no time in the list, so there is nothing for the voice to run over, and
    // the stored 200 s must stay untouched.
    skipped.element_properties.play_mode = 2;
    dammiduratareale(v, skipped, next, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(skipped.duration, 200);
    // The event has 200 s as well, so it is its kind and not a missing length that keeps the voice
    // from shortening it.
    playout_element ev = event(event_code::delay, 200);
    dammiduratareale(v, ev, next, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(ev.duration, 200);
    // A voice without length shortens nothing.
    playout_element silent = voice(0, 3);
    playout_element before = song(200);
    dammiduratareale(silent, before, next, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(before.duration, 200);
    EXPECT_FLOAT_EQ(silent.duration, 0);
}

// The next song has 10 - 2 = 8 s between Start and Intro, so the 30 s voice counts for 22 s. The
// whole-voice overlap of -61 then works with this reduced length, and the previous song loses 22
// s, not 30: 200 - 22 = 178.
TEST_F(StartTimes, VoiceOverTheNextIntroLosesTheIntroLength) {
    settings_.voice_overlap = -61;
    playout_element next = song(200);
    next.cue_points.start = 2;
    next.cue_points.intro = 10;
    playout_element previous = song(200);
    playout_element v = voice(30, 4);
    dammiduratareale(v, previous, next, false, false, settings_, texts_);
    EXPECT_FLOAT_EQ(v.duration, 22);
    EXPECT_FLOAT_EQ(previous.duration, 178);

    // Flags 0x80 or 0x20 of the next element, or a next element not starting at Start, keep the length.
    for (std::uint32_t flag : {0x80u, 0x20u}) {
        // A copy carries the flag, so next stays clean for the later steps. From here the voices
        // use play mode 5, which leaves the element before them alone.
        playout_element flagged = next;
        flagged.element_properties.flags = flag;
        playout_element w = voice(30, 5);
        dammiduratareale(w, previous, flagged, false, false, settings_, texts_);
        EXPECT_FLOAT_EQ(w.duration, 30) << flag;
    }
    playout_element from_intro = next;
    // A next song that starts at its Intro has no stretch before it to talk over, so the voice
    // keeps all 30 s.
    from_intro.element_properties.start_mode = cue_point::intro;
    playout_element w = voice(30, 5);
    dammiduratareale(w, previous, from_intro, false, false, settings_, texts_);
    EXPECT_FLOAT_EQ(w.duration, 30);
    // Never below 0.
    next.cue_points.intro = 50;
    // The stretch is now 50 - 2 = 48 s, longer than the voice. 30 - 48 would be negative, and the
    // result is held at 0.
    playout_element shortv = voice(30, 5);
    dammiduratareale(shortv, previous, next, false, false, settings_, texts_);
    EXPECT_FLOAT_EQ(shortv.duration, 0);
}

// ---- lengths by kind ----------------------------------------------------------------------------------

TEST_F(StartTimes, RealLengthsByKindAndModes) {
    // These values are chosen so that each rule gives a different number: 20 can come from the
    // refrain, 210 from a request and 300 from the song limit.
    settings_.refrain_length = 20;
    settings_.request_length = 210;
    settings_.max_song_length = 300;
    settings_.refrain_cut = true;
    const playout_element none{};
    playout_element prev{};

    playout_element request{};
    request.kind = element_kind::genre_request;
    dammiduratareale(request, prev, none, true, true, settings_, texts_);
    EXPECT_FLOAT_EQ(request.duration, 210);
    // A request has no file to measure, so its length comes from the settings: the request length
    // at first, and the refrain length once it runs from RefIn to RefOut.
    request.element_properties.start_mode = cue_point::ref_in;
    request.element_properties.stop_mode = cue_point::ref_out;
    dammiduratareale(request, prev, none, true, true, settings_, texts_);
    EXPECT_FLOAT_EQ(request.duration, 20);

    // The song limit cuts a 400 s song to 300 s, only when asked for.
    playout_element long_song = song(400);
    // From Start to End there are 400 - 5 = 395 s. The fourth argument switches the limit on,
    // giving 300. The second call gets back to 395 because the length is worked out from the cue
    // points and not from the duration stored by the first call.
    long_song.cue_points.start = 5;
    dammiduratareale(long_song, prev, none, true, true, settings_, texts_);
    EXPECT_FLOAT_EQ(long_song.duration, 300);
    dammiduratareale(long_song, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(long_song.duration, 395);

    // Between its cues: RefIn 40 to Outro 170.
    playout_element cut = song(200, 170, cue_point::outro);
    cut.cue_points.ref_in = 40;
    cut.element_properties.start_mode = cue_point::ref_in;
    dammiduratareale(cut, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(cut.duration, 130);

    // The refrain cut: 60 s in, the refrain length long; a short file ends with its refrain.
    playout_element refrain = song(200, 0, cue_point::ref_out);
    // Neither refrain cue is set here, so the window is taken from the file: 60 to 80 s. With 70 s
    // of audio that would run past the end, so it slides back to 50. With 12 s even a start at 0
    // is too long for 20 s, and the whole file is what remains.
    refrain.element_properties.start_mode = cue_point::ref_in;
    dammiduratareale(refrain, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(refrain.duration, 20);
    refrain.cue_points.original_length = 70;
    dammiduratareale(refrain, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(refrain.duration, 20);  // from 50 to 70
    refrain.cue_points.original_length = 12;
    dammiduratareale(refrain, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(refrain.duration, 12);  // from 0 to 12

    // Play mode 6 plays to the original length; modes 2, 7 and 8 take no time.
    playout_element to_original = song(180);
    // The original length is made longer than End, because otherwise play mode 6 could not be told
    // from a normal play to End.
    to_original.cue_points.original_length = 240;
    to_original.element_properties.play_mode = 6;
    dammiduratareale(to_original, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(to_original.duration, 240);
    for (std::uint8_t mode : {2, 7, 8}) {
        playout_element s = song(180);
        s.element_properties.play_mode = mode;
        dammiduratareale(s, prev, none, false, true, settings_, texts_);
        EXPECT_FLOAT_EQ(s.duration, 0) << int(mode);
    }

    // A start mode past the end falls back to Start; a missing End to the original length.
    playout_element backwards = song(100, 0, cue_point::intro);
    backwards.cue_points.start = 3;
    backwards.cue_points.intro = 50;
    backwards.element_properties.start_mode = cue_point::outro;
    backwards.cue_points.outro = 80;
    dammiduratareale(backwards, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(backwards.duration, 47);
    playout_element no_end = song(0);
    no_end.cue_points.original_length = 90;
    dammiduratareale(no_end, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(no_end.duration, 90);
}

TEST_F(StartTimes, EventsAndBadLengths) {
    settings_.refrain_length = 25;
    const playout_element none{};
    playout_element prev{};

    // An event without a sub type is recognised by its name "Refrain" and gets the refrain sub
    // type written into it. As its End is 0, the stale 99 s are replaced by the refrain length
    // from the settings.
    playout_element refrain = event(event_code::none, 0, "Refrain");
    refrain.duration = 99;
    dammiduratareale(refrain, prev, none, false, true, settings_, texts_);
    EXPECT_EQ(refrain.sub_type, event_code::refrain);
    EXPECT_FLOAT_EQ(refrain.duration, 25);

    // An End of its own wins over the configured 25 s.
    playout_element timed = event(event_code::refrain, 40);
    dammiduratareale(timed, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(timed.duration, 40);

    playout_element negative = event(event_code::delay, 12);
    // The stored duration is what gets corrected: -5 becomes 0 and is not replaced by the End of
    // 12.
    negative.duration = -5;
    dammiduratareale(negative, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(negative.duration, 0);

    // Cue points that are not numbers give a length of 0 and a log line.
    playout_element broken = song(200);
    write_field(broken.file_name, "C:\\Music\\broken.mp3");
    // Both fields have to be NaN. With only End broken, the test would not rule out a rescue by
    // the original length, which stands in for a missing End.
    broken.cue_points.end = std::numeric_limits<float>::quiet_NaN();
    broken.cue_points.original_length = std::numeric_limits<float>::quiet_NaN();
    dammiduratareale(broken, prev, none, false, true, settings_, texts_);
    EXPECT_FLOAT_EQ(broken.duration, 0);
    EXPECT_NE(log().find("C:\\Music\\broken.mp3"), std::string::npos);
}

// ---- fade-out range -----------------------------------------------------------------------------------

TEST_F(StartTimes, NormaliseFadeTimeKeepsAndReplacesTheBoundaries) {
    // The range is not symmetric: positive values are kept up to 10, negative ones down to -11.
    // Values as small as 0.1 in size count as no fade and take the default, while 0.15 is kept
    // with either sign.
    struct Case {
        float fade;
        float expected;
    };
    // The default equals none of the inputs, so a kept value and a replaced one cannot be
    // confused.
    const float d = 2.5f;
    for (const Case c :
         {Case{-0.1f, d}, Case{0.0f, d}, Case{0.1f, d}, Case{0.04f, d}, Case{0.15f, 0.15f},
          Case{-0.15f, -0.15f}, Case{10.0f, 10.0f}, Case{10.5f, d}, Case{-11.0f, -11.0f}, Case{-11.5f, d},
          Case{-3.0f, -3.0f}, Case{4.0f, 4.0f}, Case{std::numeric_limits<float>::quiet_NaN(), d},
          Case{std::numeric_limits<float>::infinity(), d}}) {
        cue_points cues{};
        cues.fade_out = c.fade;
        normalise_fade_time(cues, d);
        EXPECT_FLOAT_EQ(cues.fade_out, c.expected) << c.fade;
    }
}

// ---- play window before playout -----------------------------------------------------------------------

TEST_F(StartTimes, PrepareObjectTimesFixesThePlayWindow) {
    settings_.max_song_length = 300;
    settings_.default_fade_seconds = 3;
    settings_.overlap_seconds = 1;

    // A 400 s song with the song limit plays from Start to Start + 300.
    playout_element s = song(400);
    s.cue_points.start = 4;
    s.cue_points.fade_out = -2;
    prepare_object_times(s, settings_);
    EXPECT_FLOAT_EQ(s.cue_points.start, 4);
    EXPECT_FLOAT_EQ(s.cue_points.end, 304);
    EXPECT_EQ(s.element_properties.stop_mode, cue_point::start);
    EXPECT_FLOAT_EQ(s.duration, 300 - 2 - 1);  // fade-out and overlap taken off

    // Stopping at a cue takes the default fade-out and keeps the length.
    playout_element at_outro = song(200, 170, cue_point::outro);
    at_outro.cue_points.fade_out = -6;
    prepare_object_times(at_outro, settings_);
    EXPECT_FLOAT_EQ(at_outro.cue_points.end, 170);
    EXPECT_FLOAT_EQ(at_outro.cue_points.fade_out, 3);
    EXPECT_FLOAT_EQ(at_outro.duration, 169);

    // An Outro that is not inside the element is cleared; a missing End becomes the original length
    // and the stop mode End.
    playout_element odd = song(0, 250, cue_point::ref_out);
    odd.cue_points.original_length = 220;
    prepare_object_times(odd, settings_);
    EXPECT_FLOAT_EQ(odd.cue_points.outro, 0);
    EXPECT_FLOAT_EQ(odd.cue_points.end, 220);
    EXPECT_EQ(odd.element_properties.stop_mode, cue_point::end);

    // A start mode past the end starts at Start with start mode 0; overlay modes keep their overlap.
    playout_element backwards = voice(60, 3);
    backwards.element_properties.start_mode = cue_point::ref_out;
    backwards.cue_points.ref_out = 80;
    prepare_object_times(backwards, settings_);
    EXPECT_EQ(backwards.element_properties.start_mode, cue_point::start);
    EXPECT_FLOAT_EQ(backwards.duration, 60);
}

// In TalkOver the first number is the voice's length and the second how far it has played: 20 - 14
// = 6 s left, so the start is 15 - 6 = 9 and 200 - 9 = 191 s remain. In the second call 13.8 s are
// left, which would move the start only from 1 to 1.2, below the half second needed.
TEST_F(StartTimes, TalkOverStartsTheSongLateEnoughForTheVoice) {
    playout_element s = song(200);
    s.cue_points.start = 1;
    s.cue_points.intro = 15;
    // The voice has 6 s left: the song starts 6 s before its Intro.
    prepare_object_times(s, settings_, TalkOver{20, 14});
    EXPECT_FLOAT_EQ(s.cue_points.start, 9);
    EXPECT_FLOAT_EQ(s.duration, 191);
    // Less than half a second to win: nothing moves.
    playout_element t = song(200);
    t.cue_points.start = 1;
    t.cue_points.intro = 15;
    prepare_object_times(t, settings_, TalkOver{20, 6.2f});
    EXPECT_FLOAT_EQ(t.cue_points.start, 1);
}

// ---- both lists ---------------------------------------------------------------------------------------

// The breaks the expected times read: break find_break(time), its length sequence_duration(index, day).
struct FakeBreaks final : BreakLengths {
    std::int32_t find_break(std::int32_t time) const override { return find(time); }
    float sequence_duration(std::int32_t index, std::int32_t day) override { return duration(index, day); }
    std::function<std::int32_t(std::int32_t)> find = [](std::int32_t) { return -1; };
    std::function<float(std::int32_t, std::int32_t)> duration = [](std::int32_t, std::int32_t) { return 0.0f; };
};

// The starts are read from state_ after run(), so the lists have to be filled before it. The edit
// list begins at place 1; in the player list place 0 is the element being played. The first free
// place after the elements receives the end time of the list.
class ListTimes : public StartTimes {
protected:
    RemoteState state_;
    EditorFieldValues editor_;
    FakeBreaks breaks_;
    double render_position_ = 0;

    void run() { calcola_oraprevista(PlaylistTables::of(state_), editor_, &breaks_, render_position_, settings_); }
    double start_of(FixedTable<playout_element, kListSlots>& list, int i) { return list[i].item_date; }
};

TEST_F(ListTimes, EditListOffItsPagesStartsAtMidnightTomorrow) {
    state_.lists.edit_list[1] = song(200);
    state_.lists.edit_list[2] = event(event_code::delay, 100);
    state_.lists.edit_list[3] = song(30.4f);
    // On page 2 the editor's date and time do not count, and the list starts at the next midnight.
    editor_.page = 2;
    run();
    const double tomorrow = at(2026, 5, 15);
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 1), tomorrow);
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 2), at(2026, 5, 15, 0, 3, 20));
    // 200 + 100 = 300 s puts this song at 00:05:00. Its 30.4 s then end at 00:05:30, because
    // starts are rounded to whole seconds, and the total is 330.
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 3), at(2026, 5, 15, 0, 5, 0));
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 4), at(2026, 5, 15, 0, 5, 30));  // the list's end
    EXPECT_EQ(editor_.caption, "0h:05m:30s");
    EXPECT_EQ(editor_.total_tag, "330");
    // The same total again leaves the label alone.
    run();
    // The first run wrote the total once. A second write would mean the label is set again
    // although nothing has changed.
    EXPECT_EQ(editor_.total_writes, 1);
}

// The date tag is an OLE day number as text, and an empty one means today. With the clock at
// 15:30, a time of 15:30 still counts as to come, while 10:00 moves the start to tomorrow without
// touching the tag. A tag that is replaced gets today's number written back.
TEST_F(ListTimes, EditorDateAndTimeOnPagesOneAndFour) {
    struct Case {
        int page;
        std::string tag, hour, minute;
        double expected_start;
        std::string expected_tag;
    };
    const std::int32_t today = ole_day_from_civil(2026, 5, 14);
    const std::string future = std::to_string(today + 3);
    for (const Case& c : {
             Case{1, future, "8", "15", at(2026, 5, 17, 8, 15), future},
             Case{4, future, "23", "59", at(2026, 5, 17, 23, 59), future},
             // Today at a time still to come; today at a time gone by moves to tomorrow.
             Case{1, "", "18", "0", at(2026, 5, 14, 18, 0), ""},
             Case{1, "", "10", "0", at(2026, 5, 15, 10, 0), ""},
             Case{1, "", "15", "30", at(2026, 5, 14, 15, 30), ""},
             // A past date and an impossible one are replaced by today first.
             Case{1, std::to_string(today - 400), "20", "0", at(2026, 5, 14, 20, 0), std::to_string(today)},
             Case{4, "73051", "20", "0", at(2026, 5, 14, 20, 0), std::to_string(today)},
             Case{1, "garbage", "20", "0", at(2026, 5, 14, 20, 0), std::to_string(today)},
         }) {
        // All editor fields are set again in each pass, since run() may have rewritten the date in
        // the one before.
        editor_.page = c.page;
        editor_.date = c.tag;
        editor_.hour = c.hour;
        editor_.minute = c.minute;
        state_.lists.edit_list[1] = song(60);
        run();
        // The tolerance is in days: 1e-9 is less than a tenth of a millisecond.
        EXPECT_NEAR(start_of(state_.lists.edit_list, 1), c.expected_start, 1e-9)
            << c.page << " " << c.tag << " " << c.hour;
        EXPECT_EQ(editor_.date, c.expected_tag) << c.tag;
    }
}

// The editor is set to 20 May, 06:00 from the beginning, yet the first run must ignore it: the
// list starts from today's midnight, and the 100 s of the playing element put place 1 at 00:01:40.
TEST_F(ListTimes, PlayerListFromTheEditorOrTodayPlusThePlayingElementAndTheRender) {
    state_.lists.player_list[0] = song(100);
    state_.lists.player_list[1] = song(200);
    state_.lists.player_list[2] = song(50);
    editor_.date = std::to_string(ole_day_from_civil(2026, 5, 20));
    editor_.hour = "6";
    editor_.minute = "0";
    run();
    // Not a ".vornap" playlist in list 1: today at midnight plus the element being played.
    EXPECT_DOUBLE_EQ(start_of(state_.lists.player_list, 1), at(2026, 5, 14, 0, 1, 40));
    EXPECT_DOUBLE_EQ(start_of(state_.lists.player_list, 2), at(2026, 5, 14, 0, 5, 0));
    EXPECT_DOUBLE_EQ(start_of(state_.lists.player_list, 3), at(2026, 5, 14, 0, 5, 50));
    // Songs that stop nowhere stop at End from now on.
    EXPECT_EQ(state_.lists.player_list[1].element_properties.stop_mode, cue_point::end);

    // The name is read from header 1, not from the player list's own, and the ending matches in
    // capitals too. The editor's 06:00 now applies, and 100 + 9.6 = 109.6 s rounds to 06:01:50.
    write_field(state_.lists.playlist_headers[1].playlist_name, "Morning.VORNAP");
    render_position_ = 9.6;
    run();
    EXPECT_DOUBLE_EQ(start_of(state_.lists.player_list, 1), at(2026, 5, 20, 6, 1, 50));

    // A voice being played over the next element's intro counts without that intro.
    state_.lists.player_list[0] = voice(30, 4);
    state_.lists.player_list[1].cue_points.intro = 12;
    run();
    EXPECT_DOUBLE_EQ(start_of(state_.lists.player_list, 1), at(2026, 5, 20, 6, 0, 28));
}

TEST_F(ListTimes, VoiceTracksAndEventsInTheEditList) {
    // The song has an Outro, so this default is not used for it: mode 3 covers 200 - 150 = 50 s.
    // The voice starts at 00:02:30 and ends at 00:03:00.
    settings_.voice_overlap = -61;
    state_.lists.edit_list[1] = song(200, 150);
    state_.lists.edit_list[2] = voice(30, 3);  // covers the last 50 s of the song
    // Waits until 01:00 of the list's day.
    state_.lists.edit_list[3] = event(event_code::wait_until_time);
    // For this event last_day holds seconds since midnight. Reached at 00:03, it lasts the
    // remaining 57 minutes.
    state_.lists.edit_list[3].validity_rule.last_day = 3600;
    // A break placeholder whose break exists takes its length as End; one that matches no break keeps it.
    state_.lists.edit_list[4] = event(event_code::commercial_break, 120);
    state_.lists.edit_list[4].break_time = 7200;
    state_.lists.edit_list[5] = event(event_code::commercial_break, 90);
    state_.lists.edit_list[5].break_time = 9999;
    std::int32_t asked_day = 0;
    breaks_.find = [](std::int32_t time) { return time == 7200 ? 4 : -1; };
    // asked_day is a local captured by reference while breaks_ belongs to the fixture, so run()
    // may be called only inside this test body.
    breaks_.duration = [&](std::int32_t index, std::int32_t day) {
        asked_day = day;
        return index == 4 ? 185.0f : 0.0f;
    };
    editor_.page = 3;
    run();
    EXPECT_FLOAT_EQ(state_.lists.edit_list[1].duration, 150);
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 2), at(2026, 5, 15, 0, 2, 30));
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 3), at(2026, 5, 15, 0, 3, 0));
    EXPECT_FLOAT_EQ(state_.lists.edit_list[3].duration, 57 * 60);
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 4), at(2026, 5, 15, 1, 0, 0));
    EXPECT_FLOAT_EQ(state_.lists.edit_list[4].cue_points.end, 185);
    // The break is measured for the day the list starts on, tomorrow, and not for the clock's day.
    EXPECT_EQ(asked_day, ole_day_from_civil(2026, 5, 15));
    EXPECT_FLOAT_EQ(state_.lists.edit_list[5].cue_points.end, 90);
    // The starts add up the stored durations, 120 + 90 = 210 s after 01:00. The 185 s went into
    // End and do not count in this run.
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 6), at(2026, 5, 15, 1, 3, 30));
    EXPECT_EQ(editor_.caption, "1h:03m:30s");
}

TEST_F(ListTimes, FullListWalksAllPlaces) {
    // Place 513 is filled on purpose, to show that the walk stops at 512: 512 x 10 = 5120 s, or
    // 1:25:20, with the last start 10 s earlier. No place is free for the end time, so only the
    // caption shows it.
    for (int i = 1; i <= 513; ++i) state_.lists.edit_list[i] = song(10);
    editor_.page = 2;
    run();
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 512), at(2026, 5, 15, 1, 25, 10));
    EXPECT_EQ(editor_.caption, "1h:25m:20s");
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 513), 0.0);  // the spare place is not part of the list
}

// 3909 is 3600 + 5 x 60 + 9. Hours are not padded and do not wrap after 24, and a negative total
// reads as zero.
TEST(PlaylistTotalText, HoursMinutesSeconds) {
    EXPECT_EQ(playlist_total_text(0), "0h:00m:00s");
    EXPECT_EQ(playlist_total_text(3909), "1h:05m:09s");
    EXPECT_EQ(playlist_total_text(36 * 3600 + 59 * 60 + 59), "36h:59m:59s");
    EXPECT_EQ(playlist_total_text(-5), "0h:00m:00s");
}

TEST_F(ListTimes, AFailureIsLoggedAndKeepsWhatWasWritten) {
    state_.lists.edit_list[1] = song(60);
    state_.lists.edit_list[2] = event(event_code::commercial_break, 30);
    state_.lists.edit_list[2].break_time = 3600;
    state_.lists.edit_list[3] = song(60);
    // A mark the run would not compute, so finding it unchanged shows that the walk ended at the
    // break in place 2.
    state_.lists.edit_list[3].item_date = 1.5;
    breaks_.find = [](std::int32_t) -> std::int32_t { throw std::runtime_error("break table gone"); };
    editor_.page = 2;
    // The exception must not leave the calculation. Place 2 already has its start, as that is
    // written before the break is looked up.
    run();
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 2), at(2026, 5, 15, 0, 1, 0));
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 3), 1.5);
    const std::string text = log();
    EXPECT_NE(text.find("Error on calcola_oraprevista"), std::string::npos);
    EXPECT_NE(text.find("break table gone"), std::string::npos);
    EXPECT_NE(text.find(" - 8 - 2 - 5/15/2026 - 5/15/2026 12:01:00 AM - 60"), std::string::npos) << text;
}

// The same rules reached through the service classes, which take their settings from the studio
// configuration and not from settings_. The -61 set there makes the 20 s voice cover the song's
// last 20 s, so it starts 80 s after 20:30 and the total is 80 + 20 = 100 s.
TEST_F(ListTimes, InstalledIntoTheElementListsServices) {
    EditorFieldValues shown;
    shown.page = 1;
    shown.hour = "20";
    shown.minute = "30";
    state_.config.studio_settings->voice_overlap_seconds = -61;
    ListStartTimes times(PlaylistTables::of(state_), breaks_);
    // The editor is handed over by pointer and the caption is written back into it, so shown has
    // to live as long as the calls.
    times.set_editor(&shown);
    StudioLengths lengths(state_.config);
    state_.lists.edit_list[1] = song(100);
    state_.lists.edit_list[2] = voice(20, 3);
    times.calcola_oraprevista(1);
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 1), at(2026, 5, 14, 20, 30, 0));
    EXPECT_DOUBLE_EQ(start_of(state_.lists.edit_list, 2), at(2026, 5, 14, 20, 31, 20));
    EXPECT_EQ(shown.caption, "0h:01m:40s");

    playout_element previous = song(200);
    playout_element v = voice(30, 3);
    playout_element next{};
    lengths.dammiduratareale(v, previous, next, false, true);
    EXPECT_FLOAT_EQ(previous.duration, 170);
}
