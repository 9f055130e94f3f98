// The properties window's OK over a program's tables: the choices become the working group, which
// reaches the edited object and, by the selection and the apply option, the other selected rows and
// the equal objects of the breaks and the customers (same id, or same description of the same
// customer); checked in the records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/fixed_field.h"
#include "spot/customers/element_properties_apply.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"

namespace vorna {
namespace {

// Runs the window's OK on record tables, with the selected rows, the yes/no answer, the calendar
// fitting and the main refresh replaced by lambdas that use this fixture's fields. A test fills
// customers and breaks, points at the edited object with current_customer, current_break and
// current_slot, sets rows, answer and choices, then calls ok() and reads the records back. A break
// of -1 means the object lies in a customer's own slots, and slot 0 of a break holds its band.
class PropertiesApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<SpotState>();
        inizializza_globali(*state);
        files = std::make_unique<SpotDataFiles>(SpotDataView::of(*state));
        CustomerPropertiesApplyServices s;
        s.selected_rows = [this](int list) {
            lists.push_back(list);
            return rows;
        };
        // Answers inside the call, so the whole chain of callbacks has finished when ok() returns
        // and the tests can check the records at once.
        s.ask_yes_no = [this](const std::string&, const std::string& text, std::function<void(bool)> then) {
            asked.push_back(text);
            then(answer);
        };
        s.autoset_calendar = [this](playout_element&, std::int32_t b) { fitted.push_back(b); };
        s.refresh_main = [this] { ++refreshes; };
        apply = std::make_unique<ElementPropertiesApply>(*files, state->breaks, state->spot,
                                                         *state->config.settings, state->config.texts, s);
        state->breaks.customer_table.resize(4);
        state->breaks.sequence_table.resize(3);
        // Times 3600, 7200 and 10800: the + 1 keeps break 0 off time zero, which marks a free
        // break.
        for (int b = 0; b < 3; ++b)
            state->breaks.sequence_table[static_cast<std::size_t>(b)].time_of_day = 3600 * (b + 1);
        // Together with the colour below, this is what changed() looks for: bar 40 is expected to
        // arrive as volume 0.4.
        choices.choices.volume_bar = 40;
        state->spot.element_template[3].colour = 0x123456;
    }
    customer_record& customer(std::int32_t c) {
        return state->breaks.customer_table[static_cast<std::size_t>(c)];
    }
    sequence_record& brk(std::int32_t b) { return state->breaks.sequence_table[static_cast<std::size_t>(b)]; }
    // Starts with volume 1.0 and colour 0, so an untouched object differs from the applied choices
    // in both fields. The file name serves as the description, and an id of 0 means the object can
    // only be matched by that description.
    static playout_element spot(const std::string& file, std::int32_t id, std::int32_t owner) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, file);
        e.object_id = id;
        e.customer_index = owner;
        e.element_properties.volume = 1.0f;
        return e;
    }
    // Needs both fields; an object that took only the colour counts as unchanged, so the band test
    // checks the two separately.
    static bool changed(const playout_element& e) {
        return e.element_properties.volume == 0.4f && e.colour == 0x123456;
    }
    // Clears applied first, so a test that calls it several times sees the outcome of the latest
    // call and not of an earlier one.
    void ok() {
        applied = false;
        apply->propok_Click(choices, [this] { applied = true; });
    }
    // The order matters on destruction: members go in reverse, so apply and files are gone before
    // the state they were built on.
    std::unique_ptr<SpotState> state;
    std::unique_ptr<SpotDataFiles> files;
    std::unique_ptr<ElementPropertiesApply> apply;
    SpotPropertiesChoices choices;
    std::vector<PropertiesRow> rows;
    std::vector<int> lists;
    std::vector<std::string> asked;
    std::vector<std::int32_t> fitted;
    bool answer = true;
    bool applied = false;
    int refreshes = 0;
};

TEST_F(PropertiesApplyTest, TheChoicesBecomeTheGroup) {
    struct Case {
        int start, stop, expected_stop;
    };
    // Only the pair 3 and 3 is altered, its stop becoming 4; a stop of 0, 2, 5 or 6 comes through
    // as chosen. The negative shrink below must come out positive.
    for (const Case& k : std::vector<Case>{{3, 3, 4}, {3, 0, 0}, {3, 5, 5}, {1, 6, 6}, {0, 2, 2}}) {
        PropertiesChoices c;
        c.start_point = k.start;
        c.stop_point = k.stop;
        c.video_shrink = -12;
        c.live_mode = 2;
        c.play_mode = 3;
        element_properties p{};
        ElementPropertiesApply::collect(p, c);
        EXPECT_EQ(p.stop_mode, k.expected_stop) << k.start << " " << k.stop;
        EXPECT_EQ(p.video_shrink, 12);
        EXPECT_EQ(p.live_mode, 2);  // the position in the break
    }
}

TEST_F(PropertiesApplyTest, SeveralCustomerObjectsReachTheirItemsInTheBreaks) {
    for (int s = 1; s <= 5; ++s) customer(1).slots[s] = spot("s" + std::to_string(s), 10 + s, 1);
    customer(1).slots[6] = spot("s6", 16, 1);
    brk(0).slots[1] = spot("s2", 12, 1);
    brk(0).slots[2] = spot("s2", 99, 2);  // another customer's, same description: left alone
    brk(1).slots[1] = spot("s6", 16, 1);  // an object not selected
    brk(2).slots[1] = spot("s5", 0, 1);   // no id: the customer's description decides
    // Rows 1 to 5 are selected and slot 6 is not, so its copy in break 1 shows that the selection
    // sets the limit, not the customer.
    for (int s = 1; s <= 5; ++s) rows.push_back({"1", 1, std::to_string(s)});
    state->spot.current_customer = 1;
    state->spot.current_break = -1;
    state->spot.current_slot = 1;
    ok();
    EXPECT_EQ(lists, std::vector<int>{-1});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(applied);
    for (int s = 1; s <= 5; ++s) EXPECT_TRUE(changed(customer(1).slots[s])) << s;
    EXPECT_FALSE(changed(customer(1).slots[6]));
    EXPECT_TRUE(changed(brk(0).slots[1]));
    EXPECT_FALSE(changed(brk(0).slots[2]));
    EXPECT_FALSE(changed(brk(1).slots[1]));
    EXPECT_TRUE(changed(brk(2).slots[1]));
    // Only breaks where an item changed have their calendar fitted: 0 by id 12 and 2 by
    // description, while break 1 holds just the unselected s6.
    EXPECT_EQ(fitted, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(state->spot.customers_modified, kModified);
}

TEST_F(PropertiesApplyTest, NoToTheSelectedRowsAppliesToTheTargetOnly) {
    customer(1).slots[1] = spot("a", 11, 1);
    customer(1).slots[2] = spot("b", 12, 1);
    brk(0).slots[1] = spot("a", 11, 1);
    rows = {{"1", 1, "1"}, {"1", 1, "2"}};
    state->spot.current_customer = 1;
    state->spot.current_break = -1;
    state->spot.current_slot = 1;
    // With rows selected, no narrows the work to the edited object; even its copy in break 0 with
    // the same id 11 stays as it was.
    answer = false;
    ok();
    EXPECT_TRUE(changed(customer(1).slots[1]));
    EXPECT_FALSE(changed(customer(1).slots[2]));
    EXPECT_FALSE(changed(brk(0).slots[1]));
}

TEST_F(PropertiesApplyTest, ApplyToEqualOnABreakItemReachesItsCopiesOnly) {
    customer(1).slots[1] = spot("a", 11, 1);
    // Same description as the edited item but another id and owner, so neither this object nor its
    // copy in break 2 may be reached.
    customer(2).slots[1] = spot("a", 22, 2);
    brk(0).slots[1] = spot("a", 11, 1);
    brk(1).slots[3] = spot("a", 11, 1);
    brk(2).slots[1] = spot("a", 22, 2);
    state->spot.current_customer = 0;
    // The target is now the item in break 0; its copies are found by id 11 in break 1 and, back in
    // the source, in customer 1.
    state->spot.current_break = 0;
    state->spot.current_slot = 1;
    choices.apply_to_equal = true;
    answer = false;  // no: nothing at all, the window stays open
    ok();
    EXPECT_FALSE(applied);
    EXPECT_FALSE(changed(brk(0).slots[1]));
    answer = true;
    ok();
    EXPECT_TRUE(applied);
    EXPECT_TRUE(changed(brk(0).slots[1]));
    EXPECT_TRUE(changed(brk(1).slots[3]));
    EXPECT_TRUE(changed(customer(1).slots[1]));
    EXPECT_FALSE(changed(brk(2).slots[1]));
    EXPECT_FALSE(changed(customer(2).slots[1]));
    // This object only: the others stay.
    brk(1).slots[3].colour = 0;
    choices.apply_to_equal = false;
    // A new colour makes this third OK visible, since the target already carries the first one
    // from the call before.
    state->spot.element_template[3].colour = 0x654321;
    ok();
    EXPECT_EQ(brk(0).slots[1].colour, 0x654321);
    EXPECT_EQ(brk(1).slots[3].colour, 0);
}

TEST_F(PropertiesApplyTest, ABandGivesItsColourToTheBandsOfItsName) {
    for (int b = 0; b < 3; ++b) {
        brk(b).slots[0] = spot("band", 0, 0);
        // All three bands share the file name "band", so the log title alone separates the two
        // Morning bands from the Evening one.
        write_field(brk(b).slots[0].element_properties.log_title, b < 2 ? "Morning" : "Evening");
    }
    state->spot.current_customer = 0;
    state->spot.current_break = 0;
    state->spot.current_slot = 0;
    choices.apply_to_equal = true;
    ok();
    EXPECT_TRUE(changed(brk(0).slots[0]));
    EXPECT_EQ(brk(1).slots[0].colour, 0x123456);
    EXPECT_EQ(brk(1).slots[0].element_properties.volume, 1.0f);  // only the colour
    EXPECT_EQ(brk(2).slots[0].colour, 0);
    // This path spreads the colour without a question, unlike the band opened with customer -1 in
    // the next test.
    EXPECT_TRUE(asked.empty());
}

TEST_F(PropertiesApplyTest, ABandFromTheBreakListReachesTheBandsOfItsDescription) {
    brk(0).slots[0] = spot("morning", 0, 0);
    brk(1).slots[0] = spot("morning", 0, 0);
    brk(2).slots[0] = spot("evening", 0, 0);
    brk(1).slots[1] = spot("morning", 0, 0);  // an item is no band
    // With -1 here the bands are matched by file name, after a question, and take the full choices
    // rather than the colour alone; the log titles are all empty in this test.
    state->spot.current_customer = -1;
    state->spot.current_break = 0;
    state->spot.current_slot = 0;
    choices.apply_to_equal = true;
    ok();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(changed(brk(0).slots[0]));
    EXPECT_TRUE(changed(brk(1).slots[0]));
    EXPECT_FALSE(changed(brk(2).slots[0]));
    EXPECT_FALSE(changed(brk(1).slots[1]));
    // A customer's object without a customer: nothing, and the window stays open.
    state->spot.current_customer = 0;
    // Customer 0 together with break -1 points at no object, so OK must end without calling the
    // applied callback.
    state->spot.current_break = -1;
    state->spot.current_slot = 1;
    ok();
    EXPECT_FALSE(applied);
}

}  // namespace
}  // namespace vorna
