// Playlist, minilist, group and m3u files, observed as the bytes on disk and the elements in the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "platform/core/app_folder.h"
#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "remote/records/element_ops.h"

using namespace vorna;

namespace {

// A literal passed here ends at its first zero byte, so it suits only short images without zeros.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Overwrites the version at the very start and leaves the length and all later bytes alone, so a
// refusal can only be due to the version.
std::vector<std::uint8_t> with_version(std::vector<std::uint8_t> bytes, float version) {
    const auto v = version_bytes(version);
    std::copy(v.begin(), v.end(), bytes.begin());
    return bytes;
}

// Compares all bytes, not just the visible values: text left behind a terminator or a differing
// unused field makes two records unequal. An expected element must therefore be built exactly as
// reading leaves it.
bool same_record(const playout_element& a, const playout_element& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The helpers build elements, put them in a list and write list files. The tests then save or load
// through files and compare the bytes on disk, the list positions and what the fakes recorded.
// Lists are numbered 0 for the player, 1 for the edit list and 2 for the live list, and positions
// run from 1 to 512.
class PlaylistFilesTest : public test::FilesFixture {
protected:
    playlist_header& header(int list = 1) {
        return state->lists.playlist_headers[static_cast<std::size_t>(list)];
    }
    // Returns a reference, so tests both read and write list elements through it. A list number
    // other than 0 or 1 means the live list.
    playout_element& place(int list, int p) {
        auto& l = list == 0   ? state->lists.player_list
                  : list == 1 ? state->lists.edit_list
                              : state->lists.live_list;
        return l[static_cast<std::size_t>(p)];
    }
    // Looks at all 512 positions and does not stop at a gap, so the count alone does not show that
    // the elements stand next to each other.
    int filled(int list) {
        int n = 0;
        for (int p = 1; p <= 512; ++p) n += place(list, p).kind != element_kind::empty ? 1 : 0;
        return n;
    }
    // Fills the header of list 1 only, the one that save_playlist_file writes from. The options
    // 0x9 appear as "9" in the second header line.
    void name_playlist(const std::string& name, const std::string& title = "Morning") {
        write_field(header().playlist_name, name);
        write_field(header().playlist_title, title);
        write_field(header().playlist_subtitle, "Weekdays");
        header().playlist_options = 0x9;
    }
    // A minilist file of the playlist folder with a stored length and elements.
    void write_minilist(const std::string& name, std::int32_t length,
                        const std::vector<playout_element>& elements) {
        // The name also serves as the title in the header.
        test::write_bytes(playlist_folder() + name, playlist_file_bytes(name, "", 0, length, elements));
    }
    // Elements of every kind 1..11, in the form reading them leaves them in.
    std::vector<playout_element> every_kind() {
        // Besides building the elements, this sets up what reading them back depends on: the
        // minilist file, archive song 3, a break and URL entry 5. It must run before the playlist
        // is loaded.
        std::vector<playout_element> v;
        playout_element genre = element(element_kind::genre_request);
        write_field(genre.code_a1, "POP");
        v.push_back(genre);

        // The stored length of 120 matches the length given to the element below; any other value
        // would make the reloaded record differ.
        write_minilist("news.mpl", 120, {element(element_kind::media_file, "n.mp3")});
        playout_element mini = element(element_kind::minilist, "news.mpl");
        mini.cue_points.end = mini.cue_points.original_length = mini.duration = 120.0f;
        v.push_back(mini);

        // The element repeats the cue points and length of the archive song, since reading a song
        // takes them from the archive again.
        const song_record& s = song(3, "hit.mp3", 200.0f);
        playout_element hit = element(element_kind::song, "hit.mp3");
        hit.song_index = 3;
        hit.cue_points = s.cue_points;
        hit.duration = 200.0f;
        hit.item_flags = item_flag::menu_made;
        v.push_back(hit);

        playout_element file = element(element_kind::media_file, "jingle.wav");
        file.colour = 0x112233;
        file.duration = 7.5f;
        v.push_back(file);

        playout_element delay = element(element_kind::event, "delay");
        delay.sub_type = event_code::delay;
        delay.duration = 5.0f;
        v.push_back(delay);

        // 39600 seconds are 11:00, as in the element's name, and the two items of 300 and 30 give
        // the 330 set below.
        add_break(39600, "Morning break", "Jingle A", {300.0f, 30.0f});
        playout_element brk = element(element_kind::event, "Commercial break 11:00");
        brk.sub_type = event_code::commercial_break;
        brk.break_time = 39600;
        brk.break_index = 1;
        write_field(brk.title, "Morning break - Jingle A");
        brk.cue_points.end = brk.cue_points.original_length = brk.duration = 330.0f;
        v.push_back(brk);

        playout_element random = element(element_kind::random_file);
        write_field(random.code_a1, "ROCK");
        // Marks the codes as already standing in their own fields, the state in which reading
        // leaves an older request too.
        random.codes_moved = 1;
        // 42 is what the fixture's draw answers for a random file.
        random.cue_points.end = random.cue_points.original_length = random.duration = 42.0f;
        v.push_back(random);

        v.push_back(element(element_kind::studio_kind_7, "studio seven"));
        v.push_back(element(element_kind::any_file, "promo.mp3", "C:\\Promo\\"));

        // Reading a stream takes address and bitrate from the table entry it points to, so entry 5
        // and the element must agree.
        url_entry& u = state->media.url_table[5];
        write_field(u.address, "http://radio.example/live");
        u.channel_type = 0x10005;
        u.bitrate = 128;
        playout_element url = element(element_kind::stream, "http://radio.example/live");
        url.table_index = 5;
        url.channel_type = 0x10005;
        url.bitrate = 128;
        v.push_back(url);

        v.push_back(element(element_kind::video_site, "shown as text"));
        v.push_back(element(element_kind::speech, "voice.wav", "C:\\Voice\\"));
        return v;
    }
    void put(int list, const std::vector<playout_element>& elements) {
        // Clears all 512 positions first, so nothing of a longer earlier list stays behind. An
        // empty vector therefore empties the list.
        for (int p = 1; p <= 512; ++p) place(list, p) = state->lists.element_template[0];
        for (std::size_t i = 0; i < elements.size(); ++i) place(list, static_cast<int>(i) + 1) = elements[i];
    }
};

TEST_F(PlaylistFilesTest, PlaylistOfEveryKindSavesAndReloadsByteIdentical) {
    // The saved total comes from this port, so the third header line reads 3600. SetUp hands no
    // times to files, hence the new PlaylistFiles below.
    times.seconds = [](int) { return 3600; };
    PlaylistFileParts parts{draw, statistics, studio};
    parts.times = &times;
    files = std::make_unique<PlaylistFiles>(PlaylistTables::of(*state), *breaks, file_ports(), parts);
    std::vector<int> scheduled;  // the kind of each element the song statistics were told of
    // Other calls may come with another mode; only mode 1 is collected here.
    statistics.counted = [&](const playout_element& e, std::int32_t mode) {
        if (mode == 1) scheduled.push_back(e.kind);
    };
    const std::vector<playout_element> elements = every_kind();
    put(1, elements);
    name_playlist("0812-test_Morning.vornap");

    ASSERT_TRUE(files->save_playlist_file({}));
    const std::string path = playlist_folder() + "0812-test_Morning.vornap";
    const auto first = test::read_bytes(path);
    const std::string head = std::string("\xC3\xF5\x0C\x41") + "\"Morning\",\"Weekdays\"\r\n9\r\n3600\r\n";
    // A record takes 972 bytes. The header has 35 bytes and there are twelve elements, so the file
    // is 35 + 12 * 972 = 11699 bytes long.
    ASSERT_EQ(first.size(), head.size() + elements.size() * 972);
    EXPECT_EQ(std::string(first.begin(), first.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(read_field(header().saved_name), "0812-test_Morning.vornap");
    EXPECT_EQ(offers, std::vector<std::string>{"0812-test_Morning.vornap:2"});
    // Of the twelve elements only the archive song is reported, not the media files or the other
    // kinds.
    EXPECT_EQ(scheduled, std::vector<int>{element_kind::song}) << "the saved playlist's songs are scheduled";

    // Empties the list and the title, so what is compared below must have come from the file.
    put(1, {});
    write_field(header().playlist_title, "");
    ASSERT_EQ(files->load_playlist_file(1, "", "0812-test_Morning.vornap"),
              static_cast<int>(elements.size()));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_TRUE(same_record(place(1, static_cast<int>(i) + 1), elements[i]))
            << "kind " << int(elements[i].kind);
    }
    EXPECT_EQ(read_field(header().playlist_title), "Morning");
    EXPECT_EQ(read_field(header().playlist_subtitle), "Weekdays");
    EXPECT_EQ(header().playlist_options, 0x9);

    // Saving what was just loaded must give the same bytes, so neither reading nor writing may
    // alter a record on the way.
    ASSERT_TRUE(files->save_playlist_file({}));
    EXPECT_EQ(test::read_bytes(path), first);
}

// 512 elements is the exact limit. With 600 records the first 512 are kept and the other 88 are
// counted in the log.
TEST_F(PlaylistFilesTest, AFullListSurvivesAndRecordsBeyondItAreLogged) {
    struct Case {
        int records;
        int kept;
    } cases[] = {{512, 512}, {600, 512}};
    for (const Case& c : cases) {
        std::vector<playout_element> elements;
        for (int i = 1; i <= c.records; ++i) {
            elements.push_back(element(element_kind::media_file, "f" + std::to_string(i) + ".mp3"));
        }
        test::write_bytes(playlist_folder() + "big.vornap", playlist_file_bytes("Big", "", 1, 0, elements));
        ASSERT_EQ(files->load_playlist_file(1, "", "big.vornap"), c.kept) << c.records;
        EXPECT_EQ(filled(1), c.kept);
        // Index 511 is f512.mp3, the last element that fits, so the final position is really used.
        EXPECT_TRUE(same_record(place(1, 512), elements[511]));
        if (c.records > c.kept) {
            EXPECT_NE(log().find("holds more than 512 elements: 88 not read"), std::string::npos);
        } else {
            // With no record dropped, saving again must reproduce the file byte for byte.
            const auto before = test::read_bytes(playlist_folder() + "big.vornap");
            ASSERT_TRUE(files->save_playlist_file({}));
            EXPECT_EQ(test::read_bytes(playlist_folder() + "big.vornap"), before);
        }
    }
}

// Both limits are included. Each version is tried on a playlist and on a group, since both file
// types start with it.
TEST_F(PlaylistFilesTest, OnlyVersionsFrom835To881AreRead) {
    struct Case {
        float version;
        bool read;
    } cases[] = {{8.34f, false}, {8.35f, true}, {8.81f, true}, {8.82f, false}};
    const playout_element marker = element(element_kind::media_file, "before.mp3");
    const playout_element inside = element(element_kind::media_file, "inside.mp3");
    const std::array<std::uint8_t, kGroupReservedBytes> reserved{};
    for (const Case& c : cases) {
        wrong_versions.clear();
        // The markers show that a refused file leaves the list as it was, rather than emptying it
        // before the version is checked.
        put(1, {marker});
        put(2, {marker});
        write_field(header().playlist_title, "Before");
        test::write_bytes(
            playlist_folder() + "v.vornap",
            with_version(playlist_file_bytes("After", "", 1, 0, std::vector{inside}), c.version));
        test::write_bytes(group_folder() + "v.grp",
                          with_version(group_file_bytes(reserved, std::vector{inside}), c.version));

        // A refusal is an empty optional, which differs from a loaded list with 0 elements.
        EXPECT_EQ(files->load_playlist_file(1, "", "v.vornap").has_value(), c.read) << c.version;
        EXPECT_EQ(files->load_live_group("v").has_value(), c.read) << c.version;
        const std::string expected = c.read ? "inside.mp3" : "before.mp3";
        EXPECT_EQ(read_field(place(1, 1).file_name), expected);
        EXPECT_EQ(read_field(place(2, 1).file_name), expected);
        EXPECT_EQ(read_field(header().playlist_title), c.read ? "After" : "Before");
        // Each refused file is reported once: one for the playlist and one for the group.
        EXPECT_EQ(wrong_versions.size(), c.read ? 0u : 2u);
    }
}

TEST_F(PlaylistFilesTest, HeaderLinesKeepTheRecordsInPlace) {
    // A title with double quotes and a line break still gives three header lines.
    const std::vector<playout_element> two = {element(element_kind::media_file, "a.mp3"),
                                              element(element_kind::media_file, "b.mp3")};
    // Double quotes turn into single ones and the line break is dropped. Left as they were, they
    // would end the quoted title early or add a line, and the records would be looked for at the
    // wrong place.
    const auto bytes = playlist_file_bytes("Rock \"n\"\r\nRoll", "", 1, 75, two);
    const std::string head = std::string("\xC3\xF5\x0C\x41") + "\"Rock 'n'Roll\",\"\"\r\n1\r\n75\r\n";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    const auto image = parse_playlist_image(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->title, "Rock 'n'Roll");
    EXPECT_EQ(image->total_seconds, 75);
    EXPECT_EQ(image->record_count, 2u);
    // A header number out of range counts as 0, with a log line.
    std::vector<std::uint8_t> huge = bytes;
    const std::string total = "\r\n75\r\n";
    // The search finds the line break in front of 75; adding 2 steps over it to the digit 7.
    const auto at = std::search(huge.begin(), huge.end(), total.begin(), total.end()) - huge.begin() + 2;
    huge[static_cast<std::size_t>(at)] = '9';
    huge[static_cast<std::size_t>(at) + 1] = 'E';
    // 75 has become 9E and now grows to 9E99. The file is two bytes longer, so the two records are
    // found only if their start follows from the header lines and not from a fixed offset.
    huge.insert(huge.begin() + at + 2, {'9', '9'});
    const auto huge_image = parse_playlist_image(huge);
    ASSERT_TRUE(huge_image);
    EXPECT_EQ(huge_image->total_seconds, 0);
    EXPECT_EQ(huge_image->record_count, 2u);
    EXPECT_NE(log().find("Playlist file: number out of range, taken as 0: 9E99"), std::string::npos);

    // A file cut inside its third record gives two elements; one without its header lines none.
    auto cut = playlist_file_bytes("Cut", "", 1, 0, std::vector{two[0], two[1], two[0]});
    // The third record keeps 972 - 472 = 500 bytes, the number expected in the log.
    cut.resize(cut.size() - 472);
    test::write_bytes(playlist_folder() + "cut.vornap", cut);
    EXPECT_EQ(files->load_playlist_file(1, "", "cut.vornap"), 2);
    EXPECT_NE(log().find("ends inside a record: 500 bytes ignored"), std::string::npos);

    // An element that must still be there after the failed load below.
    put(1, {two[1]});
    test::write_bytes(playlist_folder() + "short.vornap", bytes_of("\xC3\xF5\x0C\x41\"Title\""));
    // No line break follows the title, so the header is incomplete. The load fails instead of
    // giving an empty list.
    EXPECT_FALSE(files->load_playlist_file(1, "", "short.vornap"));
    EXPECT_EQ(read_field(place(1, 1).file_name), "b.mp3");
    // The messages are not cleared in this test, so a count of 1 also shows that the cut file
    // above was only logged and not shown to the user.
    ASSERT_EQ(messages.size(), 1u);
    // Checks only how the message starts, so the wording after the title stays free.
    EXPECT_EQ(messages[0].rfind("Playlist|", 0), 0u);
}

TEST_F(PlaylistFilesTest, ReadingRepairsEachKindForThisMachine) {
    add_break(39600, "Morning break", "Jingle A", {300.0f, 30.0f});
    // Set on the first item of the break just added. The break element is expected to take over
    // this 7.
    state->breaks.sequence_table[1].slots[1].element_properties.timer_mode = 7;
    song(4, "Found Song.mp3", 180.0f);
    // make changes a blank element before it is written, and check looks at what was read. A
    // result of -1 means an element was read, 0 that the record was skipped.
    struct Case {
        const char* name;
        std::function<void(playout_element&)> make;
        int result;
        std::function<void(const playout_element&)> check;
    };
    const std::vector<Case> cases = {
        {"empty and studio kinds 12 are skipped", [](playout_element& e) { e.kind = 12; }, 0, {}},
        {"song no longer in the archive plays as its file",
         [](playout_element& e) {
             e.kind = element_kind::song;
             write_field(e.file_name, "gone.mp3");
             write_field(e.second_text, "C:\\Songs\\");
             write_field(e.title, "Gone");
             // Index 4 is a real song under another name. The saved index alone must not turn
             // gone.mp3 into that song.
             e.song_index = 4;
         },
         -1,
         [this](const playout_element& e) {
             // The element stays playable as a plain file, but loses the song's index, title and
             // folder.
             EXPECT_EQ(e.kind, element_kind::media_file);
             EXPECT_EQ(e.song_index, 0);
             EXPECT_EQ(read_field(e.title), "");
             EXPECT_EQ(read_field(e.second_text), "");
             EXPECT_EQ(opened.back(), "gone.mp3:13");
         }},
        {"song found by its name under another index",
         [](playout_element& e) {
             e.kind = element_kind::song;
             // Folder and letter case differ from the archive's name, and index 9 is stale; the
             // bare file name still leads to song 4.
             write_field(e.file_name, "C:\\Other\\found song.MP3");
             e.song_index = 9;
         },
         -1,
         [this](const playout_element& e) {
             EXPECT_EQ(e.song_index, 4);
             EXPECT_EQ(e.cue_points.end, 180.0f);
             // A matched song gets its cue points from the archive, so no media is opened for it.
             EXPECT_TRUE(opened.empty());
         }},
        {"event named delay gets code 8, colour of four blanks reads 0, volume 0 reads 1",
         [](playout_element& e) {
             e.kind = element_kind::event;
             // Blanks around the name and the letter case do not matter when the event is
             // recognised.
             write_field(e.file_name, " Delay ");
             e.colour = 0x20202020;
             e.element_properties.volume = 0.0f;
             // This flag, the cue end and the stream below belong to an earlier run and must come
             // back as 0.
             e.item_flags = 0x4000;
             e.cue_points.end = 9.0f;
             e.stream = 77;
         },
         -1,
         [](const playout_element& e) {
             EXPECT_EQ(e.sub_type, event_code::delay);
             EXPECT_EQ(e.colour, 0);
             EXPECT_EQ(e.element_properties.volume, 1.0f);
             EXPECT_EQ(e.item_flags, 0u);
             EXPECT_EQ(e.cue_points.end, 0.0f);
             EXPECT_EQ(e.stream, 0u);
         }},
        {"commercial break found by its time",
         [](playout_element& e) {
             e.kind = element_kind::event;
             e.sub_type = event_code::commercial_break;
             e.break_time = 39600;
             // A wrong index on purpose: the time of day decides, and reading corrects the index
             // to 1.
             e.break_index = 3;
         },
         -1,
         [](const playout_element& e) {
             EXPECT_EQ(e.break_index, 1);
             EXPECT_EQ(read_field(e.title), "Morning break - Jingle A");
             EXPECT_EQ(e.element_properties.timer_mode, 7);
             EXPECT_EQ(e.duration, 330.0f);
             EXPECT_EQ(e.cue_points.original_length, 330.0f);
         }},
        {"commercial break at a time no break has",
         [](playout_element& e) {
             e.kind = element_kind::event;
             e.sub_type = event_code::commercial_break;
             // No break was added at this time. The index then becomes -1 and the old title is
             // cleared, so the element does not show a break that is gone.
             e.break_time = 0;
             write_field(e.title, "Old");
         },
         -1,
         [](const playout_element& e) {
             EXPECT_EQ(e.break_index, -1);
             EXPECT_EQ(read_field(e.title), "");
         }},
        {"studio's random file event becomes a random-file request",
         [](playout_element& e) {
             e.kind = element_kind::event;
             e.sub_type = event_code::studio_random_file;
         },
         -1, [](const playout_element& e) { EXPECT_EQ(e.kind, element_kind::random_file); }},
        {"older random-file request moves its codes out of the file name",
         [](playout_element& e) {
             e.kind = element_kind::random_file;
             // The codes stand in columns of ten characters: POP and seven blanks, then ROCK from
             // the eleventh on.
             write_field(e.file_name, "POP       ROCK");
         },
         -1,
         [](const playout_element& e) {
             EXPECT_EQ(read_field(e.code_a1), "POP");
             EXPECT_EQ(read_field(e.code_a2), "ROCK");
             EXPECT_EQ(e.codes_moved, 1);
             EXPECT_EQ(read_field(e.file_name), "");
             EXPECT_EQ(e.duration, 42.0f);
         }},
        {"stream takes its address from the URL table",
         [this](playout_element& e) {
             // make runs before the record is read, so the table already holds the new address by
             // then.
             write_field(state->media.url_table[9].address, "https://example.org/stream");
             state->media.url_table[9].bitrate = 64;
             e.kind = element_kind::stream;
             write_field(e.file_name, "http://old.example");
             write_field(e.title, "Old title");
             e.table_index = 9;
         },
         -1,
         [](const playout_element& e) {
             EXPECT_EQ(read_field(e.file_name), "https://example.org/stream");
             EXPECT_EQ(e.bitrate, 64);
             EXPECT_EQ(read_field(e.title), "");
         }},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the checks on opened see only the requests of their own
        // record.
        opened.clear();
        playout_element e = element(element_kind::empty);
        // An old date, which reading must replace by today's in each record it accepts.
        e.item_date = 40000;
        c.make(e);
        const auto image = playlist_file_bytes("T", "", 1, 0, std::vector{e});
        // The reader starts behind the header lines, at the offset the parser found for this
        // image.
        ListRecordReader reader(image, parse_playlist_image(image)->records_offset);
        playout_element read;
        EXPECT_EQ(files->leggi_playlist(reader, read), c.result) << c.name;
        if (!c.check) continue;
        const double item_date = read.item_date;  // a packed field: compared through a copy
        EXPECT_EQ(item_date, today()) << c.name;
        // The checks run inside lambdas, so a failure would not tell which case it belongs to
        // without this.
        SCOPED_TRACE(c.name);
        c.check(read);
    }
}

TEST_F(PlaylistFilesTest, SongsAreFoundByNameThroughTheArchiveAsItChangesBetweenReads) {
    song(4, "Found Song.mp3", 180.0f);
    // Writes a one-song playlist in memory and reads it back. Gives the index of the song found,
    // or 0 when the element came back as a plain file.
    const auto read_song = [&](int stale_index) {
        playout_element e = element(element_kind::song);
        write_field(e.file_name, "C:\\Other\\found song.MP3");
        e.song_index = stale_index;
        const auto image = playlist_file_bytes("T", "", 1, 0, std::vector{e});
        ListRecordReader reader(image, parse_playlist_image(image)->records_offset);
        playout_element read;
        files->leggi_playlist(reader, read);
        return read.kind == element_kind::song ? read.song_index : 0;
    };
    EXPECT_EQ(read_song(9), 4);
    EXPECT_EQ(read_song(9), 4);  // the second read uses the same lookup
    // The song moves: the archive's writers say so, and the next read finds it at its new place.
    song(4, "Other.mp3", 100.0f);
    song(7, "Found Song.mp3", 180.0f);
    EXPECT_EQ(read_song(9), 7);
    // A name changed behind the writers is never matched through the old lookup.
    write_field(state->archive.songs[7].file_name, "Renamed.mp3");
    EXPECT_EQ(read_song(9), 0);
}

// Comment lines, the blank line and notes.txt give no element, which leaves two files and two
// streams in the order of the text.
TEST_F(PlaylistFilesTest, M3uListGivesFileAndStreamElements) {
    test::write_text(
        playlist_folder() + "mix.m3u",
        "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\n/music/Artist - Title.mp3\r\nhttp://radio.example/a\r\n"
        "HTTPS://radio.example/b\r\nnotes.txt\r\n/music/jingle.vornas\r\n\r\n");
    // The load must replace this title by the file's name without its extension.
    write_field(header().playlist_title, "Old");
    ASSERT_EQ(files->load_playlist_file(1, "", "mix.m3u"), 4)
        << "an extension longer than four letters counts whole";
    EXPECT_EQ(place(1, 1).kind, element_kind::media_file);
    EXPECT_EQ(read_field(place(1, 1).second_text), "/music/");
    EXPECT_EQ(read_field(place(1, 1).file_name), "Artist - Title.mp3");
    // Only the two files are opened, with options 1; the streams are not. The address prefix is
    // recognised in either letter case.
    EXPECT_EQ(opened, (std::vector<std::string>{"Artist - Title.mp3:1", "jingle.vornas:1"}));
    EXPECT_EQ(place(1, 2).kind, element_kind::stream);
    EXPECT_EQ(read_field(place(1, 2).file_name), "http://radio.example/a");
    EXPECT_EQ(place(1, 3).kind, element_kind::stream);
    EXPECT_EQ(read_field(place(1, 3).file_name), "HTTPS://radio.example/b");
    EXPECT_EQ(read_field(place(1, 4).file_name), "jingle.vornas");
    EXPECT_EQ(place(1, 5).kind, element_kind::empty);
    EXPECT_EQ(read_field(header().playlist_title), "mix");

    // UTF-8 text (".m3u8", or a byte-order mark) arrives in the ANSI code page; an archive song is matched.
    song(2, "Caf\xE9.mp3", 100.0f);
    test::write_text(playlist_folder() + "utf.m3u8", "C:\\Music\\Caf\xC3\xA9.mp3\n");
    // This name lacks the "8", so only the mark tells that the text is UTF-8. The literal is split
    // because the C of the path is a hex digit and would otherwise join the last escape.
    test::write_text(playlist_folder() + "bom.m3u",
                     "\xEF\xBB\xBF"
                     "C:\\Music\\Caf\xC3\xA9.mp3\n");
    for (const char* name : {"utf.m3u8", "bom.m3u"}) {
        ASSERT_EQ(files->load_playlist_file(1, "", name), 1) << name;
        EXPECT_EQ(place(1, 1).kind, element_kind::song) << name;
        EXPECT_EQ(place(1, 1).song_index, 2) << name;
        EXPECT_EQ(read_field(place(1, 1).file_name), "Caf\xE9.mp3") << name;
    }
}

TEST_F(PlaylistFilesTest, MinilistExpandsBehindItsElementWithItsProperties) {
    playout_element a = element(element_kind::media_file, "a.mp3");
    a.duration = 10.0f;
    playout_element b = element(element_kind::media_file, "b.mp3");
    write_field(b.element_properties.log_title, "Own title");
    // Names the file it is stored in, though with another folder. Expanding it would never end, so
    // it is left out and logged.
    playout_element self = element(element_kind::minilist, "C:\\Elsewhere\\block.mpl");
    write_minilist("block.mpl", 20, {a, self, b});

    playout_element m = element(element_kind::minilist, "block.mpl");
    // Of these flags only 0x80 passes to the first element of the block. 0x4000 is also taken off
    // the minilist element itself.
    m.item_flags = 0x4000 | 0x80 | 0x1;
    m.element_properties.flags = 0x20;
    m.element_properties.input_bits = 0x3;
    // The start signal goes to the first element of the block and the end signal to the last, both
    // without the top bit: 0x8001 arrives as 0x0001 and 0x8002 as 0x0002.
    m.element_properties.start_signal_bits = 0x8001;
    m.element_properties.end_signal_bits = 0x8002;
    m.break_index = 4;
    m.break_time = 3600;
    m.validity_rule.first_day = 45000;
    write_field(m.element_properties.log_title, "Block");
    // Given to elements without a log title of their own; b.mp3 keeps the one it has.
    write_field(m.element_properties.log_comment, "Blk");
    put(0, {m, element(element_kind::media_file, "after.mp3")});

    // The name is only ever looked up in the playlist folder.
    EXPECT_EQ(files->load_minilist("..\\..\\block.mpl", 1), 2);
    EXPECT_EQ(read_field(place(0, 2).file_name), "a.mp3");
    EXPECT_EQ(read_field(place(0, 3).file_name), "b.mp3");
    EXPECT_EQ(read_field(place(0, 4).file_name), "after.mp3");
    EXPECT_EQ(place(0, 1).item_flags & 0x4000u, 0u);
    const playout_element& first = place(0, 2);
    EXPECT_EQ(first.element_properties.flags, 0x20u);
    EXPECT_EQ(first.element_properties.input_bits, 0x3);
    EXPECT_EQ(first.element_properties.start_signal_bits, 0x0001);
    EXPECT_EQ(first.item_flags, 0x80u | item_flag::from_minilist);
    EXPECT_EQ(first.break_index, 4);
    EXPECT_EQ(first.validity_rule.first_day, 45000);
    EXPECT_EQ(read_field(first.element_properties.log_title), "Block");
    // The name is kept as it was passed in, with the folders, although only its last part was used
    // to find the file.
    EXPECT_EQ(read_field(first.minilist_name), "..\\..\\block.mpl");
    const playout_element& last = place(0, 3);
    // The minilist's flags go to the first element only.
    EXPECT_EQ(last.element_properties.flags, 0u);
    EXPECT_EQ(last.element_properties.end_signal_bits, 0x0002);
    EXPECT_EQ(read_field(last.element_properties.log_title), "Own title");
    EXPECT_NE(log().find("names itself"), std::string::npos);

    // A list that fills up keeps every element it had: the expansion stops instead.
    std::vector<playout_element> full = {m};
    // Together with the minilist this fills 511 positions and leaves one free.
    for (int i = 2; i <= 511; ++i)
        full.push_back(element(element_kind::media_file, "x" + std::to_string(i) + ".mp3"));
    put(0, full);
    // a.mp3 takes the free place and pushes x511.mp3 to 512. A second insert would push it out of
    // the list, so b.mp3 is not added and the result is 1.
    EXPECT_EQ(files->load_minilist("block.mpl", 1), 1);
    EXPECT_EQ(filled(0), 512);
    EXPECT_EQ(read_field(place(0, 512).file_name), "x511.mp3");
    EXPECT_NE(log().find("list 0 is full"), std::string::npos);
}

// The result starts from the length stored in the file. Mode 0 gives just that, 90 for outer.mpl.
// Mode 1 gives 92, two more for a list of two elements; the 30 stored in inner.mpl is not added.
TEST_F(PlaylistFilesTest, CheckMinilistCountsWhatChecksOut) {
    const playout_element file = element(element_kind::media_file, "a.mp3");
    write_minilist("inner.mpl", 30, {file});
    write_minilist("outer.mpl", 90, {element(element_kind::minilist, "inner.mpl"), file});
    // These two lists name each other, so following them must stop by itself. loop1.mpl then gives
    // its stored 10 plus 1.
    write_minilist("loop1.mpl", 10, {element(element_kind::minilist, "loop2.mpl")});
    write_minilist("loop2.mpl", 20, {element(element_kind::minilist, "loop1.mpl")});
    struct Case {
        const char* name;
        int mode;
        bool media;
        std::int32_t expected;
    } cases[] = {
        {"outer.mpl", 0, true, 90},
        {"outer.mpl", 1, true, 92},
        {"outer.mpl", 1, false, 0},
        {"outer.mpl", 2, false, 91},
        {"loop1.mpl", 1, true, 11},
        {"missing.mpl", 0, true, 0},
        {"../../Debug/outer.mpl", 0, true, 90},
    };
    for (const Case& c : cases) {
        // Without media mode 1 gives 0 and not the bare length, while mode 2 still gives 91. The
        // last case leaves this true for the checks below.
        media_opens = c.media;
        EXPECT_EQ(files->check_minilist(c.name, c.mode, clock.now()), c.expected)
            << c.name << " mode " << c.mode;
    }
    // Mode 2 looks no further ahead than the studio's distances allow.
    state->config.studio_settings->default_artist_distance = 2;
    state->config.studio_settings->default_title_distance = 3;
    // Times count in days, so 3.0 / 24 is three hours, just within the larger of the two
    // distances. Four hours ahead gives 0, and so does a time in the past.
    EXPECT_EQ(files->check_minilist("outer.mpl", 2, clock.now() + 3.0 / 24), 91);
    EXPECT_EQ(files->check_minilist("outer.mpl", 2, clock.now() + 4.0 / 24), 0);
    EXPECT_EQ(files->check_minilist("outer.mpl", 2, clock.now() - 1.0 / 24), 0);
}

TEST_F(PlaylistFilesTest, GroupFilesRoundTripAndKeepTheLiveListWithoutGaps) {
    // Elements as a group read leaves them: taken from list 2.
    std::vector<playout_element> live = {element(element_kind::media_file, "a.mp3", "C:\\A\\"),
                                         element(element_kind::event, "delay")};
    // Reading a group sets this to 2, so the elements need it beforehand for the second save to
    // give the same bytes.
    for (playout_element& e : live) e.origin_list = 2;
    put(2, live);
    // The first and the last of the 28 reserved bytes. They follow the four version bytes, so they
    // stand at offsets 4 and 31 of the file.
    files->group_reserved[0] = 0x11;
    files->group_reserved[27] = 0x22;
    const GroupSaveResult saved = files->save_live_group("  ../Morning/Show ");
    EXPECT_EQ(saved.result, -1);
    // Outer blanks and the slashes are removed but the dots stay, so the name can no longer lead
    // into another folder.
    EXPECT_EQ(saved.name, "..MorningShow");
    const std::string path = group_folder() + "..MorningShow.grp";
    const auto first = test::read_bytes(path);
    // The size is 4 + 28 + 2 * 972 = 1976 bytes.
    ASSERT_EQ(first.size(), 4u + 28u + 2u * 972u);
    EXPECT_EQ(first[4], 0x11);
    EXPECT_EQ(first[31], 0x22);
    EXPECT_EQ(offers, std::vector<std::string>{"..MorningShow.grp:28"});

    // Cleared so that the second save can write 0x11 and 0x22 only if the load brought them back.
    files->group_reserved = {};
    ASSERT_EQ(files->load_live_group("..MorningShow"), std::string("..MorningShow"));
    ASSERT_TRUE(files->save_live_group("..MorningShow").result);
    EXPECT_EQ(test::read_bytes(path), first);

    // A group without a name writes nothing.
    messages.clear();
    // Nothing is left of this name once blanks, separators and the colon are gone. The result is
    // 0, against -1 for a saved group.
    EXPECT_EQ(files->save_live_group(" /\\: ").result, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Live list|Give the group a name"});

    // Elements that would be holes are left out; full paths are split into folder and name.
    const std::array<std::uint8_t, kGroupReservedBytes> reserved{};
    test::write_bytes(
        group_folder() + "holes.grp",
        group_file_bytes(reserved, std::vector{element(element_kind::media_file, "C:\\Music\\x.mp3"),
                                               element(element_kind::media_file, "")}));
    auto bytes = test::read_bytes(group_folder() + "holes.grp");
    const playout_element zero{};
    const auto* z = reinterpret_cast<const std::uint8_t*>(&zero);
    // Offset 32 is 4 + 28, where the records begin.
    bytes.insert(bytes.begin() + 32, z, z + 972);  // an empty record between them
    bytes.push_back(0x05);                         // and a cut one at the end
    const playout_element tail = element(element_kind::event, "delay");
    const auto* t = reinterpret_cast<const std::uint8_t*>(&tail);
    // Goes in front of the stray last byte, so the file still ends inside a record.
    bytes.insert(bytes.end() - 1, t, t + 972);
    test::write_bytes(group_folder() + "holes.grp", bytes);
    ASSERT_TRUE(files->load_live_group("holes"));
    EXPECT_EQ(read_field(place(2, 1).second_text), "C:\\Music\\");
    EXPECT_EQ(read_field(place(2, 1).file_name), "x.mp3");
    EXPECT_EQ(place(2, 1).origin_list, 2);
    // The empty record and the element without a file name are both left out, so delay follows
    // x.mp3 directly at position 2.
    EXPECT_EQ(read_field(place(2, 2).file_name), "delay");
    EXPECT_EQ(filled(2), 2);
}

TEST_F(PlaylistFilesTest, PlaylistNamesCarryHoursDaysPairsTitleAndDates) {
    struct Case {
        PlaylistNameParts parts;
        std::string name;
    };
    PlaylistNameParts morning;
    morning.start_hour = 8;
    morning.end_hour = 12;
    // Days count from Sunday at 0, so 1 and 5 are Monday and Friday. A day not chosen becomes two
    // dashes.
    morning.days[1] = morning.days[5] = true;
    morning.title = "Morning";
    PlaylistNameParts ranged = morning;
    // Written as day, month and year with two digits each: 46156 becomes 140526, and 46160, four
    // days later, becomes 180526.
    ranged.date_range = {{46156, 46160}};
    PlaylistNameParts pairs = morning;
    // The outer blanks, the colon and the slash disappear, and the inner blank stays: "Rock
    // Hits2026".
    pairs.title = " Rock: Hits/2026 ";
    // Both flags of the pair are set and the first one wins, giving "Od". In the next pair only
    // the second is set, so its text "Ew" is used.
    pairs.pairs[0] = {true, true};
    pairs.pairs[1] = {false, true};
    pairs.pairs[2] = {true, false};
    PlaylistNameParts holidays = morning;
    holidays.days = {true, true, true, true, true, true, true};
    holidays.pairs[2] = {false, true};
    const Case cases[] = {
        {morning, "0812---Mo------Fr--------_Morning.vornap"},
        {ranged, "0812---Mo------Fr--------_Morning__140526__180526.vornap"},
        {pairs, "0812---Mo------Fr--OdEw\x80\x80_Rock Hits2026.vornap"},
        {holidays, "0812-SuMoTuWeThFrSa----++_Morning.vornap"},
    };
    for (const Case& c : cases) {
        const std::string name = playlist_file_name(c.parts, state->config.texts);
        EXPECT_EQ(name, c.name);
        const PlaylistNameFields f = split_playlist_file_name(name);
        EXPECT_EQ(f.hours, "0812");
        // The codes stand at fixed places: four digits for the hours, a dash, seven days of two
        // characters from 5 on, and three pairs of two from 19 on. This is why unused codes are
        // filled with dashes.
        EXPECT_EQ(f.weekday_codes, name.substr(5, 14));
        EXPECT_EQ(f.pair_codes, name.substr(19, 6));
    }
    const PlaylistNameFields f = split_playlist_file_name(cases[1].name);
    EXPECT_EQ(f.title, "Morning");
    EXPECT_EQ(f.first_day, "140526");
    EXPECT_EQ(f.last_day, "180526");
    EXPECT_EQ(minilist_file_name(" ../News\\Block "), "..NewsBlock.mpl");
    // Dots in front of other text are kept, but a name of dots alone gives no file name at all.
    EXPECT_EQ(minilist_file_name(" .. "), "");
}

TEST_F(PlaylistFilesTest, FailedSaveKeepsTheOldFile) {
    put(1, {element(element_kind::media_file, "a.mp3")});
    name_playlist("keep.vornap");
    ASSERT_TRUE(files->save_playlist_file({}));
    const auto before = test::read_bytes(playlist_folder() + "keep.vornap");
    // Cleared after the good save, so the counts at the end belong to the two failures.
    messages.clear();
    offers.clear();

    // A name that would leave the folder, and a folder that cannot be written.
    name_playlist("../keep.vornap");
    EXPECT_FALSE(files->save_playlist_file({}));
    name_playlist("keep.vornap");
    // The list now differs from the saved file, so a save that wrongly went through would change
    // the bytes compared below.
    put(1, {element(element_kind::media_file, "b.mp3")});
    // A plain file with the folder's name, so blocked/sub/ cannot be created and the save has to
    // fail.
    test::write_text(app() + "blocked", "a file where the folder should be");
    PlaylistSaveRequest request;
    request.folder = app() + "blocked/sub/";
    EXPECT_FALSE(files->save_playlist_file(request));
    EXPECT_EQ(test::read_bytes(playlist_folder() + "keep.vornap"), before);
    // One message for each failed save. Neither file is offered to the studio, since nothing was
    // written.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(offers.empty());
    EXPECT_FALSE(std::filesystem::exists(app() + "keep.vornap"));
}

}  // namespace
