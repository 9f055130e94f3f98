// The open-file dialog of the spot program's own windows: not modal to the program, over its owner,
// the chosen files handed to a call-back under the procedure's error guard.
//
// Threading contract: user-interface thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vorna {

// One existing file, or with many set any number of them; nothing is handed over when the dialog is
// cancelled.
void choose_existing_files(QWidget* owner, const std::string& title, bool many, const char* procedure,
                           std::function<void(std::vector<std::string> files)> chosen);

}  // namespace vorna
