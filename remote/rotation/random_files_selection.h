// Port: the rows of list 22 in the random-files window as its commands read and change them
// (provided by the random-files window).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorna {

class RandomFilesSelection {
public:
    // The entries of the selected rows, in list order, and the name an entry's row shows.
    virtual std::vector<std::int32_t> selected_entries() const = 0;
    virtual std::string shown_name(std::int32_t index) const = 0;
    virtual void select_all() = 0;
    virtual void clear_selection() = 0;
    // A selected row for a new entry (with its picture), brought into view.
    virtual void add_selected_row(std::int32_t index, int icon) = 0;
    virtual void remove_row(std::int32_t index) = 0;
    virtual void show_row(std::int32_t index) = 0;

protected:
    ~RandomFilesSelection() = default;
};

}  // namespace vorna
