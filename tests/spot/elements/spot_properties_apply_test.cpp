// The element properties' confirmation: the window's choices as the group, the items a change reaches
// by context, apply-to choice and selection (same id, or same description of the same customer), the
// questions, the bands' colours, the safe answer to the several-rows question, and the stored
// durations of every break a change reaches.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "spot/elements/spot_properties_apply.h"
#include "tests/support/playlist_fakes.h"

namespace vorna {
namespace {

constexpr validity_rule kAlways{0xFFFFFF, 0x7F, 0xFFF, 0, 0};

class PropertiesApply : public ::testing::Test {
protected:
    PropertiesApply() {
        studio = std::make_unique<studio_settings_block>();
        breaks.sequence_table.assign(3, sequence_record{});
        breaks.customer_table.assign(2, customer_record{});
        for (int b = 0; b < 3; ++b) breaks.sequence_table[b].time_of_day = (8 + b) * 3600;
        put(brk(0, 1), "acme.mp3", 7);
        put(brk(0, 2), "other.mp3", 0);
        put(brk(1, 1), "ACME.mp3", 7);  // the same spot, letter case aside
        put(brk(2, 1), "acme.mp3", 9);  // the same text, another customer's spot id
        put(brk(2, 2), "other.mp3", 0);
        write_field(breaks.customer_table[1].name, "Acme");
        put(spot_of(1), "acme.mp3", 7);
        put(spot_of(2), "jingle.mp3", 0);
        put(spot_of(3), "promo.mp3", 0);
        edit.properties.volume = 0.5f;
        edit.properties.repeat = 1;
        edit.colour = 0x123456;
        fake_questions.yes_no = [this](const std::string& text, const std::string&, std::function<void(bool)> then) {
            questions.push_back(text);
            then(answer);
        };
        schedule.watch(&watch);
    }
    static void put(playout_element& e, const std::string& file, std::int32_t id, std::int32_t owner = 0) {
        e = playout_element{};
        e.customer_index = owner;
        e.kind = element_kind::media_file;
        write_field(e.file_name, file);
        e.object_id = id;
        e.validity_rule = kAlways;
        e.element_properties.volume = 1.0f;
    }
    playout_element& brk(int b, int k) { return breaks.sequence_table[b].slots[k]; }
    playout_element& spot_of(int k) { return breaks.customer_table[1].slots[k]; }
    static bool changed(const playout_element& e) {
        return e.element_properties.repeat == 1 && e.colour == 0x123456;
    }

    bool run(std::vector<SelectedItemRow> rows = {}) {
        SpotElementDescriber describer(
            {texts, *studio, {}, {}, HolidayTable(holidays), [] { return 46000; }, {}});
        SpotPropertiesApply apply(breaks, spot, schedule, describer, texts, fake_questions);
        bool result = false;
        apply.confirm(edit, rows, [&](bool done) { result = done; });
        return result;
    }

    BreakTables breaks;
    SpotDataTables spot;
    LanguageTexts texts;
    std::unique_ptr<studio_settings_block> studio;
    std::array<std::int32_t, 16> holidays{};
    BreakSchedule schedule{{breaks, spot, {}, HolidayTable(holidays), texts}};
    struct Watch final : BreakWatch {
        int told = 0;
        void breaks_written() override { ++told; }
    } watch;
    test::FakeQuestions fake_questions;
    PropertiesEdit edit;
    std::vector<std::string> questions;
    bool answer = true;
};

TEST_F(PropertiesApply, ThisItemOnlyAsksNothing) {
    spot.current_break = 0;
    spot.current_slot = 1;
    edit.apply_to = kApplyToCurrentOnly;
    EXPECT_TRUE(run());
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(changed(brk(0, 1)));
    EXPECT_FALSE(changed(brk(1, 1)));
    EXPECT_FALSE(changed(spot_of(1)));
    EXPECT_EQ(spot.sequences_modified, kModified);
}

TEST_F(PropertiesApply, TheSameSpotEverywhereAfterAYes) {
    spot.current_break = 0;
    spot.current_slot = 1;
    EXPECT_TRUE(run());
    ASSERT_EQ(questions.size(), 1u);
    for (playout_element* e : {&brk(0, 1), &brk(1, 1), &spot_of(1)}) EXPECT_TRUE(changed(*e));
    // The same text under another spot's id is another spot.
    for (playout_element* e : {&brk(2, 1), &brk(0, 2), &brk(2, 2), &spot_of(2), &spot_of(3)})
        EXPECT_FALSE(changed(*e));
    EXPECT_EQ(spot.customers_modified, kModified);

    // A No changes nothing and keeps the window open.
    put(brk(0, 1), "acme.mp3", 7);
    put(brk(1, 1), "ACME.mp3", 7);
    answer = false;
    EXPECT_FALSE(run());
    EXPECT_FALSE(changed(brk(0, 1)));
    EXPECT_FALSE(changed(brk(1, 1)));
}

TEST_F(PropertiesApply, CustomerCardRowsReachTheirBreakItemsByObjectId) {
    spot.current_break = -1;
    spot.current_customer = 1;
    spot.current_slot = 3;
    const std::vector<SelectedItemRow> rows = {{1, 1, 23}, {1, 2, 23}, {1, 3, 23}, {1, 4, 100}};
    EXPECT_TRUE(run(rows));
    ASSERT_EQ(questions.size(), 1u);
    for (playout_element* e : {&spot_of(1), &spot_of(2), &spot_of(3), &brk(0, 1), &brk(1, 1)})
        EXPECT_TRUE(changed(*e));
    EXPECT_FALSE(changed(brk(2, 1)));  // the same text, but another spot's id
    EXPECT_FALSE(changed(brk(0, 2)));
    EXPECT_EQ(spot.customers_modified, kModified);
    EXPECT_EQ(spot.sequences_modified, kModified);
}

TEST_F(PropertiesApply, NoToSeveralRowsChangesTheCurrentItemOnly) {
    spot.current_break = 0;
    spot.current_slot = 2;
    answer = false;
    EXPECT_TRUE(run({{0, 1, 23}, {0, 2, 23}}));
    EXPECT_TRUE(changed(brk(0, 2)));
    for (playout_element* e : {&brk(0, 1), &brk(1, 1), &brk(2, 2), &spot_of(1)}) EXPECT_FALSE(changed(*e));

    // In the customer card, a No changes the current spot alone, not its break items.
    put(spot_of(1), "a.mp3", 11, 1);
    put(spot_of(2), "b.mp3", 12, 1);
    put(brk(0, 1), "a.mp3", 11, 1);
    spot.current_break = -1;
    spot.current_customer = 1;
    spot.current_slot = 1;
    EXPECT_TRUE(run({{1, 1, 23}, {1, 2, 23}}));
    EXPECT_TRUE(changed(spot_of(1)));
    EXPECT_FALSE(changed(spot_of(2)));
    EXPECT_FALSE(changed(brk(0, 1)));

    // A customer card without a customer changes nothing.
    spot.current_break = -1;
    spot.current_customer = 0;
    put(brk(0, 2), "other.mp3", 0);
    EXPECT_FALSE(run());
    EXPECT_FALSE(changed(brk(0, 2)));
}

TEST(PropertiesCollect, TheStopPointFollowsTheStartPointWithoutTheOverlayException) {
    struct Case {
        int start, stop, expected_stop;
    };
    for (const Case& k :
         std::vector<Case>{{3, 3, 4}, {3, 0, 0}, {3, 5, 5}, {1, 6, 6}, {0, 2, 2}, {4, 4, 5}}) {
        PropertiesChoices c;
        c.start_point = k.start;
        c.stop_point = k.stop;
        c.video_shrink = -12;
        c.live_mode = 2;
        c.play_mode = 3;  // an overlay keeps the chosen points here
        element_properties p{};
        SpotPropertiesApply::collect(p, c);
        EXPECT_EQ(p.start_mode, k.start);
        EXPECT_EQ(p.stop_mode, k.expected_stop) << k.start << " " << k.stop;
        EXPECT_EQ(p.video_shrink, 12);
        EXPECT_EQ(p.live_mode, 2);  // the position in the break
    }
}

TEST_F(PropertiesApply, SeveralCustomerSpotsReachTheirOwnItemsInTheBreaks) {
    breaks.customer_table.assign(3, customer_record{});
    for (int k = 1; k <= 6; ++k) put(spot_of(k), "s" + std::to_string(k), 10 + k, 1);
    put(brk(0, 1), "s2", 12, 1);
    put(brk(0, 2), "s2", 99, 2);  // another customer's, same description: left alone
    put(brk(1, 1), "s6", 16, 1);  // a spot not selected
    put(brk(2, 1), "s5", 0, 1);   // no id: the customer's description decides
    put(brk(2, 2), "s5", 0, 2);   // no id, another customer
    spot.current_break = -1;
    spot.current_customer = 1;
    spot.current_slot = 1;
    std::vector<SelectedItemRow> rows;
    for (int k = 1; k <= 5; ++k) rows.push_back({1, k, 23});
    EXPECT_TRUE(run(rows));
    ASSERT_EQ(questions.size(), 1u);
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(changed(spot_of(k))) << k;
    for (playout_element* e : {&brk(0, 1), &brk(2, 1)}) EXPECT_TRUE(changed(*e));
    for (playout_element* e : {&spot_of(6), &brk(0, 2), &brk(1, 1), &brk(2, 2)}) EXPECT_FALSE(changed(*e));
    EXPECT_EQ(spot.customers_modified, kModified);
    EXPECT_EQ(spot.sequences_modified, kModified);
}

TEST_F(PropertiesApply, ABreakItemReachesItsOwnCopiesOnly) {
    breaks.customer_table.assign(3, customer_record{});
    put(spot_of(1), "a", 11, 1);
    put(breaks.customer_table[2].slots[1], "a", 22, 2);
    put(brk(0, 1), "a", 11, 1);
    put(brk(1, 3), "a", 11, 1);
    put(brk(2, 1), "a", 22, 2);
    spot.current_break = 0;
    spot.current_slot = 1;
    answer = false;  // no: nothing at all, the window stays open
    EXPECT_FALSE(run());
    EXPECT_FALSE(changed(brk(0, 1)));
    EXPECT_EQ(spot.sequences_modified, 0);
    EXPECT_EQ(watch.told, 0);
    answer = true;
    EXPECT_TRUE(run());
    for (playout_element* e : {&brk(0, 1), &brk(1, 3), &spot_of(1)}) EXPECT_TRUE(changed(*e));
    EXPECT_FALSE(changed(brk(2, 1)));
    EXPECT_FALSE(changed(breaks.customer_table[2].slots[1]));
}

TEST_F(PropertiesApply, ADurationGivenToTheSameSpotIsInEveryBreaksStoredDurationAtOnce) {
    spot.current_break = 0;
    spot.current_slot = 1;
    edit.set_duration = [](playout_element& e) { e.duration = 45.0f; };
    EXPECT_TRUE(run());
    ASSERT_TRUE(changed(brk(1, 1)));
    // The studio reads the stored durations: the other break with the same spot has its new length
    // too, the break with another customer's spot keeps its own.
    EXPECT_FLOAT_EQ(breaks.sequence_table[0].expected_duration, 45.0f);
    EXPECT_FLOAT_EQ(breaks.sequence_table[1].expected_duration, 45.0f);
    EXPECT_FLOAT_EQ(breaks.sequence_table[2].expected_duration, 0.0f);
    EXPECT_GE(watch.told, 1);  // the schedule tab makes its rows again
    EXPECT_EQ(spot.sequences_modified, kModified);
    EXPECT_EQ(spot.customers_modified, kModified);
}

TEST_F(PropertiesApply, ABandsColourGoesToTheBandsOfItsNameItsPropertiesToTheSameBands) {
    for (int b = 0; b < 3; ++b) {
        put(brk(b, 0), b < 2 ? "morning" : "evening", 0);
        write_field(brk(b, 0).element_properties.log_title, b < 2 ? "Morning" : "Evening");
    }
    // The band in the break contents: its properties, and the colour of every band of its name.
    spot.current_break = 0;
    spot.current_slot = 0;
    EXPECT_TRUE(run());
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(changed(brk(0, 0)));
    EXPECT_EQ(brk(1, 0).colour, 0x123456);
    EXPECT_EQ(brk(1, 0).element_properties.repeat, 0);  // only the colour
    EXPECT_EQ(brk(2, 0).colour, 0);

    // The band from the break list: asked, then every band of its description.
    for (int b = 0; b < 3; ++b) put(brk(b, 0), b < 2 ? "morning" : "evening", 0);
    put(brk(1, 1), "morning", 0);  // an item is no band
    spot.current_customer = -1;
    EXPECT_TRUE(run());
    ASSERT_EQ(questions.size(), 1u);
    for (playout_element* e : {&brk(0, 0), &brk(1, 0)}) EXPECT_TRUE(changed(*e));
    for (playout_element* e : {&brk(2, 0), &brk(1, 1)}) EXPECT_FALSE(changed(*e));
}

}  // namespace
}  // namespace vorna
