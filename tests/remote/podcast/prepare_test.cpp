// preparaoggetto and the render loop's helpers: the next element is prepared one at a time (a file
// named by placeholders only when it is next), refrain and announcement events become what they
// stand for, elements beside another break or near a drawn random file are left out, and voice
// elements join into one multi-voice file.
#include <string>
#include <vector>

#include "podcast_fixture.h"

namespace vorna::test {
namespace {

using Names = std::vector<std::string>;

// Each test builds elements with these helpers, places them with set_list, runs a single helper of
// the render and then reads back the list, the log and the fixture's records of opened, requested
// or joined files. The helpers return elements by value, so a test can still change flags on its
// copy before the list takes it. Places count from 1 for what comes next, and place 0 is the
// element on air.
class Prepare : public PodcastFixture {
protected:
    // Writes the archive record at this index and gives the element the same cue points, so a
    // second call with the same index overwrites the first one's record. The index must lie inside
    // archive.songs, as nothing here checks it. Equal ref_in and ref_out make a song without a
    // refrain.
    playout_element song(int index, const std::string& name, float ref_in = 30, float ref_out = 60) {
        song_record& s = state->archive.songs[static_cast<std::size_t>(index)];
        write_field(s.artist, "Artist " + std::to_string(index));
        write_field(s.title, "Title " + std::to_string(index));
        s.cue_points = cue_points{0, 5, ref_in, ref_out, 170, 180, -2, 180};
        playout_element e = make_element(element_kind::song, name);
        e.song_index = index;
        e.cue_points = s.cue_points;
        return e;
    }
    playout_element event(std::uint8_t code, const std::string& name = "event") {
        playout_element e = make_element(element_kind::event, name);
        e.sub_type = code;
        return e;
    }
    playout_element prepared(playout_element e) {
        e.item_flags |= item_flag::prepared;
        return e;
    }
    // Sets the prepared flag too, so a break element needs no call of prepared() around it.
    playout_element of_break(playout_element e, std::int32_t index) {
        e.item_flags |= item_flag::from_break | item_flag::prepared;
        e.break_index = index;
        return e;
    }
    // The table index is fixed at 1, which makes random_last_play[1] the entry a test has to look
    // at.
    playout_element drawn_file(const std::string& name, double last_date = 0) {
        playout_element e = media(name);
        e.item_flags |= item_flag::drawn | item_flag::prepared;
        e.table_index = 1;
        e.last_date = last_date;
        return e;
    }
};

TEST_F(Prepare, AFileNamedByPlaceholdersOpensOnlyWhenItIsNext) {
    // Replaces the first %hh% with a fixed "06" whatever the time passed in, so the expected name
    // does not depend on the clock. A name without the placeholder comes back unchanged.
    podcast.placeholders.expand_at = [](std::string_view text, int, double) {
        std::string t(text);
        if (const auto at = t.find("%hh%"); at != std::string::npos) t.replace(at, 4, "06");
        return t;
    };
    set_list({media("a.mp3"), media("news %hh%.mp3")});
    render->preparaoggetto();
    EXPECT_TRUE(place(1).item_flags & item_flag::prepared);
    render->preparaoggetto();
    EXPECT_FALSE(place(2).item_flags & item_flag::prepared);
    // Still one entry after two calls: the second file was not even tried under its unexpanded
    // name.
    EXPECT_EQ(opened, (Names{"a.mp3:19"}));
    // The render loop moves place 1 on air.
    pl->oggetto_cancella(0, 1);
    // The deletion moved the second file up to place 1, so the same call that passed it over
    // before now expands its name and prepares it.
    render->preparaoggetto();
    EXPECT_EQ(read_field(place(1).file_name), "news 06.mp3");
    EXPECT_TRUE(place(1).item_flags & item_flag::prepared);
}

// A random-file request still in the list (from a break expanded while the render plays) is drawn
// when it is prepared, the render waiting for the draw's answer; one that draws nothing is left out.
TEST_F(Prepare, ARequestStillInTheListIsDrawnWhileTheRenderWaits) {
    playout_element folder = make_element(element_kind::random_file, "", "C:\\Jingles\\");
    folder.sub_type = random_sub_type::studio_category;
    // A copy of the first request that differs in its folder alone. draw.files has no entry for
    // that folder, so its draw comes back with nothing.
    playout_element nothing = folder;
    write_field(nothing.second_text, "C:\\Empty\\");
    draw.files["C:\\Jingles\\"] = "picked.mp3";
    // Holds each answer in draw.pending until the test runs it, which makes the waiting state
    // between request and answer visible.
    draw.later = true;
    set_list({folder, nothing, media("after.mp3")});
    render->preparaoggetto();
    EXPECT_TRUE(render->waiting());
    render->preparaoggetto();  // one draw at a time
    ASSERT_EQ(draw.pending.size(), 1u);
    draw.pending.front()();
    draw.pending.pop_front();
    EXPECT_FALSE(render->waiting());
    // The answer fills in the first request where it stood. The empty name is the second request,
    // which has not been drawn yet.
    EXPECT_EQ(list_names(), (Names{"picked.mp3", "", "after.mp3"}));
    render->preparaoggetto();
    EXPECT_TRUE(place(1).item_flags & item_flag::prepared);
    // Place 1 was prepared by the call before, so this one moves on to the second request and
    // starts its draw.
    render->preparaoggetto();
    ASSERT_EQ(draw.pending.size(), 1u);
    draw.pending.front()();
    draw.pending.pop_front();
    EXPECT_EQ(list_names(), (Names{"picked.mp3", "after.mp3"}));
}

TEST_F(Prepare, ASongIsOpenedOrLeftOut) {
    missing.insert("gone.mp3");
    // song() writes the artist, title and cue points but not the hit fields, so these values
    // survive the call below. The element itself gets no hit flag there, so the flag checked at
    // the end has to come from preparing it.
    state->archive.songs[2].hit_value = 1;
    state->archive.songs[2].hit_end_day = 46400;
    set_list({song(1, "gone.mp3"), song(2, "hit.mp3"), media("m.mp3")});
    render->preparaoggetto();
    EXPECT_EQ(list_names(), (Names{"hit.mp3", "m.mp3"}));
    render->preparaoggetto();
    EXPECT_TRUE(place(1).item_flags & item_flag::prepared);
    EXPECT_TRUE(place(1).song_flags & song_flag::hit);
}

TEST_F(Prepare, ARefrainEventTakesTheRefrainOfTheNextUsableSong) {
    struct Case {
        const char* what;
        std::vector<playout_element> list;
        bool any_song;
        Names expected;
    };
    // This song has a refrain, but it starts at ref_in instead of its beginning, and that rules it
    // out as a source.
    playout_element late_start = song(4, "late.mp3");
    late_start.element_properties.start_mode = cue_point::ref_in;
    // A refrain takes the event's own place, so the list keeps its length: event, late, s3 becomes
    // s3, late, s3. Where no song serves, the event is dropped and the list is one shorter. The 30
    // to 30 song is refused with refrain_cut 0 and accepted with 1.
    const std::vector<Case> cases = {
        {"a song with a refrain",
         {event(event_code::refrain), song(1, "s1.mp3")},
         false,
         {"s1.mp3", "s1.mp3"}},
        {"no refrain", {event(event_code::refrain), song(2, "s2.mp3", 30, 30)}, false, {"s2.mp3"}},
        {"any song may", {event(event_code::refrain), song(2, "s2.mp3", 30, 30)}, true, {"s2.mp3", "s2.mp3"}},
        {"a late start is skipped",
         {event(event_code::refrain), late_start, song(3, "s3.mp3")},
         false,
         {"s3.mp3", "late.mp3", "s3.mp3"}},
    };
    for (const Case& c : cases) {
        state->config.studio_settings->refrain_cut = c.any_song ? 1 : 0;
        set_list(c.list);
        render->preparaoggetto();
        EXPECT_EQ(list_names(), c.expected) << c.what;
        // A shorter expected list marks the case where the event was dropped. There is no refrain
        // at place 1 to examine then, so the remaining checks are skipped.
        if (c.expected.size() < c.list.size()) {
            EXPECT_TRUE(log_mentions("Refrain playlist failed at 1")) << c.what;
            continue;
        }
        const playout_element& refrain = place(1);
        EXPECT_EQ(refrain.element_properties.start_mode, cue_point::ref_in) << c.what;
        EXPECT_EQ(refrain.element_properties.stop_mode, cue_point::ref_out) << c.what;
        EXPECT_TRUE(refrain.song_flags & song_flag::refrain) << c.what;
        // In each case that gets here the source song is the last of the list, so the list's size
        // is its place: 2, 2 and 3.
        EXPECT_TRUE(place(static_cast<int>(c.list.size())).item_flags & item_flag::used_for_refrain)
            << c.what;
    }
    EXPECT_TRUE(log_mentions("Refrain Artist 1 - Title 1 - Position=2"));
}

TEST_F(Prepare, AnAnnouncementEventBecomesTheNextSongsAnnouncementOrAsksForIt) {
    set_list({event(event_code::song_announcement), song(7, "s7.mp3")});
    render->preparaoggetto();
    EXPECT_EQ(place(1).kind, element_kind::event);
    // The announcement is not there yet, so song 7's is asked for and the event stays in the list,
    // which lets the next call try again.
    EXPECT_EQ(requested, (Names{"7:20"}));

    announcement_ok = true;
    render->preparaoggetto();
    const playout_element& a = place(1);
    EXPECT_EQ(read_field(a.file_name), "announce s7.mp3");
    EXPECT_EQ(a.song_index, 0);
    EXPECT_TRUE(a.item_flags & item_flag::follows_song);
    EXPECT_TRUE(a.element_properties.flags & property_flag::linked_to_next);

    // With no song behind it the event has nothing to announce and is removed, although
    // announcement_ok is still true.
    set_list({event(event_code::song_announcement), media("m.mp3")});
    render->preparaoggetto();
    EXPECT_EQ(list_names(), (Names{"m.mp3"}));
}

TEST_F(Prepare, AnElementBesideAnotherBreakIsLeftOut) {
    add_break(3600, 0, {});
    add_break(7200, 0, {});
    playout_element loner = prepared(media("x.mp3"));
    loner.element_properties.flags |= property_flag::remove_next_to_break;
    // Copied after the removal flag was set, so it carries the same flag as loner but belongs to
    // break 1.
    playout_element own = of_break(loner, 1);
    own.item_flags |= item_flag::from_break;
    // loner belongs to neither break and stands between elements of breaks 1 and 2, so its flag
    // takes effect.
    set_list({of_break(media("b1.mp3"), 1), loner, of_break(media("b2.mp3"), 2)});
    render->preparaoggetto();
    EXPECT_EQ(list_names(), (Names{"b1.mp3", "b2.mp3"}));
    EXPECT_TRUE(log_mentions("x.mp3 - Remove when next to another break"));

    // Here both neighbours are of the element's own break, so the same flag removes nothing.
    set_list({of_break(media("b1.mp3"), 1), own, of_break(media("b3.mp3"), 1)});
    render->preparaoggetto();
    EXPECT_EQ(list_names(), (Names{"b1.mp3", "x.mp3", "b3.mp3"}));
}

TEST_F(Prepare, AnElementNearADrawnRandomFileIsLeftOut) {
    playout_element near = prepared(media("near.mp3"));
    near.element_properties.flags |= property_flag::remove_near_random_file;
    set_list({drawn_file("r.mp3"), near, media("m.mp3")});
    render->rimozione_casuali(2);
    EXPECT_EQ(list_names(), (Names{"r.mp3", "m.mp3"}));
    EXPECT_TRUE(log_mentions("Remove near random files - Remove near.mp3 from position 2 due to position 1"));

    playout_element kept = drawn_file("r.mp3");
    // A drawn file with this flag does not push out its neighbour, though near still carries the
    // removal flag.
    kept.item_flags |= item_flag::live_list_insert;
    set_list({kept, near});
    render->rimozione_casuali(2);
    EXPECT_EQ(list_names(), (Names{"r.mp3", "near.mp3"}));

    // On air it becomes an event, and a drawn file on air gives its category its last play back.
    playout_element on_air = drawn_file("air.mp3", 46000.5);
    on_air.element_properties.flags |= property_flag::remove_near_random_file;
    // A later date than the 46000.5 of the element on air. The check at the end therefore shows
    // that the element's date replaces the stored one even when it is older.
    state->random.random_last_play[1] = 46377.0;
    set_list({drawn_file("r.mp3")}, &on_air);
    render->rimozione_casuali(0);
    // The element on air is not taken out of the list as the one at place 2 was. Place 0 stays
    // filled, with an event in its stead.
    EXPECT_EQ(place(0).kind, element_kind::event);
    EXPECT_EQ(place(0).sub_type, 19);
    EXPECT_EQ(read_field(place(0).file_name), "Remove near random files");
    EXPECT_DOUBLE_EQ(state->random.random_last_play[1], 46000.5);
}

TEST_F(Prepare, VoiceElementsAfterTheElementOnAirJoinIntoOneFile) {
    // Each voice lasts 5 s by its end cue. The flags are assigned, not added, so a voice made
    // without the last argument has none.
    const auto voice = [this](const std::string& name, std::uint8_t mode, std::uint32_t flags = 0) {
        playout_element e = media(name);
        e.element_properties.play_mode = mode;
        e.cue_points.end = 5;
        e.element_properties.flags = flags;
        return e;
    };
    struct Case {
        const char* what;
        std::vector<playout_element> list;
        float limit;
        Names parts, expected;
    };
    // The limit is not a cap on the joined length: in the first row v1 and v2 join to 10 s under a
    // limit of 8, and v3 stays behind. In the third row two voices of mode 4 join under a limit of
    // 1. A single voice is left as it is, with no file made, and so is a list that does not begin
    // with a voice.
    const std::vector<Case> cases = {
        {"5 s each, limit 8",
         {voice("v1", 3, 0x10), voice("v2", 3), voice("v3", 3)},
         8,
         {"v1:part", "v2:last"},
         {"multivoice.wav", "v3"}},
        {"all three fit",
         {voice("v1", 3), voice("v2", 3), voice("v3", 3), media("m")},
         20,
         {"v1:part", "v2:part", "v3:last"},
         {"multivoice.wav", "m"}},
        {"mode 4 counts no length",
         {voice("v1", 4), voice("v2", 4), voice("v3", 3)},
         1,
         {"v1:part", "v2:last"},
         {"multivoice.wav", "v3"}},
        {"one voice alone", {voice("v1", 3), media("m")}, 20, {}, {"v1", "m"}},
        {"not a voice", {media("m"), voice("v2", 3)}, 20, {}, {"m", "v2"}},
    };
    for (const Case& c : cases) {
        voice_parts.clear();
        set_list(c.list);
        render->createmultioutro(c.limit);
        EXPECT_EQ(voice_parts, c.parts) << c.what;
        EXPECT_EQ(list_names(), c.expected) << c.what;
    }
    // The first case runs again because the loop left the last case's list in place. v1 alone has
    // flag 0x10 there, so finding it on the joined element shows whose flags were kept.
    set_list(cases[0].list);
    render->createmultioutro(8);
    EXPECT_TRUE(place(1).element_properties.flags & 0x10) << "the joined element keeps the first one's flags";
}

TEST_F(Prepare, AnAnnouncementEventIsInsertedInFrontOfAnElement) {
    set_list({media("a.mp3"), song(3, "s3.mp3")});
    render->insert_announcement_event(2, true);
    // Refers to the slot, not to the event: it must be read before the next insertion, which moves
    // this event to place 3.
    const playout_element& automatic = place(2);
    EXPECT_EQ(automatic.kind, element_kind::event);
    EXPECT_EQ(automatic.sub_type, event_code::announcement);
    EXPECT_EQ(read_field(automatic.file_name), "Automatic announcement");
    EXPECT_EQ(automatic.element_properties.play_mode, 3);
    EXPECT_EQ(automatic.element_properties.flags, 0u);
    EXPECT_EQ(read_field(place(3).file_name), "s3.mp3");

    // With false the event is of the other type and is linked to the element behind it, whereas
    // the automatic one above carries no flags at all.
    render->insert_announcement_event(1, false);
    EXPECT_EQ(place(1).sub_type, event_code::song_announcement);
    EXPECT_EQ(read_field(place(1).file_name), "Song announcement");
    EXPECT_EQ(place(1).element_properties.play_mode, 5);
    EXPECT_EQ(place(1).element_properties.flags, property_flag::linked_to_next);
    EXPECT_TRUE(log_mentions("Add Song announcement"));
}

}  // namespace
}  // namespace vorna::test
