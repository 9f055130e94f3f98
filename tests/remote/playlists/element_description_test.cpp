// The text form of an element: texts, pictures and colours by kind and sub-type, the picture and
// colour overrides, break placeholders, and the texts never holding ";".
#include <functional>

#include "playlist_fixture.h"
#include "remote/records/element_ops.h"

using namespace vorna;
using namespace vorna::test;

namespace {

// The expected colours are built with element_rgb, so the tables compare whole colour words. White
// is the text colour of a row that has no mark or colour of its own, such as a plain file.
constexpr std::uint32_t white = element_rgb(255, 255, 255);
// Text colour expected for events, programs, streams, video-site items and speech, that is kinds
// 5, 8, 9, 10 and 11.
constexpr std::uint32_t grey = element_rgb(170, 170, 170);
// Background expected when nothing else supplies one. Unknown kinds such as 7 and 99 end here too.
constexpr std::uint32_t dark = element_rgb(60, 50, 60);
// SetUp stores this as the colour of language 3. Song 1 has that language, so the colour coming
// back as a background shows that the lookup went from the song to its language.
constexpr std::uint32_t language3 = element_rgb(20, 40, 80);
// Colour given to break 1. A row showing it has found that break, while a row whose break is gone
// shows another colour.
constexpr std::uint32_t band = element_rgb(120, 0, 90);

// Fills one known entry in each table that a description reads: song, card, URL, connection slot,
// agenda and break. Fixed answers replace the hooks that supply further text. The tests then point
// an element at these entries by index or time and compare the description. A changed entry here
// therefore changes the expected texts in the tables below.
class Describe : public PlaylistFixture {
protected:
    // This override replaces the base version, so the base must be called by name before the state
    // is filled.
    void SetUp() override {
        PlaylistFixture::SetUp();
        // The information line joins the filled fields with " - ". The second genre is not set
        // here, and the expected text goes straight from Pop to Rock with no gap between them.
        song_record& s = song(1, "Artist", "Title");
        s.language = 3;
        write_field(s.genre1, "Pop");
        write_field(s.genre3, "Rock");
        s.year = 1999;
        s.opener = 1;
        write_field(s.comment, "Great song");
        write_field(s.album, "Best of");
        state->config.studio_settings->language_colours[3] = static_cast<std::int32_t>(language3);

        // The output event with sub-type 1 uses this card: the log title follows the output's name
        // in the line, giving "Output 1 Studio A", and the device name goes to the information
        // text, giving "Card 1 (2)".
        card_record& card = state->audio.vornacard[1];
        write_field(card.default_properties.log_title, "Studio A");
        write_field(card.card_device_name, "Card 1");
        // Entry 5 is reached through table_index 5 by elements of kind 9. Its name replaces the
        // element's file name in the line, and its address appears as the source when stream_kind
        // is 6.
        url_entry& u = state->media.url_table[5];
        write_field(u.name, "Radio One");
        write_field(u.address, "http://one");
        u.kind = 2;
        // Slot 3 serves the row with stream_kind 13. The host becomes the source and the buffer
        // value 40 is shown as "40%", unlike URL streams, whose figure comes from the buffer hook
        // below.
        connection_slot& slot = state->link.connection_slots[3];
        write_field(slot.host, "studio.local");
        slot.state_flags = 0x2;
        slot.remote_audio_buffer = 40;
        slot.remote_audio_bitrate = 128;
        // The semicolon is deliberate: the agenda row expects "News Sport", so the separator has
        // to come out as a blank.
        write_field(state->media.agenda_table[7].first_text, "News;Sport");

        // Break 1 stands at 8 * 3600 = 28800 seconds, shown as 08:00:00, and is 180 long.
        // Placeholders find it by this time, while items taken from a break find it by index 1.
        set_break(*state, 1, 8 * 3600, "Morning", "Jingle A", band, 180);

        // From here on hooks give fixed answers, so expected texts can be written out in full.
        // Some answers carry their own punctuation: ": Rock" turns "Random song" into "Random
        // song: Rock", and " (2)" brings its own leading blank.
        texts.language = [](int n) { return "Lang" + std::to_string(n); };
        requests.genre = [](const playout_element&) { return std::string(": Rock"); };
        media.output = [](int n) { return std::optional<std::string>("Output " + std::to_string(n)); };
        texts.card_channels = [](int) { return std::string(" (2)"); };
        texts.buffer = [](const playout_element&) { return 12; };
        texts.voices = 3;
        texts.voice = [](int n) { return n == 2 ? std::string("Anna") : std::string("?"); };
    }

    // Describing also writes to the element: sub-type, colour, play mode and break data can
    // change, which is why the parameter is not const. The result stays in the playlist object, so
    // the returned reference shows the newest description and must be read before the next call.
    const ElementDescription& describe(playout_element& e) {
        pl->descrivioggetto(e);
        return pl->element_description;
    }
};

// One table row, shared by the two table tests. The function changes an element that the loop has
// just made, and the remaining fields hold the expected result. The name is printed with a failed
// check, since the loop carries on through the other rows.
struct Case {
    const char* name;
    std::function<void(playout_element&)> make;
    std::string line;
    std::string info;  // without the blank that precedes the (here empty) stream description
    int icon;
    std::uint32_t back;
    std::uint32_t text;
};

}  // namespace

// Covers the basic form of each kind before any override. Kinds without a text of their own, such
// as 7 and 99, must give an empty line and picture 0 even though their file name is filled.
TEST_F(Describe, KindsAndEventSubTypesGiveTheirTextsPicturesAndColours) {
    using E = playout_element;
    // Each row starts from an element of kind 0 and sets only what its case needs. Index 99999
    // lies past the songs, and the expected " - " is what remains of artist and title when both
    // are empty.
    const Case cases[] = {
        {"empty", [](E& e) { e.kind = 0; }, "", "", 0, dark, white},
        {"request from folder",
         [](E& e) {
             // Day part 4 goes with the folder form of a request here. The folder comes from
             // second_text and the choice mode is added as a number, so 2 gives "(2)".
             e.kind = 1, e.day_part = 4, e.choice_mode = 2;
             write_field(e.second_text, "C:\\Pop");
         },
         "Song from folder: C:\\Pop (2)", "", 2, dark, white},
        {"genre request", [](E& e) { e.kind = 1, e.sub_type = 3, e.song_flags = 0x1 | 0x4 | 0x8 | 0x10; },
         "Random song: Rock", "Priority request - Ignore the distance rules", 50, language3,
         element_rgb(0, 255, 0)},
        {"genre request, one option", [](E& e) { e.kind = 1, e.song_flags = 0x8; }, "Random song: Rock",
         "Priority request", 2, 0, white},
        {"minilist", [](E& e) { e.kind = 2, write_field(e.file_name, "C:\\Lists\\Morning block.mpl"); },
         "Minilist: Morning block", "", 10, dark, element_rgb(149, 145, 121)},
        {"song", [](E& e) { e.kind = 3, e.song_index = 1; }, "Artist - Title",
         "Lang3 - Pop - Rock - 1999 - Opener - Great song - Album:Best of", 28, language3, white},
        {"song, message mark and hit",
         [](E& e) { e.kind = 3, e.song_index = 1, e.item_flags = 0x100, e.song_flags = 1; }, "Artist - Title",
         "Lang3 - Pop - Rock - 1999 - Opener - Great song - Album:Best of", 15, language3,
         element_rgb(0, 255, 0)},
        {"song index past the archive", [](E& e) { e.kind = 3, e.song_index = 99999; }, " - ", "", 28, 0,
         white},
        {"file", [](E& e) { e.kind = 4, write_field(e.file_name, "C:\\Music\\a.mp3"); }, "a.mp3", "", 23,
         dark, white},
        {"video file", [](E& e) { e.kind = 4, e.media_type = 1, write_field(e.file_name, "v.mp4"); }, "v.mp4",
         "", 50, dark, white},
        {"picture", [](E& e) { e.kind = 4, e.media_type = 2, write_field(e.file_name, "p.jpg"); }, "p.jpg",
         "", 52, dark, white},
        {"song-like file", [](E& e) { e.kind = 4, e.day_part = 4, write_field(e.file_name, "s.mp3"); },
         "s.mp3", "", 28, dark, white},
        {"background file",
         [](E& e) { e.kind = 4, e.element_properties.play_mode = 2, write_field(e.file_name, "b.mp3"); },
         "b.mp3", "", 26, dark, white},
        {"drawn file", [](E& e) { e.kind = 4, e.item_flags = 0x2, write_field(e.file_name, "d.mp3"); },
         "d.mp3", "", 4, dark, element_rgb(70, 150, 180)},
        {"output event", [](E& e) { e.kind = 5, e.sub_type = 1, write_field(e.file_name, "EXT1"); },
         "Output 1 Studio A", "Card 1 (2)", 3, dark, grey},
        {"announcement",
         [](E& e) { e.kind = 5, e.sub_type = 10, write_field(e.file_name, "Automatic announcement"); },
         "Automatic announcement", "", 9, dark, grey},
        {"agenda entry",
         [](E& e) { e.kind = 5, e.sub_type = 15, e.table_index = 7, write_field(e.file_name, "Agenda"); },
         "Agenda - 7 - News Sport", "", 3, dark, grey},
        {"video event", [](E& e) { e.kind = 5, e.sub_type = 20, write_field(e.file_name, "Clip"); }, "Clip",
         "", 50, dark, grey},
        {"picture event", [](E& e) { e.kind = 5, e.sub_type = 21, write_field(e.file_name, "Logo"); },
         "Logo (Overlay file)", "", 50, dark, grey},
        {"wait until a time",
         [](E& e) {
             // For this event last_day holds a time in seconds: 30600 = 8 * 3600 + 30 * 60, hence
             // 08:30:00.
             e.kind = 5, e.sub_type = 22, e.validity_rule.last_day = 30600;
             write_field(e.file_name, "Wait");
         },
         "Wait - Time 08:30:00", "", 57, dark, grey},
        {"unknown event with parameter",
         [](E& e) {
             // Sub-type 254 is the one given to names that match no known event. Such an event
             // still shows its name, followed by second_text as a parameter.
             e.kind = 5, e.sub_type = 254;
             write_field(e.file_name, "Whatever");
             write_field(e.second_text, "Studio 2");
         },
         "Whatever - Studio 2", "", 3, dark, grey},
        {"event in play mode 2 stopping the background",
         [](E& e) {
             // The flag 0x4000 changes the picture from 3, as in the row above, to 27. Text and
             // colours stay those of an ordinary event.
             e.kind = 5, e.sub_type = 254, e.element_properties.flags = 0x4000;
             write_field(e.file_name, "Stop");
         },
         "Stop", "", 27, dark, grey},
        {"random file from a folder",
         [](E& e) {
             // With sub-type 13 the folder is taken from second_text and the choice mode follows
             // in brackets, here 3.
             e.kind = 6, e.sub_type = 13, e.choice_mode = 3;
             write_field(e.second_text, "C:\\Jingles\\");
         },
         "Random file from folder: C:\\Jingles\\ (3)", "", 4, dark, element_rgb(205, 205, 255)},
        {"random file titled by its path",
         [](E& e) {
             // A title equal to the file name is not added again. The next row has a different
             // title and does get it after " - ".
             e.kind = 6;
             write_field(e.file_name, "Jingles");
             write_field(e.title, "Jingles");
         },
         "Random file: Jingles", "", 4, dark, element_rgb(205, 205, 255)},
        {"random file with its own title",
         [](E& e) {
             e.kind = 6;
             write_field(e.file_name, "Jingles");
             write_field(e.title, "Other");
         },
         "Random file: Jingles - Other", "", 4, dark, element_rgb(205, 205, 255)},
        {"random file by request fields", [](E& e) { e.kind = 6; }, "Random file : Rock", "", 4, dark,
         element_rgb(205, 205, 255)},
        {"kind 7", [](E& e) { e.kind = 7, write_field(e.file_name, "x"); }, "", "", 0, dark, white},
        {"program", [](E& e) { e.kind = 8, write_field(e.file_name, "C:\\Tools\\rotate.exe"); },
         "C:\\Tools\\rotate.exe", "Program", 7, dark, grey},
        {"studio remote audio",
         [](E& e) {
             // With stream_kind 13 table_index points into the connection slots, not the URL
             // table. The same field thus selects from different tables depending on the stream
             // kind.
             e.kind = 9, e.stream_kind = 13, e.table_index = 3;
             write_field(e.file_name, "Remote");
         },
         "Remote", "Source: studio.local - Buffer: 40%", 6, dark, grey},
        {"URL entry of a podcast feed", [](E& e) { e.kind = 9, e.table_index = 5; }, "Radio One", "", 53,
         dark, grey},
        {"URL stream of the studio", [](E& e) { e.kind = 9, e.stream_kind = 6, e.table_index = 5; },
         "Radio One", "Source: http://one - Buffer: 12%", 53, dark, grey},
        {"URL without entry", [](E& e) { e.kind = 9, write_field(e.file_name, "http://x"); }, "http://x", "",
         6, dark, grey},
        {"video-site item", [](E& e) { e.kind = 10, write_field(e.file_name, "https://v/1"); }, "https://v/1",
         "", 51, dark, grey},
        {"speech",
         [](E& e) {
             // Voice index 2 is turned into "Anna" by the voice hook. The next row leaves the
             // index unset and expects "Automatic voice" with no style.
             e.kind = 11, e.voice_index = 2, e.speech_style = 1505;
             write_field(e.second_text, "Hello");
         },
         "Text to speech - Hello", "Anna - Style: Turbo: neutral, fast", 8, dark, grey},
        {"speech, automatic voice", [](E& e) { e.kind = 11, write_field(e.second_text, "Hi"); },
         "Text to speech - Hi", "Automatic voice", 8, dark, grey},
        {"kind 12", [](E& e) { e.kind = 12, write_field(e.file_name, "C:\\x.mp3"); }, "x.mp3", "", 23, dark,
         white},
        {"kind 13", [](E& e) { e.kind = 13, write_field(e.file_name, "y.mp3"); }, "y.mp3", "", 23, dark,
         white},
        {"unknown kind 99", [](E& e) { e.kind = 99, write_field(e.file_name, "z"); }, "", "", 0, dark, white},
    };
    for (const Case& c : cases) {
        // A new element for each row, because describing writes into it and a changed field would
        // otherwise leak into the next case.
        playout_element e = make_element(0);
        c.make(e);
        const ElementDescription& d = describe(e);
        EXPECT_EQ(d.line_text, c.line) << c.name;
        // Kind 0 leaves the information text completely empty. All other kinds end with the
        // separating blank, even kinds 7 and 99, which have no text.
        EXPECT_EQ(d.info_text, e.kind == 0 ? std::string() : c.info + " ") << c.name;
        EXPECT_EQ(d.icon, c.icon) << c.name;
        EXPECT_EQ(d.back_colour, c.back) << c.name;
        EXPECT_EQ(d.text_colour, c.text) << c.name;
    }
}

// Rows that set two things at once fix the precedence. A live list item in mode 1 normally shows
// picture 13, but with the break flag 0x80 it keeps 18. A break index without a break behind it
// gives the fallback colour 190, 90, 0 and no break text.
TEST_F(Describe, OverridesReplacePictureAndColoursInTheirOrder) {
    using E = playout_element;
    // Untouched, the element here is a file with line "f.mp3", picture 23, dark background and
    // white text. Whatever differs from that in a row is the effect of its override.
    const Case cases[] = {
        {"video channel", [](E& e) { e.channel_type = 0x1080A; }, "f.mp3", "", 50, dark, white},
        {"voice over, mode 3", [](E& e) { e.element_properties.play_mode = 3; }, "f.mp3", "", 43, dark,
         white},
        {"voice over, mode 8", [](E& e) { e.element_properties.play_mode = 8; }, "f.mp3", "", 43, dark,
         white},
        {"voice track", [](E& e) { e.element_properties.play_mode = 4; }, "f.mp3", "", 20, dark, white},
        {"voice intro", [](E& e) { e.element_properties.play_mode = 7; }, "f.mp3", "", 21, dark, white},
        {"from a break", [](E& e) { e.item_flags = 0x80, e.break_index = 1; }, "f.mp3",
         "Commercial break 08:00:00 Morning", 18, band, white},
        {"from a break that is gone", [](E& e) { e.item_flags = 0x80, e.break_index = 7; }, "f.mp3", "", 18,
         element_rgb(190, 90, 0), white},
        {"from a minilist",
         [](E& e) {
             // The flag marks the item as coming from a minilist, and the name is shown without
             // folder and extension: "C:\L\Block.mpl" becomes "Block".
             e.item_flags = 0x200000;
             write_field(e.minilist_name, "C:\\L\\Block.mpl");
         },
         "f.mp3", "Minilist: Block", 10, dark, white},
        {"hourly breaks off", [](E& e) { e.element_properties.flags = 0x2; }, "f.mp3", "", 17, dark, white},
        {"hourly breaks on", [](E& e) { e.element_properties.flags = 0x4; }, "f.mp3", "", 16, dark, white},
        {"own picture", [](E& e) { e.item_flags = 0x8, e.element_properties.flags = 0x4000; }, "f.mp3", "",
         45, dark, white},
        {"no colour", [](E& e) { e.item_flags = 0x8000000; }, "f.mp3", "", 23, 0, white},
        {"live list, mode 1", [](E& e) { e.origin_list = 2, e.element_properties.live_mode = 1; }, "f.mp3",
         "", 13, dark, white},
        {"live list, mode 2", [](E& e) { e.origin_list = 2, e.element_properties.live_mode = 2; }, "f.mp3",
         "", 34, dark, white},
        {"live list, mode 5", [](E& e) { e.origin_list = 2, e.element_properties.live_mode = 5; }, "f.mp3",
         "", 56, dark, white},
        {"live list mode 9 (no picture of its own)",
         [](E& e) { e.origin_list = 2, e.element_properties.live_mode = 9; }, "f.mp3", "", 23, dark, white},
        {"live list break item keeps the break picture",
         [](E& e) { e.origin_list = 2, e.element_properties.live_mode = 1, e.item_flags = 0x80; }, "f.mp3",
         "", 18, element_rgb(190, 90, 0), white},
        {"colour word of blanks", [](E& e) { e.colour = 0x20202020; }, "f.mp3", "", 23, dark, white},
        {"light colour turns the text black",
         [](E& e) { e.colour = static_cast<std::int32_t>(element_rgb(250, 250, 100)); }, "f.mp3", "", 23,
         element_rgb(250, 250, 100), 0},
        {"timer mode 1", [](E& e) { e.element_properties.timer_mode = 1; }, "f.mp3", "", 23,
         element_rgb(103, 60, 60), white},
        {"timer mode 3", [](E& e) { e.element_properties.timer_mode = 3; }, "f.mp3", "", 23,
         element_rgb(32, 74, 35), white},
        {"plus mark", [](E& e) { e.item_flags = 0x20; }, "+ f.mp3", "", 23, dark, white},
        {"own title", [](E& e) { write_field(e.title, "My title"); }, "f.mp3 - My title", "", 23, dark,
         white},
    };
    for (const Case& c : cases) {
        // The path checks in passing that only the file name reaches the line.
        playout_element e = make_element(4, "C:\\f.mp3");
        c.make(e);
        const ElementDescription& d = describe(e);
        EXPECT_EQ(d.line_text, c.line) << c.name;
        EXPECT_EQ(d.info_text, c.info + " ") << c.name;
        EXPECT_EQ(d.icon, c.icon) << c.name;
        EXPECT_EQ(d.back_colour, c.back) << c.name;
        EXPECT_EQ(d.text_colour, c.text) << c.name;
    }
    // The colour word of blanks is cleared in the element itself.
    playout_element e = make_element(4, "f.mp3");
    // 0x20202020 is the character code of a blank in each of the four bytes. The table row could
    // only check the resulting background, since its element ends with the loop pass, so this one
    // is kept to look at the field afterwards.
    e.colour = 0x20202020;
    describe(e);
    EXPECT_EQ(e.colour, 0);
}

// Start mode 2 puts "Refrain: " before the song, and the element's own title is added only when it
// says something new.
TEST_F(Describe, RefrainSongTakesItsOwnTitleOnce) {
    playout_element e = make_element(3);
    e.song_index = 1;
    song(1, "A", "B");
    e.element_properties.start_mode = 2;
    write_field(e.title, "C");
    EXPECT_EQ(describe(e).line_text, "Refrain: A - B - C");
    // The title now equals the line already built from prefix and song, so it must not appear a
    // second time.
    write_field(e.title, "Refrain: A - B");
    EXPECT_EQ(describe(e).line_text, "Refrain: A - B");
    // Upper-case songs by the studio's setting; voice modes of songs are reset in the element.
    state->config.studio_settings->upper_case_songs = 1;
    // The song texts are single-byte: 0xE9 is a small e with acute and 0xC9 its capital, so plain
    // ASCII upper-casing would not be enough. The prefix "Refrain: " keeps its own case.
    song(1, "caf\xe9", "b");
    write_field(e.title, "");
    // Play mode 4 gives a file the voice track picture, but a song may not keep it: the
    // description sets the field back to 0 in the element.
    e.element_properties.play_mode = 4;
    EXPECT_EQ(describe(e).line_text, "Refrain: CAF\xc9 - B");
    EXPECT_EQ(e.element_properties.play_mode, 0);
}

// The elements start with a name only. Describing finds the sub-type and writes it into the
// element, so it must run before the sub-type is checked. For the outputs the number in the name
// is the sub-type: ext3 gives 3.
TEST_F(Describe, EventSubTypeComesFromTheNameAndStays) {
    struct NameCase {
        const char* name;
        int sub_type;
        int icon;
    };
    const NameCase cases[] = {{"delay", 8, 3},
                              {"Time announcement", 16, 3},
                              {"Song announcement", 11, 9},
                              {"ext3", 3, 3},
                              {"something else", 254, 3}};
    for (const NameCase& c : cases) {
        playout_element e = make_element(5, c.name);
        const ElementDescription& d = describe(e);
        EXPECT_EQ(e.sub_type, c.sub_type) << c.name;
        EXPECT_EQ(d.icon, c.icon) << c.name;
    }
}

TEST_F(Describe, BreakPlaceholderTakesItsBreakByTime) {
    struct BreakCase {
        const char* name;
        int break_time;
        std::string line;
        int icon;
        std::uint32_t back;
        float end;
        int index;
    };
    // The first time matches break 1 from SetUp. At 9 * 3600 there is none, so the time is still
    // shown but the index becomes -1 and the length 0. A time of 0 counts as no time and also
    // loses the break picture.
    const BreakCase cases[] = {
        {"break found", 8 * 3600, "COMMERCIAL BREAK 08:00:00 Morning - Jingle A", 18, band, 180.0f, 1},
        {"no break at that time", 9 * 3600, "COMMERCIAL BREAK 09:00:00 ", 18, dark, 0.0f, -1},
        {"no break time", 0, "COMMERCIAL BREAK - No break", 3, dark, 0.0f, -1},
    };
    for (const BreakCase& c : cases) {
        playout_element e = make_element(5, "Commercial break");
        e.sub_type = 9;
        e.break_time = c.break_time;
        // The index, end, timer mode and title set here are stale values, each different from the
        // expected one. They show that the description overwrites them from the break, or clears
        // them when no break is found.
        e.break_index = 0;
        e.cue_points.end = 55;
        e.element_properties.timer_mode = 2;
        write_field(e.title, "old");
        const ElementDescription& d = describe(e);
        EXPECT_EQ(d.line_text, c.line) << c.name;
        EXPECT_EQ(d.icon, c.icon) << c.name;
        EXPECT_EQ(d.back_colour, c.back) << c.name;
        EXPECT_EQ(e.break_index, c.index) << c.name;
        // End, original length and duration must agree after the lookup: all 180 for the found
        // break, all 0 without one.
        EXPECT_EQ(e.cue_points.end, c.end) << c.name;
        EXPECT_EQ(e.cue_points.original_length, c.end) << c.name;
        EXPECT_EQ(e.duration, c.end) << c.name;
        EXPECT_EQ(e.element_properties.timer_mode, 0) << c.name;
        EXPECT_EQ(read_field(e.title), "") << c.name;
    }
}

TEST_F(Describe, NoDescriptionHoldsASemicolon) {
    // The hooks are replaced after SetUp so that text arriving from outside the element holds a
    // semicolon too, not only the stored fields.
    properties.text = [](const playout_element&) { return std::string("Fade;out"); };
    media.stream_text = [](const playout_element&) { return std::string("44.1;kHz"); };
    requests.genre = [](const playout_element&) { return std::string("Pop;Rock"); };
    texts.url_info = [](int) { return std::string("a;b"); };
    media.live = [](std::uint32_t) { return true; };
    media.source_name = [](const playout_element&) { return std::string("src;1"); };
    song_record& s = song(1, "Art;ist", "Ti;tle");
    write_field(s.genre1, "G;1");
    write_field(s.comment, "c;c");
    write_field(s.album, "al;bum");
    write_field(state->media.url_table[5].name, "Ra;dio");
    // Goes one past kind 13, the highest in the run of known numbers in the first table, so a kind
    // without a row there is covered as well. With seven sub-types that makes 14 * 7 = 98
    // elements.
    for (int kind = 1; kind <= 14; ++kind) {
        for (int sub : {0, 1, 9, 13, 15, 21, 22}) {
            playout_element e = make_element(static_cast<std::uint8_t>(kind), "C:\\a;b\\c;d.mp3", "x;y");
            write_field(e.title, "t;t");
            write_field(e.minilist_name, "m;l.mpl");
            e.sub_type = static_cast<std::uint8_t>(sub);
            e.song_index = 1;
            // Kind 9 reads URL entry 5, renamed "Ra;dio" above. The others get 7, the agenda entry
            // "News;Sport" that sub-type 15 of kind 5 shows.
            e.table_index = kind == 9 ? 5 : 7;
            // 0x200000 brings the minilist name into the information text and 0x20 adds the plus
            // mark to the line, so these additions are checked for semicolons as well.
            e.item_flags = 0x200000 | 0x20;
            const ElementDescription& d = describe(e);
            // Only the absence of the semicolon is checked, not what takes its place. Kind and
            // sub-type are printed to identify the failing combination.
            EXPECT_EQ(d.line_text.find(';'), std::string::npos) << kind << "/" << sub << ": " << d.line_text;
            EXPECT_EQ(d.info_text.find(';'), std::string::npos) << kind << "/" << sub << ": " << d.info_text;
        }
    }
}
