// The spot program's shell windows, made on first use and then only shown and hidden: the remote
// search window frmricercaremota (the main program's window with the spot program's placement), the
// about window vornasoft with the spot program's system report, the configuration window, and the
// update check that runs on a worker and only tells the operator. The program makes one SpotShell once
// its studio link and audio engine exist and hands it what it needs of the main window.
//
// Threading contract: user-interface thread only, apart from the update check's worker, which
// reports through the message hub.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "remote/process/program_identity.h"
#include "remote/settings/about_window.h"
#include "remote/settings/diagnostics.h"
#include "remote/settings/file_choosers.h"
#include "remote/studiolink/remote_search.h"
#include "remote/studiolink/remote_search_windows.h"
#include "spot/audio/spot_audio.h"
#include "spot/customers/spot_data_files.h"
#include "spot/main/spot_settings.h"
#include "spot/main/spot_state.h"
#include "spot/schedule/break_schedule.h"
#include "spot/settings/remote_search_hits.h"
#include "spot/settings/spot_configuration.h"
#include "spot/settings/spot_configuration_window.h"
#include "spot/settings/spot_fonts_window.h"
#include "spot/settings/spot_remote_search.h"
#include "spot/settings/spot_upload_timers.h"
#include "spot/studiolink/spot_studio_link.h"

class QWidget;

namespace vorna {

class CardPropertiesWindow;
class CommandButton;
class ListView;

struct SpotShellContext {
    SpotState* state = nullptr;
    SpotDataFiles* data = nullptr;
    BreakSchedule* schedule = nullptr;  // the program's, which the search's inserts write through
    SpotSettings* settings = nullptr;
    SpotStudioLink* studio = nullptr;  // may be null: no search
    SpotAudio* audio = nullptr;        // may be null: no local media, no device texts
    QWidget* main_window = nullptr;
    ProgramIdentity identity;
    // The question window (ask_with_buttons over the main window; answers 11, 12, ...; 2 cancelled).
    std::function<void(const std::string& question, const std::string& buttons,
                       std::function<void(int)> then)>
        ask_with_buttons;
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
    // The main window's command bars take a tool window's buttons (their look and their dispatch).
    std::function<void(CommandButton* button)> add_command_button;
    // The break-contents list and the customer card's lists after an insert.
    std::function<void()> refresh_sequence_contents;
    std::function<void()> refresh_customer_card;
    // Every list view of every window takes the grid-lines option; the fonts after a change.
    std::function<void(bool on)> apply_grid_lines;
    std::function<void(int font)> apply_font;
    // Runs work on a worker of the program's thread table (the update check).
    std::function<void(const std::string& name, std::function<void()> work)> start_worker;
    // The update check's service (tests give a local one).
    std::string service_base_address;
    // playlistview 0..4 of the main window (the list font; lists 1 and 3 for the transfer timers) and
    // the customer card's element list listaoggetticliente (nullptr while there is no card).
    std::function<ListView*(int list)> list;
    std::function<ListView*()> customer_card_list;
    // The three transfer timers of the start-up (trasferisciplaylist, trasferiscicliente,
    // trasferiscinotizie): on or off, and whether one runs.
    std::function<void(SpotTransferTimer timer, bool on)> set_timer;
    std::function<bool(SpotTransferTimer timer)> timer_running;
    // The file and folder dialogs (default: the Qt dialogs over the main window).
    std::function<std::unique_ptr<ChooserDialogs>(QWidget* main_window)> chooser_dialogs;
    // The configuration window's choosers (empty members: the Qt dialogs).
    ConfigurationChoosers configuration_choosers;
};

class SpotShell final : public RemoteSearchWindows,
                        public RemoteSearchHits,
                        public HitPlacementWindows,
                        public SpotUploadHooks,
                        public CardPropertiesOpening {
public:
    explicit SpotShell(SpotShellContext context);
    ~SpotShell() override;
    SpotShell(const SpotShell&) = delete;
    SpotShell& operator=(const SpotShell&) = delete;

    // RemoteSearchWindows: the insertion pop-up's remote search and the main program's remote folders
    // window on the spot link's search.
    void show_remote_search_window() override;
    void show_remote_folders_window(int tag, const std::string& folder) override;
    // The command bar's 370..379 (close flag set).
    void remote_search(int command, bool close);
    RemoteSearchWindow* remote_search_window() const { return search_window_.get(); }
    // RemoteSearchHits.
    ListView* remote_search_hit_list() const override;
    void insert_remote_search_hits() override { remote_search(370, false); }
    // HitPlacementWindows: the placement's Yes/No question and the windows after an insert.
    void ask_placement_question(const std::string& title, const std::string& text,
                                std::function<void(bool yes)> then) override;
    void refresh_customer_card() override;
    void refresh_sequence_contents() override;
    void focus_main_window() override;
    SpotRemoteSearch* spot_search() const { return spot_search_.get(); }

    // Menu 103, the about window with diagnostic_report_text.
    void build_about_window();
    AboutWindow* about_window() const { return about_.get(); }
    Diagnostics& diagnostics();

    // Menu 101 (and the banners' command bar).
    void build_config_window();
    SpotConfigurationWindow* configuration_window() const { return config_window_.get(); }

    // Menu 802: checkupdates on a worker, notify only.
    void checkupdates();

    // imposta_caratteri (kind): 1 the list font, 2 the display font.
    void imposta_caratteri(int kind);
    // The file and folder choosers with the common-dialog object mycdlg (SelectAndOpenFile,
    // SelectAndSaveFile, BrowseForFolderEx), and WM_APP+99's call-back to the control that asked.
    FileChoosers* choosers() const { return choosers_.get(); }
    void control_action(std::intptr_t value);

    // cmdconfigcard_Click (card): the card properties window (card 11 from the configuration window).
    void cmdconfigcard_Click(int card);
    // CardPropertiesOpening (the engine's, while this shell exists).
    void open_card_properties(int card) override { cmdconfigcard_Click(card); }
    void hide_card_properties_window() override;
    CardPropertiesWindow* card_window() const { return card_window_.get(); }
    DeviceCombos* device_combos();

    // The transfer timers on the studio link (nullptr without one); their ticks come from the
    // program's timers.
    SpotUploadTimers* upload_timers() const { return upload_.get(); }
    // The customer card gives its element list once it is built.
    void set_customer_card_list(std::function<ListView*()> list) { c_.customer_card_list = std::move(list); }
    // ... and the refresh of its lists (tabcartellacliente_Change) after a remote search's insert.
    void set_customer_card_refresh(std::function<void()> refresh) {
        c_.refresh_customer_card = std::move(refresh);
    }

private:
    // The program's schedule, or without it (a shell of its own) one of the shell's, made once.
    BreakSchedule& schedule();

    SpotShellContext c_;
    SystemProbe probe_;
    std::unique_ptr<Diagnostics> diagnostics_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<BreakSchedule> schedule_;
    std::unique_ptr<SpotRemoteSearch> spot_search_;
    std::unique_ptr<RemoteSearchWindow> search_window_;
    std::unique_ptr<RemoteFoldersWindow> folders_window_;
    std::unique_ptr<SpotConfiguration> config_;
    std::unique_ptr<SpotConfigurationWindow> config_window_;
    std::unique_ptr<SpotFonts> fonts_;
    std::unique_ptr<ChooserDialogs> dialogs_;
    std::unique_ptr<FileChoosers> choosers_;
    std::unique_ptr<DeviceCombos> combos_;
    std::unique_ptr<CardPropertiesWindow> card_window_;
    std::unique_ptr<SpotUploadTimers> upload_;

    ListView* timer_list(SpotTransferTimer timer) const;
    // SpotUploadHooks: the timers' lists and timers, the studio's transfer connections, the question.
    std::vector<SpotTransferRow> selected_rows(SpotTransferTimer timer) override;
    void deselect(SpotTransferTimer timer, int row) override;
    void enable_list(SpotTransferTimer timer, bool enabled) override;
    void set_timer(SpotTransferTimer timer, bool on) override;
    bool timer_running(SpotTransferTimer timer) const override;
    bool transfer_slot_free() const override;
    void ask_with_buttons(const std::string& text, std::function<void(int answer)> answer) override;
    void make_upload_timers();
};

}  // namespace vorna
