// The spot program's windows as the settings files' ports.
#include "spot/main/spot_settings_window.h"

#include <QApplication>
#include <QProgressBar>

#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/forms/meter_style.h"

namespace vorna {

// Applies two display settings to the widgets that exist at the moment of the call, by walking all
// widgets of the application; a window built afterwards is not reached until the next call.
void AllListViewsGridLines::apply_grid_lines(bool grid_lines) {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = dynamic_cast<ListView*>(widget)) view->set_grid_lines(grid_lines);
}

void ProgressBarMeterColours::apply_meter_colours(std::int32_t background, std::int32_t bar) {
    const auto back = static_cast<colorref>(background);
    // With both colours 0, for example, the bar turns green, as it could not be told from its
    // background.
    const colorref front = bar == background ? colour_green : static_cast<colorref>(bar);
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* meter = qobject_cast<QProgressBar*>(widget);
        if (!meter || meter->objectName() != QLatin1String("vumeter")) continue;
        // The name alone is not enough: a bar with index -1 or 8 keeps its look.
        const int index = control_index(meter);
        if (index >= 0 && index <= 7) set_meter_style(meter, back, front);
    }
}

}  // namespace vorna
