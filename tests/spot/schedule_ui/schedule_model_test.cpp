// The schedule tab's model: the break list's rows and filters, the contents list's rows, the edits of
// break items (drag and drop, remove, paste, files, replace) and the purge of expired spots.
#include <gtest/gtest.h>

#include "spot/schedule_ui/schedule_editor.h"
#include "spot/schedule_ui/schedule_lists.h"
#include "tests/spot/schedule_ui/schedule_fixture.h"

namespace vorna {
namespace {

using test::kEveryHour;

class ScheduleModelTest : public test::ScheduleFixture {
protected:
    ScheduleEditor& editor() {
        if (!editor_)
            editor_ = std::make_unique<ScheduleEditor>(
                breaks, spot, schedule(), texts,
                ScheduleEditorParts{editor_services, editor_services, &editor_services}, app());
        return *editor_;
    }
    test::EditorFakes editor_services;
    std::unique_ptr<ScheduleEditor> editor_;
};

TEST_F(ScheduleModelTest, BreakRowsCountsLooksAndFilters) {
    fill(0, {"a", "b", "c", "d", "e"});
    brk(0).slots[4].validity_rule.last_day = today - 1;  // expired
    brk(0).slots[5].validity_rule.day_flags = 0;         // excluded
    brk(0).slots[0].colour = 0x20202020;                 // four blanks: no colour
    brk(1).disabled = 1;
    brk(2).slots[0].validity_rule.day_flags = 0;  // the break is not valid today
    ScheduleRow r0 = break_row(breaks, 0, today, schedule(), texts);
    EXPECT_EQ(r0.texts[7], " 5   (3)");
    EXPECT_EQ(r0.texts[0], "08:00:00");
    EXPECT_EQ(r0.texts[1], "Morning");
    EXPECT_EQ(r0.icon, kBreakIcon);
    EXPECT_EQ(r0.back, 0x005ABEu);  // (190, 90, 0)
    EXPECT_EQ(r0.text, 0xFFFFFFu);
    EXPECT_EQ(brk(0).slots[0].colour, 0);
    EXPECT_FLOAT_EQ(brk(0).expected_duration, 90);  // the three valid items, stored into the record
    EXPECT_EQ(break_row(breaks, 1, today, schedule(), texts).icon, kDisabledBreakIcon);
    EXPECT_EQ(break_row(breaks, 2, today, schedule(), texts).icon, kInvalidBreakIcon);
    EXPECT_EQ(break_row(breaks, 2, today, schedule(), texts).back, 0x0000B4u);
    EXPECT_EQ(item_count_text(0, 0), "     ()");
    EXPECT_EQ(item_count_text(12, 0), "12   ()");

    brk(0).slots[0].colour = 0xF0F0F0;  // a light own colour: black text
    EXPECT_EQ(break_row(breaks, 0, today, schedule(), texts).text, 0u);

    // A free record (time 0) never shows; rows by time of day, whatever the table order.
    brk(3).time_of_day = 6 * 3600;
    write_field(brk(3).slots[0].element_properties.log_title, "Noon");
    brk(3).slots[0].validity_rule = {kEveryHour, 0x7F, 0xFFF, 0, 0};
    EXPECT_EQ(shown_breaks(breaks, {}, today, schedule()), (std::vector<std::int32_t>{3, 0, 1, 2}));
    EXPECT_EQ(shown_breaks(breaks, {std::nullopt, 1}, today, schedule()), (std::vector<std::int32_t>{3, 0}));
    EXPECT_EQ(shown_breaks(breaks, {std::nullopt, 2}, today, schedule()), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(shown_breaks(breaks, {std::string("Noon"), 0}, today, schedule()),
              (std::vector<std::int32_t>{3, 2}));
}

TEST_F(ScheduleModelTest, CombosFollowTheBand) {
    brk(3).time_of_day = 0;
    write_field(brk(3).slots[0].element_properties.log_title, "Evening");  // a free record's band counts
    const auto times = time_combo_entries(breaks, std::string("Morning"));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[1].text, "10:00:00");
    EXPECT_EQ(times[1].data, 1);
    EXPECT_EQ(time_combo_entries(breaks, std::nullopt).size(), 3u);
    const auto bands = band_combo_entries(breaks);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].text, "Evening");
    EXPECT_EQ(bands[1].text, "Morning");
    EXPECT_EQ(bands[1].data, 0);  // the first record with the name
}

TEST_F(ScheduleModelTest, ContentRowsFiltersAndSearch) {
    fill(0, {"Acme Cars", "Bakery"});
    brk(0).slots[2].validity_rule.first_day = today + 3;  // starts in three days
    fill(1, {"Dairy"});
    brk(1).slots[1].validity_rule.last_day = today;  // ends today
    const ItemLooks* cs = nullptr;                   // the plain look
    auto rows = content_rows(breaks, {}, today, schedule(), texts, cs);
    // 08:00 header, two items, add-here; 10:00 header, one item, add-here; 12:00 header, add-here.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0].kind, ScheduleRow::Kind::header);
    EXPECT_EQ(rows[2].texts[0], "2");
    EXPECT_EQ(rows[2].texts[1], std::string(12, ' ') + "Bakery");
    EXPECT_EQ(rows[3].kind, ScheduleRow::Kind::add_here);
    EXPECT_EQ(rows[3].slot, 3);
    EXPECT_EQ(rows[3].texts[1], "T184 ");
    EXPECT_EQ(rows[8].slot, 1);  // an empty break: its header and the add-here row with slot 1
    EXPECT_EQ(brk(0).slots[1].break_index, 0);

    // The search ignores letter case on both sides; a break with nothing found disappears.
    ContentFilter search;
    search.search = "  ACME ";
    rows = content_rows(breaks, search, today, schedule(), texts, cs);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].slot, 1);

    struct Case {
        int filter;
        std::vector<std::string> items;
    } cases[] = {{11, {"Bakery"}}, {12, {"Dairy"}}, {9, {"Bakery"}}};
    for (const Case& c : cases) {
        ContentFilter f;
        f.object_filter = c.filter;
        std::vector<std::string> got;
        for (const ScheduleRow& r : content_rows(breaks, f, today, schedule(), texts, cs))
            if (r.kind == ScheduleRow::Kind::item) got.push_back(r.texts[1].substr(12));
        EXPECT_EQ(got, c.items) << "filter " << c.filter;
    }
    EXPECT_EQ(content_reference_day(today, 1), today + 6);  // 15 June 2026 is a Monday: next Sunday
    EXPECT_EQ(content_reference_day(today, 2), today);
}

TEST_F(ScheduleModelTest, DropOnAFullBreakChangesNeither) {
    fill(0, {"a", "b", "c"});
    std::vector<std::string> full;
    for (int k = 1; k <= 39; ++k) full.push_back("f" + std::to_string(k));
    fill(1, full);
    const auto before0 = titles(0), before1 = titles(1);
    int moved = -1;
    editor().move_items({{0, 2}}, {1, 5}, [&](int n) { moved = n; });
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(titles(0), before0);
    EXPECT_EQ(titles(1), before1);
    EXPECT_EQ(informations, std::vector<std::string>{"T626"});
    // Onto the full break's add-here row (slot 40): the same refusal.
    editor().move_items({{0, 1}}, {1, 40});
    EXPECT_EQ(titles(0), before0);
    EXPECT_EQ(informations.size(), 2u);
}

TEST_F(ScheduleModelTest, DropMovesAcceptedItemsInFrontOfTheTarget) {
    fill(0, {"a", "b", "c", "d"});
    fill(1, {"x", "y"});
    brk(1).slots[3] = item("b");  // "b" is already in the target: its question is answered No
    std::vector<std::string> asked;
    editor_services.yes_no = [&](const std::string&, const std::string& q, std::function<void(bool)> then) {
        asked.push_back(q);
        then(q.rfind("b", 0) != 0);
    };
    int moved = 0;
    editor().move_items({{0, 1}, {0, 2}, {0, 4}}, {1, 2}, [&](int n) { moved = n; });
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(asked, std::vector<std::string>{"b\r\n\r\n"});  // only "b" is already there; its No skips it
    EXPECT_EQ(titles(0), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(titles(1), (std::vector<std::string>{"x", "a", "d", "y", "b"}));
    EXPECT_EQ(spot.sequences_modified, kModified);

    // Within one break nothing is asked and the order is kept in front of the target.
    asked.clear();
    editor().move_items({{1, 4}, {1, 5}}, {1, 1});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(titles(1), (std::vector<std::string>{"y", "b", "x", "a", "d"}));
}

TEST_F(ScheduleModelTest, RemoveAsksFromTheBottomAndFillsTheClipboard) {
    fill(0, {"a", "b", "c", "d"});
    std::vector<int> answers{13, 12};  // keep "d", then yes to all
    std::vector<std::string> asked;
    editor_services.buttons = [&](const std::string& q, const std::string& buttons,
                                  std::function<void(int)> then) {
        asked.push_back(q);
        EXPECT_EQ(buttons, "T544|T545|T547|T64");
        const int a = answers.front();
        answers.erase(answers.begin());
        then(a);
    };
    int removed = 0;
    editor().remove_items({{0, 0}, {0, 1}, {0, 2}, {0, 4}}, true, [&](int n, SlotRef) { removed = n; });
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(asked, (std::vector<std::string>{"T1094 d ?", "T1094 b ?"}));
    EXPECT_EQ(titles(0), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(read_field(spot.object_clipboard[0].title), "a");  // the top row in slot 0
    EXPECT_EQ(read_field(spot.object_clipboard[1].title), "b");

    // Stop at the first question keeps everything.
    answers = {14};
    editor().remove_items({{0, 1}, {0, 2}}, true);
    EXPECT_EQ(titles(0), (std::vector<std::string>{"c", "d"}));
}

TEST_F(ScheduleModelTest, PasteIntoAnEmptyBreakStartsAtSlotOne) {
    fill(0, {"a", "b", "c"});
    editor().copy_items({{0, 1}, {0, 3}});
    int placed = 0;
    editor().paste({2, 10}, [&](int n) { placed = n; });
    EXPECT_EQ(placed, 2);
    EXPECT_EQ(titles(2), (std::vector<std::string>{"a", "c"}));
}

TEST_F(ScheduleModelTest, FilesGoToConsecutiveSlotsAndQueueTheirUploads) {
    fill(0, {"a", "b"});
    brk(0).slots[0].element_properties.timer_mode = 1;  // the band's spots are customer spots
    std::vector<std::string> uploads;
    editor_services.upload = [&](const std::string& folder, const std::string& file, int kind) {
        uploads.push_back(folder + file + ":" + std::to_string(kind));
    };
    spot.current_break = 0;
    spot.current_slot = 2;
    int placed = 0;
    editor().insert_files(kInsertMedia, "/m/", {"one.mp3", "two.mp3", "three.mp3"},
                          [&](int n) { placed = n; });
    EXPECT_EQ(placed, 3);
    EXPECT_EQ(read_field(brk(0).slots[2].file_name), "one.mp3");
    EXPECT_EQ(read_field(brk(0).slots[4].file_name), "three.mp3");
    EXPECT_EQ(read_field(brk(0).slots[5].title), "b");
    EXPECT_EQ(brk(0).slots[3].element_properties.timer_mode, 1);
    EXPECT_EQ(brk(0).slots[3].validity_rule.first_day, today);
    EXPECT_EQ(uploads, (std::vector<std::string>{"/m/one.mp3:18", "/m/two.mp3:18", "/m/three.mp3:18"}));
    EXPECT_EQ(spot.current_slot, 4);  // the finishing steps concern the last item placed

    // A customer takes audio or video files only, refused before any slot is opened.
    spot.current_break = -1;
    spot.current_customer = 1;
    spot.current_slot = 1;
    spot.customers_modified = 0;
    breaks.customer_table[1].slots[1] = item("spot");
    std::string error;
    editor_services.message = [&](std::string_view, std::string_view text, int) { error = text; };
    editor_.reset();
    editor().insert_files(kInsertMinilist, "/m/", {"list.mpl"});
    EXPECT_EQ(error, "T1483");
    EXPECT_EQ(read_field(breaks.customer_table[1].slots[1].title), "spot");
    EXPECT_EQ(breaks.customer_table[1].slots[2].kind, 0);
    EXPECT_EQ(spot.customers_modified, 0);
}

TEST_F(ScheduleModelTest, ReplaceTakesTheKindsCommand) {
    fill(0, {"a"});
    brk(0).slots[2] = item("song");
    brk(0).slots[2].kind = element_kind::song;
    spot.current_break = 0;
    spot.current_slot = 1;
    EXPECT_EQ(editor().start_replace(), kInsertMedia);
    EXPECT_EQ(read_field(spot.object_clipboard[0].title), "a");
    spot.current_slot = 2;
    EXPECT_EQ(editor().start_replace(), -1);  // a song has no insert command
    spot.current_slot = 3;
    EXPECT_EQ(editor().start_replace(), -1);  // an empty slot
}

TEST_F(ScheduleModelTest, PurgeRemovesExactlyTheOldExpiredSpots) {
    const std::int32_t last_month = ole_day_from_civil(2026, 5, 31);
    const std::int32_t two_months = ole_day_from_civil(2026, 4, 30);
    fill(0, {"keep", "old1", "recent", "old2", "news"});
    for (int k = 1; k <= 5; ++k) brk(0).slots[k].element_properties.timer_mode = 1;
    brk(0).slots[2].validity_rule.last_day = two_months;
    brk(0).slots[3].validity_rule.last_day = last_month;  // 1 month: stays with an age of 1
    brk(0).slots[4].validity_rule.last_day = two_months;
    brk(0).slots[5].validity_rule.last_day = two_months;
    brk(0).slots[5].element_properties.timer_mode = 2;   // not a customer's spot
    brk(1).slots[1] = item("later", 30, today + 10, 0);  // not started
    brk(1).slots[1].element_properties.timer_mode = 1;
    std::vector<std::string> logged;
    EXPECT_EQ(purge_expired_spots(breaks, spot, today, 1, schedule(), texts, &logged), 2);
    EXPECT_EQ(titles(0), (std::vector<std::string>{"keep", "recent", "news"}));
    EXPECT_EQ(titles(1), (std::vector<std::string>{"later"}));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].substr(0, 10), "T103 old1 ");
    EXPECT_EQ(spot.sequences_modified, kModified);
    EXPECT_EQ(month_difference(ole_day_from_civil(2026, 5, 31), ole_day_from_civil(2026, 6, 1)), 1);
    spot.sequences_modified = 0;
    EXPECT_EQ(purge_expired_spots(breaks, spot, today, 1, schedule(), texts), 0);
    EXPECT_EQ(spot.sequences_modified, 0);
}

TEST_F(ScheduleModelTest, PurgeKeepsTheSpotsOfEveryYear) {
    // Today is 15 June 2026; each spot's period, in the year-2000 form where it comes every year.
    const auto d = [](int y, int m, int dd) { return ole_day_from_civil(y, m, dd); };
    const struct {
        const char* title;
        std::int32_t first, last;
        bool purged;
    } cases[] = {
        {"march of every year", d(2000, 3, 1), d(2000, 3, 31), false},
        {"winter of every year", d(2000, 12, 1), d(2001, 1, 31), false},
        {"january of every year", d(2000, 1, 1), d(2000, 1, 31), false},
        {"march 2026", d(2026, 3, 1), d(2026, 3, 31), true},
        {"may 2026", d(2026, 5, 1), d(2026, 5, 31), false},  // one month: stays with an age of 1
    };
    std::vector<std::string> kept;
    int k = 1;
    for (const auto& c : cases) {
        brk(0).slots[k] = item(c.title, 30, c.first, c.last);
        brk(0).slots[k].element_properties.timer_mode = 1;
        ++k;
        if (!c.purged) kept.push_back(c.title);
    }
    EXPECT_EQ(purge_expired_spots(breaks, spot, today, 1, schedule(), texts), 1);
    EXPECT_EQ(titles(0), kept);
    // A year later, with an age of twelve months, only the spot of May 2026 goes.
    EXPECT_EQ(purge_expired_spots(breaks, spot, d(2027, 6, 15), 12, schedule(), texts), 1);
    kept.pop_back();
    EXPECT_EQ(titles(0), kept);
}

TEST_F(ScheduleModelTest, DatePickerKeepsEveryYearDates) {
    const std::int32_t every_year = ole_day_from_civil(2000, 3, 5);
    const PickerStart start = date_picker_start(every_year, today);
    EXPECT_TRUE(start.every_year);
    EXPECT_EQ(start.day, ole_day_from_civil(2026, 3, 5));
    EXPECT_EQ(date_picker_result(ole_day_from_civil(2026, 4, 7), true), ole_day_from_civil(2000, 4, 7));
    EXPECT_EQ(date_picker_start(0, today).day, today);
    EXPECT_FALSE(date_picker_start(0, today).every_year);
    EXPECT_EQ(date_picker_start(45000, today).day, 45000);
    EXPECT_EQ(date_picker_result(45000, false), 45000);
}

}  // namespace
}  // namespace vorna
