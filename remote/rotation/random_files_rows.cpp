// The rows of the random-files list and their refresh.
#include "remote/rotation/random_files_rows.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Sunday 0 .. Saturday 6 of an OLE day number (day 0 was a Saturday).
int weekday_of(std::int32_t day) { return static_cast<int>(((day % 7) + 7 + 6) % 7); }

std::string lower_case(std::string_view text) { return ansi_lower_case(text); }

// Rows computed for the refresh, by entry index.
struct Wanted {
    // One place more than the highest entry index, so that an index can be used directly and place
    // 0 stays unused.
    std::vector<RandomFileRow> rows = std::vector<RandomFileRow>(kRandomFileRowsMax + 1);
    std::vector<std::uint8_t> state = std::vector<std::uint8_t>(kRandomFileRowsMax + 1, 0);  // 1 shown
};

// The range is tested before the table is read, so callers may pass any row key or received index.
// Kind 0 marks an empty entry.
bool in_use(const RandomTables& t, std::int32_t i) {
    return i >= 1 && i <= kRandomFileRowsMax && t.random_table[static_cast<std::size_t>(i)].entry_kind != 0;
}

// Every row with its value and the background of its position, written where it differs.
int write_rows(RandomFileRows& rows, std::vector<RandomFileRow>& wanted) {
    // Uses each row's key to find its value, so every row in the list must have been computed into
    // wanted beforehand. Run after a sort, it also gives the moved rows the background of their
    // new position.
    int written = 0;
    const int n = rows.row_count();
    for (int r = 0; r < n; ++r) {
        RandomFileRow& value = wanted[static_cast<std::size_t>(rows.key(r))];
        value.back = random_row_back(r);
        if (rows.update_row(r, value)) ++written;
    }
    return written;
}

// Call it only from a catch block: it reads the exception being handled.
void log_refresh_error(std::int32_t index) {
    write_debug_log("Error on casuali_display " + std::to_string(index) + " - " +
                    error_report_text(error_info_of(std::current_exception()), std::string_view{}));
}

}  // namespace

// Turns the window's choice into the day and hour that rows are tested against. Filters 1 to 7
// stand for Sunday to Saturday and look at the next such day, today included. The others use
// today, and the hour is the current one in every case.
RandomFilesFilter random_files_filter(int filter, std::string_view search_text, double now) {
    RandomFilesFilter f;
    f.filter = std::clamp(filter, 0, 9);
    f.search = lower_case(trim_blanks(search_text));
    const double whole = std::floor(now);
    f.day = static_cast<std::int32_t>(whole);
    // A full hour such as 07:00 is stored as 7/24 of a day and may come out just under 7, which
    // floor would make 6; the small addition prevents that. The remainder turns a result of 24
    // into 0.
    f.hour = static_cast<int>(std::floor((now - whole) * 24.0 + 1e-9)) % 24;
    // Day 45000 is a Wednesday: filter 4 keeps it, while filter 2 (Monday) moves on to 45005. The
    // loop takes at most six steps.
    if (f.filter >= 1 && f.filter <= 7)
        while (weekday_of(f.day) != f.filter - 1) ++f.day;
    return f;
}

std::string random_row_joined(const RandomFileRow& row) {
    std::string s;
    for (std::size_t c = 0; c < row.texts.size(); ++c) {
        if (c) s += ';';
        s += row.texts[c];
    }
    return s;
}

// Fills the texts, colour and icon of one entry and tells whether the filter shows it. The
// background is left to the caller, since it depends on the row's position. After a false answer
// the row may be partly filled and must not be shown.
bool casuali_row_text(const RandomRowSources& src, std::int32_t index, const RandomFilesFilter& filter,
                      RandomFileRow& row) {
    if (index < 1 || index > kRandomFileRowsMax) return false;
    const random_category_record& e = src.random.random_table[static_cast<std::size_t>(index)];
    const bool valid = check_calendario(e.entry_rule, filter.day, src.holidays) == 1 &&
                       (e.entry_rule.hour_mask & (1 << filter.hour)) != 0;
    // Filters 1 to 8 show only valid entries and 9 only invalid ones; 0 shows both.
    if ((filter.filter >= 1 && filter.filter <= 8 && !valid) || (filter.filter == 9 && valid)) return false;

    const std::string name = read_field(e.entry_name);
    auto& t = row.texts;
    t[0] = name;
    for (std::size_t c = 0; c < 3; ++c) t[c + 1] = read_field(e.category_codes[c]);
    t[4] = nascondizeri(sectotime(e.entry_duration), true);
    t[5] = weekday_mask_text(e.entry_rule.day_flags, src.texts);
    t[6] = month_mask_text(e.entry_rule.month_mask);
    t[7] = format_date_serial(e.entry_rule.first_day, "General Date");
    t[8] = format_date_serial(e.entry_rule.last_day, "General Date");
    t[9] = e.remove_duplicate ? "Yes" : "No";
    t[10] = format_date(src.random.random_last_play[static_cast<std::size_t>(index)], "yyyy.mm.dd hh:nn:ss");
    // Searches the joined row, so all columns must be filled first. Any column can match: "yes"
    // finds the entries whose remove-duplicate column says Yes.
    if (!filter.search.empty() && lower_case(random_row_joined(row)).find(filter.search) == std::string::npos)
        return false;
    if (valid) {
        row.colour = kRandomRowValid;
        row.icon = random_entry_icon(e.entry_kind == 2, name);
    } else {
        row.colour = kRandomRowInvalid;
        row.icon = kRandomIconInvalid;
    }
    return true;
}

// The minilist test comes first, so the name matters only for the other entries.
int random_entry_icon(bool minilist, std::string_view name) {
    if (minilist) return kRandomIconMinilist;
    return media_kind(name) == 1 ? kRandomIconVideo : kRandomIconMedia;
}

// Case does not matter: "Night.MPL" counts as a minilist.
bool minilist_file(std::string_view name) { return ansi_lower_case(path_extension(name)) == ".mpl"; }

// Brings the list in line with the whole table while keeping the rows that still belong. Unfit
// rows go first, missing ones are appended, then the optional sort runs, and only after it are
// values and backgrounds written, because the sort changes the positions.
RandomRowsRefresh casuali_display(RandomFileRows& rows, const RandomRowSources& src,
                                  const RandomFilesFilter& filter, bool sort) {
    RandomRowsRefresh out;
    // Declared outside the try so that the handler can log which entry was being worked on.
    std::int32_t index = 0;
    rows.set_redraw(false);
    try {
        Wanted w;
        // The rows there are: kept (and rewritten later) or removed.
        for (int r = 0; r < rows.row_count();) {
            index = rows.key(r);
            // in_use has to come first, as it keeps a key outside the table from indexing state. A
            // second row with the same key finds its state already set and is removed.
            const bool keep = in_use(src.random, index) && !w.state[static_cast<std::size_t>(index)] &&
                              casuali_row_text(src, index, filter, w.rows[static_cast<std::size_t>(index)]);
            if (keep) {
                w.state[static_cast<std::size_t>(index)] = 1;
                ++r;
            } else {
                // r stays where it is, because the next row has moved up into this place.
                rows.remove_row(r);
                ++out.removed;
            }
        }
        // The entries without a row.
        for (index = 1; index <= kRandomFileRowsMax; ++index) {
            const auto i = static_cast<std::size_t>(index);
            // An entry in state -1 gets no new row here, though a row it already has was kept by
            // the first pass.
            if (w.state[i] || !in_use(src.random, index) || src.random.random_table[i].entry_state == -1)
                continue;
            if (!casuali_row_text(src, index, filter, w.rows[i])) continue;
            w.state[i] = 1;
            w.rows[i].back = random_row_back(rows.row_count());
            rows.add_row(index, w.rows[i]);
            ++out.written;
        }
        if (sort && rows.row_count() >= 2) rows.sort_rows();
        out.written += write_rows(rows, w.rows);
        if (rows.row_count() >= 2) rows.show_selected_row();
    } catch (...) {
        log_refresh_error(index);
    }
    // Reached after an error too, since the handler does not throw on; otherwise the list would
    // stay frozen.
    rows.set_redraw(true);
    out.rows = rows.row_count();
    return out;
}

// Handles only the given entries and leaves the other rows alone, apart from backgrounds below a
// removed row. It does not sort: new rows go to the end.
RandomRowsRefresh refresh_random_rows(RandomFileRows& rows, const RandomRowSources& src,
                                      const RandomFilesFilter& filter,
                                      std::span<const std::int32_t> indices) {
    RandomRowsRefresh out;
    std::int32_t index = 0;
    rows.set_redraw(false);
    try {
        Wanted w;
        std::vector<int> leaving;
        for (const std::int32_t i : indices) {
            index = i;
            // An index listed twice is handled once; here state means already seen, not shown.
            if (i < 1 || i > kRandomFileRowsMax || w.state[static_cast<std::size_t>(i)]) continue;
            const auto u = static_cast<std::size_t>(i);
            w.state[u] = 1;
            const int r = rows.find_row(i);
            if (!in_use(src.random, i) || !casuali_row_text(src, i, filter, w.rows[u])) {
                if (r >= 0) leaving.push_back(r);
                continue;
            }
            if (r >= 0) {
                w.rows[u].back = random_row_back(r);
                if (rows.update_row(r, w.rows[u])) ++out.written;
            } else if (src.random.random_table[u].entry_state != -1) {
                w.rows[u].back = random_row_back(rows.row_count());
                rows.add_row(i, w.rows[u]);
                ++out.written;
            }
        }
        // The rows that leave go last, from the bottom up, so the row numbers found stay right; the
        // rows after them move up and take the background of their new place.
        std::sort(leaving.begin(), leaving.end(), std::greater<>());
        for (const int r : leaving) {
            rows.remove_row(r);
            ++out.removed;
        }
        // The rows are in falling order, so the last is the topmost one removed. If rows 3 and 7
        // left, every row from 3 down has moved and is given its background again.
        if (!leaving.empty())
            for (int r = leaving.back(); r < rows.row_count(); ++r)
                if (rows.set_row_back(r, random_row_back(r))) ++out.written;
    } catch (...) {
        log_refresh_error(index);
    }
    rows.set_redraw(true);
    out.rows = rows.row_count();
    return out;
}

std::string random_files_caption(int rows, const LanguageTexts& texts) {
    return texts.text(588) + std::to_string(rows) + " " + texts.text(24);
}

int MemoryRandomFileRows::find_row(std::int32_t key) const {
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].key == key) return static_cast<int>(r);
    return -1;
}

bool MemoryRandomFileRows::set_row_back(int row, std::uint32_t back) {
    Row& r = rows[static_cast<std::size_t>(row)];
    if (r.value.back == back) return false;
    r.value.back = back;
    ++writes;
    return true;
}

// Compares the whole row, background included, so an unchanged row costs no write and is not
// counted.
bool MemoryRandomFileRows::update_row(int row, const RandomFileRow& value) {
    Row& r = rows[static_cast<std::size_t>(row)];
    if (r.value == value) return false;
    r.value = value;
    ++writes;
    return true;
}

void MemoryRandomFileRows::add_row(std::int32_t key, const RandomFileRow& value) {
    rows.push_back({key, value});
    ++writes;
}

void MemoryRandomFileRows::remove_row(int row) { rows.erase(rows.begin() + row); }

// Sorts by name without regard to case; the stable sort leaves entries of equal name in their
// present order.
void MemoryRandomFileRows::sort_rows() {
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return ansi_lower_case(a.value.texts[0]) < ansi_lower_case(b.value.texts[0]);
    });
}

}  // namespace vorna
