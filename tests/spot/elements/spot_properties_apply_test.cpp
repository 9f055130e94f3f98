// The element properties' confirmation: the items a change reaches by context, apply-to choice and
// selection, the questions, the customer card's object-id rule, and the safe answer to the
// several-rows question.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "spot/elements/spot_properties_apply.h"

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
        services.ask_yes_no = [this](const std::string& text, std::function<void(bool)> then) {
            questions.push_back(text);
            then(answer);
        };
    }
    static void put(playout_element& e, const char* file, std::int32_t id) {
        e = playout_element{};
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
        BreakSchedule schedule({breaks, spot, {}, HolidayTable(holidays), texts});
        SpotElementDescriber describer(
            {texts, *studio, {}, {}, HolidayTable(holidays), [] { return 46000; }, {}});
        SpotPropertiesApply apply(breaks, spot, schedule, describer, texts, services);
        bool result = false;
        apply.confirm(edit, rows, [&](bool done) { result = done; });
        return result;
    }

    BreakTables breaks;
    SpotDataTables spot;
    LanguageTexts texts;
    std::unique_ptr<studio_settings_block> studio;
    std::array<std::int32_t, 16> holidays{};
    PropertiesApplyServices services;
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
    for (playout_element* e : {&brk(0, 1), &brk(1, 1), &brk(2, 1), &spot_of(1)}) EXPECT_TRUE(changed(*e));
    for (playout_element* e : {&brk(0, 2), &brk(2, 2), &spot_of(2), &spot_of(3)}) EXPECT_FALSE(changed(*e));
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

    // A customer card without a customer changes nothing.
    spot.current_break = -1;
    spot.current_customer = 0;
    put(brk(0, 2), "other.mp3", 0);
    EXPECT_FALSE(run());
    EXPECT_FALSE(changed(brk(0, 2)));
}

}  // namespace
}  // namespace vorna
