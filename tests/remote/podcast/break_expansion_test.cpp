// Commercial breaks in the render list: a break event becomes the break's items framed by its liners,
// tails replace or follow their file, an integrity break with a missing item is left out, the place
// of a break without one is found after earlier breaks, and the break table keeps what the studio
// sent.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "podcast_fixture.h"

namespace vorna::test {
namespace {

class BreakExpansion : public PodcastFixture {
protected:
    void SetUp() override {
        PodcastFixture::SetUp();
        add_liner_set(1, "A");
        add_liner_set(2, "N", true);  // no between liner
    }
    // A break at 06:30 with items in slots 1, 2 and 5, not measured yet (opening gives them 10 s).
    std::int32_t slots_1_2_5(std::uint8_t set) {
        sequence_record& s =
            add_break(23400, set, {{1, media("s1.mp3")}, {2, media("s2.mp3")}, {5, media("s5.mp3")}});
        for (playout_element& e : s.slots) e.duration = 0;
        return break_index_at(23400);
    }
};

TEST_F(BreakExpansion, ItemsAreFramedByTheLinersOfTheSet) {
    struct Case {
        std::uint8_t set;
        std::vector<std::string> expected;
        float duration;
    };
    const std::vector<Case> cases = {
        {1, {"a", "L1/1", "s1.mp3", "L2/1", "s2.mp3", "L2/1", "s5.mp3", "L3/1", "z"}, 70.0f},
        {2, {"a", "L1/1", "s1.mp3", "s2.mp3", "s5.mp3", "L3/1", "z"}, 50.0f},
        {0, {"a", "s1.mp3", "s2.mp3", "s5.mp3", "z"}, 30.0f},
    };
    for (const Case& c : cases) {
        state->breaks.sequence_table.resize(1);
        const std::int32_t index = slots_1_2_5(c.set);
        const sequence_record stored = state->breaks.sequence_table[static_cast<std::size_t>(index)];
        playout_element event = break_event(23400);
        event.element_properties.flags |= 0x10;
        set_list({media("a"), event, media("z")});
        EXPECT_EQ(expand(), 0) << "liner set " << int(c.set);
        EXPECT_EQ(list_names(), c.expected) << "liner set " << int(c.set);

        const sequence_record& after = state->breaks.sequence_table[static_cast<std::size_t>(index)];
        EXPECT_FLOAT_EQ(after.expected_duration, c.duration) << "liner set " << int(c.set);
        EXPECT_EQ(std::memcmp(after.slots, stored.slots, sizeof stored.slots), 0)
            << "the break table keeps its items";
        EXPECT_EQ(state->breaks.sequence_working[static_cast<std::size_t>(index)], 23400);
        // The event's property flags go to the first element of the break.
        EXPECT_TRUE(place(2).element_properties.flags & 0x10) << "liner set " << int(c.set);
        for (std::size_t p = 2; p + 1 < c.expected.size() + 1; ++p) {
            const playout_element& e = place(static_cast<int>(p));
            EXPECT_TRUE(e.item_flags & item_flag::from_break) << "place " << p;
            EXPECT_EQ(e.break_index, index) << "place " << p;
            EXPECT_EQ(e.break_time, 23400) << "place " << p;
            EXPECT_EQ(read_field(e.element_properties.log_title), "Band 23400") << "place " << p;
        }
    }
    EXPECT_GE(sequence_used(), 3);
}

// Two breaks of one liner set in a row: the closing liner of the first and the opening liner of the
// second become one between liner.
TEST_F(BreakExpansion, BackToBackBreaksShareOneBetweenLiner) {
    add_break(3600, 1, {{1, media("x1.mp3")}});
    add_break(3700, 1, {{1, media("y1.mp3")}});
    set_list({break_event(3600), break_event(3700)});
    EXPECT_EQ(expand(), 0);
    EXPECT_EQ(list_names(), (std::vector<std::string>{"L1/1", "x1.mp3", "L2/1", "y1.mp3", "L3/2"}));
}

TEST_F(BreakExpansion, AnEventOpeningTheBreakHasNoBetweenLinerAfterIt) {
    playout_element event = make_element(element_kind::event, "jingle event");
    event.sub_type = event_code::unknown;
    add_break(23400, 1, {{1, event}, {2, media("s2.mp3")}});
    set_list({break_event(23400)});
    EXPECT_EQ(expand(), 0);
    EXPECT_EQ(list_names(), (std::vector<std::string>{"L1/1", "jingle event", "s2.mp3", "L3/1"}));
}

// With the integrity check a break whose item does not open is left out as a whole; without it the
// break goes in, and the render stops at the final opening with the message.
TEST_F(BreakExpansion, AnItemThatDoesNotOpenFailsAnIntegrityBreakOnly) {
    missing.insert("gone.mp3");
    sequence_record& strict = add_break(23400, 1, {{1, media("s1.mp3")}, {2, media("gone.mp3")}});
    strict.integrity = 1;
    set_list({media("a"), break_event(23400), media("z")});
    EXPECT_EQ(expand(), 0);
    EXPECT_EQ(list_names(), (std::vector<std::string>{"a", "z"}));
    EXPECT_TRUE(log_mentions("Sequenza vuota!"));
    EXPECT_TRUE(log_mentions("Integrity check gone.mp3"));

    state->breaks.sequence_table[static_cast<std::size_t>(break_index_at(23400))].integrity = 0;
    set_list({media("a"), break_event(23400), media("z")});
    EXPECT_EQ(expand(), -1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Podcast|Unable to load:\r\ngone.mp3"}));
    EXPECT_EQ(requested, (std::vector<std::string>{"gone.mp3:17", "gone.mp3:4"}));
}

TEST_F(BreakExpansion, TailsReplaceOrFollowTheirFileAndNoValidTailKeepsTheFile) {
    // Monday 21 December 2026, the break at 06:30.
    const std::string folder = make_short_folder("vtail");
    for (const char* name :
         {"Promo.mp3", "Promo++Monday.mp3", "Promo++Tuesday.mp3", "Jingle.mp3", "Jingle__hh6-7.mp3",
          "Jingle__hh8-9.mp3", "Spot.mp3", "Spot++Friday.mp3", "Spot++mm12.mp3", "Spot__dd1-15.mp3"})
        write_text(folder + name, "x");
    std::vector<std::pair<int, playout_element>> items;
    int slot = 1;
    for (const char* name : {"Promo.mp3", "Jingle.mp3", "Spot.mp3"}) {
        playout_element e = media(name, folder);
        e.element_properties.timer_mode = 1;  // the file has tails
        items.emplace_back(slot++, e);
    }
    add_break(23400, 0, items);
    set_list({break_event(23400)});
    EXPECT_EQ(expand(), 0);
    EXPECT_EQ(list_names(),
              (std::vector<std::string>{"Promo++Monday.mp3", "Jingle.mp3", "Jingle__hh6-7.mp3", "Spot.mp3"}));
    EXPECT_EQ(read_field(place(1).second_text), folder);
    EXPECT_TRUE(place(3).item_flags & item_flag::tail_file);
    EXPECT_FALSE(place(2).item_flags & item_flag::tail_file);

    // A tail whose code cannot be read is left out and logged once, however often it is looked at.
    set_list({break_event(23400)});
    EXPECT_EQ(expand(), 0);
    int unreadable = 0;
    for (const std::string& line : main_log_texts())
        if (line == "Tail file " + folder + "Spot++mm12.mp3: a code cannot be read") ++unreadable;
    EXPECT_EQ(unreadable, 1);
    std::filesystem::remove_all(folder);
}

TEST_F(BreakExpansion, ARandomSpotOfTheBreakIsDrawnOrLeftOut) {
    playout_element spot = make_element(element_kind::random_file, "Customer");
    write_field(spot.title, "customer");
    playout_element other = make_element(element_kind::random_file, "Nobody");
    write_field(other.title, "nobody");
    draw.files["Customer"] = "customer spot.mp3";
    add_break(23400, 0, {{1, spot}, {2, other}, {3, media("s3.mp3")}});
    set_list({break_event(23400)});
    EXPECT_EQ(expand(), 0);
    EXPECT_EQ(list_names(), (std::vector<std::string>{"customer spot.mp3", "s3.mp3"}));
}

// A random file of a studio folder in a break (one the studio picks) neither fails the break's check
// nor is dropped: it is the studio's pick once the list is expanded.
TEST_F(BreakExpansion, AStudioFoldersRandomFileInABreakIsTheStudiosPick) {
    playout_element folder = make_element(element_kind::random_file, "", "C:\\Jingles\\");
    folder.sub_type = random_sub_type::studio_category;
    draw.files["C:\\Jingles\\"] = "picked.mp3";
    add_break(23400, 0, {{1, folder}, {2, media("s2.mp3")}}).integrity = 1;
    set_list({break_event(23400)});
    EXPECT_EQ(expand(), 0);
    EXPECT_EQ(list_names(), (std::vector<std::string>{"picked.mp3", "s2.mp3"}));
    EXPECT_TRUE(place(1).item_flags & item_flag::from_break);
}

// Without a place the break goes after the elements of earlier breaks and not right after an element
// linked to the next one (unless the break is forced); an unexpanded break far down the list stays
// a break event.
TEST_F(BreakExpansion, APlaceIsFoundAfterEarlierBreaks) {
    add_break(3600, 0, {{1, media("early.mp3")}});
    const std::int32_t early = break_index_at(3600);
    add_break(7200, 0, {{1, media("new.mp3")}});
    const std::int32_t index = break_index_at(7200);
    const auto from_early_break = [&](const std::string& name, std::uint32_t property_flags = 0) {
        playout_element e = media(name);
        e.item_flags |= item_flag::from_break;
        e.break_index = early;
        e.break_time = 3600;
        e.element_properties.flags |= property_flags;
        return e;
    };
    struct Case {
        std::vector<playout_element> list;
        bool forced;
        int place;
    };
    const std::vector<Case> cases = {
        {{media("x"), media("y")}, false, 1},
        {{media("x"), from_early_break("b")}, false, 3},
        {{from_early_break("b", property_flag::linked_to_next), media("x"), media("y")}, false, 3},
        {{from_early_break("b", property_flag::linked_to_next), media("x"), media("y")}, true, 2},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        state->breaks.sequence_table[static_cast<std::size_t>(index)].forcing_bits = cases[i].forced ? 1 : 0;
        set_list(cases[i].list);
        EXPECT_EQ(render->breaks().insert_sequence_items(index, 0, true, 0), cases[i].place) << "case " << i;
        EXPECT_EQ(name_of(place(cases[i].place)), "new.mp3") << "case " << i;
    }

    set_list({media("a"), media("b"), media("c"), media("d"), media("e")});
    state->breaks.sequence_table[static_cast<std::size_t>(index)].forcing_bits = 0;
    EXPECT_EQ(render->breaks().insert_sequence_items(index, 5, false, 0), 5);
    EXPECT_EQ(place(5).kind, element_kind::event);
    EXPECT_EQ(place(5).sub_type, event_code::commercial_break);
    EXPECT_EQ(place(5).break_time, 7200);
}

// A full render list refuses further elements instead of pushing its last element out.
TEST_F(BreakExpansion, AFullListKeepsItsElements) {
    add_break(23400, 0, {{1, media("s1.mp3")}, {2, media("s2.mp3")}, {3, media("s3.mp3")}});
    std::vector<playout_element> list;
    for (int i = 1; i <= 510; ++i) list.push_back(media("f" + std::to_string(i)));
    list.push_back(break_event(23400));
    list.push_back(media("last"));
    set_list(list);
    EXPECT_EQ(expand(), 0);
    const std::vector<std::string> names = list_names();
    ASSERT_EQ(names.size(), 512u);
    EXPECT_EQ(names[509], "f510");
    EXPECT_EQ(names[510], "s3.mp3");
    EXPECT_EQ(names[511], "last");
    EXPECT_TRUE(log_mentions("Render list is full: s2.mp3 not inserted at position 511"));
}

}  // namespace
}  // namespace vorna::test
