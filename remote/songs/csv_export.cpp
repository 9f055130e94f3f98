// The CSV export of a list view: choices, file names and the stepped export.
#include "remote/songs/csv_export.h"

#include <algorithm>

#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// A text a spreadsheet would take for a formula.
bool looks_like_formula(std::string_view text) {
    return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

}  // namespace

// The entry's index, or the table's size for a list or column outside it.
std::size_t CsvColumnChoices::index(int list, int column) const {
    // Each number is checked on its own because the sum cannot tell: with 24 lists, list 24 column
    // 0 would give 24, the entry of list 0 column 1.
    if (list < 0 || list >= lists_ || column < 0 || column >= kCsvColumns) return table_.size();
    return static_cast<std::size_t>(list) +
           static_cast<std::size_t>(lists_) * static_cast<std::size_t>(column);
}

bool CsvColumnChoices::chosen(int list, int column) const {
    const std::size_t i = index(list, column);
    // The size test catches the index's "none" value and also a table shorter than lists times 64
    // columns; both read as not chosen.
    return i < table_.size() && table_[i] != 0;
}

void CsvColumnChoices::set(int list, int column, bool on) {
    const std::size_t i = index(list, column);
    if (i < table_.size()) table_[i] = on ? 1 : 0;
}

void CsvColumnChoices::copy_song_list_choice(int from_list) {
    if (from_list != 20 && from_list != 21) return;
    const int to = from_list == 20 ? 21 : 20;
    // Cleared columns are copied as well as chosen ones, so the other list's earlier choice is
    // replaced entirely.
    for (int c = 0; c < kCsvColumns; ++c) set(to, c, chosen(from_list, c));
}

std::string csv_export_file_name(int list, const std::string& playlist_name, const std::string& export_word,
                                 double today) {
    const std::string day = format_date(today, "ddmmyyyy");
    switch (list) {
        case 1: {
            const std::string base =
                filtrapunteggiatura(path_base_name(cut_and_trim(playlist_name)), ";", "\"", "\n", "\r");
            return "\\CSV\\" + base + ".csv";
        }
        case 20:
        case 21:
            return "\\CSV\\" + cut_and_trim(export_word) + "_" + day + ".csv";
        case 22:
            return "\\CSV\\Random_" + day + ".csv";
        default:
            return {};
    }
}

CsvExport::CsvExport(CsvListSource source, const CsvColumnChoices& choices, int list)
    : source_(std::move(source)) {
    std::vector<std::string> names;
    for (int c = 0; c < static_cast<int>(source_.captions.size()); ++c) {
        const std::string caption = cut_and_trim(source_.captions[static_cast<std::size_t>(c)]);
        // Captions count from 0 and the choice table from 1, so caption 0 is looked up as column
        // 1.
        if (caption.empty() || !choices.chosen(list, c + 1)) continue;
        columns_.push_back(c);
        names.push_back(ansi_to_utf8(caption));
    }
    // A single selected row is treated as no selection, and all rows are exported.
    only_selected_ = source_.selected_rows.size() >= 2;
    if (!columns_.empty()) writer_.add_row(names);
}

bool CsvExport::exported(int row) const {
    // The binary search relies on selected_rows being ascending; unsorted rows could be missed.
    return !only_selected_ ||
           std::binary_search(source_.selected_rows.begin(), source_.selected_rows.end(), row);
}

bool CsvExport::step(int rows) {
    std::vector<std::string> cells;
    // Only exported rows count towards the step, while skipped ones still advance next_row_. With
    // 6 rows, rows 1 and 4 selected and a step of 2, the first call ends at next_row_ 5 and
    // returns false; the second passes row 5 and returns true.
    for (int done = 0; done < rows && next_row_ < source_.row_count; ++next_row_) {
        if (!exported(next_row_)) continue;
        cells.clear();
        for (int c : columns_) {
            std::string text = cut_and_trim(source_.cell(next_row_, c));
            // The test sees the trimmed text, so leading blanks do not hide a "="; a negative
            // number such as "-5" also becomes "'-5".
            if (source_.guard_formulas && looks_like_formula(text)) text.insert(0, 1, '\'');
            cells.push_back(ansi_to_utf8(text));
        }
        writer_.add_row(cells);
        ++done;
    }
    return finished();
}

bool CsvExport::save(const std::string& local_path, ErrorInfo* error) const {
    return writer_.save(local_path, error);
}

}  // namespace vorna
