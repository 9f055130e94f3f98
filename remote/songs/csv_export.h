// Exporting a list view to a CSV file: the remembered choice of columns per list, the file's name in
// "<App>\CSV\", and the export itself, which a window drives in steps so the program stays
// responsive and the operator can stop it (the rows written so far are then saved).
//
// The file is written by the programs' CSV writer: UTF-8 with a byte-order mark, ";" between fields,
// the header line of the chosen columns' captions, then one line per exported row (all rows, or only
// the selected ones when at least two are selected); cell texts are trimmed; rows follow one another
// without gaps. It replaces its target in one step, so a failed export leaves no half file.
//
// Threading: user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/records/csv_writer.h"

namespace vorna {

inline constexpr int kCsvLists = 24;    // list numbers 0..23
inline constexpr int kCsvColumns = 64;  // column numbers 0..63 (the list's header numbers, from 1)

// The choice table of the session state: one byte per (list, column) at list + lists x column (24 lists
// in the main program, 5 in the spot program); 1 = export.
class CsvColumnChoices {
public:
    explicit CsvColumnChoices(std::span<std::uint8_t> table, int lists = kCsvLists)
        : table_(table), lists_(lists) {}
    bool chosen(int list, int column) const;
    void set(int list, int column, bool on);
    // After an export of a song list, the other song list gets the same choice of all 64 columns.
    void copy_song_list_choice(int from_list);

private:
    std::size_t index(int list, int column) const;

    std::span<std::uint8_t> table_;
    int lists_;
};

// The export file of a list (stored form under the program folder): list 1 "\CSV\" + the edited
// playlist's base name without ";", '"', LF and CR + ".csv"; lists 20 and 21 "\CSV\" + the trimmed
// export word (UI text 1014) + "_" + the day as "ddmmyyyy" + ".csv"; list 22 "\CSV\Random_" + the day
// + ".csv". Empty for other lists.
std::string csv_export_file_name(int list, const std::string& playlist_name, const std::string& export_word,
                                 double today);

// A list as the export reads it (texts in the code page; columns from 0, their header number, which
// indexes the choice table, from 1).
struct CsvListSource {
    std::vector<std::string> captions;  // a column takes part only with a caption
    int row_count = 0;
    std::function<std::string(int row, int column)> cell;
    std::vector<int> selected_rows;  // ascending
    // Cells (after trimming) that begin with "=", "+", "-" or "@" get a leading "'", so a spreadsheet
    // shows them as text instead of running them as formulas.
    bool guard_formulas = false;
};

class CsvExport {
public:
    // The columns of the list that are chosen and have a caption, in header order; false (nothing
    // to do) when none is.
    CsvExport(CsvListSource source, const CsvColumnChoices& choices, int list);
    bool has_columns() const { return !columns_.empty(); }
    int total_rows() const { return source_.row_count; }
    int rows_done() const { return next_row_; }
    bool finished() const { return next_row_ >= source_.row_count; }

    // Adds up to `rows` more rows; true when every row is in.
    bool step(int rows);
    // Writes what was added (all rows, or those so far when the operator stopped) to the local
    // path; false with the error when the file could not be written.
    bool save(const std::string& local_path, ErrorInfo* error = nullptr) const;
    const std::string& text() const { return writer_.text(); }

private:
    bool exported(int row) const;

    CsvListSource source_;
    std::vector<int> columns_;
    CsvWriter writer_;
    int next_row_ = 0;
    bool only_selected_ = false;
};

}  // namespace vorna
