// Port: the folder chooser and the file-open dialog of the common-dialog object mycdlg, answered
// later (the choosers' protocol; provided by each program's file choosers, once its main window
// exists: before that nothing opens and nothing was chosen).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

struct CommonDialog;

class ChooserRequests {
public:
    // The control's handle gets the chosen folder (or files) as its tag, then a click. The file-open
    // dialog shows the filter's pairs, starts in start with the proposed file_name ("" none) and takes
    // chooser_flag:: bits.
    virtual void choose_folder(std::intptr_t control, const std::string& start, const std::string& title) = 0;
    virtual void choose_files(std::intptr_t control, const std::string& filter, const std::string& start,
                              const std::string& file_name, const std::string& title, std::uint32_t flags) = 0;
    // SelectAndOpenFile on the request, which becomes mycdlg: the reply goes to the parameter (a
    // control's handle, or a playlist-menu parameter for WM_APP+99). 0 when a dialog is open already
    // (nothing happens then).
    virtual int select_and_open_file(const CommonDialog& request, std::intptr_t parameter) = 0;
    // The last dialog's result as mycdlg holds it: "path" + zero byte, or the folder, then the names,
    // each followed by one zero byte (empty: nothing was chosen).
    virtual std::string dialog_result() const = 0;

protected:
    ~ChooserRequests() = default;
};

}  // namespace vorna
