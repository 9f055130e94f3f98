// The list display: row texts and cell colours of the element lists, the one end-of-list row, the
// filter, the sorted order, and that unchanged rows are not repainted.
#include "playlist_fixture.h"
#include "remote/playlists/edit_list_filter.h"
#include "remote/records/element_ops.h"

using namespace vorna;
using namespace vorna::test;

using Display = PlaylistFixture;

namespace {

std::vector<std::string> row_texts(const MemoryPlaylistRows& rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows.row_count(); ++r) out.push_back(rows.row(r).text);
    return out;
}

}  // namespace

TEST_F(Display, RowTextsFollowTheElementsUpToOneEndOfListRow) {
    playout_element s = make_element(3);
    song(1, "Artist", "Title");
    s.song_index = 1;
    s.item_date = 46377.25;
    s.cue_points = {0, 12.5f, 0, 0, 180, 200, 0, 200};
    s.duration = 200;
    s.item_flags = 0x40000;
    playout_element f = make_element(4, "C:\\Music\\voice.mp3");
    f.item_date = 46377.25 + 200.0 / 86400;
    f.element_properties.play_mode = 3;
    f.cue_points.start = 2;
    f.cue_points.end = 75;
    playout_element big = make_element(12, "C:\\studio.mp3");  // shown as empty
    state->lists.edit_list[1] = s;
    state->lists.edit_list[2] = f;
    state->lists.edit_list[4] = big;
    pl->display_playlist(1);
    EXPECT_EQ(row_texts(rows1), (std::vector<std::string>{
                                "6:00:00 AM*;1;Artist - Title;--:12;-:--:20;-:03:20;X; ;1",
                                "6:03:20 AM;2;voice.mp3;;;(-:01:13);X; ;2",
                                "12:00:00 AM;3;End of list;;;;X;;3",
                            }));
    EXPECT_EQ(rows1.row(0).icon, 28);
    EXPECT_EQ(rows1.row(1).icon, 43);
    EXPECT_EQ(rows1.row(2).icon, 0);
    EXPECT_EQ(rows1.row(1).tag, "2");

    // Shortening the list removes the stale rows; a kind above 11 shows as the end of the list.
    state->lists.edit_list[3] = big;
    pl->display_playlist(1);
    EXPECT_EQ(rows1.row_count(), 3);
    pl->oggetto_cancella(1, 1);
    EXPECT_EQ(rows1.row_count(), 2);
    EXPECT_EQ(rows1.row(1).text, "12:00:00 AM;2;End of list;;;;X;;2");
    // An empty list shows only the end-of-list row.
    pl->oggetto_cancella(1, 1);
    EXPECT_EQ(row_texts(rows1), std::vector<std::string>{"12:00:00 AM;1;End of list;;;;X;;1"});
}

TEST_F(Display, CellColoursByColumn) {
    // Row 1 a linked song with intro and outro on a light colour, row 2 after it (linked by row 1).
    playout_element s = make_element(3);
    s.song_index = 1;
    s.cue_points = {0, 10, 0, 0, 150, 200, 0, 200};
    s.element_properties.flags = 0x1;
    s.colour = static_cast<std::int32_t>(element_rgb(240, 240, 240));
    state->lists.edit_list[1] = s;
    state->lists.edit_list[2] = make_element(4, "b.mp3");
    pl->display_playlist(1);
    ASSERT_EQ(rows1.row(0).cells.size(), 8u);

    const std::uint32_t light = element_rgb(240, 240, 240), dark = element_rgb(60, 50, 60);
    const std::uint32_t red = element_rgb(201, 4, 27), white = element_rgb(255, 255, 255);
    struct Case {
        int row, column;  // 1-based column
        CellColour want;
    };
    const Case cases[] = {
        {0, 1, {light, 0}},                                           // time: contrast-white on light
        {0, 2, {red, white}},                                         // linked position
        {0, 3, {light, 0}},                                           // description colours
        {0, 4, {red, white}},                                         // intro
        {0, 5, {element_rgb(96, 136, 1), white}},                     // outro
        {0, 6, {light, 0}},                                           // duration
        {0, 7, {element_rgb(37, 37, 37), element_rgb(255, 200, 0)}},  // odd row
        {0, 8, {light, 0}},                                           // blue-grey, contrast-adjusted
        {1, 2, {red, white}},                                         // linked through the row before
        {1, 4, {dark, white}},                                        // no intro
        {1, 5, {dark, white}},
        {1, 7, {0, element_rgb(255, 200, 0)}},  // even row
        {1, 8, {dark, element_rgb(70, 150, 180)}},
        {2, 2, {element_rgb(37, 37, 37), element_rgb(255, 200, 0)}},  // end row: not linked
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows1.row(c.row).cells[static_cast<std::size_t>(c.column - 1)], c.want)
            << c.row << "/" << c.column;
        // The cell table holds what the row shows.
        const std::size_t i = ElementListTables::cell_index(1, static_cast<std::size_t>(c.row + 1),
                                                            static_cast<std::size_t>(c.column - 1));
        EXPECT_EQ(state->lists.cell_back_colour[i], c.want.back);
        EXPECT_EQ(state->lists.cell_text_colour[i], c.want.text);
    }
    // The player list marks its "+" rows in column 2.
    playout_element plus = make_element(4, "p.mp3");
    plus.item_flags = 0x20;
    state->lists.player_list[1] = plus;
    pl->display_playlist(0);
    EXPECT_EQ(rows0.row(0).cells[1], (CellColour{red, white}));
}

TEST_F(Display, OnlyChangedRowsAreRepainted) {
    fill(1, 20);
    pl->display_playlist(1);
    const int first = rows1.repaints();
    EXPECT_EQ(first, 21);
    pl->display_playlist(1);
    EXPECT_EQ(rows1.repaints(), first);
    write_field(state->lists.edit_list[7].title, "new title");
    pl->display_playlist(1);
    EXPECT_EQ(rows1.repaints(), first + 1);
    EXPECT_EQ(rows1.row(6).text, "12:00:00 AM;7;f7.mp3 - new title;;;;X; ;7");
    // A change of colour alone repaints the row too.
    state->lists.edit_list[9].colour = static_cast<std::int32_t>(element_rgb(0, 0, 120));
    pl->display_playlist(1);
    EXPECT_EQ(rows1.repaints(), first + 2);
}

TEST_F(Display, FilterReducesTheRowsThatDoNotMatch) {
    fill(1, 3);
    write_field(state->lists.edit_list[2].title, "Morning NEWS");
    struct NewsFilter final : EditListFilter {
        std::optional<std::string> playlist_filter() const override { return "  news "; }
    } filter;
    pl->set_filter(&filter);
    pl->display_playlist(1);
    EXPECT_EQ(row_texts(rows1), (std::vector<std::string>{
                                "12:00:00 AM;1;;;;;;;1",
                                "12:00:00 AM;2;f2.mp3 - Morning NEWS;;;;X; ;2",
                                "12:00:00 AM;3;;;;;;;3",
                                "12:00:00 AM;4;;;;;;;4",
                            }));
    // The live list has no filter.
    fill(2, 1);
    pl->display_playlist(2);
    EXPECT_EQ(rows2.row(0).text, "12:00:00 AM;1;f1.mp3;;;;X; ;1");
}

TEST_F(Display, SortedListKeepsItsRowOrder) {
    fill(1, 3);
    pl->display_playlist(1);
    // As if sorted by a later column: the rows show places 3, 1, 2 (their tags).
    rows1.set_tag(0, "3");
    rows1.set_tag(1, "1");
    rows1.set_tag(2, "2");
    rows1.set_tag(3, "junk");
    state->lists.list_sort_column[1] = 2;
    pl->display_playlist(1);
    EXPECT_EQ(rows1.row(0).text, "12:00:00 AM;3;f3.mp3;;;;X; ;1");
    EXPECT_EQ(rows1.row(2).text, "12:00:00 AM;2;f2.mp3;;;;X; ;3");
    EXPECT_EQ(rows1.row_count(), 4);
}

TEST_F(Display, RealDurationsComeFromTheExpectedTimes) {
    int calls = 0;
    times.computed = [&](int list) {
        EXPECT_EQ(list, 1);
        ++calls;
    };
    lengths.set = [](playout_element& e, playout_element&, const playout_element&, bool limit, bool shift) {
        EXPECT_FALSE(limit);
        EXPECT_FALSE(shift);
        if (e.kind != 0) e.duration = 61;
    };
    fill(1, 2);
    pl->display_playlist(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(state->lists.edit_list[2].duration, 61.0f);
    EXPECT_EQ(rows1.row(0).text, "12:00:00 AM;1;f1.mp3;;;-:01:01;X; ;1");
}
