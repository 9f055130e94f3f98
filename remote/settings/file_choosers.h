// The file, save and folder choosers: the operator picks files and folders in standard dialogs that
// never block the main window's event loop, and the control that asked is called back when the dialog
// closes.
//
// The request protocol, as every caller uses it: a control's click handler looks at the control's
// tag. When the tag is empty it fills mycdlg (filter, start folder, proposed name, title, flags) and
// starts a chooser with the control's window handle as parameter. When the operator has chosen, the
// result is left in mycdlg's file name and WM_APP+99 (WM_APP_CONTROL_ACTION) goes to the main window
// with the same parameter; the main window's handler (apply_control_action) puts the result into the
// control's tag and clicks the control again, whose handler now finds the tag filled, takes the name,
// empties the tag and carries on. A parameter with 1963 in its low 16 bits runs the playlist menu with
// the code in its high 16 bits instead; parameter 0 asks for no call-back.
//
// The dialogs live on the user-interface thread and are opened without waiting (ChooserDialogs; the Qt
// dialogs in the window library, a fake in tests): a chooser routine returns as soon as its dialog is
// open, and the answer arrives later through the event loop. Only one chooser is open at a time (the
// busy flag); a request while one is open does nothing.
//
// Results are paths of this machine as ANSI bytes: an open dialog gives "path" + zero byte, or for a
// multiple selection the folder, then the file names, each followed by one zero byte; a save dialog the
// path; a folder dialog the folder ending in its separator.
//
// Threading: user-interface thread only (FileChoosers, the dialogs and apply_control_action).
// pin_thread_to_processor may be called on any thread, for the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/messages.h"
#include "remote/records/window_messages.h"
#include "remote/settings/chooser_requests.h"

class QWidget;

namespace vorna {

// The dialog flags the callers set (the values of the system's open-file flags).
namespace chooser_flag {
inline constexpr std::uint32_t overwrite_prompt = 0x2;
inline constexpr std::uint32_t hide_read_only = 0x4;
inline constexpr std::uint32_t allow_multi_select = 0x200;
inline constexpr std::uint32_t path_must_exist = 0x800;
inline constexpr std::uint32_t file_must_exist = 0x1000;
inline constexpr std::uint32_t explorer = 0x80000;
}  // namespace chooser_flag

// The extended error of an open dialog whose result does not fit its buffer.
inline constexpr std::uint32_t kBufferTooSmall = 0x3003;
// The open dialog's buffer for the names of a multiple selection.
inline constexpr std::size_t kOpenBufferBytes = 133'120;

// Parameters of the insert pop-up's file choosers: (menu code << 16) + 1963.
inline constexpr std::intptr_t kPlaylistMenuMark = 1963;
constexpr std::intptr_t playlist_menu_parameter(int code) {
    return static_cast<std::intptr_t>(code) * 65536 + kPlaylistMenuMark;
}
constexpr bool is_playlist_menu_parameter(std::intptr_t value) {
    return (value & 0xFFFF) == kPlaylistMenuMark;
}
constexpr int playlist_menu_code(std::intptr_t value) { return static_cast<int>(value >> 16); }

// The program's one common-dialog object.
struct CommonDialog {
    std::string filter;     // display name and pattern pairs joined by "|": "Speech Text|*.txt"
    std::string init_dir;   // start folder (stored or local form)
    std::string file_name;  // proposed name in, chosen name out
    std::string dialog_title;
    std::uint32_t flags = 0;  // chooser_flag:: bits
};

enum class ChooserKind { open_file, save_file, folder };

// One dialog to show.
struct ChooserRequest {
    ChooserKind kind = ChooserKind::open_file;
    std::vector<std::pair<std::string, std::string>> filters;  // (display name, patterns "*.mp3;*.wav")
    std::string start_folder;                                  // local path; empty: the system's default
    std::string file_name;                                     // proposed name
    std::string title;
    std::uint32_t flags = 0;
    std::intptr_t parameter = 0;  // the asking control's handle (the dialog's owner), 1963-code or 0
};

// What the operator did: chosen paths (local, ANSI) or a cancel, with the dialog's extended error
// (0 for a cancel).
struct ChooserAnswer {
    bool chosen = false;
    std::vector<std::string> paths;
    std::uint32_t error = 0;
};

// Shows the dialogs. open() returns at once; done runs exactly once, on the user-interface thread,
// when the dialog closes (a fake may run it before open returns).
class ChooserDialogs {
public:
    virtual ~ChooserDialogs() = default;
    virtual void open(const ChooserRequest& request, std::function<void(const ChooserAnswer&)> done) = 0;
};

// The Qt dialogs (window library). main_window is the owner of dialogs asked without a control.
std::unique_ptr<ChooserDialogs> make_qt_chooser_dialogs(QWidget* main_window);

// The pairs of a filter text ("Speech Text|*.txt|All files|*.*"); a last name without patterns is
// dropped.
std::vector<std::pair<std::string, std::string>> split_dialog_filter(std::string_view filter);
// The open dialog's result text of the chosen paths (see above).
std::string open_dialog_result(const std::vector<std::string>& paths);
// The full paths of an open dialog's result text (one path, or folder + each name).
std::vector<std::string> chosen_file_paths(std::string_view result);
// The folder with its separator appended when it does not end in one ("/" unless it holds "\" only).
std::string folder_with_separator(std::string_view folder);
// Whether a chosen path goes through this computer's own network share: "\\<name>" or the local
// network folder + "<name>", in any letter case, followed by a separator or the end.
bool is_refused_network_path(std::string_view chosen, std::string_view computer_name);
// This computer's network name, in lower case.
std::string computer_network_name();
// Binds the calling thread to the first processor.
void pin_thread_to_processor();

class FileChoosers final : public ChooserRequests {
public:
    explicit FileChoosers(ChooserDialogs& dialogs);
    ~FileChoosers();
    FileChoosers(const FileChoosers&) = delete;
    FileChoosers& operator=(const FileChoosers&) = delete;

    CommonDialog mycdlg;
    // The folder chooser's start folder and title.
    std::string folder_start;
    std::string folder_title;

    bool busy() const { return busy_; }
    // An open dialog whose start folder is gone starts in the system's default folder (the spot
    // program) instead of <App> (the main program).
    bool open_in_default_folder = false;
    // The name whose shares are refused (computer_network_name() unless a test sets another).
    void set_computer_name(std::string name) { computer_name_ = std::move(name); }

    // Each opens its dialog and returns 1, or returns 0 at once and does nothing while another chooser
    // is open. The answer arrives later as described above.
    int SelectAndOpenFile(std::intptr_t parameter);
    int SelectAndSaveFile(std::intptr_t parameter);
    int BrowseForFolderEx(std::intptr_t parameter);
    // ChooserRequests: the request becomes mycdlg (not while another chooser is open), then
    // SelectAndOpenFile; the result is mycdlg's file name.
    int select_and_open_file(const CommonDialog& request, std::intptr_t parameter) override;
    std::string dialog_result() const override { return mycdlg.file_name; }
    // ChooserRequests: the start folder and title (and the filter and flags) set, then the chooser.
    void choose_folder(std::intptr_t control, const std::string& start, const std::string& title) override;
    void choose_files(std::intptr_t control, const std::string& filter, const std::string& start,
                      const std::string& file_name, const std::string& title, std::uint32_t flags) override;

private:
    void open_answered(std::intptr_t parameter, const std::string& title, const ChooserAnswer& answer);
    void save_answered(std::intptr_t parameter, const ChooserAnswer& answer);
    void folder_answered(std::intptr_t parameter, const std::string& title, const ChooserAnswer& answer);
    void call_back(std::intptr_t parameter);
    std::function<void(const ChooserAnswer&)> answer_handler(
        std::string procedure, std::function<void(FileChoosers&, const ChooserAnswer&)> handler);

    ChooserDialogs& dialogs_;
    bool busy_ = false;
    std::string computer_name_;
    std::shared_ptr<FileChoosers*> self_;  // answers of dialogs still open after this object ends go nowhere
};

// The main window's WM_APP+99: with 1963 in the low 16 bits runs playlistmenu (value >> 16); otherwise
// the control with that window handle takes the result as its tag and is then clicked again: a button
// gets the focus and is clicked, a label and a command-bar icon receive a mouse click, a check box is
// enabled again; other controls only take the tag. False when no control has that handle.
// playlistmenu may be empty (a program without the playlists): the menu's parameter then does nothing.
bool apply_control_action(std::intptr_t value, const std::string& result,
                          const std::function<void(int code)>& playlistmenu);

}  // namespace vorna
