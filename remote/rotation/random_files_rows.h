// The rows of list 22, the random-files window's list of the random-file categories: each entry's row
// texts, colour and picture (casuali_row_text), the filter by validity and the search text, and the
// refresh of the list from the table (casuali_display) or for the entries the studio changed.
//
// A refresh computes every row it keeps and hands it to the rows, which write a row only when it
// differs from what it shows: a refresh after a single change of a 5,000-row list rewrites one row.
// The rows are an interface (RandomFileRows): the window's list model, or MemoryRandomFileRows in tests
// and benchmarks.
//
// Threading: user-interface thread, like the rotation's slice the rows read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/rotation/random_tables.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

inline constexpr int kRandomFileColumns = 11;  // the captioned columns; the list has a 12th, empty one
inline constexpr int kRandomFileRowsMax = 5000;

// Windows colour values (red in the low byte).
constexpr std::uint32_t random_rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}
inline constexpr std::uint32_t kRandomRowValid = random_rgb(205, 205, 255);    // valid now
inline constexpr std::uint32_t kRandomRowInvalid = random_rgb(170, 170, 170);  // not valid now
inline constexpr std::uint32_t kRandomRowBack = random_rgb(60, 50, 60);        // odd row numbers
inline constexpr std::uint32_t kRandomRowBackDark = random_rgb(48, 40, 48);    // even: 80 % of it
// Pictures of the small-icon list.
inline constexpr int kRandomIconMinilist = 10, kRandomIconVideo = 50, kRandomIconMedia = 1,
                     kRandomIconInvalid = 11;
// The picture of a usable entry's row: a minilist's, else a video's or another media file's by the
// name's extension.
int random_entry_icon(bool minilist, std::string_view name);
// Whether a file name is a minilist's (".mpl", letter case ignored).
bool minilist_file(std::string_view name);

struct RandomFileRow {
    std::array<std::string, kRandomFileColumns> texts;
    std::uint32_t colour = kRandomRowInvalid;  // text colour
    std::uint32_t back = kRandomRowBack;
    int icon = kRandomIconInvalid;
    bool operator==(const RandomFileRow&) const = default;
};

// The filter combo cbricercacasuali (0 every entry, 1..7 the weekdays Sunday..Saturday, 8 valid now,
// 9 not valid now) and the search box, as a refresh applies them.
struct RandomFilesFilter {
    int filter = 0;
    std::string search;    // trimmed, lower case; empty: no search
    std::int32_t day = 0;  // the day the validity is judged on
    int hour = 0;          // the hour (0..23) it is judged at
};
// The filter date of 1..7 is the first day from today on that falls on the filter's weekday; every
// other filter judges today. now: the clock's date-time.
RandomFilesFilter random_files_filter(int filter, std::string_view search_text, double now);

// What a row is made from.
struct RandomRowSources {
    const RandomTables& random;
    HolidayTable holidays;
    const LanguageTexts& texts;
};

// casuali_row_text: entry i's row; false when the filter hides it (texts then unspecified). The search
// ignores letter case in the row text as in the search text.
bool casuali_row_text(const RandomRowSources& sources, std::int32_t index, const RandomFilesFilter& filter,
                      RandomFileRow& row);
// The eleven column texts joined by ";" (the row text the search looks in).
std::string random_row_joined(const RandomFileRow& row);
// The background of the row at position r (0-based): row numbers counted from 1 alternate.
constexpr std::uint32_t random_row_back(int r) { return r % 2 == 0 ? kRandomRowBack : kRandomRowBackDark; }

// The rows of the list, keyed by entry index.
class RandomFileRows {
public:
    virtual ~RandomFileRows() = default;
    virtual int row_count() const = 0;
    virtual std::int32_t key(int row) const = 0;
    // The row that shows the entry, -1 when none.
    virtual int find_row(std::int32_t key) const = 0;
    // Writes the row only when value differs from what it shows; true when it was written.
    virtual bool update_row(int row, const RandomFileRow& value) = 0;
    // Only the background, written when it differs; true when it was.
    virtual bool set_row_back(int row, std::uint32_t back) = 0;
    virtual void add_row(std::int32_t key, const RandomFileRow& value) = 0;
    virtual void remove_row(int row) = 0;
    // By the first column, ascending, letter case ignored, equal rows in their order.
    virtual void sort_rows() = 0;
    virtual void set_redraw(bool on) = 0;
    // Brings the selected row (when there is one) into view.
    virtual void show_selected_row() = 0;
};

// What a refresh did.
struct RandomRowsRefresh {
    int rows = 0;     // the rows the list holds afterwards
    int written = 0;  // rows added or rewritten
    int removed = 0;
};

// casuali_display: the whole list from the table (sort: by the first column when there are two rows or
// more). A row of an entry that is no longer in use, or that the filter hides, leaves the list; an
// entry withheld by the studio gets no new row, but its row from before stays.
RandomRowsRefresh casuali_display(RandomFileRows& rows, const RandomRowSources& sources,
                                  const RandomFilesFilter& filter, bool sort);
// The same for the entries the studio changed (in any order): their rows are added, rewritten or
// removed; the other rows only get their background again where it moved.
RandomRowsRefresh refresh_random_rows(RandomFileRows& rows, const RandomRowSources& sources,
                                      const RandomFilesFilter& filter, std::span<const std::int32_t> indices);

// The window's caption: text 588, the number of rows, a blank and text 24.
std::string random_files_caption(int rows, const LanguageTexts& texts);

// Rows kept in memory (tests, benchmarks).
class MemoryRandomFileRows final : public RandomFileRows {
public:
    struct Row {
        std::int32_t key = 0;
        RandomFileRow value;
    };
    int row_count() const override { return static_cast<int>(rows.size()); }
    std::int32_t key(int row) const override { return rows[static_cast<std::size_t>(row)].key; }
    int find_row(std::int32_t key) const override;
    bool update_row(int row, const RandomFileRow& value) override;
    bool set_row_back(int row, std::uint32_t back) override;
    void add_row(std::int32_t key, const RandomFileRow& value) override;
    void remove_row(int row) override;
    void sort_rows() override;
    void set_redraw(bool on) override { redraw = on; }
    void show_selected_row() override {}

    std::vector<Row> rows;
    bool redraw = true;
    int writes = 0;  // rows added or rewritten since the start
};

}  // namespace vorna
