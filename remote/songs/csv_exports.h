// Port: the CSV export window of a list view (provided by the song archive's export window, and in the
// spot program by its reports for the lists 0, 1, 2 and 4).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class CsvExports {
public:
    virtual ~CsvExports() = default;
    // build_csv_export_window: the column choice of list `list` (1 the edited playlist, 20 and 21 the
    // song lists, 22 the random files) at the mouse; its export button writes the file.
    virtual void build_csv_export_window(int list) = 0;
};

}  // namespace vorna
