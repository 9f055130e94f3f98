// The studio's lists: list contents, good and bad.
#include <cstring>

#include "playlist_fixture.h"
#include "remote/playlists/studio_elements.h"
#include "remote/records/record_bytes.h"

using namespace vorna;
using namespace vorna::test;

using StudioElements = PlaylistFixture;

// Parsing alone changes no list, so the contents are checked first and loaded afterwards. The edit
// list starts at place 1, which makes 16 the first free place after fifteen elements; it is
// compared byte for byte with the template.
TEST_F(StudioElements, FixtureListsFillThePlayerAndEditLists) {
    const std::string edit = read_text(std::string(VORNA_FIXTURES_DIR) + "/playlists/edit_list.vornap");
    const std::string player = read_text(std::string(VORNA_FIXTURES_DIR) + "/playlists/player_list.vornap");
    const ListContents c = parse_list_contents(edit);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.title, "Morning show");
    EXPECT_EQ(c.subtitle, "Monday");
    EXPECT_EQ(c.options, 1);
    EXPECT_EQ(c.elements.size(), 15u);
    ASSERT_TRUE(load_list_contents(*pl, 1, edit, "edit_list.vornap"));
    ASSERT_TRUE(load_list_contents(*pl, 0, player, "player_list.vornap"));
    EXPECT_EQ(names(1).size(), 15u);
    EXPECT_EQ(names(0), (std::vector<std::string>{"song2.mp3", "Morning jingle.mp3", "song1.mp3"}));
    EXPECT_EQ(rows1.row_count(), 16);  // fifteen elements and the end-of-list row
    EXPECT_EQ(rows0.row_count(), 4);
    // The free places of the edit list hold the blank element again.
    EXPECT_EQ(
        std::memcmp(&state->lists.edit_list[16], &state->lists.element_template[0], sizeof(playout_element)),
        0);
}

TEST_F(StudioElements, BadContentsLeaveTheListAsItWas) {
    fill(1, 3);
    const std::string good = list_contents_bytes("T", "S", 1, 60, {make_element(4, "a.mp3")});
    // The contents begin with the version as a four-byte float, so overwriting those bytes leaves
    // everything else valid and the version is the sole reason for the refusal.
    std::string old_version = good;
    const float v = 8.2f;
    std::memcpy(old_version.data(), &v, 4);
    struct Case {
        const char* name;
        std::string bytes;
        const char* log;
    };
    // Each entry fails at a later stage than the one before: no version, a version not accepted,
    // then a good version followed by only eight bytes of header.
    const Case cases[] = {
        {"empty", "", "no version (0 bytes)"},
        {"old version", old_version, "version 8.2 not accepted"},
        {"header cut", good.substr(0, 12), "header lines missing"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(load_list_contents(*pl, 1, c.bytes, c.name)) << c.name;
        EXPECT_EQ(names(1), (std::vector<std::string>{"f1.mp3", "f2.mp3", "f3.mp3"})) << c.name;
        const auto lines = main_log_lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(std::string("Error on load_list_contents ") + c.name + ": " + c.log),
                  std::string::npos)
            << lines.back();
    }
    // The bytes are good here, so it is the list number 5 that is refused.
    EXPECT_FALSE(load_list_contents(*pl, 5, good, "list 5"));

    // A cut last record and empty records are left out; more than 512 elements keep the first 512.
    std::vector<playout_element> many(600, make_element(4, "m.mp3"));
    // The blank record is skipped without using up a place, so 513 records are read to get 512
    // elements. The other 600 - 513 = 87 records of 972 bytes, and the 500 trailing bytes that
    // make no full record, count as ignored.
    many[1] = playout_element{};
    const std::string big = list_contents_bytes("T", "", 0, 0, many) + std::string(500, 'x');
    const ListContents c = parse_list_contents(big);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.elements.size(), 512u);
    EXPECT_EQ(c.empty_records, 1u);
    EXPECT_EQ(c.ignored_bytes, 87u * 972u + 500u);
    ASSERT_TRUE(load_list_contents(*pl, 2, big, "big"));
    EXPECT_EQ(names(2).size(), 512u);

    // A header number out of range counts as 0, with a log line; the elements still come.
    std::string huge = good;
    // Finds the line after the first line break, where the options number stands, and replaces
    // just that text. The total of 60 and the element behind it must come through unchanged.
    const auto lines = huge.find("\r\n") + 2;
    huge.replace(lines, huge.find("\r\n", lines) - lines, "9e99");
    const ListContents h = parse_list_contents(huge);
    ASSERT_TRUE(h.ok) << h.error;
    EXPECT_EQ(h.options, 0);
    EXPECT_EQ(h.total_seconds, 60);
    EXPECT_EQ(h.elements.size(), 1u);
    EXPECT_TRUE(log_mentions("List contents: options out of range, taken as 0: 9e99"));
}
