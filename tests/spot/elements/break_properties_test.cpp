// The break properties: unique times, the liner sets offered, and an apply that writes the selected
// breaks' settings but leaves an untouched liner set and the times of several breaks alone.
#include <gtest/gtest.h>

#include "platform/text/fixed_field.h"
#include "spot/elements/break_properties.h"

namespace vorna {
namespace {

constexpr std::int32_t h(int hours, int minutes = 0, int seconds = 0) {
    return hours * 3600 + minutes * 60 + seconds;
}

class BreakPropertiesTest : public ::testing::Test {
protected:
    BreakPropertiesTest() {
        tables.sequence_table.assign(4, sequence_record{});
        tables.sequence_table[0].time_of_day = h(8);
        tables.sequence_table[1].time_of_day = h(9);
        tables.sequence_table[2].time_of_day = h(23, 59, 59);
        texts.set(109, "Untitled");
        texts.set(547, "No");
    }
    BreakTables tables;
    LanguageTexts texts;
};

TEST_F(BreakPropertiesTest, TimesStayUnique) {
    const auto& b = tables.sequence_table;
    EXPECT_EQ(unique_break_time(b, 1, h(8)), h(8, 0, 1));
    tables.sequence_table[3].time_of_day = h(8, 0, 1);
    EXPECT_EQ(unique_break_time(b, 1, h(8)), h(8, 0, 2));
    EXPECT_EQ(unique_break_time(b, 1, h(23, 59, 59)), 1);  // past midnight, and 00:00:00 is never free
    EXPECT_EQ(unique_break_time(b, 0, h(8)), h(8));        // its own time
    std::vector<sequence_record> full(1);
    EXPECT_EQ(unique_break_time(full, 0, h(10)), h(10));
}

TEST_F(BreakPropertiesTest, LinerSetsOffered) {
    std::array<liner_set, 21> sets{};
    write_field(sets[1].name, "Main");
    write_field(sets[4].name, "Evening");
    sets[4].elements[2].kind = element_kind::media_file;
    write_field(sets[6].name, "Empty");
    const auto choices = liner_choices(sets, texts, 6);
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices[0].text, "No");
    EXPECT_EQ(choices[1].text, "1 - Main");  // set 1 even without a liner
    EXPECT_EQ(choices[2].set, 4);
    EXPECT_EQ(choices[3].set, 6);  // the stored set keeps an entry of its own
    EXPECT_EQ(liner_choices(sets, texts, 4).size(), 3u);
}

TEST_F(BreakPropertiesTest, ApplyWritesTheSelectedBreaks) {
    tables.sequence_table[0].liner_set = 6;
    tables.sequence_table[1].liner_set = 2;
    BreakSettings v = break_settings_of(tables.sequence_table[0]);
    v.time_of_day = h(9);
    v.band_name = "  ";
    v.band_type = "News";
    v.rotation = true;
    v.name_in_metadata = true;
    v.maximum_seconds = 3608;
    v.second_time = h(0, 5);
    const std::int32_t two[] = {0, 1};
    EXPECT_FALSE(apply_break_settings(tables, two, v, false, texts));
    for (int b : {0, 1}) {
        const sequence_record& s = tables.sequence_table[static_cast<std::size_t>(b)];
        EXPECT_EQ(read_field(s.slots[0].element_properties.log_title), "Untitled");
        EXPECT_EQ(read_field(s.slots[0].element_properties.log_comment), "News");
        EXPECT_EQ(s.rotation, 1);
        EXPECT_EQ(s.slots[0].element_properties.metadata_display, 2);
        EXPECT_FLOAT_EQ(s.maximum_duration, 3608);
        EXPECT_EQ(s.second_time, 300);
    }
    // Several breaks: no time changes; the liner sets nobody touched stay.
    EXPECT_EQ(tables.sequence_table[0].time_of_day, h(8));
    EXPECT_EQ(tables.sequence_table[0].liner_set, 6);
    EXPECT_EQ(tables.sequence_table[1].liner_set, 2);

    // One new break: its time, kept unique, and it is told as new.
    const std::int32_t one[] = {3};
    v.liner_set = 4;
    EXPECT_TRUE(apply_break_settings(tables, one, v, true, texts));
    EXPECT_EQ(tables.sequence_table[3].time_of_day, h(9, 0, 1));
    EXPECT_EQ(tables.sequence_table[3].liner_set, 4);
}

}  // namespace
}  // namespace vorna
