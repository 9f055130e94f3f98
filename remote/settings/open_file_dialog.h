// Port: the file-open dialog of the common-dialog object mycdlg as the playlists' pop-ups and
// windows use it (provided by the program's file choosers, FileChoosers, once the main window exists;
// before that nothing opens and nothing was chosen).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

struct CommonDialog;

class OpenFileDialog {
public:
    // SelectAndOpenFile on the request, which becomes mycdlg: the reply goes to the parameter (a
    // control's handle, or a playlist-menu parameter for WM_APP+99). 0 when a dialog is open already
    // (nothing happens then).
    virtual int select_and_open_file(const CommonDialog& request, std::intptr_t parameter) = 0;
    // The last dialog's result as mycdlg holds it: "path" + zero byte, or the folder, then the names,
    // each followed by one zero byte (empty: nothing was chosen).
    virtual std::string dialog_result() const = 0;

protected:
    ~OpenFileDialog() = default;
};

}  // namespace vorna
