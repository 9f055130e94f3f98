// A file dialog that does not wait: it opens window-modal over its parent and answers later, once,
// through the call-back with the chosen path (nullopt when it was cancelled). A save dialog asks
// before it writes over an existing file. Filters are "Name|pattern" pairs ("Audio|*.mp3").
//
// Threading contract: user-interface thread; the answer runs there too.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vorna {

void open_file_dialog(QWidget* parent, const std::string& title, const std::string& filter,
                      const std::string& start_folder, bool save,
                      std::function<void(std::optional<std::string> path)> answer);

}  // namespace vorna
