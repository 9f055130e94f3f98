// The shell's part of the spot program.
#include "spot/main/spot_shell_part_window.h"

#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/list_view.h"
#include "remote/records/window_messages.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/window_placement.h"
#include "remote/songs/video_site_window.h"
#include "spot/main/open_customer_card.h"
#include "spot/main/spot_program_window.h"
#include "spot/pickers/spot_item_pickers.h"
#include "spot/settings/spot_shell_window.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

namespace {

// Joins the shell to the spot program: its windows, menu commands, transfer timers and the ports
// other parts look up. attach only remembers the program; wire builds the shell and then the
// video-site windows, and connects the commands and the control message to them. The timers come
// later, in a start-up step, and hand their ticks to the shell's upload timers. At the end the
// search window's placement is saved, and the destructor withdraws the ports before it destroys
// the objects behind them.
constexpr const char* kTransferTimerNames[3] = {"trasferisciplaylist", "trasferiscicliente",
                                                "trasferiscinotizie"};

}  // namespace

SpotShellPart::SpotShellPart() = default;

SpotShellPart::~SpotShellPart() {
    // Without attach no port was provided, so there is nothing to withdraw.
    if (!program_) return;
    PortRegistry& ports = program_->ports();
    if (shell_ && shell_->upload_timers()) ports.withdraw<SpotTransferStart>(*shell_->upload_timers());
    if (shell_ && shell_->upload_timers()) ports.withdraw<NewsTransfers>(*shell_->upload_timers());
    // Set only when this part made its own windows; a provider that was there before stays
    // registered.
    if (video_windows_) ports.withdraw<VideoSiteImport>(*video_windows_);
    // These windows were built with the shell's choosers, so they go before the shell does.
    video_windows_.reset();
    if (shell_) ports.withdraw<RemoteSearchWindows>(*shell_);
    if (shell_) ports.withdraw<RemoteSearchHits>(*shell_);
    shell_.reset();
}

void SpotShellPart::attach(SpotProgram& program) { program_ = &program; }

// Null until create_timers has filled the table, so callers test the result.
NamedTimer* SpotShellPart::transfer_timer(SpotTransferTimer timer) const {
    return transfer_timers_[static_cast<std::size_t>(timer)].get();
}

void SpotShellPart::wire(SpotProgram& program) {
    // The shell comes first: make_video_windows takes its choosers, and the handlers below use
    // shell_ without a test.
    make_shell();
    make_video_windows();
    MenuCommands& m = program.menu_commands();
    m.on(101, [this] { shell_->build_config_window(); });
    m.on(103, [this] { shell_->build_about_window(); });
    m.on(802, [this] { shell_->checkupdates(); });
    // Menu 214 opens the video-site download window of whoever provides the windows.
    m.on(214, [&program] {
        // Looked up at each command, so a provider registered after wire is found too; with none
        // the command does nothing.
        if (VideoSiteImport* v = program.ports().find<VideoSiteImport>()) v->build_youtube_download_window();
    });
    program.main_window()->set_command_target(SpotCommandOwner::remote_search,
                                              [this](int index) { shell_->remote_search(index, true); });
    program.messages().on(WM_APP_CONTROL_ACTION, [this](std::intptr_t w, std::intptr_t, const std::string&) {
        shell_->control_action(w);
    });
}

void SpotShellPart::require(PortNeeds& needs) const { needs.need<OpenCustomerCard>("Spot shell"); }

void SpotShellPart::make_shell() {
    SpotProgram& p = *program_;
    SpotMainWindow& main = *p.main_window();
    SpotShellContext c;
    c.state = &p.state();
    c.data = &p.data();
    c.schedule = p.schedule();
    c.settings = p.settings();
    c.studio = p.studio();
    c.audio = p.audio();
    c.main_window = main.form();
    c.identity = p.identity();
    c.ask_with_buttons = [&p](const std::string& q, const std::string& b, std::function<void(int)> then) {
        p.ask_with_buttons(q, b, std::move(then));
    };
    c.show_message = [](std::string_view title, std::string_view text, int kind) {
        show_message(title, text, kind);
    };
    c.add_command_button = [&main](CommandButton* b) { main.add_command_button(b); };
    c.refresh_sequence_contents = [&main] { main.maintab_Change(); };
    // Used without a test, since require names this port as needed; it must be provided before
    // wire runs. The call-backs below keep the reference, so the customer card must stay alive as
    // long as they can be called.
    OpenCustomerCard& customer_card = *p.ports().find<OpenCustomerCard>();
    c.refresh_customer_card = [&customer_card] { customer_card.refresh_customer_card(); };
    c.apply_grid_lines = [&p](bool on) { p.grid_lines().apply_grid_lines(on); };
    c.service_base_address = p.options().service_base_address;
    c.list = [&main](int n) { return main.list(n); };
    c.chooser_dialogs = p.options().chooser_dialogs;
    c.configuration_choosers = p.options().configuration_choosers;
    // Before the timers step there is no timer yet: switching one is then silently dropped, and
    // timer_running answers false.
    c.set_timer = [this](SpotTransferTimer t, bool on) {
        if (NamedTimer* n = transfer_timer(t)) n->set_enabled(on);
    };
    c.timer_running = [this](SpotTransferTimer t) {
        NamedTimer* n = transfer_timer(t);
        return n && n->enabled();
    };
    c.customer_card_list = [&customer_card] { return customer_card.customer_card_list(); };
    shell_ = std::make_unique<SpotShell>(std::move(c));
    // The remote folders window's folder goes to the window that asked (the pickers' random-song
    // window); without the pickers' page none asks.
    if (SpotStudioLink* studio = p.studio())
        studio->link().search().set_folder_choice(p.ports().find<RemoteFolderChoice>());
    p.ports().provide<RemoteSearchWindows>(*shell_);
    p.ports().provide<RemoteSearchHits>(*shell_);
    // The shell may have no upload timers; then neither transfer port is offered, and the
    // destructor makes the same test before it withdraws them.
    if (SpotUploadTimers* u = shell_->upload_timers()) {
        p.ports().provide<SpotTransferStart>(*u);
        p.ports().provide<NewsTransfers>(*u);
    }
}

// The main program's video-site windows, unless a page gave the program its own.
void SpotShellPart::make_video_windows() {
    SpotProgram& p = *program_;
    // video_windows_ stays empty in this case, which tells the destructor to leave the other
    // provider alone.
    if (p.ports().find<VideoSiteImport>()) return;
    SpotState& state = p.state();
    // Made before the windows, which receive only a plain pointer to it; this part keeps the
    // ownership.
    downloads_ = std::make_unique<VideoDownloadTool>(state.program.thread_table, outside_programs_,
                                                     state.config.texts);
    video_windows_ =
        std::make_unique<VideoSiteWindows>(state.config, p.main_window()->form(), *p.main_window(), messages_,
                                           shell_->choosers(), downloads_.get());
    p.ports().provide<VideoSiteImport>(*video_windows_);
}

void SpotShellPart::create_timers() {
    // The index serves as the SpotTransferTimer value, the place in transfer_timers_ and the place
    // in kTransferTimerNames, so all three must keep the same order and length when a timer is
    // added.
    for (std::size_t i = 0; i < transfer_timers_.size(); ++i) {
        const auto which = static_cast<SpotTransferTimer>(i);
        auto t = std::make_unique<NamedTimer>(kTransferTimerNames[i], 1000);
        t->set_handler([this, which] {
            // The upload timers are asked for again at each tick, and a tick without them does
            // nothing.
            if (SpotUploadTimers* u = shell_->upload_timers()) u->tick(which);
        });
        transfer_timers_[i] = std::move(t);
    }
}

void SpotShellPart::startup(StartupStep step) {
    // Only two steps concern the shell. Both rely on wire having run: the list look calls shell_
    // directly, and so do the timers once they tick.
    switch (step) {
        case StartupStep::timers:
            create_timers();
            break;
        case StartupStep::list_look:
            shell_->imposta_caratteri(1);
            shell_->imposta_caratteri(2);
            break;
        default:
            break;
    }
}

void SpotShellPart::end(EndStep step) {
    if (step != EndStep::placements) return;
    // Saved only when the search window was opened and its form still exists; otherwise the
    // placement stored earlier is left as it is. The shell must still be alive here, so this step
    // belongs before the destructor.
    if (RemoteSearchWindow* w = shell_->remote_search_window(); w && w->frmricercaremota())
        save_window_placement(w->frmricercaremota(), kPlacementKey, program_->identity().title,
                              "RemoteSearch");
}

}  // namespace vorna
