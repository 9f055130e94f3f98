// The rows of the random-files list: what a row shows, its colour and picture by the entry's
// validity at the clock's hour, the filter and the search, and the refresh that writes only the rows
// that changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/rotation/random_files_rows.h"
#include "rotation_fixture.h"

namespace vorna {
namespace {

// Checks how entries of the random table become list rows: their texts, colour and icon, which of
// them a filter or search lets through, and what a refresh writes. The tests fill table slots
// through entry(), bundle the fixture's state with sources() and filter(), and then ask for one
// row as text or update the in-memory rows. Those rows persist from call to call inside a test, so
// a second display shows the difference from the first. Validity depends on the fixture's clock,
// which stands in the noon hour of Tuesday 5 March 2030.
constexpr validity_rule kAlways{0xFFFFFF, 127, 4095, 0, 0};

class RandomFilesRowsTest : public test::RotationFixture {
protected:
    // Clears the slot before filling it, so nothing a test wrote there earlier survives. The
    // reference points into the live table, so fields changed through it later count for the next
    // call; the slot index is also the key of the row.
    random_category_record& entry(std::int32_t i, const std::string& name, validity_rule rule = kAlways,
                                  std::uint8_t kind = 4) {
        random_category_record& r = state.random.random_table[static_cast<std::size_t>(i)];
        r = random_category_record{};
        r.entry_kind = kind;
        write_field(r.entry_name, name);
        write_field(r.category_codes[0], "JIN");
        r.entry_duration = 75;
        r.entry_rule = rule;
        return r;
    }
    RandomRowSources sources() {
        return {state.random, HolidayTable(state.archive.holiday_table.data(), kHolidayEntries),
                state.config.texts};
    }
    // Binds the filter to the clock's time, which decides what "valid now" and a weekday filter
    // mean.
    RandomFilesFilter filter(int f, const std::string& search = "") {
        return random_files_filter(f, search, now);
    }
    // Sorted so that a comparison checks which entries are shown and not the order of their rows.
    std::vector<std::int32_t> keys() const {
        std::vector<std::int32_t> k;
        for (const auto& r : rows.rows) k.push_back(r.key);
        std::sort(k.begin(), k.end());
        return k;
    }
    MemoryRandomFileRows rows;
};

TEST_F(RandomFilesRowsTest, ARowShowsTheEntryAndItsValidityAtTheHour) {
    entry(1, "morning.mp3");
    entry(2, "clip.mp4");
    entry(3, "block.mpl", kAlways, 2);
    validity_rule not_at_noon = kAlways;
    // Bit 12 stands for 12:00 to 12:59, the hour of the clock, so this entry is out of its hours
    // now.
    not_at_noon.hour_mask &= ~(1 << 12);
    random_category_record& late = entry(4, "late.mp3", not_at_noon);
    late.remove_duplicate = 1;
    // The last play lives in an array beside the table, matched by the same index.
    state.random.random_last_play[4] = ole_from_civil(2030, 3, 4, 18, 5, 9);

    RandomFileRow row;
    ASSERT_TRUE(casuali_row_text(sources(), 4, filter(0), row));
    EXPECT_EQ(row.texts[0], "late.mp3");
    EXPECT_EQ(row.texts[1], "JIN");
    EXPECT_EQ(row.texts[2], "");
    EXPECT_EQ(row.texts[9], "Yes");
    EXPECT_EQ(row.texts[10], "2030.03.04 18:05:09");
    EXPECT_EQ(row.colour, kRandomRowInvalid);
    EXPECT_EQ(row.icon, kRandomIconInvalid);
    struct Case {
        std::int32_t index;
        int icon;
    };
    for (const Case& c :
         {Case{1, kRandomIconMedia}, Case{2, kRandomIconVideo}, Case{3, kRandomIconMinilist}}) {
        ASSERT_TRUE(casuali_row_text(sources(), c.index, filter(0), row));
        EXPECT_EQ(row.colour, kRandomRowValid) << c.index;
        EXPECT_EQ(row.icon, c.icon) << c.index;
    }
}

TEST_F(RandomFilesRowsTest, TheFilterAndTheSearchChooseTheRows) {
    entry(1, "Morning Jingle.mp3");
    validity_rule not_at_noon = kAlways;
    not_at_noon.hour_mask &= ~(1 << 12);
    entry(2, "late.mp3", not_at_noon);
    validity_rule saturdays = kAlways;
    // Bit 6 is Saturday, which is filter 7; a weekday filter still applies the clock's hour, so
    // entry 2 is missing on Saturday as well.
    saturdays.day_flags = 1 << 6;
    entry(3, "weekend.mp3", saturdays);
    struct Case {
        int filter;
        std::string search;
        std::vector<std::int32_t> shown;
    };
    for (const Case& c : {Case{0, "", {1, 2, 3}}, Case{8, "", {1}}, Case{9, "", {2, 3}},
                          Case{7, "", {1, 3}},  // Saturday: the next one, 9 March
                          Case{3, "", {1}},     // Tuesday: today
                          Case{0, "  MORNING ", {1}}, Case{9, "late", {2}}}) {
        SCOPED_TRACE(std::to_string(c.filter) + " '" + c.search + "'");
        // One rows object serves all the cases, so each display must also take away the rows the
        // previous case left.
        const RandomRowsRefresh r = casuali_display(rows, sources(), filter(c.filter, c.search), false);
        EXPECT_EQ(keys(), c.shown);
        EXPECT_EQ(r.rows, static_cast<int>(c.shown.size()));
    }
    state.config.texts.set(588, "Shown: ");
    EXPECT_EQ(random_files_caption(2, state.config.texts), "Shown: 2 Random files");
}

TEST_F(RandomFilesRowsTest, ARefreshWritesOnlyTheRowsThatChanged) {
    for (std::int32_t i = 1; i <= 5000; ++i) entry(i, "file" + std::to_string(i) + ".mp3");
    casuali_display(rows, sources(), filter(0), true);
    ASSERT_EQ(rows.row_count(), 5000);
    EXPECT_EQ(rows.rows[1].value.back, kRandomRowBackDark);

    // Nothing changed: nothing is written.
    const int before = rows.writes;
    RandomRowsRefresh r = casuali_display(rows, sources(), filter(0), false);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(rows.writes, before);

    // One entry renamed, one emptied by the studio: one row rewritten, one removed, and the rows below
    // the removed one take their new backgrounds.
    write_field(state.random.random_table[10].entry_name, "renamed.mp3");
    state.random.random_table[4998].entry_kind = 0;
    // Taken before the refresh, while the row can still be found: of n rows, one at position p has
    // n - 1 - p below it.
    const int below = rows.row_count() - 1 - rows.find_row(4998);  // the rows sorted after "file4998.mp3"
    const std::vector<std::int32_t> changed{4998, 10};
    r = refresh_random_rows(rows, sources(), filter(0), changed);
    EXPECT_EQ(r.removed, 1);
    EXPECT_EQ(r.written, 1 + below);  // the rename, and the backgrounds of the rows that moved up
    EXPECT_EQ(rows.row_count(), 4999);
    EXPECT_EQ(rows.rows[static_cast<std::size_t>(rows.find_row(10))].value.texts[0], "renamed.mp3");
}

TEST_F(RandomFilesRowsTest, AWithheldEntryKeepsItsRowButGetsNoNewOne) {
    entry(1, "one.mp3");
    entry(2, "two.mp3");
    casuali_display(rows, sources(), filter(0), false);
    state.random.random_table[1].entry_state = -1;
    state.random.random_table[2].entry_state = -1;
    write_field(state.random.random_table[1].entry_name, "one again.mp3");
    // Works because "two.mp3" is the last row; entry 1 keeps its row and must still follow its new
    // name.
    rows.rows.pop_back();  // entry 2 has no row
    casuali_display(rows, sources(), filter(0), false);
    EXPECT_EQ(keys(), std::vector<std::int32_t>{1});
    EXPECT_EQ(rows.rows[0].value.texts[0], "one again.mp3");
}

}  // namespace
}  // namespace vorna
