// The spot program VornaSpotRemote as one object on the frame both programs share: its start-up in the
// order of the original program (24 steps; a step that has no counterpart on this system logs that it
// does not apply), its main loop (the frame's, with the one-second tick and the idle rule), the close
// procedure of its main window and its end procedure fine_programma.
//
// The program itself holds what its parts stand on: the state, the process frame (data folder,
// language, logs, one copy per data folder, the messages other processes send), the message hub, the
// data files and their loaders, the break schedule, the settings, the main window with its menu, the
// message and progress windows, and the audio engine. Its parts are SpotSubsystems (spot_subsystems.h):
// the pages given to it (schedule, placement, pickers, news, banners), then its own pre-listen, shell,
// studio link, reports, customers and element windows, in that order.
//
// Threading contract: created, run and destroyed on the user-interface thread; workers post to the
// message hub, which calls Win_1_MessageProc on this thread.
#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_kit.h"
#include "platform/core/port_registry.h"
#include "platform/forms/named_timer.h"
#include "platform/hub/message_hub.h"
#include "platform/text/text_cipher.h"
#include "remote/audio/engine_sound_devices.h"
#include "remote/audio/properties_text.h"
#include "remote/frame/program_frame.h"
#include "remote/frame/program_profile.h"
#include "remote/process/program_process.h"
#include "remote/settings/allerta_window.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/list_widths_window.h"
#include "remote/settings/message_window.h"
#include "spot/audio/spot_audio.h"
#include "spot/customers/spot_data_events.h"
#include "spot/customers/spot_data_files.h"
#include "spot/main/spot_main_loop.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_menu.h"
#include "spot/main/spot_question_window.h"
#include "spot/main/spot_settings.h"
#include "spot/main/spot_settings_window.h"
#include "spot/main/spot_state.h"
#include "spot/main/spot_subsystems.h"
#include "spot/studiolink/spot_link_listeners.h"

class QTimer;

namespace vorna {

class SpotPlaceholderTexts;

class SpotPrelisten;
class SpotRecorder;
class SpotSpeech;
class SpeechJob;
class SpotCustomers;
class SpotShell;
class SpotReports;
class SpotStudioLink;
class StudioDataLoaders;
class SpotElementDescriber;
class SpotHolidayCalendar;
class StudioRealDurations;
class BreakSchedule;
class ProgressWindows;
class SpotLinkPart;
class SpotPrelistenPart;
class SpotShellPart;
class SpotElementWindowsPart;

struct SpotProgramOptions {
    std::string app_folder;  // <App>
    CipherKey password_key = kDefaultTextCipherKey;
    // The box before the program ends for want of a language file (waits for the operator), and the
    // one for a missing font (does not wait). Default: message boxes.
    std::function<void(const std::string& caption, const std::string& text)> fatal_message;
    std::function<void(const std::string& caption, const std::string& text)> font_message;
    // Whether the data folder lies on a network or optical file system (the program then ends at
    // once). Default: the file system's type.
    std::function<bool(const std::string& folder)> unusable_drive;
    // The seconds of the main loop's clock. Default: app_clock()'s monotonic clock.
    std::function<double()> seconds;
    // --demo-connect: once started, the program connects to the studio simulator on this port.
    bool demo_connect = false;
    std::uint16_t demo_port = 0;
    // The audio kit's options. Default: the machine's sound system, device 0 on the real-time clock.
    audio::KitOptions audio_kit;
    // The kit's test input (a test signal's text); empty: the installation settings' Audio/TestInput.
    std::string audio_test_input;
    // The update check's web service ("" the maker's).
    std::string service_base_address;
    // The file and folder dialogs, and the configuration window's choosers. Default: the Qt dialogs.
    std::function<std::unique_ptr<ChooserDialogs>(QWidget* main_window)> chooser_dialogs;
    ConfigurationChoosers configuration_choosers;
};

// The program is the studio link's DisconnectAnswers: a Yes to a disconnect question keeps the
// connection, and an exit that waited for the disconnect keeps the program with it. It gives the audio
// engine the element description's properties text (the voice intro's log line names it).
class SpotProgram final : public DisconnectAnswers, private SpotDataEvents, private PropertiesText {
public:
    // pages: the parts built apart from the program (spot/app's spot_pages()); they come before the
    // program's own parts, so they end and go first.
    explicit SpotProgram(SpotProgramOptions options, SpotSubsystems pages = {});
    ~SpotProgram() override;
    SpotProgram(const SpotProgram&) = delete;
    SpotProgram& operator=(const SpotProgram&) = delete;

    // main_procedure: start-up, the main loop until the close request is set, the end. The exit code
    // (3: parts of the program are missing).
    int run();
    // The start-up; false when the program ended during it (a copy runs, no language, a network drive,
    // a part missing).
    bool start();
    // After the loop: fine_programma, the EXIT line, the main window closed.
    void finish();
    void fine_programma();

    // Win_1_Close: the window never closes by itself; connected it disconnects, else the close request.
    void Win_1_Close(bool& cancel);
    // The close request: "" while running, "1" to end, "CLOSE" after the end.
    std::string close_request() const { return frame_.close_request(); }
    void set_close_request(const std::string& code) { frame_.set_close_request(code); }

    // The window messages (Win_1_MessageProc): the handler the part that owns the number registered.
    void Win_1_MessageProc(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam,
                           const std::string& text);
    // Menu command 104 (Exit): ends the program; while connected the disconnect questions come first
    // and the program ends once the connection is closed (an answer that keeps the connection keeps
    // the program).
    void exit_program();
    // Whether an exit waits for the disconnect; a Yes to a disconnect question lets it go.
    bool exit_waits_for_disconnect() const { return exiting_; }
    void keep_running_after_disconnect();
    // DisconnectAnswers.
    void connection_kept() override {
        if (exiting_) keep_running_after_disconnect();
    }
    // Menu command 304: save, pack and send the spot data (nothing without a connection).
    void save_and_send();
    // edit_in_audio_editor: the element's file in the outside audio editor; a changed file goes to the
    // studio link's upload list.
    void edit_in_audio_editor(const playout_element& element);
    // The questions with buttons over the main window (answers 11, 12, ...; 2 cancelled), titled with
    // text 44.
    void ask_with_buttons(const std::string& question, const std::string& buttons,
                          std::function<void(int)> then);

    SpotState& state() { return *state_; }
    const ProgramProfile& profile() const { return frame_.profile(); }
    const ProgramIdentity& identity() const { return profile().identity; }
    // What the parts offer each other, and the frame's tables of their handlers.
    PortRegistry& ports() { return frame_.ports(); }
    MessageTable& messages() { return frame_.messages(); }
    MenuCommands& menu_commands() { return frame_.menu_commands(); }
    const SpotProgramOptions& options() const { return options_; }
    ProgramProcess& process() { return *process_; }
    SpotSettings* settings() { return settings_.get(); }
    // The grid-lines setting onto every list view of every window.
    ListGridLines& grid_lines() { return grid_lines_; }
    SpotDataFiles& data() { return *data_; }
    SpotMainLoop* main_loop() { return loop_.get(); }
    SpotMainWindow* main_window() { return main_.get(); }
    SpotMenu* menu() { return menu_.get(); }
    SpotPickers* pickers() { return pickers_.get(); }
    MessageWindow* message_window() { return message_window_.get(); }
    // mostra_progresso and the transfer window (the main program's progress windows).
    ProgressWindows* progress() { return progress_.get(); }
    // The audio engine, made before the parts and started in the start-up's steps 14-17.
    SpotAudio* audio() { return audio_.get(); }
    // The loaders of the studio's data files (VornaRandom.dat, VornaCacheUrl.dat, VornaGenres.dat,
    // VornaAgenda.dat), from the start-up's step 5 on.
    StudioDataLoaders* studio_data() { return loaders_.get(); }
    // The element description (descrivioggetto) and the break schedule (durations, placement rules,
    // the working copy), from the start-up's step 5 on.
    SpotElementDescriber* describer() { return describer_.get(); }
    BreakSchedule* schedule() { return schedule_.get(); }
    // The level meters' and the video's timers (aggiornameter, MPVSincroVideo), from step 11 on.
    NamedTimer* aggiornameter() const { return aggiornameter_.get(); }
    NamedTimer* MPVSincroVideo() const { return mpv_sincro_video_.get(); }

    // The program's own parts, once the start-up has attached them (nullptr before and after).
    SpotLinkPart* link_part() { return link_part_; }
    SpotPrelistenPart* prelisten_part() { return prelisten_part_; }
    SpotShellPart* shell_part() { return shell_part_; }
    SpotElementWindowsPart* element_windows_part() { return element_windows_part_; }
    SpotCustomers* customers() { return customers_; }
    SpotReports* reports() { return reports_; }
    // What those parts hold, for the pages: the studio link, the pre-listen window, the recorder, the
    // speech window and its job, the shell windows.
    SpotStudioLink* studio();
    SpotPrelisten* prelisten();
    SpotRecorder* recorder();
    SpotSpeech* speech();
    SpeechJob* speech_job();
    SpotShell* shell();

    bool connected() const;
    bool started() const { return started_; }
    bool ended() const { return ended_; }

private:
    // The start-up's parts, in its order.
    bool prepare_data_folder();         // 1
    void start_hub();                   // 2
    void read_installation_settings();  // 3
    void make_main_loop();              // 4
    bool load_language();               // 5
    void make_data_files();             // 5
    void make_settings();               // 6
    void make_main_window();            // 7, 8
    void read_settings();               // 10
    // The audio engine, then every part attached, wired and checked; false when a part is missing.
    void make_audio();
    bool assemble_parts();
    void create_timers();       // 11
    void prepare_cards();       // 12
    void start_audio();         // 14-17
    void show_main_window();    // 18-20
    void check_installation();  // 21-23
    void start_main_loop();     // 24

    // The program ends now (another process asked, the session ends): the changed data are saved first.
    void end_now(const std::string& code);
    // The menu, the main window's controls, the pickers' confirm buttons (start-up step 8).
    void build_main_window();
    void make_progress_windows();
    // SpotDataEvents: the loaded records are settled (their settling counts as a change); the breaks
    // are followed by the studio's data files.
    void customers_loaded() override;
    void sequences_loaded() override;
    void banners_loaded() override;
    // PropertiesText: the element description's properties text.
    std::string descrivi_proprieta(const playout_element& element) override;
    // The messages and menu commands the program handles itself.
    void register_handlers();
    // Forgets the program's parts and destroys them in their order.
    void release_parts();

    SpotProgramOptions options_;
    std::unique_ptr<SpotState> state_;
    std::unique_ptr<ProgramProcess> process_;
    std::unique_ptr<MessageHub> hub_;
    std::unique_ptr<SpotMainWindow> main_;
    std::unique_ptr<SpotQuestions> questions_;  // over the main window
    std::unique_ptr<SpotMenu> menu_;
    std::unique_ptr<SpotPickers> pickers_;
    std::unique_ptr<MessageWindow> message_window_;
    ShownMessages messages_;  // the message window as the program's models take it
    std::unique_ptr<InstalledFontCheck> font_check_;
    std::unique_ptr<EngineSoundDevices> sound_devices_;
    std::unique_ptr<ListViewColumnWidths> column_widths_;
    AllListViewsGridLines grid_lines_;
    ProgressBarMeterColours meter_colours_;
    std::unique_ptr<SpotSettings> settings_;
    std::unique_ptr<SpotHolidayCalendar> calendar_;
    std::unique_ptr<SpotDataFiles> data_;
    std::unique_ptr<SpotMainLoop> loop_;
    std::unique_ptr<StudioDataLoaders> loaders_;
    std::unique_ptr<SpotElementDescriber> describer_;
    std::unique_ptr<StudioRealDurations> real_durations_;
    std::unique_ptr<BreakSchedule> schedule_;
    class ProgressSide;
    std::unique_ptr<ProgressSide> progress_side_;
    std::unique_ptr<ProgressWindows> progress_;
    // The text variables of stream addresses; made before the audio engine, which holds them.
    std::unique_ptr<SpotPlaceholderTexts> placeholders_;
    // The audio engine outlives the parts, which hold it.
    std::unique_ptr<SpotAudio> audio_;
    std::unique_ptr<NamedTimer> aggiornameter_;
    std::unique_ptr<NamedTimer> mpv_sincro_video_;
    std::unique_ptr<QTimer> loop_timer_;
    // The ports, the handler tables and the parts.
    ProgramFrame frame_;
    SpotSubsystems pages_;  // until the start-up attaches them
    SpotLinkPart* link_part_ = nullptr;
    SpotPrelistenPart* prelisten_part_ = nullptr;
    SpotShellPart* shell_part_ = nullptr;
    SpotElementWindowsPart* element_windows_part_ = nullptr;
    SpotCustomers* customers_ = nullptr;
    SpotReports* reports_ = nullptr;
    std::set<std::uint32_t> unhandled_messages_;  // the numbers no part handles, told once each
    bool started_ = false;
    bool ended_ = false;
    bool exiting_ = false;  // an exit waits for the disconnect
};

}  // namespace vorna
