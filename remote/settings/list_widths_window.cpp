// The column widths of a program's list views.
#include "remote/settings/list_widths_window.h"

#include <cmath>

#include "platform/forms/list_view.h"

namespace vorna {

// Reads and sets list-view widths under the settings' column numbers, looking the view up afresh
// on each call; a leading 0.0 fills the unused entry 0.
std::optional<std::vector<double>> ListViewColumnWidths::column_widths(int list) {
    ListView* view = view_ ? view_(list) : nullptr;
    if (!view) return std::nullopt;
    std::vector<double> widths{0.0};
    for (int c = 0; c < view->rows().column_count(); ++c) widths.push_back(view->column_width_twips(c));
    return widths;
}

void ListViewColumnWidths::set_column_width(int list, int column, double twips) {
    ListView* view = view_ ? view_(list) : nullptr;
    if (!view || column < 1 || column > view->rows().column_count()) return;
    // Rounded to whole twips: 1949.6 becomes 1950.
    view->set_column_width_twips(column - 1, static_cast<int>(std::lround(twips)));
}

}  // namespace vorna
