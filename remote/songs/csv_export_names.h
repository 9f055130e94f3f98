// Port: a program's own CSV choice table and export file names (provided by the spot program's
// reports; the main program keeps the table of its settings and csv_export_file_name).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/songs/csv_export.h"

namespace vorna {

class CsvExportNames {
public:
    virtual CsvColumnChoices column_choices() = 0;
    // The stored path of list `list`'s export file.
    virtual std::string file_name(int list) = 0;

protected:
    ~CsvExportNames() = default;
};

}  // namespace vorna
