// The customer reports on a fixture customer: the schedule over 30 days with the band rotation, the
// one-day calendar block, the aired log from day files (one fetched from the studio, one missing), and
// the filled fixture templates read back.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_progress.h"
#include "spot/customers/spot_item_rules.h"
#include "spot/reports/aired_log_fetch.h"
#include "spot/reports/customer_reports.h"
#include "spot/reports/rtf_text.h"
#include "spot/schedule/break_schedule.h"
#include "spot/schedule/spot_validity.h"
#include "tests/support/test_support.h"

namespace vorna {
namespace {

// Bits 0 to 23 are set, one for each hour of the day, so an item with this mask is not limited by
// the hour.
constexpr std::int32_t kAllHours = 0xFFFFFF;

// The path starts at the source tree's root, so the templates are found whatever directory the
// test is run from.
std::string fixture(const std::string& name) {
    return test::read_text(std::string(VORNA_SOURCE_DIR) + "/tests/spot/reports/data/" + name);
}

// Holds one customer, four breaks and the report's ports as fakes, all tied to a fixed Monday.
// Members are initialised in the order they are declared and the constructor's body runs last, so
// the body can use today and the tables. The schedule and the fakes refer to members above them
// and have to stay below those.
class CustomerReportsTest : public test::AppFolderFixture {
protected:
    CustomerReportsTest() {
        texts.set(117, "Total");
        texts.set(241, "Days");
        texts.set(598, "Airings");
        texts.set(617, "From");
        texts.set(618, "To");
        texts.set(833, "Months");
        // Three blank records, of which only number 1 is filled in. The tests pass that number as
        // the customer, and 99 as one beyond the table.
        breaks.customer_table.assign(3, customer_record{});
        customer_record& c = breaks.customer_table[1];
        write_field(c.name, "Acme Foods");
        write_field(c.address, "1 Harbour Road");
        write_field(c.fiscal_data, "VAT 123");
        write_field(c.genre, "Food");
        write_field(c.email, "ads@acme.test");
        write_field(c.notes, "Pays {early}");
        // The customer's own copy starts today, while the copies in the breaks start ten days
        // earlier. The calendar block's From line therefore shows which copy it was read from.
        c.slots[1] = spot(today, today + 60);

        // Two breaks of the band "Morning" swap their contents every day; the noon break keeps its
        // own and airs the spot on working days only; a free break (time 0) is never listed.
        breaks.sequence_table.assign(4, sequence_record{});
        // Seconds since midnight: 12 * 3600 + 1800 = 45000 is 12:30.
        const int times[] = {8 * 3600, 9 * 3600, 12 * 3600 + 1800, 0};
        for (int b = 0; b < 4; ++b) {
            sequence_record& s = breaks.sequence_table[b];
            s.time_of_day = times[b];
            s.slots[0].kind = element_kind::media_file;
            s.slots[0].validity_rule = {kAllHours, 0x7F, 0xFFF, 0, 0};
            // The title "Morning" goes into all four breaks, but only the first two have the
            // rotation set, so the title alone must not make the noon break swap.
            s.rotation = b < 2 ? 1 : 0;
            write_field(s.slots[0].element_properties.log_title, "Morning");
            s.slots[2] = other();
        }
        // Only the first of the two rotating breaks holds the spot, and slot 1 of the other stays
        // empty. The swap is thus visible as the airing moving between 08:00 and 09:00 instead of
        // being listed at both.
        breaks.sequence_table[0].slots[1] = spot(today - 10, today + 60);
        breaks.sequence_table[2].slots[1] = spot(today - 10, today + 60);
        breaks.sequence_table[2].slots[1].validity_rule.day_flags = 0x3E;  // Monday to Friday
        breaks.sequence_table[3].slots[1] = spot(0, 0);

    }

    // The rule's fields are the hour, weekday and month masks, then the first and last day. 0x7F
    // covers seven weekdays and 0xFFF twelve months, so only the given dates limit the item.
    playout_element spot(std::int32_t first, std::int32_t last) const {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, "C:\\Spots\\acme_summer.mp3");
        e.validity_rule = {kAllHours, 0x7F, 0xFFF, first, last};
        return e;
    }
    // Its file name begins with the spot's whole base name. The expected counts hold only if the
    // report tells the two apart by more than how the name starts.
    static playout_element other() {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, "C:\\Spots\\acme_summer_extra.mp3");
        e.validity_rule = {kAllHours, 0x7F, 0xFFF, 0, 0};
        return e;
    }

    // Each call builds a new report object over the same tables and fakes, so a test can change
    // the fixture between two calls and the next report works on the changed data.
    CustomerReports reports() {
        return CustomerReports(breaks, spot_tables, texts, {items, schedule, fetch, messages, &progress});
    }

    std::int32_t today = ole_day_from_civil(2026, 6, 15);  // a Monday
    // The same date as today, at 0.4 of a day, which is 09:36. The two dates are written out
    // separately and have to be changed together.
    ManualClock clock{static_cast<double>(ole_day_from_civil(2026, 6, 15)) + 0.4};
    ScopedClock scoped{clock};
    std::array<std::int32_t, 16> holidays{};
    LanguageTexts texts;
    BreakTables breaks;
    SpotDataTables spot_tables;
    std::vector<random_category_record> categories;
    // Built from the tables above, which have to be declared first and so are destroyed after it.
    BreakSchedule schedule{{breaks, spot_tables, categories, HolidayTable(holidays), texts}};
    // An item reads as its file name (until the call given, after which the description fails); its
    // rules are the schedule's validity states.
    struct Items final : SpotItemRules {
        explicit Items(CustomerReportsTest& t) : t(t) {}
        std::string item_line(const playout_element& e) override {
            // Calls are counted from 1, so the default of 0 never matches. Only the call whose
            // number equals fail_from throws; a later one would read the name again.
            if (++calls == fail_from) throw std::runtime_error("no description");
            return read_field(e.file_name);
        }
        std::int32_t check_calendario_spot(const validity_rule& r, std::int32_t d) override {
            // The qualifier is needed because this member hides the free function of the same
            // name.
            return vorna::check_calendario_spot(r, d, HolidayTable(t.holidays), t.today);
        }
        CustomerReportsTest& t;
        int calls = 0;
        int fail_from = 0;
    } items{*this};
    // The studio's transfers: the files asked for, the last one's completion held.
    struct Fetch final : AiredLogFetch {
        // Nothing is transferred here. The test decides when a transfer ends by running pending
        // itself, and whether it delivered by writing the file first or not. There is room for one
        // completion, so a second request would replace one that has not been run.
        void fetch_day_file(const std::string& name, std::function<void()> done) override {
            asked.push_back(name);
            pending = std::move(done);
        }
        std::vector<std::string> asked;
        std::function<void()> pending;
    } fetch;
    struct Messages final : OperatorMessages {
        void show_message(const std::string& title, const std::string& text, int kind) override {
            // Title and text are joined with a bar so that one string comparison covers both.
            shown.push_back(title + "|" + text);
            kinds.push_back(kind);
        }
        void report_wrong_file_version(const std::string&, float) override {}
        std::vector<std::string> shown;
        std::vector<int> kinds;
    } messages;
    // hidden starts as false, so it is true only once hide_progress has run with no show_progress
    // after it. No stop is ever requested, so a build is not cut short from here.
    struct Progress final : OperatorProgress {
        void show_progress(const std::string&, const std::string&, bool) override { hidden = false; }
        void set_progress_label(const std::string&) override {}
        void set_progress_value(int, int) override {}
        void hide_progress() override { hidden = true; }
        bool progress_shown() const override { return !hidden; }
        bool stop_requested() const override { return false; }
        void clear_stop_request() override {}
        bool hidden = false;
    } progress;
};

TEST_F(CustomerReportsTest, ThirtyDayScheduleFollowsTheRotationIntoTheTemplate) {
    // Wednesday 17 June to Thursday 16 July, 30 days with both ends included.
    const std::int32_t from = today + 2, to = today + 31;
    const std::string text = reports().build_schedule_text(1, 1, from, to);

    // Worked out by hand: the morning spot is at 08:00 on even days from today, 09:00 on odd ones;
    // the noon copy adds 12:30 on working days.
    std::string expected = std::string(80, '-') + "\r\nacme_summer\r\n\r\n\r\n";
    // Every day has one morning airing and the 22 working days add the noon one, so the total
    // comes to 30 + 22 = 52.
    int total = 0;
    for (std::int32_t d = from; d <= to; ++d) {
        // Weekdays count from 1 for Sunday, so 2 to 6 is Monday to Friday, the same days as bits 1
        // to 5 of the noon copy's 0x3E.
        const bool weekday = civil_from_ole(d).weekday >= 2 && civil_from_ole(d).weekday <= 6;
        expected += " ----------------------- " + format_date_serial(d, "Long Date") +
                    " ----------------------- \r\n";
        expected += (d - today) % 2 == 0 ? "08:00 - " : "09:00 - ";
        if (weekday) expected += "12:30 - ";
        expected += std::string("Airings: ") + (weekday ? "02" : "01") + "\r\n\r\n";
        total += weekday ? 2 : 1;
    }
    expected += "Total: " + std::to_string(total) + "\r\n";
    EXPECT_EQ(text, expected);
    // The real breaks never rotate.
    EXPECT_EQ(read_field(breaks.sequence_table[1].slots[1].file_name), "");

    // The filled template is checked twice: as plain text for what a reader sees, and as raw RTF
    // for the formatting around it.
    const std::string filled = reports().fill_template(fixture("PrintItem.rtf"), 1, text);
    const std::string plain = rtf_plain_text(filled);
    EXPECT_NE(plain.find("Customer: Acme Foods\r\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("Genre: Food\r\n"), std::string::npos);
    EXPECT_NE(plain.find("Notes: Pays {early} Again: %name%"), std::string::npos);  // first one only
    EXPECT_NE(plain.find("Date: " + format_date_serial(today, "Medium Date")), std::string::npos);
    EXPECT_NE(plain.find(expected), std::string::npos);
    // The formatting of the template stays: the tables, the heading, the bold red name, the italic
    // date, and the report in the placeholder's paragraph.
    EXPECT_EQ(filled.substr(0, 200), fixture("PrintItem.rtf").substr(0, 200));
    EXPECT_NE(filled.find("Customer: {\\b\\cf1 Acme Foods}\\par"), std::string::npos);
    EXPECT_NE(filled.find("Genre: Food{\\i }\\par"), std::string::npos);
    // Braces delimit groups in RTF, so those in the customer's notes have to be escaped or they
    // would change the document's structure. The plain text above reads them back without the
    // backslashes.
    EXPECT_NE(filled.find("Notes: Pays \\{early\\}"), std::string::npos);
    EXPECT_NE(filled.find("\\pard\\f0\\fs18\\cf2 -----"), std::string::npos);
    EXPECT_EQ(filled.find("%schedule%"), std::string::npos);
}

TEST_F(CustomerReportsTest, OneDayScheduleShowsTheCalendarBlockOnly) {
    // Bit 0 is January and bit 5 is June, and 1 + 32 = 0x21. Only the customer's copy changes; the
    // copies in the breaks keep all months and still supply the airings.
    breaks.customer_table[1].slots[1].validity_rule.month_mask = 0x21;  // January and June
    breaks.customer_table[1].slots[1].validity_rule.last_day = 30000;   // unset
    const std::string text = reports().build_schedule_text(1, 1, today + 1, today + 1);
    EXPECT_NE(text.find("Months: January, June, \r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("From: " + format_date_serial(today, "Long Date") + "\r\n\r\n"), std::string::npos);
    EXPECT_EQ(text.find("To:"), std::string::npos);
    // A day heading starts with a space before its dashes and the opening rule of 80 dashes does
    // not, so this search finds headings only.
    EXPECT_EQ(text.find(" ---"), std::string::npos);
    EXPECT_EQ(text.find("Total"), std::string::npos);
    // The day is a Tuesday, one day after today: the odd offset puts the morning spot at 09:00,
    // and the working day adds 12:30.
    EXPECT_NE(text.find("\r\n09:00 - 12:30 - Airings: 02\r\n"), std::string::npos);

    // The customer's own element lists nothing on days none of its files is valid on.
    breaks.customer_table[1].slots[0] = spot(0, 0);
    // Slot 0 is the customer's own element, which stands for the customer's files as a group. The
    // spot in slot 1 is valid from today, so these days have airings.
    EXPECT_NE(reports().build_schedule_text(1, 0, today + 1, today + 3).find("Airings"), std::string::npos);
    // The spot now starts a week after the range ends. The copies in the breaks are still valid on
    // these days, so it is the customer's own items that decide whether anything is listed.
    breaks.customer_table[1].slots[1].validity_rule.first_day = today + 10;
    EXPECT_EQ(reports().build_schedule_text(1, 0, today + 1, today + 3).find("Airings"), std::string::npos);
    EXPECT_EQ(reports().build_schedule_text(1, 7, today, today), "");   // an empty slot
    EXPECT_EQ(reports().build_schedule_text(99, 1, today, today), "");  // no such customer
}

// A line is split at bars when it has any, otherwise at dashes, and the first and fourth fields
// are joined with a dash. In the last case the dash is therefore part of the first field,
// "10:00:00 - x". A line with only three fields gives an empty text.
TEST(AiredLogLine, FieldsOneAndFour) {
    const std::pair<const char*, const char*> cases[] = {
        {"08:00:12 - acme_summer - a - 30s - e", "08:00:12 - 30s"},
        {"09:00:00 | acme_summer | b | 29s", "09:00:00 - 29s"},
        {"10:00:00 - acme_summer - c", ""},
        {"10:00:00 - x | y | z | w", "10:00:00 - x - w"},
    };
    for (const auto& [line, shown] : cases) EXPECT_EQ(aired_log_line(line), shown) << line;
    EXPECT_EQ(aired_log_file_name(ole_day_from_civil(2026, 6, 5)), "05_June_2026.txt");
}

TEST_F(CustomerReportsTest, AiredLogFetchesMissingDaysOneTransferAtATime) {
    const std::string folder = app() + "Download/LogSpot/Studio One/";
    // Two of the three lines name the spot. The last has too few fields to be shown but still
    // counts, which is why this day lists one line and reports 02 airings.
    test::write_text(folder + aired_log_file_name(today - 3),
                     "08:00:12 - acme_summer - a - 30s - e\r\nother line\r\n10:00:00 - acme_summer - c\r\n");
    std::vector<std::string>& asked = fetch.asked;
    std::function<void()>& pending = fetch.pending;
    std::string result = "(not yet)";
    bool done = false;
    // Kept in a variable so that the report object is still alive when the completions run, after
    // the build call has returned.
    auto r = reports();
    r.build_aired_log_text(1, 1, today - 3, today - 1, folder, [&](std::string t) {
        result = std::move(t);
        done = true;
    });
    // Day 2 is missing: the studio is asked for it and the report waits for that transfer.
    ASSERT_EQ(asked, std::vector<std::string>{aired_log_file_name(today - 2)});
    EXPECT_FALSE(done);
    // The file has to be in place before the completion runs, because that is when the report goes
    // on to read the day.
    test::write_text(folder + asked[0], "09:00:00 | acme_summer | b | 29s\r\n");
    // The completion is taken out of pending before it is called, because it asks for the next
    // missing day while running and that request stores a new completion in the same place.
    std::exchange(pending, nullptr)();
    // Day 3 is missing too and the studio cannot deliver it: the day adds nothing.
    ASSERT_EQ(asked.size(), 2u);
    // No file was written this time, so the day gets neither a heading nor a count, and the total
    // stays at 2 + 1 = 3.
    std::exchange(pending, nullptr)();
    ASSERT_TRUE(done);
    const std::string rule = " ----------------------- ";
    EXPECT_EQ(result, std::string(80, '-') + "\r\nacme_summer\r\n\r\n" + rule +
                          format_date_serial(today - 3, "Long Date") + rule +
                          "\r\n08:00:12 - 30s\r\nAirings: 02\r\n\r\n" + rule +
                          format_date_serial(today - 2, "Long Date") + rule +
                          "\r\n09:00:00 - 29s\r\nAirings: 01\r\n\r\nTotal: 3\r\n");

    // A second run with every file present asks nothing; the customer's own element searches by name.
    test::write_text(folder + asked[1], "11:00:00 - Acme Foods - spot - 20s\r\n");
    asked.clear();
    // With no transfer to wait for, the outcome arrives before the call returns and result can be
    // checked at once. Only the line just written contains "Acme Foods", so the total is 1
    // although the other days have spot lines.
    r.build_aired_log_text(1, 0, today - 3, today - 1, folder, [&](std::string t) { result = std::move(t); });
    EXPECT_TRUE(asked.empty());
    EXPECT_NE(result.find("11:00:00 - 20s\r\nAirings: 01"), std::string::npos) << result;
    EXPECT_NE(result.find("Total: 1\r\n"), std::string::npos);

    const std::string filled = r.fill_template(fixture("LogItem.rtf"), 1, result);
    const std::string plain = rtf_plain_text(filled);
    EXPECT_NE(plain.find("Aired spots of Acme Foods"), std::string::npos);
    EXPECT_NE(plain.find("11:00:00 - 20s\r\n"), std::string::npos);
    EXPECT_NE(plain.find("Not replaced: %schedule%"), std::string::npos);  // only %log% when both
    EXPECT_NE(filled.find("{\\ul ----"), std::string::npos);
}

TEST_F(CustomerReportsTest, AFailingBuilderShowsItsErrorAndKeepsItsText) {
    texts.set(289, "Print");
    texts.set(327, "Error");
    // The first description succeeds and the second throws. By then the text holds only the
    // heading, which is what the caller gets back; the exception itself does not leave the
    // builder.
    items.fail_from = 2;
    std::vector<std::string>& shown = messages.shown;
    EXPECT_EQ(reports().build_schedule_text(1, 1, today, today + 3),
              std::string(80, '-') + "\r\nacme_summer\r\n\r\n\r\n");
    ASSERT_EQ(shown.size(), 1u);
    // Twelve characters: the title "Print", the fake's bar, "Error" and the carriage return that
    // begins the line break before the details.
    EXPECT_EQ(shown[0].substr(0, 12), "Print|Error\r");
    EXPECT_NE(shown[0].find("no description"), std::string::npos);
    EXPECT_EQ(messages.kinds[0], kMessageError);
    EXPECT_TRUE(progress.hidden);
}

// The base name is compared without regard to case and after either kind of path separator. It has
// to match as a whole, so logitem2 is not a log template.
TEST_F(CustomerReportsTest, TemplateKindByBaseName) {
    EXPECT_TRUE(CustomerReports::is_log_template("C:\\App\\Download\\Sequences\\LOGITEM.rtf"));
    EXPECT_TRUE(CustomerReports::is_log_template("Download/Sequences/LogItem.rtf"));
    EXPECT_FALSE(CustomerReports::is_log_template("Download/Sequences/PrintItem.rtf"));
    EXPECT_FALSE(CustomerReports::is_log_template("Download/logitem2.rtf"));
}

}  // namespace
}  // namespace vorna
