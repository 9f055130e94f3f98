// The column widths of a program's list views as the ListColumnWidths port (both programs: the list
// views by their number in the program's list array).
//
// Threading contract: user-interface thread only.
#pragma once

#include <functional>

#include "remote/settings/list_column_widths.h"

namespace vorna {

class ListView;

class ListViewColumnWidths final : public ListColumnWidths {
public:
    // view: the list view of a number, nullptr when there is none (yet).
    explicit ListViewColumnWidths(std::function<ListView*(int list)> view) : view_(std::move(view)) {}

    // The width table counts a list's columns from 1, as its headers are (the list look reads it so):
    // list-view column c is entry c + 1, and entry 0 stays unused (a width of 0 is never stored).
    std::optional<std::vector<double>> column_widths(int list) override;
    void set_column_width(int list, int column, double twips) override;

private:
    std::function<ListView*(int)> view_;
};

}  // namespace vorna
