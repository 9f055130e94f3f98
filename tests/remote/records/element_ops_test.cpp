// The element operations, observed on the 972-byte images the lists, files and wire carry.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/records/element_ops.h"
#include "remote/records/record_bytes.h"
#include "support/test_support.h"

using namespace vorna;

namespace {

// "00 00 80 3F" -> bytes.
std::string hex(const std::string& text) {
    // Splitting at white space turns each word into one byte in the order written, so a number has
    // to be spelled low byte first: "FF 0F" stands for 0x0FFF.
    std::istringstream in(text);
    std::string out, byte;
    while (in >> byte) out.push_back(static_cast<char>(std::stoi(byte, nullptr, 16)));
    return out;
}

// Comparing whole images also catches a write to a byte that no single check names.
std::string image(const playout_element& e) { return record_bytes(e); }

// Gives every byte the same known value, so a byte that the tested operation skips, or touches by
// mistake, shows up in the image.
playout_element filled(unsigned char value) {
    playout_element e;
    std::memset(&e, value, sizeof e);
    return e;
}

// Copies the bytes in the machine's own order, which gives the low byte first on a little-endian
// host: 1 becomes 01 00 00 00.
std::string le32(std::int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

std::string le64(double v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}

class ElementOps : public test::AppFolderFixture {
protected:
    // The clock stands at 15:30 rather than midnight, so a date field that should hold only the
    // day would reveal a time of day left in it.
    ManualClock clock_{ole_from_civil(2026, 5, 14, 15, 30, 0)};
    // Has to be declared after clock_: members are constructed in order and destroyed in reverse,
    // so the clock exists for as long as this object refers to it.
    ScopedClock use_clock_{clock_};
    std::int32_t today_ = ole_day_from_civil(2026, 5, 14);

    // Reads the file anew at each call, so call it after the operations whose lines are to be
    // found.
    std::string log() { return test::read_text(debug_log_path()); }
};

}  // namespace

// The element starts with every byte at 0xFF and the expected image with every byte at zero, so
// only the non-zero defaults are listed below. A field that init_object forgot would still hold FF
// and fail the comparison.
TEST_F(ElementOps, InitObjectOverwritesEveryByteWithTheEmptyElement) {
    playout_element e = filled(0xFF);
    init_object(e);
    std::string expected(972, '\0');
    expected.replace(4, 8, le64(static_cast<double>(today_)));  // today at 00:00
    expected.replace(348, 4, hex("00 00 80 3F"));               // volume 1.0
    expected[364] = 5;                                          // stop point End
    // Low byte first this is 0x7FFFFFFF, which covers the 24 hour bits. The next two masks are
    // 0x007F with seven bits for the weekdays and 0x0FFF with twelve for the months.
    expected.replace(440, 4, hex("FF FF FF 7F"));               // every hour
    expected.replace(444, 2, hex("7F 00"));                     // every weekday
    expected.replace(446, 2, hex("FF 0F"));                     // every month
    expected.replace(448, 4, le32(today_));                     // from today, no last day
    expected.replace(664, 4, hex("FF FF FF FF"));               // no commercial break
    EXPECT_EQ(image(e), expected);
}

// Six fields of four bytes and two of one byte become zero, 26 bytes in all; the other 946 must
// keep 0xAB.
TEST_F(ElementOps, ResetObjectHandlesClearsOnlyTheRunTimeFields) {
    playout_element e = filled(0xAB);
    reset_object_handles(e);
    std::string expected(972, static_cast<char>(0xAB));
    for (auto [offset, width] :
         {std::pair{268, 4}, {280, 4}, {284, 4}, {324, 4}, {332, 4}, {340, 4}, {524, 1}, {970, 1}}) {
        expected.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(width),
                         std::string(static_cast<std::size_t>(width), '\0'));
    }
    EXPECT_EQ(image(e), expected);
}

namespace {

song_record make_song(const char* file, float start, float end, std::int32_t state = 0) {
    song_record s{};
    write_field(s.file_name, file);
    write_field(s.genre1, "POP");
    write_field(s.genre2, "ROCK");
    write_field(s.genre3, "80S");
    s.cue_points = cue_points{start, 12.0f, 20.0f, 60.0f, 170.0f, end, -1.5f, 200.0f};
    // The fraction .25 is 06:00, so a copy that lost the time of day would not equal 46000.25.
    s.scheduled_time = 46000.25;
    s.record_state = state;
    return s;
}

}  // namespace

TEST_F(ElementOps, ElementFromSongFillsASongElement) {
    // Songs are numbered from 1 and slot 0 holds none, so a count of 2 needs three slots.
    std::vector<song_record> songs(3);
    songs[2] = make_song("  Song Two.mp3 ", 2.5f, 182.5f);
    songs[2].hit_value = 3;
    songs[2].hit_end_day = today_;  // a hit through today
    playout_element e{};
    init_object(e);
    // A bit unrelated to the hit mark, set beforehand: the flags must go to 0x41 while the hit
    // runs and back to 0x40 after it, which shows that only bit 0 is changed.
    e.song_flags = 0x40;
    e.last_date = 1.0;
    element_from_song(2, e, 0, SongTableView{songs, 2});

    EXPECT_EQ(e.kind, element_kind::song);
    EXPECT_EQ(read_field(e.file_name), "Song Two.mp3");
    EXPECT_EQ(read_field(e.second_text), app_path("\\Download\\Songs\\").substr(0, 128));  // cut at the field
    EXPECT_EQ(std::memcmp(&e.cue_points, &songs[2].cue_points, sizeof(cue_points)), 0);
    // The duration is the End cue less the Start cue: 182.5 - 2.5 = 180.
    EXPECT_FLOAT_EQ(e.duration, 180.0f);
    EXPECT_FLOAT_EQ(e.element_properties.volume, 1.0f);
    EXPECT_EQ(e.song_index, 2);
    EXPECT_EQ(read_field(e.code_a1), "POP");
    EXPECT_EQ(read_field(e.code_a2), "ROCK");
    EXPECT_EQ(read_field(e.code_a3), "80S");
    EXPECT_EQ(e.song_flags, 0x41u);
    EXPECT_EQ(e.item_flags & item_flag::menu_made, item_flag::menu_made);
    EXPECT_EQ(e.last_date, 1.0);  // copy-date 0 leaves it

    // With the third argument at 1 the song's scheduled_time is copied to last_date, which the
    // call with 0 left at 1.0.
    element_from_song(2, e, 1, SongTableView{songs, 2});
    EXPECT_EQ(e.last_date, 46000.25);

    songs[2].hit_end_day = today_ - 1;  // the hit ended yesterday: the mark is cleared
    element_from_song(2, e, 0, SongTableView{songs, 2});
    EXPECT_EQ(e.song_flags, 0x40u);
}

TEST_F(ElementOps, ElementFromSongIgnoresIndexesOutsideTheArchive) {
    std::vector<song_record> songs(3);
    songs[1] = make_song("a.mp3", 0, 10);
    songs[2] = make_song("b.mp3", 0, 10);
    struct Case {
        std::int32_t index;
        std::int32_t count;
    };
    // Each pair fails at a different limit. 0 and -1 lie below the first song, 3 is above the
    // count of 2, and 2 lies in the table but above the count of 1. 5 passes the count of 9 and is
    // stopped only by the table's three slots.
    for (Case c : {Case{0, 2}, Case{-1, 2}, Case{3, 2}, Case{2, 1}, Case{5, 9}}) {
        playout_element e = filled(0x11);
        const std::string before = image(e);
        element_from_song(c.index, e, 1, SongTableView{songs, c.count});
        EXPECT_EQ(image(e), before) << "index " << c.index << " count " << c.count;
    }
    // A count beyond the table is a fault of the caller: logged, never read past the table.
    EXPECT_NE(log().find("Error on element_from_song song index 5 outside the song table"),
              std::string::npos);
}

TEST_F(ElementOps, DammicanzonedaoggettoFindsTheFirstLiveSongByFileName) {
    std::vector<song_record> songs(5);
    songs[1] = make_song("Intro.mp3", 0, 10, -1);  // a temporary record is skipped
    songs[2] = make_song("other.mp3", 0, 10);
    songs[3] = make_song("intro.MP3", 1, 11);
    songs[4] = make_song("INTRO.mp3", 2, 12);
    // The search ignores case and outer blanks and takes the lowest match. Slot 1 matches but is
    // temporary, slot 2 has another name, so slot 3 wins over slot 4, which matches too.
    const SongTableView view{songs, 4};

    playout_element e{};
    init_object(e);
    e.kind = element_kind::media_file;
    write_field(e.file_name, "  iNtRo.Mp3 ");
    dammicanzonedaoggetto(e, 0, view);
    EXPECT_EQ(e.kind, element_kind::song);
    EXPECT_EQ(e.song_index, 3);

    // A blank name must find nothing, although slot 0 is a zeroed record whose own file name is
    // empty. Without a match the whole element stays as it was, its kind included.
    for (const char* name : {"", "   ", "missing.mp3"}) {
        playout_element f{};
        init_object(f);
        f.kind = element_kind::media_file;
        write_field(f.file_name, name);
        const std::string before = image(f);
        dammicanzonedaoggetto(f, 0, view);
        EXPECT_EQ(image(f), before) << "'" << name << "'";
    }
}

TEST(ElementOpsOverlay, ApplyDefaultOverlayVolume) {
    struct Case {
        std::uint8_t kind, mode;
        float volume;
        float want_volume;
        bool points_reset;
    };
    // Modes 3, 4, 5, 7 and 8 reset the start and stop points for each kind tried; 0, 2 and 6
    // change nothing. The default volume goes only to kind 4, and only where the volume is 0 or 1,
    // so a chosen 0.5 is kept.
    const Case cases[] = {
        {4, 3, 1.0f, 0.7f, true},  {4, 4, 0.0f, 0.7f, true},  {4, 5, 0.5f, 0.5f, true},
        {4, 7, 1.0f, 0.7f, true},  {4, 8, 1.0f, 0.7f, true},  {4, 2, 1.0f, 1.0f, false},
        {4, 0, 0.0f, 0.0f, false}, {4, 6, 1.0f, 1.0f, false}, {3, 4, 1.0f, 1.0f, true},
        {5, 3, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        playout_element e{};
        e.kind = c.kind;
        e.element_properties.play_mode = c.mode;
        e.element_properties.volume = c.volume;
        // Start 2 and stop 3 differ from the reset values 0 and 5, so a reset cannot go unnoticed.
        e.element_properties.start_mode = 2;
        e.element_properties.stop_mode = 3;
        apply_default_overlay_volume(e, 0.7f);
        const std::string where = "kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(e.element_properties.volume, c.want_volume) << where;
        EXPECT_EQ(e.element_properties.start_mode, c.points_reset ? 0 : 2) << where;
        EXPECT_EQ(e.element_properties.stop_mode, c.points_reset ? 5 : 3) << where;
    }
}

TEST_F(ElementOps, ClearObjectClipboardResetsSlotsUpTo512) {
    playout_element blank{};
    init_object(blank);
    // One slot more than the operation may reach: indexes 0 to 512 are reset, and slot 513 must
    // keep its 0x5A bytes. A shorter clipboard is reset up to its own end.
    std::vector<playout_element> clipboard(514, filled(0x5A));
    clear_object_clipboard(clipboard, blank);
    for (std::size_t i = 0; i <= 512; ++i) ASSERT_EQ(image(clipboard[i]), image(blank)) << i;
    EXPECT_EQ(image(clipboard[513]), image(filled(0x5A)));

    std::vector<playout_element> spot_clipboard(40, filled(0x5A));  // the spot program's 40 slots
    clear_object_clipboard(spot_clipboard, blank);
    for (const playout_element& e : spot_clipboard) EXPECT_EQ(image(e), image(blank));
}

// With five songs, 1 to 5 are kept, and an index below or above that range becomes 0, the value
// for no song.
TEST(ElementOpsSongIndex, CheckObjectSongIndex) {
    for (auto [index, want] : {std::pair{-1, 0}, {0, 0}, {1, 1}, {5, 5}, {6, 0}, {20481, 0}}) {
        playout_element e{};
        e.song_index = index;
        check_object_song_index(e, 5);
        EXPECT_EQ(e.song_index, want) << index;
    }
}

TEST(ElementOpsEventCode, EventCodeOfName) {
    LanguageTexts texts;
    // The blanks around the text are ignored, or the bare name "ritornello" would not match it.
    texts.set(234, " Ritornello ");
    texts.set(155, "Spot ");  // capitals in the language file still match
    texts.set(808, "Annuncio");
    texts.set(412, "Annuncio canzone");
    texts.set(169, "Stop");
    texts.set(363, "URL");
    texts.set(480, "Agenda");
    texts.set(115, "Ora");
    texts.set(58, "Data");
    struct Case {
        const char* name;
        std::int32_t code;
    };
    // Several names fit more than one rule, and the more specific one must win: "reload
    // ritornello" is 7 although it contains the refrain's word, and "annuncio canzone" is 11, not
    // 10. "spot" and "ora" match anywhere in a name, but "delay" must be the whole name, so
    // "delay2" falls to 254, the code for no match.
    const Case cases[] = {
        {"ext3", 3},
        {"ext1", 1},
        {"ext", 0},
        {"extx", 0},
        {"refrain", 6},
        {"ritornello", 6},
        {"  RITORNELLO ", 6},
        {"reload ritornello", 7},
        {"delay", 8},
        {"delay2", 254},
        {"spot 12:00", 9},
        {"the spot", 9},
        {"annuncio", 10},
        {"annuncio canzone", 11},
        {"vorna live stream", 12},
        {"stop url", 14},
        {"agenda", 15},
        {"l'ora esatta", 16},
        {"la data", 17},
        {"something else", 254},
        {"", 254},
    };
    for (const Case& c : cases) EXPECT_EQ(event_code_of_name(c.name, texts), c.code) << "'" << c.name << "'";
}

TEST(ElementOpsEventCode, EmptyLanguageTextsMatchNothing) {
    // With no language file loaded every text is empty: no name may become a refrain or a break.
    const LanguageTexts none;
    // An empty text is found inside every string, so a plain search would match all of these
    // names; empty texts have to be left out of the comparison.
    for (const char* name : {"", "news", "reload ", " "})
        EXPECT_EQ(event_code_of_name(name, none), 254) << name;
    // These two names are recognised without the language file, so they keep their codes when no
    // texts are loaded.
    EXPECT_EQ(event_code_of_name("refrain", none), 6);
    EXPECT_EQ(event_code_of_name("vorna live stream", none), 12);
}

TEST(ElementOpsMediaNames, VornasAndM3uExtensions) {
    struct Case {
        const char* name;
        bool vornas, m3u;
    };
    // The extension counts only at the very end of the trimmed name, dot included and in either
    // case. A folder called x.vornas, the bare word "vornas" and the longer .m3u8 therefore do not
    // match.
    const Case cases[] = {
        {"song.vornas", true, false},
        {" C:\\Media\\Song.VORNAS  ", true, false},
        {"song.vornas.mp3", false, false},
        {"vornas", false, false},
        {"C:\\x.vornas\\file", false, false},
        {"list.m3u", false, true},
        {"C:\\Lists\\LIST.M3U", false, true},
        {"list.m3u8", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        playout_element e{};
        write_field(e.file_name, c.name);
        EXPECT_EQ(is_vornas_object(e), c.vornas) << c.name;
        EXPECT_EQ(is_m3u_file(c.name), c.m3u) << c.name;
    }
}

TEST_F(ElementOps, ShortBuffersAndOutsideIndexesGiveADefinedResultAndALogLine) {
    playout_element e = filled(0x33);
    const std::string before = image(e);
    // One byte short is refused before anything is written, so the element keeps its old image. A
    // longer buffer is accepted, and the 8 bytes beyond 972 are ignored.
    EXPECT_FALSE(record_from_bytes(std::string(971, '\0'), e, "CMD_ELEMENT"));
    EXPECT_EQ(image(e), before);
    EXPECT_TRUE(record_from_bytes(std::string(980, '\x01'), e, "CMD_ELEMENT"));
    EXPECT_EQ(image(e), std::string(972, '\x01'));

    std::vector<int> table(5);
    EXPECT_EQ(table_entry(std::span<int>(table), 5, "holiday table"), nullptr);
    EXPECT_EQ(table_entry(std::span<int>(table), -1, "holiday table"), nullptr);
    // The last valid index of five entries is 4, and the result points into the table itself, not
    // to a copy.
    EXPECT_EQ(table_entry(std::span<int>(table), 4, "holiday table"), &table[4]);

    const std::string text = log();
    EXPECT_NE(text.find("Short record CMD_ELEMENT: 971 of 972 bytes"), std::string::npos);
    EXPECT_NE(text.find("Index 5 outside holiday table 0..4"), std::string::npos);
    EXPECT_NE(text.find("Index -1 outside holiday table 0..4"), std::string::npos);
}

TEST(ElementOpsColour, FourBlanksReadAsNoColour) {
    playout_element e{};
    // Four blanks read as the number 0x20202020, which would pass for a colour if element_colour
    // did not turn it into 0. Other values, such as 0x00FF8040 below, come back unchanged.
    std::memcpy(reinterpret_cast<char*>(&e) + 964, "    ", 4);
    EXPECT_EQ(element_colour(e), 0);
    e.colour = 0x00FF8040;
    EXPECT_EQ(element_colour(e), 0x00FF8040);
}
