// Screenshots of windows and controls to PNG files (tests, diagnostics).
#pragma once

#include <string>

class QWidget;

namespace vorna {

// Renders the widget (shown or not) and writes it as PNG through a temporary file that is then
// renamed. A failure is logged "Error on grab_to_png <path>" and answered false.
bool grab_to_png(QWidget* widget, const std::string& path);

}  // namespace vorna
