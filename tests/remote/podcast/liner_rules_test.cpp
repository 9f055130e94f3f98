// The liner rules of the render list: neighbouring liners of breaks with the same liner set collapse
// to what the listener should hear, step by step, and liners of other sets are left alone.
#include <string>
#include <vector>

#include "podcast_fixture.h"

namespace vorna::test {
namespace {

class LinerRules : public PodcastFixture {
protected:
    void SetUp() override {
        PodcastFixture::SetUp();
        add_liner_set(1, "A");
        add_liner_set(2, "B");
        add_break(3600, 1, {});   // break 1, set A
        add_break(7200, 1, {});   // break 2, set A
        add_break(10800, 2, {});  // break 3, set B
    }

    // "O2", "B1", "C3": the opening, between or closing liner of break 2, 1, 3; a trailing "m" marks
    // it as from a minilist, "x" as not from a break. Anything else is a media file of that name.
    playout_element token(const std::string& t) {
        const auto kind = std::string("OBC").find(t[0]);
        if (t.size() < 2 || kind == std::string::npos || t[1] < '1' || t[1] > '3') return media(t);
        playout_element e = state->lists.element_template[0];
        breaks->inserisci_virgola(t[1] - '0', static_cast<int>(kind) + 1, e);
        if (t.find('m') != std::string::npos) e.item_flags |= item_flag::from_minilist;
        if (t.find('x') != std::string::npos) e.item_flags &= ~item_flag::from_break;
        return e;
    }
};

struct LinerCase {
    const char* rule;
    const char* on_air;
    std::vector<std::string> places, expected;
};

TEST_F(LinerRules, NeighbouringLinersCollapseByTheTenRules) {
    const std::vector<LinerCase> cases = {
        {"1 closing+opening", "", {"a", "C1", "O2", "b"}, {"a", "L2/1", "b"}},
        {"1 on air", "C1", {"O2", "b"}, {"b"}},
        {"2 closing+between", "", {"a", "C1", "B2", "b"}, {"a", "L3/1", "b"}},
        {"3 closing+closing", "", {"a", "C1", "C2"}, {"a", "L3/1"}},
        {"3 minilist", "", {"a", "C1", "C2m"}, {"a", "L3/1", "L3/2"}},
        {"4 between+between", "", {"a", "B1", "B2"}, {"a", "L2/1"}},
        {"4 minilist", "", {"a", "B1", "B2m"}, {"a", "L2/1", "L2/2"}},
        {"5 between+opening", "", {"a", "B1", "O2"}, {"a", "L1/2"}},
        {"5 between+closing", "", {"a", "B1", "C2"}, {"a", "L3/2"}},
        {"5 on air", "B1", {"O2", "b"}, {"L1/2", "b"}},
        {"6 opening+between", "", {"a", "O1", "B2"}, {"a", "L1/1"}},
        {"7 opening+opening", "", {"a", "O1", "O2"}, {"a", "L1/1"}},
        {"7 minilist", "", {"a", "O1", "O2m"}, {"a", "L1/1", "L1/2"}},
        {"8 opening+liner not from a break", "", {"a", "O1", "O2mx"}, {"a", "L1/2"}},
        {"9 between+liner not from a break", "", {"a", "B1", "B2mx"}, {"a", "L2/2"}},
        {"10 opening+closing", "", {"a", "O1", "C2"}, {"a"}},
        {"10 on air", "O1", {"C2", "b"}, {"b"}},
        {"other liner set", "", {"a", "C1", "O3", "b"}, {"a", "L3/1", "L1/3", "b"}},
        {"a chain collapses step by step", "", {"a", "C1", "O2", "B2", "b"}, {"a", "L2/1", "b"}},
    };
    for (const LinerCase& c : cases) {
        std::vector<playout_element> places;
        for (const std::string& t : c.places) places.push_back(token(t));
        const playout_element on_air = std::string(c.on_air).empty() ? playout_element{} : token(c.on_air);
        set_list(places, &on_air);
        render->preparaoggetto();
        EXPECT_EQ(list_names(), c.expected) << "rule " << c.rule;
    }
}

// The between liner that replaces a closing and an opening liner belongs to the first break and is a
// break element like the liners it replaces.
TEST_F(LinerRules, ClosingAndOpeningBecomeOneBetweenLinerOfTheFirstBreak) {
    set_list({media("a"), token("C1"), token("O2"), media("b")});
    render->preparaoggetto();
    const playout_element& between = place(2);
    EXPECT_EQ(read_field(between.file_name), "A2.mp3");
    EXPECT_EQ(between.break_index, 1);
    EXPECT_EQ(between.break_time, 3600);
    EXPECT_TRUE(between.item_flags & item_flag::from_break);
    EXPECT_FALSE(between.item_flags & (item_flag::opening_liner | item_flag::closing_liner));
    EXPECT_TRUE(log_mentions("Remove liner before A due to after+before"));
    EXPECT_TRUE(log_mentions("Remove liner after A due to after+before"));
}

}  // namespace
}  // namespace vorna::test
