// Port: the column widths of a program's list views, which the settings files keep in the width
// table (provided over the program's list views).
//
// Threading contract: user-interface thread only.
#pragma once

#include <optional>
#include <vector>

namespace vorna {

class ListColumnWidths {
public:
    // The widths in twips of the columns of list view l by column number counted from 1, as the width
    // table and the list look count them (entry 0 is not stored); nullopt when that list does not
    // exist.
    virtual std::optional<std::vector<double>> column_widths(int list) = 0;
    // Column c (counted from 1) of list view l takes the width; nothing when either does not exist.
    virtual void set_column_width(int list, int column, double twips) = 0;

protected:
    ~ListColumnWidths() = default;
};

}  // namespace vorna
