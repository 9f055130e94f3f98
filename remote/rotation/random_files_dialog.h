// Port: the file chooser of the random-files window's add buttons 80 (media files) and 81 (minilists);
// the chosen files come back to the commands through the button (provided by the random-files
// window).
//
// Threading contract: user-interface thread; the dialog does not wait.
#pragma once

namespace vorna {

struct CommonDialog;

class RandomFilesDialog {
public:
    // The dialog with these values for the button `command`; nothing when the button is not built or
    // a dialog is open already.
    virtual void choose_files(int command, const CommonDialog& dialog) = 0;

protected:
    ~RandomFilesDialog() = default;
};

}  // namespace vorna
