// The main program VornaStudioRemote as one object: its start-up in the order of the original
// program, the main loop, the end procedure vornaremotefine, and everything the windows and the
// message hub share (state, the subsystems with their ports, the frame's handler tables, windows,
// image lists, the close request).
//
// Threading contract: the object is created, run and destroyed on the user-interface thread (the
// QApplication's). Workers never touch it: they post to the message hub, which calls
// Win_1_MessageProc on this thread.
#pragma once

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control_array.h"
#include "platform/forms/image_list.h"
#include "platform/forms/list_view.h"
#include "platform/forms/named_timer.h"
#include "platform/hub/message_hub.h"
#include "platform/text/text_cipher.h"
#include "remote/frame/program_frame.h"
#include "remote/frame/program_profile.h"
#include "remote/main/command_bars.h"
#include "remote/process/program_identity.h"
// The state's records have a field named like Qt's "slots" keyword: keep the keyword out of them.
#pragma push_macro("slots")
#undef slots
#include "remote/main/remote_state.h"
#pragma pop_macro("slots")
#include "remote/main/subsystems.h"
#include "remote/process/program_process.h"
#include "remote/process/program_settings.h"
#include "remote/settings/allerta_window.h"
#include "remote/settings/components.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/list_widths_window.h"
#include "remote/settings/settings_files.h"

namespace vorna {

class ListViewAdoption;
class MainWindow;
class ProgressHost;
class ProgressWindows;

struct ProgramOptions {
    std::string app_folder;  // <App>, ends with "/"
    bool demo_connect = false;
    std::uint16_t demo_port = 0;  // the studio simulator's port for demo_connect; 0 = its usual one
    CipherKey password_key = kDefaultTextCipherKey;
    // The installation settings (program_settings.h), as make_remote_program read them: the ANSI code
    // page (empty = the built-in one), the container key's stored constant (unset = the media engine's
    // own), the update service and package checksums, and the lines start-up logs about them.
    std::string code_page;
    std::optional<CipherKey> container_constant;
    ComponentSettings components;
    OnlineServiceSettings online_services;  // the lookups' services
    std::vector<std::string> settings_notes;
    // The error box before the program ends for want of a language file (waits for the operator),
    // and the one for a missing font (does not wait). Default: message boxes.
    std::function<void(const std::string& caption, const std::string& text)> fatal_message;
    std::function<void(const std::string& caption, const std::string& text)> font_message;
    // Answers known beforehand (tests) for RemoteProgram::ask_yes_no and popup_menu, given at once:
    // true for Yes; the index of the chosen entry or -1. Empty: the dialog and the menu are shown.
    std::function<bool(const std::string& text, const std::string& title)> ask_yes_no;
    std::function<int(const std::vector<std::string>& entries)> popup_menu;
    // The dialogs of the file and folder choosers, owned by the main window. Default: the Qt dialogs.
    std::function<std::unique_ptr<ChooserDialogs>(QWidget* main_window)> chooser_dialogs;
    // Folders searched for outside programs; empty = the folders of $PATH.
    std::vector<std::string> program_search_path;
};

class EngineSoundDevices;

class RemoteProgram {
public:
    // Attaches every subsystem (Subsystem::attach, then Subsystem::wire) before anything else runs.
    explicit RemoteProgram(ProgramOptions options, Subsystems subsystems = {});
    ~RemoteProgram();
    RemoteProgram(const RemoteProgram&) = delete;
    RemoteProgram& operator=(const RemoteProgram&) = delete;

    // The main procedure: start-up, the frame's main loop until the close request is set, the end,
    // the EXIT line. Returns the process exit code (3: parts of the program are missing).
    int run();

    // The start-up steps; false when the program ended during them (a copy is running, no language).
    // The periodic work of the main loop is the parts' own timers (the link's idle check once a
    // second, the pre-listen window's position while it plays), on whatever event loop runs (run()'s,
    // or a test's).
    bool start();
    // The end procedure and the EXIT line (after the loop).
    void finish();
    void vornaremotefine(int close_code);

    // The close request (empty while the program runs; "1" once the main window is gone). Setting it
    // ends run()'s event loop at once (its handler still returns first).
    std::string close_request() const { return frame_.close_request(); }
    void set_close_request(const std::string& code) { frame_.set_close_request(code); }

    // A Yes/No question that does not wait: then gets true for Yes once the operator has answered
    // (at once with options().ask_yes_no). Owned by the main window.
    void ask_yes_no(const std::string& text, const std::string& title, std::function<void(bool yes)> then);
    // A pop-up menu at the mouse that does not wait: then gets the index of the chosen entry ("-"
    // entries are separators) or -1 once the menu has closed (at once with options().popup_menu).
    void popup_menu(const std::vector<std::string>& entries, std::function<void(int chosen)> then);

    RemoteState& state() { return *state_; }
    // What the subsystems offer each other, and the frame's tables of their handlers.
    PortRegistry& ports() { return frame_.ports(); }
    // The subsystem of that class (tests and tools; see ProgramFrame::find).
    template <class Part>
    Part* part() const {
        return frame_.find<Part>();
    }
    MessageTable& messages() { return frame_.messages(); }
    MenuCommands& menu_commands() { return frame_.menu_commands(); }
    ListCommands& list_commands() { return frame_.list_commands(); }
    ReceivedFiles& received_files() { return frame_.received_files(); }
    CommandTargetTable& command_targets() { return *command_targets_; }
    const ProgramProfile& profile() const { return frame_.profile(); }
    const ProgramIdentity& identity() const { return profile().identity; }
    const ProgramOptions& options() const { return options_; }
    const LanguageTexts& texts() const { return state_->config.texts; }
    const std::string& app_folder() const { return options_.app_folder; }

    MainWindow* main_window() { return main_.get(); }
    ProgressWindows* progress() { return progress_.get(); }
    MessageWindow* message_window() { return message_window_.get(); }
    MessageHub& hub() { return *hub_; }
    SettingsFiles* settings_files() { return settings_files_.get(); }
    // tmaggiornadialog: started by the question dialog's activation (WM_APP_DIALOG_ACTIVATED) with
    // its value in the tag; nullptr before the start-up's timer step.
    NamedTimer* tmaggiornadialog() const { return tmaggiornadialog_.get(); }
    // The list views by number. A caller that reaches into them after the start-up needs the lists
    // of every page, so every page's window is built before they are given (build_pages).
    ControlArray<ListView>& playlistview();
    // A list view a window built becomes element `list` of playlistview and gets the list views'
    // event procedures (the element lists' display, when the playlists are there).
    void adopt_list_view(int list, ListView* view);
    // The rows of list view `list` that show record `key` (their tag) leave it.
    void remove_keyed_rows(int list, std::int32_t key);

    // The command bars of every window: windows hand their command buttons to add_button.
    CommandBars& command_bars() { return *command_bars_; }
    // The file and folder choosers with the common-dialog object mycdlg; nullptr before the main
    // window exists (start-up step 9).
    FileChoosers* choosers() { return choosers_.get(); }
    // The dialogs behind them, for a window that asks for a file with a continuation.
    ChooserDialogs* chooser_dialogs() { return chooser_dialogs_.get(); }
    // The outside programs this program starts (and may end).
    OutsidePrograms& outside_programs() { return *outside_programs_; }
    const ImageList& iml() const { return iml_; }
    const ImageList& iml48() const { return iml48_; }
    const ImageList& iml24() const { return iml24_; }

    // Whether the control connection (slot 0) has a socket.
    bool connected() const;

    // The question dialog's state (ask_with_buttons).
    QPointer<QWidget> question_dialog_owner;
    std::int32_t question_dialog_open = 0;

    // A work window built after the start-up's list look (on its page's first need) gets the look
    // of the lists the start-up gave the others.
    void work_window_built();

    // Whether the start-up reached its end and whether the end procedure ran.
    bool started() const { return started_; }
    bool ended() const { return ended_; }

private:
    void build_windows();
    // Finds the ports the frame's own objects use once every part is attached: the list views'
    // adoption, and for the command bars' inserts the element lists, the breaks and the rotation.
    void connect_frame_ports();
    void create_timers();
    void start_audio();
    void startup_step(StartupStep step);
    void end_step(EndStep step);
    // The ports of the settings files.
    SettingsPorts settings_ports();
    bool activate_previous_instance();
    void close_all_forms();
    void load_texts();

    ProgramOptions options_;
    // The state outlives the subsystems, which hold references into it.
    std::unique_ptr<RemoteState> state_;
    std::unique_ptr<CommandTargetTable> command_targets_;
    // The ports, the handler tables and the subsystems.
    ProgramFrame frame_;
    std::unique_ptr<CommandBars> command_bars_;
    ListViewAdoption* list_view_adoption_ = nullptr;  // null in a program without the playlists
    std::unique_ptr<OutsidePrograms> outside_programs_;
    std::unique_ptr<ChooserDialogs> chooser_dialogs_;
    std::unique_ptr<FileChoosers> choosers_;
    std::unique_ptr<MessageHub> hub_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<MessageWindow> message_window_;
    std::unique_ptr<ProgressHost> progress_host_;
    std::unique_ptr<ProgressWindows> progress_;
    std::unique_ptr<EngineSoundDevices> sound_devices_;
    std::unique_ptr<InstalledFontCheck> font_check_;
    std::unique_ptr<ListViewColumnWidths> column_widths_;
    std::unique_ptr<SettingsFiles> settings_files_;
    std::unique_ptr<NamedTimer> tmaggiornadialog_;
    ControlArray<ListView> playlistview_{"playlistview"};
    ImageList iml_, iml48_, iml24_;
    std::unique_ptr<ProgramProcess> process_;
    bool language_loaded_ = false;
    bool lists_look_applied_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool exit_written_ = false;
};

}  // namespace vorna
