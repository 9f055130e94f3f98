// The spot program VornaSpotRemote as one object: its start-up in the order of the original program
// (24 steps; a step that has no counterpart on this system logs that it does not apply, a step whose
// part is not built yet logs that), its main loop (Qt's event loop with the one-second tick and the
// idle rule), the close procedure of its main window and its end procedure fine_programma.
//
// It is made of the modules both programs share: the process frame (data folder, language, logs, one
// copy per data folder, the messages other processes send), the settings files and the folder list,
// the message hub and the message window, the window placements, and the commercials' data files.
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
#include "remote/process/program_process.h"
#include "remote/settings/allerta_window.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/outside_programs.h"
#include "spot/audio/spot_audio.h"
#include "spot/customers/spot_data_files.h"
#include "spot/main/spot_main_loop.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_menu.h"
#include "spot/main/spot_settings.h"
#include "spot/main/spot_state.h"

namespace vorna {

class SpotProgram;
class SpotPrelisten;
class SpotRecorder;
class AudioEditorLauncher;
class StudioFileOffers;
class SpotSpeech;
class SpeechJob;
class SpotCustomers;
class SpotShell;
class SpotReports;
class SpotStudioLink;
class StudioDataLoaders;
class SpotElementDescriber;
class BreakSchedule;
class SpotElementWindowSet;
class CoverPictures;
class ProgressWindows;
class VideoDownloadTool;
class VideoSiteWindows;

struct SpotProgramOptions {
    std::string app_folder;  // <App>
    ProgramIdentity identity = spot_remote_identity();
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
    // The parts built apart from the frame (the schedule's pages, ...): each is made once the main
    // window, the settings and the studio link are there, and lives until the program ends.
    std::vector<std::function<std::unique_ptr<QObject>(SpotProgram& program)>> parts;
    // The update check's web service ("" the maker's).
    std::string service_base_address;
    // The file and folder dialogs, and the configuration window's choosers. Default: the Qt dialogs.
    std::function<std::unique_ptr<ChooserDialogs>(QWidget* main_window)> chooser_dialogs;
    ConfigurationChoosers configuration_choosers;
};

class SpotProgram {
public:
    explicit SpotProgram(SpotProgramOptions options);
    ~SpotProgram();
    SpotProgram(const SpotProgram&) = delete;
    SpotProgram& operator=(const SpotProgram&) = delete;

    // main_procedure: start-up, the main loop until the close request is set, the end. The exit code.
    int run();
    // The start-up; false when the program ended during it (a copy runs, no language, a network drive).
    bool start();
    // After the loop: fine_programma, the EXIT line, the main window closed.
    void finish();
    void fine_programma();

    // Win_1_Close: the window never closes by itself; connected it disconnects, else the close request.
    void Win_1_Close(bool& cancel);
    // The close request (the main window's tag): "" while running, "1" to end, "CLOSE" after the end.
    const std::string& close_request() const { return close_request_; }
    void set_close_request(const std::string& code);

    // The window messages (Win_1_MessageProc).
    void Win_1_MessageProc(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam,
                           const std::string& text);
    // Menu command 104 (Exit): ends the program; while connected the disconnect questions come first
    // and the program ends once the connection is closed (an answer that keeps the connection keeps
    // the program).
    void exit_program();
    // Menu command 304: save, pack and send the spot data (nothing without a connection).
    void save_and_send();

    SpotState& state() { return *state_; }
    PortRegistry& ports() { return ports_; }
    const SpotProgramOptions& options() const { return options_; }
    ProgramProcess& process() { return *process_; }
    SpotSettings* settings() { return settings_.get(); }
    SpotDataFiles& data() { return *data_; }
    SpotMainLoop* main_loop() { return loop_.get(); }
    SpotMainWindow* main_window() { return main_.get(); }
    // The studio link, from the start-up's step 10 on.
    SpotStudioLink* studio() { return studio_.get(); }
    SpotMenu* menu() { return menu_.get(); }
    SpotPickers* pickers() { return pickers_.get(); }
    // The customers page, the customer card and the properties' application, from start-up step 8 on.
    SpotCustomers* customers() { return customers_.get(); }
    // mostra_progresso and the transfer window (the main program's progress windows).
    ProgressWindows* progress() { return progress_.get(); }
    // The template editor and the customer reports, from start-up step 8 on.
    SpotReports* reports() { return reports_.get(); }
    // The audio engine, from the start-up's step 14 on; nullptr before.
    SpotAudio* audio() { return audio_.get(); }
    // The pre-listen window, made with the audio engine; nullptr before.
    SpotPrelisten* prelisten() { return prelisten_.get(); }
    // The manual recorder, made with the pre-listen; nullptr before.
    SpotRecorder* recorder() { return recorder_.get(); }
    // The message window, from the start-up's window step on; nullptr before.
    MessageWindow* message_window() { return message_window_.get(); }
    // edit_in_audio_editor: the program's one audio-editor launcher (made on first use) on the
    // element's file; a changed file goes to the studio link's upload list.
    void edit_in_audio_editor(const playout_element& element);
    // The speech window and its job, made with the pre-listen; nullptr before.
    SpotSpeech* speech() { return speech_.get(); }
    SpeechJob* speech_job() { return speech_job_.get(); }
    // The loaders of the studio's data files (VornaRandom.dat, VornaCacheUrl.dat, VornaGenres.dat,
    // VornaAgenda.dat), from the start-up's step 5 on.
    StudioDataLoaders* studio_data() { return loaders_.get(); }
    // The element description (descrivioggetto) and the break schedule (durations, placement rules,
    // the working copy), from the start-up's step 5 on.
    SpotElementDescriber* describer() { return describer_.get(); }
    BreakSchedule* schedule() { return schedule_.get(); }
    // The remote search, about and configuration windows and the update check, from step 17 on.
    SpotShell* shell() { return shell_.get(); }
    // The parts made from the options' makers, in their order.
    std::vector<QObject*> parts() const {
        std::vector<QObject*> out;
        for (const auto& p : parts_) out.push_back(p.get());
        return out;
    }
    bool connected() const;
    bool transfers_busy() const;
    bool started() const { return started_; }
    bool ended() const { return ended_; }

    // The timers of the start-up's step 11, by name; nullptr before that step.
    NamedTimer* timer(std::string_view name) const;

private:
    // The program ends now (another process asked, the session ends): the changed data are saved first.
    void end_now(const std::string& code);
    void create_timers();
    // The menu, the main window's controls and the command bars' targets (start-up step 8).
    void build_main_window();
    void make_element_windows();
    void make_progress_windows();
    // The cover pictures (SongCovers) on the studio's settings, without a song archive.
    void make_covers();
    void log_audio_versions();
    // Steps 14-17: the no-sound device, the options, the pre-listen and recorder cards, the master mixer.
    void start_audio();
    void make_prelisten();
    void make_recorder();
    void make_speech();
    SpotSettingsServices settings_services();
    void make_studio_link();
    // The shell windows on the link and the audio engine, with the menu's and command bar's targets.
    void make_shell();
    void not_built(std::string_view what) { ports_.not_built(what); }

    SpotProgramOptions options_;
    std::unique_ptr<SpotState> state_;
    std::unique_ptr<ProgramProcess> process_;
    PortRegistry ports_;
    std::unique_ptr<MessageHub> hub_;
    std::unique_ptr<SpotMainWindow> main_;
    std::unique_ptr<SpotMenu> menu_;
    std::unique_ptr<SpotPickers> pickers_;
    std::unique_ptr<SpotCustomers> customers_;
    std::unique_ptr<SpotReports> reports_;
    std::unique_ptr<MessageWindow> message_window_;
    std::unique_ptr<SpotSettings> settings_;
    std::unique_ptr<SpotDataFiles> data_;
    std::unique_ptr<SpotStudioLink> studio_;
    std::unique_ptr<SpotMainLoop> loop_;
    std::unique_ptr<SpotAudio> audio_;
    std::vector<std::unique_ptr<QObject>> parts_;
    std::unique_ptr<SpotPrelisten> prelisten_;
    std::unique_ptr<SpotRecorder> recorder_;
    std::unique_ptr<StudioFileOffers> editor_uploads_;  // the studio link as the audio editor uses it
    std::unique_ptr<AudioEditorLauncher> audio_editor_;
    std::unique_ptr<SpeechJob> speech_job_;
    std::unique_ptr<SpotSpeech> speech_;
    std::unique_ptr<StudioDataLoaders> loaders_;
    std::unique_ptr<SpotElementDescriber> describer_;
    std::unique_ptr<BreakSchedule> schedule_;
    std::unique_ptr<SpotElementWindowSet> element_windows_;
    std::unique_ptr<SpotShell> shell_;
    // The outside programs (the video download tool) and the video-site windows, when no part gave them.
    OutsidePrograms outside_programs_;
    ShownMessages messages_;
    class Choosers;
    std::unique_ptr<Choosers> choosers_;
    std::unique_ptr<VideoDownloadTool> downloads_;
    std::unique_ptr<VideoSiteWindows> video_windows_;
    class ProgressSide;
    std::unique_ptr<ProgressSide> progress_side_;
    class CoverLink;
    std::unique_ptr<CoverLink> cover_link_;
    std::unique_ptr<CoverPictures> covers_;
    std::unique_ptr<ProgressWindows> progress_;
    std::unique_ptr<QTimer> loop_timer_;
    std::vector<std::unique_ptr<NamedTimer>> timers_;
    std::set<std::uint32_t> unhandled_messages_;  // the numbers no part handles, told once each
    std::string close_request_;
    bool loop_running_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool exiting_ = false;  // an exit waits for the disconnect
};

}  // namespace vorna
