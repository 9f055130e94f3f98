// The look of a level meter (a progress bar without text): its background and its bar's colour.
//
// User-interface thread only.
#pragma once

#include <QProgressBar>
#include <QString>

#include "platform/forms/colours.h"

namespace vorna {

inline void set_meter_style(QProgressBar* meter, colorref back, colorref bar) {
    meter->setStyleSheet(
        QString("QProgressBar { background: %1; border: 0; } QProgressBar::chunk { background: %2; }")
            .arg(to_qcolor(back).name(), to_qcolor(bar).name()));
}

}  // namespace vorna
