// A small schedule for the schedule tab's tests: three breaks at 08:00, 10:00 and 12:00 of two bands,
// items made by title, today 15 June 2026 on a manual clock.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_questions.h"
#include "remote/studiolink/studio_file_offers.h"
#include "spot/schedule/break_schedule.h"
#include "tests/support/schedule_fakes.h"
#include "tests/support/test_support.h"

namespace vorna::test {

// Test doubles and a small in-memory schedule let the schedule tab's code run without windows or a
// studio. The fakes answer each question at once through its callback, so an edit that asks
// something finishes within the call that started it. The fixture fills the break tables first,
// and the schedule object is built over them when a test first asks for it. Tests then change
// records directly and read the result back as lists of titles. The constant has one bit set for
// each of the 24 hours.
inline constexpr std::int32_t kEveryHour = 0xFFFFFF;

// The edits' questions, messages and upload list: each answers as its hook says, else Yes, the first
// button, and nothing.
struct EditorFakes final : OperatorQuestions, OperatorMessages, StudioFileOffers {
    // A hook that is set takes over the whole answer: it has to call then itself, or the edit
    // waiting for it does not go on.
    std::function<void(const std::string& title, const std::string& text, std::function<void(bool)> then)>
        yes_no;
    std::function<void(const std::string& text, const std::string& buttons, std::function<void(int)> then)>
        buttons;
    std::function<void(std::string_view title, std::string_view text, int kind)> message;
    std::function<void(const std::string& folder, const std::string& file, int kind)> upload;

    void ask_yes_no(const std::string& text, const std::string& title,
                    std::function<void(bool)> then) override {
        // The hook takes the title before the text, the reverse of the interface's order.
        if (yes_no) return yes_no(title, text, std::move(then));
        then(true);
    }
    void ask_with_buttons(const std::string& text, const std::string& b,
                          std::function<void(int)> then) override {
        if (buttons) return buttons(text, b, std::move(then));
        // Buttons are numbered from 11, so the second is 12 and the fourth 14.
        then(11);
    }
    bool question_open() const override { return false; }
    void show_message(const std::string& title, const std::string& text, int kind) override {
        if (message) message(title, text, kind);
    }
    void report_wrong_file_version(const std::string&, float) override {}
    // The editor queues a folder and a file name as one stored path: the hook gets it whole.
    void upload_list_add(const std::string& path, int kind) override {
        // The folder stays empty, so a hook that joins folder and file still gets the full path.
        if (upload) upload("", path, kind);
    }
    void upload_list_remove(const std::string&) override {}
    void offer_file(const std::string&, int) override {}
    void request_media_delete(const std::string&, int, int) override {}
};

// Holds the tables, clock, texts and schedule that the tests share. Derived fixtures add the
// editor on top of the same tables, so a change made through either side is seen by both.
class ScheduleFixture : public AppFolderFixture {
protected:
    ScheduleFixture() {
        // Four records for three breaks: the last one keeps time 0, which marks it as free, and
        // tests use it to add a break or a stray band name.
        breaks.sequence_table.assign(4, sequence_record{});
        breaks.customer_table.assign(3, customer_record{});
        set_break(0, 8 * 3600, "Morning");
        set_break(1, 10 * 3600, "Morning");
        set_break(2, 12 * 3600, "Noon");
        // Each text is a T and its own number, so an expected message such as T626 names the text
        // that was asked for.
        for (int t : {44, 103, 155, 184, 279, 544, 545, 547, 64, 592, 626, 729, 1094, 1232, 1233, 1483, 580})
            texts.set(t, "T" + std::to_string(t));
    }

    // Slot 0 describes the break itself, with the band's name in the log title and the break's own
    // validity. Items start at slot 1 and are not touched here.
    void set_break(int b, std::int32_t time, const char* band) {
        sequence_record& s = brk(b);
        s.time_of_day = time;
        write_field(s.slots[0].element_properties.log_title, band);
        s.slots[0].validity_rule = {kEveryHour, 0x7F, 0xFFF, 0, 0};
    }

    // Valid at every hour, weekday and month unless dates are given, since 0 sets no limit. The
    // caller gets a copy to place in any slot.
    playout_element item(const std::string& title, float seconds = 30, std::int32_t first = 0,
                         std::int32_t last = 0) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.title, title);
        write_field(e.file_name, title + ".mp3");
        e.duration = seconds;
        e.validity_rule = {kEveryHour, 0x7F, 0xFFF, first, last};
        return e;
    }

    // The titles of a break's used slots, in slot order; "_" marks a hole before a used slot.
    std::vector<std::string> titles(int b) {
        // The first pass finds the last used slot, so that empty slots after it are not listed.
        // With items a and c in slots 1 and 3 the result is a, _, c.
        std::vector<std::string> out;
        int last = 0;
        for (int k = 1; k <= 39; ++k)
            if (brk(b).slots[k].kind != 0) last = k;
        for (int k = 1; k <= last; ++k)
            out.push_back(brk(b).slots[k].kind ? read_field(brk(b).slots[k].title) : "_");
        return out;
    }
    // The first name goes to slot 1, as slot 0 belongs to the break. At most 39 names fit, and
    // slots beyond the list keep what they had.
    void fill(int b, const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i) brk(b).slots[i + 1] = item(names[i]);
    }

    // Built at the first call and then reused, so each later call returns the same object.
    BreakSchedule& schedule() {
        if (!schedule_)
            schedule_ = std::make_unique<BreakSchedule>(
                ScheduleView{breaks, spot, categories, HolidayTable(holidays), texts}, SchedulePorts{.messages = &shown});
        return *schedule_;
    }

    // The index is not checked and must be 0 to 3. The reference lasts only until the table is
    // resized.
    sequence_record& brk(int b) { return breaks.sequence_table[static_cast<std::size_t>(b)]; }

    std::int32_t today = ole_day_from_civil(2026, 6, 15);
    // The same date as today, at 0.4 of the day, which is 09:36. Both must be changed together if
    // the test date moves.
    ManualClock clock{static_cast<double>(ole_day_from_civil(2026, 6, 15)) + 0.4};
    ScopedClock scoped{clock};
    BreakTables breaks;
    SpotDataTables spot;
    std::vector<random_category_record> categories = std::vector<random_category_record>(2);
    std::array<std::int32_t, 16> holidays{};
    LanguageTexts texts;
    ShownTexts shown;
    // Another name for the list inside shown, which therefore has to be declared before it.
    std::vector<std::string>& informations = shown.texts;
    // Declared last so that it is destroyed first, while the tables it was built over still exist.
    std::unique_ptr<BreakSchedule> schedule_;
};

}  // namespace vorna::test
