// The customer reports of one spot: the schedule (when the spot is planned to air, day by day, the
// band rotation played forward on a copy of the breaks) and the aired-spot log (when it aired, from the
// studio's daily LogSpot files), and the filling of a report template with the customer's data and
// the report text (stampacliente's text part; the editor window shows the result).
//
// Texts are in the records' code page; lines end in CR LF.
//
// What differs from the studio's original program, for safety:
// - A missing day file of the aired log is fetched from the studio and the log waits for that one
//   transfer's completion (or its time-out), as a continuation: it never waits for every transfer
//   to end, and never blocks the event loop.
// - A customer or slot outside its table gives an empty report instead of reading past the table.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "remote/playlists/break_tables.h"
#include "spot/customers/spot_data_tables.h"

namespace vorna {

class AiredLogFetch;
class BreakSchedule;
class LanguageTexts;
class OperatorMessages;
class OperatorProgress;
class SpotItemRules;

// What the reports work through.
struct ReportPorts {
    SpotItemRules& items;         // the spot's display line, its rules on a day
    const BreakSchedule& schedule;  // rotate_bands of a day on the working copy
    AiredLogFetch& fetch;         // a missing day file of the aired log, from the studio
    OperatorMessages& messages;   // a builder that failed (the report goes on with its text so far)
    // The progress window: the day the report is at; closing it stops the report. May be null (a
    // windowless test): then nothing is shown and the report runs to its end.
    OperatorProgress* progress = nullptr;
};

// The name of a day's LogSpot file: "dd_MMMM_yyyy.txt", the month's full name.
std::string aired_log_file_name(std::int32_t day);

// field 1 " - " field 4 of a log line: fields at " - ", or at " | " when that gives fewer than four;
// empty when the line has fewer than four fields.
std::string aired_log_line(std::string_view line);

class CustomerReports {
public:
    // Today is the day of the program's clock; the aired log's day files are read from the disk.
    CustomerReports(const BreakTables& breaks, const SpotDataTables& spot, const LanguageTexts& texts,
                    ReportPorts ports);

    // build_schedule_text of customer c's slot for the days from..to.
    std::string build_schedule_text(std::int32_t c, int slot, std::int32_t from, std::int32_t to);

    // build_aired_log_text of customer c's slot for the days from..to, the day files in `folder`
    // (ending in a separator); then gets the text once every day is read.
    void build_aired_log_text(std::int32_t c, int slot, std::int32_t from, std::int32_t to,
                              const std::string& folder, std::function<void(std::string)> then);

    // Whether the template's base name selects the aired log ("logitem", any case).
    static bool is_log_template(std::string_view path);

    // stampacliente's text part: the customer placeholders (first occurrence each), then the report
    // text in place of "%log%", or of "%schedule%" when there is no "%log%".
    std::string fill_template(std::string rtf, std::int32_t c, std::string_view report_text) const;

    // The working copy of the breaks the last schedule rotated (only the spot's airings left in them).
    const std::vector<sequence_record>& working_copy() const { return work_; }

private:
    void schedule_text(std::int32_t c, int slot, std::int32_t from, std::int32_t to, std::string& out);
    struct LogRun;
    void next_log_day(std::shared_ptr<LogRun> run);
    void read_log_day(LogRun& run, const std::string& path);
    void finish_log(LogRun& run);
    const customer_record* customer_at(std::int32_t c) const;
    bool cancelled() const;
    // The progress window: shown for the days from..to, at a day, hidden.
    void show_progress(const std::string& title, std::int32_t from, std::int32_t to);
    void show_day(std::int32_t day, const std::string& label);
    void hide_progress();
    void show_error(const std::string& title, const std::string& text);

    const BreakTables& breaks_;
    const SpotDataTables& spot_;
    const LanguageTexts& texts_;
    ReportPorts p_;
    std::int32_t progress_from_ = 0;
    std::int32_t progress_to_ = 0;
    std::vector<sequence_record> work_;
};

}  // namespace vorna
