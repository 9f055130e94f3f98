// Port: the file chooser of the program's common dialog for a control (provided by the program's
// frame, which holds the choosers).
//
// Threading contract: user-interface thread. Nothing waits: the chosen path comes back as the
// control's tag followed by a click on it (SelectAndOpenFile).
#pragma once

#include "remote/settings/file_choosers.h"

class QWidget;

namespace vorna {

class FileChoice {
public:
    virtual ~FileChoice() = default;
    // The dialog's filter, start folder, proposed name, title and flags; the answer goes to control.
    virtual void choose_file(const CommonDialog& dialog, QWidget* control) = 0;
};

}  // namespace vorna
