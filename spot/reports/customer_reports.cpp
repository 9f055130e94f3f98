/*
 * Builds a customer's report texts and fills them into an RTF template. The planned airings come
 * from a copy of today's breaks that is rotated forward day by day; the aired ones come from
 * searching the log's day files for a name. The schedule text is returned at once, while the log
 * text goes to a callback, because a missing day file is first asked of the studio and the run
 * goes on when that ends. Both share one progress display and its day range, so one report should
 * end before the next starts.
 */
#include "spot/reports/customer_reports.h"

#include <cctype>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/language_texts.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_progress.h"
#include "remote/songs/validity_rules.h"
#include "spot/customers/spot_item_rules.h"
#include "spot/reports/aired_log_fetch.h"
#include "spot/schedule/break_schedule.h"
#include "spot/reports/rtf_text.h"

namespace vorna {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kDayRule = " ----------------------- ";

// Pads to at least two digits and cuts nothing: 7 gives "07", 123 gives "123".
std::string two_digits(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// The text buffer's AppendLine.
void line(std::string& out, std::string_view text) {
    out += text;
    out += kCrLf;
}

// Empty fields are kept and the rest after the last separator is a field too, so the result has
// one field more than there are separators and is never empty.
std::vector<std::string> split_at(std::string_view line, std::string_view sep) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = line.find(sep, start);
        if (at == std::string_view::npos) {
            fields.emplace_back(line.substr(start));
            return fields;
        }
        fields.emplace_back(line.substr(start, at - start));
        start = at + sep.size();
    }
}

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which bytes above 127 can be where char is signed.
bool lower_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Day 45292 is 1 January 2024 and gives "01_", the month's name, then "_2024.txt". The same name
// is looked up in the folder and asked of the studio, so the two must keep matching.
std::string aired_log_file_name(std::int32_t day) {
    const CivilDateTime d = civil_from_ole(day);
    return two_digits(d.day) + "_" + month_name(d.month) + "_" + std::to_string(d.year) + ".txt";
}

// Keeps the first and the fourth field: "08:30 | a | b | Spot" becomes "08:30 - Spot". The " | "
// form is tried only when " - " gives fewer than four fields; a line that fits neither gives an
// empty string, which read_log_day does not print.
std::string aired_log_line(std::string_view line) {
    std::vector<std::string> fields = split_at(line, " - ");
    if (fields.size() < 4) fields = split_at(line, " | ");
    if (fields.size() < 4) return {};
    return fields[0] + " - " + fields[3];
}

CustomerReports::CustomerReports(const BreakTables& breaks, const SpotDataTables& spot,
                                 const LanguageTexts& texts, ReportPorts ports)
    : breaks_(breaks), spot_(spot), texts_(texts), p_(ports) {}

namespace {

// A day file of the aired log: its lines without their line ends, or false when it is missing.
bool read_lines(const std::string& path, std::vector<std::string>& lines) {
    // Binary mode leaves the line ends as they are stored, so the carriage return is removed by
    // hand below. A file that opens but is empty counts as present and is not asked of the studio.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    lines.clear();
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(std::move(l));
    }
    return true;
}

}  // namespace

// Without a progress port a report cannot be stopped and runs to its end.
bool CustomerReports::cancelled() const { return p_.progress && p_.progress->stop_requested(); }

// The range is kept even without a progress port; show_day measures against it. Callers pass the
// day after the last one as the end.
void CustomerReports::show_progress(const std::string& title, std::int32_t from, std::int32_t to) {
    progress_from_ = from;
    progress_to_ = to;
    if (p_.progress) p_.progress->show_progress(title, "", true);
}

void CustomerReports::show_day(std::int32_t day, const std::string& label) {
    if (!p_.progress) return;
    // For days 100 to 104 the range ends at 105, so day 100 shows 0 of 5 and day 104 shows 4 of 5.
    // The lower bound of 1 keeps the maximum from being zero.
    p_.progress->set_progress_value(day - progress_from_, std::max(1, progress_to_ - progress_from_));
    if (!label.empty()) p_.progress->set_progress_label(label);
}

void CustomerReports::hide_progress() {
    if (p_.progress) p_.progress->hide_progress();
}

void CustomerReports::show_error(const std::string& title, const std::string& text) {
    p_.messages.show_message(title, text, kMessageError);
}

// Null stands for an index outside the table, and callers test for it. The pointer leads into the
// table itself, so it holds only while the table is not resized.
const customer_record* CustomerReports::customer_at(std::int32_t c) const {
    if (c < 0 || static_cast<std::size_t>(c) >= breaks_.customer_table.size()) return nullptr;
    return &breaks_.customer_table[static_cast<std::size_t>(c)];
}

bool CustomerReports::is_log_template(std::string_view path) {
    return lower_equal(path_base_name(path), "logitem");
}

std::string CustomerReports::build_schedule_text(std::int32_t c, int slot, std::int32_t from,
                                                 std::int32_t to) {
    std::string out;
    try {
        // The text is built in the caller's string rather than returned, so what was written
        // before an exception is still there. The handler must hide the progress itself, since the
        // exception skips the call at the method's end.
        schedule_text(c, slot, from, to, out);
    } catch (...) {
        // The report goes on with the text built so far.
        hide_progress();
        const std::string error = error_report_text(error_info_of(std::current_exception()));
        write_debug_log("Error on build_schedule_text " + error);
        show_error(texts_.text(289), texts_.text(327) + kCrLf + error);
    }
    return out;
}

// An unknown customer, a slot out of range or an empty slot leaves the text empty, before any
// progress is shown.
void CustomerReports::schedule_text(std::int32_t c, int slot, std::int32_t from, std::int32_t to,
                                    std::string& out) {
    const customer_record* customer = customer_at(c);
    if (!customer || slot < 0 || slot > kLastSpotSlot) return;
    const playout_element spot = customer->slots[slot];
    if (spot.kind == 0) return;
    const std::int32_t today = today_day_number();
    // Emptying items and rotating both change the breaks, so they work on this copy and the real
    // schedule stays untouched.
    work_ = breaks_.sequence_table;
    const std::string spot_name = path_base_name(p_.items.item_line(spot));

    line(out, std::string(80, '-'));
    line(out, spot_name);
    line(out, "");
    // A report on a single day lists the spot's validity instead of day headings: weekdays,
    // months, then first and last day.
    if (from == to) {
        const validity_rule& r = spot.validity_rule;
        out += texts_.text(241) + ": ";
        for (int bit = 0; bit <= 12; ++bit)
            if (r.day_flags & (1 << bit)) out += weekday_bit_long_text(bit, texts_) + ", ";
        line(out, "");
        line(out, "");
        out += texts_.text(833) + ": ";
        // Bit 0 is month 1, hence the + 1: a mask of 5 has bits 0 and 2 and lists months 1 and 3.
        for (int bit = 0; bit <= 11; ++bit)
            if (r.month_mask & (1 << bit)) out += std::string(month_name(bit + 1)) + ", ";
        line(out, "");
        line(out, "");
        // A day number of 30000 or less, such as 0, counts as no date and prints no line; the last
        // day below follows the same rule.
        if (r.first_day > 30000) {
            line(out, texts_.text(617) + ": " + format_date_serial(r.first_day, "Long Date"));
            line(out, "");
        }
        if (r.last_day > 30000) {
            line(out, texts_.text(618) + ": " + format_date_serial(r.last_day, "Long Date"));
            line(out, "");
        }
    }
    line(out, "");
    show_progress(spot_name, from, to + 1);

    // An item's name is that of today on every day, and the rotation carries items whole from break
    // to break: the working copy keeps only the spot's airings (every other item emptied), so each
    // item is described once instead of once a day.
    for (sequence_record& brk : work_)
        for (int s = 1; s <= kLastSpotSlot; ++s) {
            // The reference matters: setting the kind to 0 empties the item in the working copy,
            // and the day loop skips such items.
            playout_element& item = brk.slots[s];
            if (item.kind != 0 && path_base_name(p_.items.item_line(item)) != spot_name) item.kind = 0;
        }
    int total = 0;
    bool stopped = false;
    // The loop starts today, even when the report starts later, because the working copy holds
    // today's breaks and each rotation builds on the day before. With today 100 and a report from
    // 103 to 104, days 101 and 102 are rotated through without output.
    for (std::int32_t d = today;;) {
        bool active = true;
        // For slot 0 a day counts only if at least one of the customer's other slots holds a file
        // (kind 4) that is valid on it. For any other slot the validity of each item found in the
        // breaks decides alone.
        if (slot == 0) {
            active = false;
            for (int s = 1; s <= kLastSpotSlot && !active; ++s) {
                const playout_element& e = customer->slots[s];
                active = e.kind == 4 && p_.items.check_calendario_spot(e.validity_rule, d) == 1;
            }
        }
        // Days before the report's start pass an empty label, which show_day leaves unset, so only
        // the bar is updated.
        show_day(d, d >= from ? format_date_serial(d, "Long Date") : std::string());
        if (d >= from) {
            int day_count = 0;
            if (active) {
                for (std::size_t b = 0; b < work_.size() && !stopped; ++b) {
                    const sequence_record& brk = work_[b];
                    if (brk.time_of_day <= 0) continue;
                    for (int s = 1; s <= kLastSpotSlot; ++s) {
                        const playout_element& item = brk.slots[s];
                        if (item.kind == 0) continue;
                        // Tested again for each day, since an item that stays in its break may be
                        // valid on one day and not on the next.
                        if (p_.items.check_calendario_spot(item.validity_rule, d) != 1) continue;
                        if (day_count == 0 && from != to)
                            line(out, std::string(kDayRule) + format_date_serial(d, "Long Date") + kDayRule);
                        ++day_count;
                        ++total;
                        // No line end follows, so a day's airings run on in one line and the count
                        // closes it: two airings read "08:30 - 12:00 - ", then text 598 and ":
                        // 02".
                        out += sectotime(static_cast<float>(brk.time_of_day)).substr(0, 5) + " - ";
                    }
                    // Asked once per break, after its slots are done. The day's count is still
                    // written below before the loop ends.
                    if (cancelled()) stopped = true;
                }
            }
            if (day_count > 0) {
                line(out, texts_.text(598) + ": " + two_digits(day_count));
                line(out, "");
            }
        }
        // The test stands before the rotation, so the breaks are not rotated past the last day.
        if (stopped || d >= to) break;
        ++d;
        p_.schedule.rotate_bands(work_, d);
    }
    // On a single day the day's own count already is the total.
    if (from != to && total > 0) line(out, texts_.text(117) + ": " + std::to_string(total));
    hide_progress();
}

// The state of one log report between its days. It is held by shared pointer because the run can
// outlast the call that started it: while a file is being fetched, the fetch's callback keeps it
// alive.
struct CustomerReports::LogRun {
    std::string folder;
    std::string search;
    std::int32_t day = 0;
    std::int32_t to = 0;
    int total = 0;
    bool stopped = false;
    std::string out;
    std::function<void(std::string)> then;
};

void CustomerReports::build_aired_log_text(std::int32_t c, int slot, std::int32_t from, std::int32_t to,
                                           const std::string& folder, std::function<void(std::string)> then) {
    auto run = std::make_shared<LogRun>();
    run->folder = folder;
    run->day = from;
    run->to = to;
    run->then = std::move(then);
    const customer_record* customer = customer_at(c);
    // The callback runs on this path too, at once and with an empty text, so the caller gets an
    // answer without a progress display having been opened.
    if (!customer || slot < 0 || slot > kLastSpotSlot || (slot != 0 && customer->slots[slot].kind == 0)) {
        run->then(std::string());
        return;
    }
    // Slot 0 searches for the customer's name, any other slot for the name of the item in it.
    run->search = slot == 0 ? path_base_name(read_field(customer->name))
                            : path_base_name(p_.items.item_line(customer->slots[slot]));
    line(run->out, std::string(80, '-'));
    line(run->out, run->search);
    line(run->out, "");
    show_progress(run->search, from, to + 1);
    next_log_day(std::move(run));
}

// Handles one day and calls itself for the next, until the day passes the end or a stop was
// requested; either way finish_log delivers the text.
void CustomerReports::next_log_day(std::shared_ptr<LogRun> run) {
    try {
        if (run->stopped || run->day > run->to) {
            finish_log(*run);
            return;
        }
        const std::string name = aired_log_file_name(run->day);
        const std::string path = run->folder + name;
        show_day(run->day, path);
        // Serves only to find out whether the file can be opened; read_log_day reads the lines
        // itself, so a fetched file and one already there take the same path.
        std::vector<std::string> probe;
        if (!read_lines(path, probe)) {
            // Ask the studio and go on with this day once that transfer has ended.
            p_.fetch.fetch_day_file(name, [this, run, path] {
                // Runs after next_log_day has returned, so this object must still exist when the
                // fetch ends. The file is not probed a second time: if it is still missing the day
                // adds nothing and the run moves on, rather than asking for it again.
                read_log_day(*run, path);
                ++run->day;
                next_log_day(run);
            });
            return;
        }
        read_log_day(*run, path);
        ++run->day;
        next_log_day(std::move(run));
    } catch (...) {
        const std::string error = error_report_text(error_info_of(std::current_exception()));
        write_debug_log("Error on build_aired_log_text " + error);
        show_error(texts_.text(514),
                   texts_.text(327) + kCrLf + error + kCrLf + run->folder + aired_log_file_name(run->day));
        // An error ends the run but not the report: the days collected so far are still delivered.
        finish_log(*run);
    }
}

void CustomerReports::read_log_day(LogRun& run, const std::string& path) {
    std::vector<std::string> lines;
    if (!read_lines(path, lines)) return;  // the studio could not deliver it: the day adds nothing
    write_debug_log(path);
    int day_count = 0;
    for (const std::string& l : lines) {
        // The name may stand anywhere in the line and must match in case.
        if (l.find(run.search) == std::string::npos) continue;
        if (day_count == 0)
            line(run.out, std::string(kDayRule) + format_date_serial(run.day, "Long Date") + kDayRule);
        // Each matching line counts, even one that aired_log_line cannot take apart and that is
        // therefore not printed.
        ++day_count;
        ++run.total;
        const std::string shown = aired_log_line(l);
        if (!shown.empty()) line(run.out, shown);
        // A stop leaves the rest of the file unread; the count so far is still written, and
        // next_log_day then finishes the run.
        if (cancelled()) {
            run.stopped = true;
            break;
        }
    }
    if (day_count > 0) {
        line(run.out, texts_.text(598) + ": " + two_digits(day_count));
        line(run.out, "");
    }
}

void CustomerReports::finish_log(LogRun& run) {
    if (run.total > 0) line(run.out, texts_.text(117) + ": " + std::to_string(run.total));
    hide_progress();
    // The callback is taken out and cleared before it is called, so it runs at most once: if it
    // throws, the handler in next_log_day comes here again and finds it empty.
    auto then = std::move(run.then);
    run.then = nullptr;
    if (then) then(std::move(run.out));
}

// Works on its own copy of the template and replaces the first occurrence of each placeholder. For
// an unknown customer the template comes back unchanged.
std::string CustomerReports::fill_template(std::string rtf, std::int32_t c,
                                           std::string_view report_text) const {
    const customer_record* customer = customer_at(c);
    if (!customer) return rtf;
    const std::pair<const char*, std::string> fields[] = {
        {"%date%", format_date_serial(today_day_number(), "Medium Date")},
        {"%name%", read_field(customer->name)},
        {"%address%", read_field(customer->address)},
        {"%fiscaldata%", read_field(customer->fiscal_data)},
        {"%genre%", read_field(customer->genre)},
        {"%email%", read_field(customer->email)},
        {"%notes%", read_field(customer->notes)},
    };
    for (const auto& [placeholder, value] : fields) rtf_replace_first(rtf, placeholder, value);
    // The report goes in last, so a placeholder such as "%name%" inside its text is not filled.
    // "%schedule%" is tried only when "%log%" was not replaced, so a template that has both takes
    // the report once, at "%log%".
    if (!rtf_replace_first(rtf, "%log%", report_text)) rtf_replace_first(rtf, "%schedule%", report_text);
    return rtf;
}

}  // namespace vorna
