// Insert, remove and replace on the three element lists: the gap rule, the insert position, talk-over
// links, flags, streams, uploads, last-play resets, full lists and the songs of the archive.
#include <algorithm>

#include "playlist_fixture.h"
#include "remote/records/element_ops.h"

using namespace vorna;
using namespace vorna::test;

using Lists = PlaylistFixture;

namespace {

std::vector<std::string> numbered(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back("f" + std::to_string(i) + ".mp3");
    return out;
}

bool has_line(const std::string& text) {
    const auto lines = main_log_lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

TEST_F(Lists, InsertClampsToTheEndOfTheListAndAdvancesThePosition) {
    struct Case {
        int list;
        int position;
        int lands_at;
    };
    const Case cases[] = {{1, 400, 11}, {1, 0, 1}, {1, 5, 5}, {2, 513, 11}, {0, -3, 1}, {0, 11, 11}};
    for (const Case& c : cases) {
        fill(0, 10), fill(1, 10), fill(2, 10);
        for (int l = 0; l <= 2; ++l) (*pl->list(l))[11] = playout_element{};
        state->lists.current_list = c.list;
        state->lists.insert_position = 4;
        pl->oggetto_inserisci(c.list, c.position, make_element(4, "new.mp3"));
        const auto n = names(c.list);
        ASSERT_EQ(n.size(), 11u) << c.list << "@" << c.position;
        EXPECT_EQ(n[static_cast<std::size_t>(c.lands_at - 1)], "new.mp3") << c.list << "@" << c.position;
        EXPECT_EQ(state->lists.insert_position, 5) << c.list << "@" << c.position;
    }
    // The insert position does not move for another list, nor from 512.
    state->lists.current_list = 2;
    state->lists.insert_position = 512;
    pl->oggetto_inserisci(1, 1, make_element(4, "x.mp3"));
    pl->oggetto_inserisci(2, 1, make_element(4, "y.mp3"));
    EXPECT_EQ(state->lists.insert_position, 512);
}

TEST_F(Lists, InsertOfAnEmptyElementChangesNothing) {
    fill(1, 3);
    pl->oggetto_inserisci(1, 2, playout_element{});
    EXPECT_EQ(names(1), numbered(1, 3));
    EXPECT_EQ(state->lists.edit_list_changed, 0);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(Lists, InsertSetsFlagsLinksChangedMarksAndQueuesUploads) {
    // Live list: a file gets the live-list mark and is queued for upload; an event does not.
    pl->oggetto_inserisci(2, 1, make_element(4, "a.mp3", "C:\\Music\\"));
    pl->oggetto_inserisci(2, 2, make_element(5, "delay"));
    EXPECT_TRUE(state->lists.live_list[1].item_flags & 0x2000);
    EXPECT_FALSE(state->lists.live_list[2].item_flags & 0x2000);
    EXPECT_EQ(state->lists.live_list_changed, -1);
    EXPECT_EQ(uploads, std::vector<std::string>{"C:\\Music\\a.mp3,4"});

    // Edit list: the automatic announcement links the song before it; the list is marked changed.
    playout_element s = make_element(3, "song1.mp3");
    pl->oggetto_inserisci(1, 1, s);
    pl->oggetto_inserisci(1, 2, make_element(5, "Automatic announcement"));
    EXPECT_TRUE(state->lists.edit_list[1].element_properties.flags & 0x1);
    EXPECT_EQ(state->lists.edit_list_changed, -1);
    EXPECT_EQ(rows1.row_count(), 3);  // refreshed: two elements and the end-of-list row

    // Player list: an announcement (sub-type 10) links the song before it; the element pushed down
    // gives its "+" mark and has its prepared stream released; no upload and no refresh.
    playout_element song = make_element(3, "song.mp3");
    playout_element next = make_element(4, "next.mp3");
    next.item_flags = 0x20 | 0x4000;
    next.mixer_channel = 77;
    next.stream = 78;
    state->lists.player_list[1] = song;
    state->lists.player_list[2] = next;
    media.live = [](std::uint32_t h) { return h == 77; };
    playout_element ann = make_element(5, "Hour");
    ann.sub_type = 10;
    pl->oggetto_inserisci(0, 2, ann);
    EXPECT_TRUE(state->lists.player_list[1].element_properties.flags & 0x1);
    EXPECT_TRUE(state->lists.player_list[2].item_flags & 0x20);
    EXPECT_EQ(freed_streams, std::vector<std::uint32_t>{78});
    EXPECT_EQ(state->lists.player_list[3].stream, 0u);
    EXPECT_EQ(state->lists.player_list[3].mixer_channel, 0u);
    EXPECT_FALSE(state->lists.player_list[3].item_flags & 0x4000);
    EXPECT_EQ(uploads.size(), 1u);
    EXPECT_EQ(rows0.row_count(), 0);
}

TEST_F(Lists, FullListsKeepTheirElements) {
    fill(1, 512);
    state->lists.current_list = 1;
    EXPECT_TRUE(pl->list_is_full());
    EXPECT_EQ(messages, std::vector<std::string>{"|The list is full.|0"});
    // An insert that would push place 512 out of the edit list is refused.
    pl->oggetto_inserisci(1, 3, make_element(4, "new.mp3"));
    EXPECT_EQ(names(1), numbered(1, 512));
    EXPECT_TRUE(has_line("Element list 1 is full: element not inserted - new.mp3"));
    // The player list never counts as full: place 512 goes to the spare record.
    fill(0, 512);
    state->lists.current_list = 0;
    EXPECT_FALSE(pl->list_is_full());
    pl->oggetto_inserisci(0, 1, make_element(4, "new.mp3"));
    EXPECT_EQ(read_field(state->lists.player_list[1].file_name), "new.mp3");
    EXPECT_EQ(read_field(state->lists.player_list[513].file_name), "f512.mp3");
    state->lists.current_list = 2;
    EXPECT_FALSE(pl->list_is_full());
}

TEST_F(Lists, RefreshSongObjectsRenamesTheEditedPlaylistsSongElements) {
    state->archive.songs.assign(11, song_record{});
    state->archive.song_count = 10;
    write_field(state->archive.songs[4].file_name, "renamed.mp3");
    auto element = [](std::uint8_t kind, std::int32_t song, const char* name) {
        playout_element e{};
        e.kind = kind;
        e.song_index = song;
        write_field(e.file_name, name);
        return e;
    };
    state->lists.edit_list[1] = element(element_kind::song, 4, "old.mp3");
    state->lists.edit_list[2] = element(element_kind::media_file, 4, "old.mp3");
    state->lists.edit_list[3] = element(element_kind::song, 5, "other.mp3");
    state->lists.edit_list[5] = element(element_kind::song, 4, "behind-the-end.mp3");
    pl->refresh_song_objects(4);
    EXPECT_EQ(read_field(state->lists.edit_list[1].file_name), "renamed.mp3");
    EXPECT_EQ(read_field(state->lists.edit_list[2].file_name), "old.mp3");
    EXPECT_EQ(read_field(state->lists.edit_list[3].file_name), "other.mp3");
    EXPECT_EQ(read_field(state->lists.edit_list[5].file_name), "behind-the-end.mp3");
}

TEST_F(Lists, RemoveShiftsTheListAndMovesTheInsertPosition) {
    struct Case {
        int list, current, position, insert_before, insert_after;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {1, 0, 2, 4, 3, {"f1.mp3", "f3.mp3", "f4.mp3"}},
        {1, 0, 0, 1, 1, {"f2.mp3", "f3.mp3", "f4.mp3"}},  // record 0 goes, the list moves down
        {1, 1, 4, 2, 2, {"f1.mp3", "f2.mp3", "f3.mp3"}},
        {2, 2, 1, 2, 1, {"f2.mp3", "f3.mp3", "f4.mp3"}},
        {2, 1, 1, 3, 3, {"f2.mp3", "f3.mp3", "f4.mp3"}},              // not the current list: stays
        {1, 0, 700, 2, 2, {"f1.mp3", "f2.mp3", "f3.mp3", "f4.mp3"}},  // clamped to 512: an empty place
    };
    for (const Case& c : cases) {
        for (int l = 1; l <= 2; ++l) {
            Playlists::ElementList& list = *pl->list(l);
            for (std::size_t i = 0; i < list.size(); ++i) list[i] = state->lists.element_template[0];
        }
        fill(c.list, 4);
        if (c.position == 0) (*pl->list(c.list))[0] = make_element(4, "zero.mp3");
        state->lists.current_list = c.current;
        state->lists.insert_position = c.insert_before;
        pl->oggetto_cancella(c.list, c.position);
        EXPECT_EQ(names(c.list), c.left) << c.list << " " << c.position;
        EXPECT_EQ(state->lists.insert_position, c.insert_after) << c.list << " " << c.position;
    }
    EXPECT_EQ(state->lists.edit_list_changed, -1);
    EXPECT_EQ(state->lists.live_list_changed, -1);
    // The spare record: a copy of the blank element in the edit list, a new element in the live list.
    EXPECT_EQ(
        std::memcmp(&state->lists.edit_list[513], &state->lists.element_template[0], sizeof(playout_element)),
        0);
    EXPECT_EQ(state->lists.live_list[513].element_properties.stop_mode, 5);
    EXPECT_EQ(state->lists.live_list[513].break_index, -1);
}

TEST_F(Lists, RemoveFromThePlayerListLogsAndGivesBackLastPlays) {
    // An element that belongs to the song after it goes with it, in one log line.
    playout_element intro = make_element(4, "intro.mp3");
    intro.item_flags = 0x20000;
    song(1, "Artist", "Title");
    playout_element s = make_element(3, "song1.mp3");
    s.song_index = 1;
    state->lists.player_list[1] = make_element(4, "f1.mp3");
    state->lists.player_list[2] = intro;
    state->lists.player_list[3] = s;
    state->lists.player_list[4] = make_element(4, "f4.mp3");
    pl->oggetto_cancella(0, 3);
    EXPECT_EQ(names(0), (std::vector<std::string>{"f1.mp3", "f4.mp3"}));
    const auto lines = main_log_lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("Cancella oggetto") != std::string::npos; }),
        1);
    EXPECT_TRUE(has_line("Cancella oggetto 3 Artist - Title - "));

    // A drawn random file gives its category the element's last play back.
    write_field(state->random.random_table[12].entry_name, "Jingles");
    playout_element drawn = make_element(4, "j.mp3");
    drawn.item_flags = 0x2;
    drawn.table_index = 12;
    drawn.last_date = 46376.5;
    state->lists.player_list[1] = drawn;
    pl->oggetto_cancella(0, 1);
    EXPECT_EQ(state->random.random_last_play[12], 46376.5);
    EXPECT_TRUE(has_line("Reset LastPlay to random file Jingles - 2026.12.20 12:00:00"));

    // A spot from a break gives its customer's slot the last play back; a slot outside 0..39 is left.
    state->breaks.sequence_table.assign(3, sequence_record{});
    state->breaks.sequence_table[2].time_of_day = 7200;
    state->breaks.customer_table.assign(3, customer_record{});
    write_field(state->breaks.customer_table[2].slots[5].file_name, "spot5.mp3");
    for (int slot : {5, 40, -1}) {
        playout_element spot = make_element(4, "spot.mp3");
        spot.item_flags = 0x80;
        spot.break_index = 2;
        spot.break_time = 7200;
        spot.customer_index = 2;
        spot.spot_index = slot;
        spot.last_date = 46370.25;
        state->lists.player_list[1] = spot;
        pl->oggetto_cancella(0, 1);
    }
    EXPECT_EQ(static_cast<double>(state->breaks.customer_table[2].slots[5].last_date), 46370.25);
    EXPECT_EQ(static_cast<double>(state->breaks.customer_table[2].slots[40].last_date), 0.0);
    EXPECT_TRUE(has_line("Reset LastPlay to customer spot5.mp3 - 2026.12.14 06:00:00"));

    // An announcement at place 1 gives the song on air the renderer's saved properties flags.
    state->lists.player_list[0] = make_element(3, "onair.mp3");
    playout_element ann = make_element(5, "Hour");
    ann.sub_type = 10;
    state->lists.player_list[1] = ann;
    pl->saved_talkover_flags = 0x41;
    pl->oggetto_cancella(0, 1);
    EXPECT_EQ(state->lists.player_list[0].element_properties.flags, 0x41u);
    EXPECT_EQ(std::memcmp(&state->lists.player_list[513], &state->lists.element_template[0],
                          sizeof(playout_element)),
              0);
}

TEST_F(Lists, ReplaceWritesTheSelectedRowsAndResetsTheSort) {
    fill(1, 4);
    pl->display_playlist(1);
    state->lists.list_sort_column[1] = 3;
    playout_element e = make_element(4, "r.mp3", "C:\\R\\");
    // No selected row: nothing changes, the sort column is reset and the list refreshed.
    pl->oggetto_sostituisci(1, 2, e);
    EXPECT_EQ(names(1), numbered(1, 4));
    EXPECT_EQ(state->lists.list_sort_column[1], 0);
    EXPECT_EQ(state->lists.edit_list_changed, 0);
    rows1.set_selected(1, true);
    rows1.set_selected(3, true);
    state->lists.replace_mode = 20;
    pl->oggetto_sostituisci(1, 0, e);
    EXPECT_EQ(names(1), (std::vector<std::string>{"f1.mp3", "r.mp3", "f3.mp3", "r.mp3"}));
    EXPECT_EQ(state->lists.replace_mode, 0);
    EXPECT_EQ(state->lists.edit_list_changed, -1);
    EXPECT_EQ(uploads, (std::vector<std::string>{"C:\\R\\r.mp3,4", "C:\\R\\r.mp3,4"}));
    // Player list: the place itself; a place outside the list changes nothing.
    fill(0, 2);
    pl->oggetto_sostituisci(0, 2, e);
    pl->oggetto_sostituisci(0, 900, make_element(4, "no.mp3"));
    EXPECT_EQ(names(0), (std::vector<std::string>{"f1.mp3", "r.mp3"}));
}

TEST_F(Lists, ArchiveSongsAreInsertedOrReplaceTheSelection) {
    song(7, "Artist", "Title").cue_points.end = 200;
    int opened = 0;
    media.open = [&](playout_element& e, std::uint32_t flags, bool) {
        EXPECT_EQ(flags, 128u);
        e.duration = 199;
        ++opened;
        return std::int32_t{-1};
    };
    fill(1, 3);
    state->lists.current_list = 1;
    state->lists.insert_position = 2;
    pl->aggiungi_canzone(7);
    EXPECT_EQ(names(1), (std::vector<std::string>{"f1.mp3", "song7.mp3", "f2.mp3", "f3.mp3"}));
    EXPECT_EQ(state->lists.edit_list[2].duration, 199.0f);
    EXPECT_EQ(state->lists.insert_position, 2);  // advanced by the insert, moved back after it

    // Replace mode: the selected rows take the song, on the working copy's properties.
    pl->display_playlist(1);
    rows1.set_selected(0, true);
    state->lists.replace_mode = 27;
    state->lists.element_template[3].element_properties.play_mode = 6;
    pl->aggiungi_canzone(7);
    EXPECT_EQ(read_field(state->lists.edit_list[1].file_name), "song7.mp3");
    EXPECT_EQ(state->lists.edit_list[1].element_properties.play_mode, 6);
    EXPECT_EQ(state->lists.insert_position, 1);
    EXPECT_EQ(state->lists.replace_mode, 0);

    // A song that does not exist changes nothing.
    pl->aggiungi_canzone(0);
    pl->aggiungi_canzone(999999);
    EXPECT_EQ(names(1).size(), 4u);
    EXPECT_EQ(state->lists.insert_position, 1);
    EXPECT_EQ(opened, 2);
}
