// The spot program's shell windows: remote search, about, configuration, update check.
#include "spot/settings/spot_shell_window.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <QtGlobal>

#include <cstdlib>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/thread_table.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/card_properties_window.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/language.h"
#include "remote/settings/shell_context.h"
#include "spot/settings/spot_update_check.h"

namespace vorna {

namespace {
// Answers are numbered from 11 by button position, so the first button, Yes, is 11. In a
// two-button question No is 12 and a cancelled one is 2, and both count as No.
constexpr int kYes = 11;
}

// The context is moved into c_, the first member declared, so the body must read c_ and never the
// emptied parameter. The pointers in c_ are not owned.
SpotShell::SpotShell(SpotShellContext context) : c_(std::move(context)) {
    // The fonts work on the records inside the state's own table, so the state has to outlive the
    // shell. Without a state fonts_ stays null and font changes do nothing.
    if (c_.state)
        fonts_ = std::make_unique<SpotFonts>(
            std::span<const font_record>(c_.state->config.font_table.data(), kSpotFonts), c_.list);
    // Only an empty member gets the Qt default. A factory given by the program is kept, and it may
    // return null, in which case choosers_ stays null too.
    if (!c_.chooser_dialogs) c_.chooser_dialogs = [](QWidget* w) { return make_qt_chooser_dialogs(w); };
    dialogs_ = c_.chooser_dialogs(c_.main_window);
    if (dialogs_) {
        // The choosers are built on *dialogs_. They are declared after it, so they are destroyed
        // before it; keep that member order.
        choosers_ = std::make_unique<FileChoosers>(*dialogs_);
        // A start folder that is gone opens the dialog in its default folder.
        choosers_->open_in_default_folder = true;
    }
    make_upload_timers();
    // The engine is given a plain pointer to this shell, which the destructor has to take back.
    if (c_.audio) c_.audio->engine().set_card_properties(this);
}

SpotShell::~SpotShell() {
    // This comes first, so that the engine can't ask a half-destroyed shell to open or hide the
    // card properties window.
    if (c_.audio) c_.audio->engine().set_card_properties(nullptr);
    // The windows go while the objects they were built on still exist: the card window before
    // combos_, the search window before spot_search_, the configuration window before config_.
    // Those objects are members and fall after this body has run.
    card_window_.reset();
    folders_window_.reset();
    search_window_.reset();
    spot_search_.reset();
    config_window_.reset();
    about_.reset();
}

// ---- remote search ------------------------------------------------------------------------------------

BreakSchedule& SpotShell::schedule() {
    // The program's schedule wins whenever there is one. Otherwise c_.state must not be null,
    // which both callers check first. The search and the configuration get the same object, so
    // they work on one schedule.
    if (c_.schedule) return *c_.schedule;
    // Without the program's schedule (a shell of its own) the shell takes one of its own.
    if (!schedule_) schedule_ = std::make_unique<BreakSchedule>(ScheduleView::of(*c_.state));
    return *schedule_;
}

// Needs the studio link, the state and the data files; if one is missing it logs and leaves
// search_window_ null, so callers must test for the window afterwards.
void SpotShell::show_remote_search_window() {
    if (!c_.studio || !c_.state || !c_.data) {
        write_debug_log("Spot remote search: there is no studio link");
        return;
    }
    SpotState& state = *c_.state;
    // The placement is made before the window, so the search already has its destination when the
    // operator can first choose hits. It gets this shell for its questions and refreshes, and a
    // null engine when there is no audio.
    if (!spot_search_) {
        spot_search_ = std::make_unique<SpotRemoteSearch>(c_.studio->link().search(), schedule(), *c_.data,
                                                          state.spot, state.breaks, state.config.texts, this,
                                                          c_.audio ? &c_.audio->engine() : nullptr);
    }
    if (!search_window_) {
        search_window_ = std::make_unique<RemoteSearchWindow>(c_.studio->link().search(), c_.main_window,
                                                              c_.add_command_button, HitChoice::selected);
    }
    search_window_->show();
}

// Needs only the studio link, not the state or the data, and sets up no placement. The listing is
// requested before the window is shown, with the same tag for both.
void SpotShell::show_remote_folders_window(int tag, const std::string& folder) {
    if (!c_.studio) {
        write_debug_log("Spot remote folders: no studio link");
        return;
    }
    if (!folders_window_)
        folders_window_ = std::make_unique<RemoteFoldersWindow>(c_.studio->link().search(), c_.main_window);
    c_.studio->link().search().request_opening_listing(tag, folder);
    folders_window_->show(tag);
}

void SpotShell::ask_placement_question(const std::string&, const std::string& text,
                                       std::function<void(bool yes)> then) {
    // With no question window the answer is No, given before this call returns. A caller must
    // therefore be ready for then to run at once as well as later.
    if (!c_.ask_with_buttons) {
        then(false);
        return;
    }
    // The state is not tested here: the placement that asks is made only once
    // show_remote_search_window has found a state.
    const LanguageTexts& t = c_.state->config.texts;
    c_.ask_with_buttons(text, t.text(544) + "|" + t.text(547),
                        [then = std::move(then)](int answer) { then(answer == kYes); });
}

void SpotShell::refresh_customer_card() {
    if (c_.refresh_customer_card) c_.refresh_customer_card();
}

void SpotShell::refresh_sequence_contents() {
    if (c_.refresh_sequence_contents) c_.refresh_sequence_contents();
}

void SpotShell::focus_main_window() {
    if (c_.main_window) c_.main_window->activateWindow();
}

// Null until the search window has been made, so a caller has to check the result.
ListView* SpotShell::remote_search_hit_list() const {
    return search_window_ ? search_window_->list() : nullptr;
}

void SpotShell::remote_search(int command, bool close) {
    if (command < 370 || command > 373) return;  // 374 and up do nothing
    // A command may arrive before the window was ever opened, so it is opened first and then given
    // the command. The second test covers an opening that was refused, for example without a
    // studio link.
    if (!search_window_) show_remote_search_window();
    if (search_window_) search_window_->remote_search_action(command, close);
}

// ---- about and diagnostics ----------------------------------------------------------------------------

Diagnostics& SpotShell::diagnostics() {
    // Built once and kept. The names, version and language are fixed at that moment, while the
    // card texts, handle count and video state are callbacks that read the current values for each
    // report.
    if (!diagnostics_) {
        DiagnosticInputs in;
        in.report = DiagnosticReport::spot;
        in.program_name = c_.identity.title;
        in.program_version = c_.identity.version;
        in.language_name = system_language_name();
        if (c_.state) {
            const LanguageList& languages = c_.state->config.language_list;
            in.language_entry = languages.name(languages.current);
        }
        // The lambdas copy these two pointers rather than capture the shell, and each handles a
        // null one itself.
        SpotState* state = c_.state;
        SpotAudio* audio = c_.audio;
        // With an engine the device name is looked up from the card's device code; without one the
        // name saved in the card's record is used. The card number indexes the table directly, so
        // it must be a valid one.
        in.card_device_text = [state, audio](int card) {
            if (!state) return std::string();
            const card_record& c = state->audio.vornacard[static_cast<std::size_t>(card)];
            const std::string device = audio ? descrivideviceaudio(audio->engine().devices(),
                                                                   state->config.texts, c.card_device_code)
                                             : read_field(c.card_device_name);
            return device + card_channels_text(c);
        };
        in.audio_handle_count = [audio] { return audio ? audio->engine().audio_handle_count() : 0; };
        in.prelisten_video_on_device = [audio] {
            return audio && audio->engine().prelisten_video_on_device();
        };
        in.on_ui_thread = [] { return vorna::on_ui_thread(); };
        in.handles_on_any_thread = true;
        in.toolkit_version = qVersion();
        // Major times 100 plus minor, so Qt 6.5 gives 605. This is the version compiled against,
        // while qVersion() above gives the one loaded at run time.
        in.toolkit_version_number = QT_VERSION_MAJOR * 100 + QT_VERSION_MINOR;
        in.themed = QApplication::style() && QApplication::style()->name() != "windows";
        diagnostics_ = std::make_unique<Diagnostics>(probe_, std::move(in));
    }
    return *diagnostics_;
}

void SpotShell::build_about_window() {
    if (!c_.state) return;
    if (!about_) {
        AboutSettings about;
        about.program_version = c_.identity.version;
        // The report is a callback, so the diagnostics are made only when the window asks for the
        // text, not when it is built.
        about_ = std::make_unique<AboutWindow>(c_.main_window, c_.state->config.texts, about,
                                               [this] { return diagnostics().diagnostic_report_text(); });
    }
    about_->build_about_window();
}

// ---- configuration ------------------------------------------------------------------------------------

void SpotShell::build_config_window() {
    if (!c_.state || !c_.settings) return;
    if (!config_window_) {
        // The model is made before the window and owned here, because the window gets only a plain
        // pointer to it.
        config_ = std::make_unique<SpotConfiguration>(*c_.state, c_.settings->folders(), schedule());
        SpotConfigurationContext cc;
        cc.main_window = c_.main_window;
        cc.state = c_.state;
        cc.model = config_.get();
        cc.folders = &c_.settings->folders();
        cc.choosers = c_.configuration_choosers;
        // Fills in the choosers the program left empty.
        fill_default_choosers(cc.choosers);
        cc.save_settings = [this] { c_.settings->salvaconfigurazione(); };
        // May be null when there is no audio engine. The window is built once, so it keeps
        // whatever it was given here.
        cc.devices = device_combos();
        cc.apply_grid_lines = c_.apply_grid_lines;
        cc.apply_font = [this](int font) { imposta_caratteri(font); };
        cc.save_fonts = [this] { c_.settings->files().save_fonts(); };
        config_window_ = std::make_unique<SpotConfigurationWindow>(std::move(cc));
    }
    config_window_->build_config_window();
}

// ---- fonts, choosers, card properties -----------------------------------------------------------------

void SpotShell::imposta_caratteri(int kind) {
    if (fonts_) fonts_->imposta_caratteri(kind);
}

void SpotShell::control_action(std::intptr_t value) {
    const std::string result = choosers_ ? choosers_->mycdlg.file_name : std::string();
    // The file name is the choosers' latest result, or empty without choosers. A playlist menu
    // code is only logged, and a false result means that no control matched the value.
    if (!apply_control_action(value, result, [](int code) {
            write_debug_log("Spot file choosers: the playlist menu " + std::to_string(code) +
                            " belongs to the main program");
        }))
        write_debug_log("Spot file choosers: no control " + std::to_string(value) + " for the chosen file");
}

DeviceCombos* SpotShell::device_combos() {
    // Made once the engine and the state are both there; until then each call returns null and the
    // next one tries again. The configuration window and the card window share this one object.
    if (!combos_ && c_.audio && c_.state) {
        RemoteAudio& engine = c_.audio->engine();
        combos_ = std::make_unique<DeviceCombos>(c_.state->audio.vornacard.all(), *c_.state->config.settings,
                                                 c_.state->config.texts, engine.devices(), engine);
    }
    return combos_.get();
}

void SpotShell::cmdconfigcard_Click(int card) {
    if (!c_.audio || !c_.state) return;
    if (!card_window_) {
        DeviceCombos* combos = device_combos();
        // Without the combos no window is made, so a later click starts afresh.
        if (!combos) return;
        card_window_ = std::make_unique<CardPropertiesWindow>(c_.audio->engine(), *combos,
                                                              c_.state->config.texts, c_.main_window);
        card_window_->set_hide_unused_amplification(true);
    }
    card_window_->cmdconfigcard_Click(card);
}

void SpotShell::hide_card_properties_window() {
    if (card_window_) card_window_->hide_card_properties_window();
}

// ---- transfer timers ----------------------------------------------------------------------------------

ListView* SpotShell::timer_list(SpotTransferTimer timer) const {
    // The break contents are list 1 and the customer's elements come from the card, which may not
    // exist yet. The default case is the news timer, on list 3. The result may be null, and every
    // user tests it.
    switch (timer) {
        case SpotTransferTimer::trasferisciplaylist:
            return c_.list ? c_.list(1) : nullptr;
        case SpotTransferTimer::trasferiscicliente:
            return c_.customer_card_list ? c_.customer_card_list() : nullptr;
        default:
            return c_.list ? c_.list(3) : nullptr;
    }
}

// Takes a copy of the selected rows, so later changes to the selection don't alter the result. A
// missing list gives an empty result, just like no selection.
std::vector<SpotTransferRow> SpotShell::selected_rows(SpotTransferTimer timer) {
    std::vector<SpotTransferRow> rows;
    ListView* v = timer_list(timer);
    if (!v) return rows;
    for (int r : v->selected_rows()) {
        SpotTransferRow row;
        row.row = r;
        row.icon = v->rows().icon(r);
        // A news row is known by its file name alone, so its key and slot stay 0 and break_row
        // stays false.
        if (timer == SpotTransferTimer::trasferiscinotizie) {
            row.news_name = cut_and_trim(from_qstring(v->rows().text(r, 0)));
        } else {
            // The key comes from the row's tag and the slot from its first column: tag "12" and
            // text "5" give key 12, slot 5. Text that doesn't start with a number gives 0.
            row.key = std::atoi(v->rows().tag(r).c_str());
            row.slot = std::atoi(from_qstring(v->rows().text(r, 0)).c_str());
            // is_break_row: the pictures of the breaks' own rows.
            row.break_row = row.icon == 17 || row.icon == 18 || row.icon == 33;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void SpotShell::deselect(SpotTransferTimer timer, int row) {
    if (ListView* v = timer_list(timer)) v->set_selected(row, false);
}

void SpotShell::enable_list(SpotTransferTimer timer, bool enabled) {
    if (ListView* v = timer_list(timer)) v->setEnabled(enabled);
}

void SpotShell::set_timer(SpotTransferTimer timer, bool on) {
    if (c_.set_timer) c_.set_timer(timer, on);
}

bool SpotShell::timer_running(SpotTransferTimer timer) const { return c_.timer_running && c_.timer_running(timer); }

// Looks at connections 1 to 4 only; a socket of -1 marks a free one. The link is not tested for
// null, since the timers that ask exist only with a studio link.
bool SpotShell::transfer_slot_free() const {
    ConnectionSlots& link = c_.studio->connection_slots();
    for (int i = 1; i <= 4; ++i)
        if (link.slot(i).socket == -1) return true;
    return false;
}

void SpotShell::ask_with_buttons(const std::string& text, std::function<void(int answer)> answer) {
    if (!c_.ask_with_buttons) {
        // Nobody can be asked, so the transfer is told to stop, before this call returns.
        answer(kAnswerStop);
        return;
    }
    const LanguageTexts& t = c_.state->config.texts;
    // The order of the texts must match the kAnswer constants: 544 gives 11 (fetch), 545 gives 12
    // (fetch all), 547 gives 13 (skip) and 64 gives 14 (stop). The number follows the position, so
    // 547 is 13 here but 12 in the placement question. A cancelled question passes on 2, which is
    // none of the four.
    c_.ask_with_buttons(text, t.text(544) + "|" + t.text(545) + "|" + t.text(547) + "|" + t.text(64),
                        std::move(answer));
}

void SpotShell::make_upload_timers() {
    // Called once, from the constructor, so a shell made without a studio link or state has no
    // timers for its whole life.
    if (!c_.studio || !c_.state) return;
    upload_ = std::make_unique<SpotUploadTimers>(*c_.state, *this, *c_.studio, *c_.studio,
                                                 c_.audio ? &c_.audio->engine() : nullptr);
}

// ---- update check -------------------------------------------------------------------------------------

void SpotShell::checkupdates() {
    if (!c_.state) return;
    // The context is put together here on the user-interface thread, and the worker gets its own
    // copy, so the work needs neither the shell nor c_. An empty service address selects the
    // overload with its own default.
    const ComponentContext context =
        c_.service_base_address.empty()
            ? spot_update_context(*c_.state, c_.identity.version)
            : spot_update_context(*c_.state, c_.identity.version, c_.service_base_address);
    auto work = [context] { vorna::checkupdates(context); };
    if (c_.start_worker) {
        c_.start_worker("checkupdates", std::move(work));
    } else {
        // Without the program's starter the shell starts the thread itself and stores it in the
        // slot taken for it, so that the thread table still knows about it.
        ThreadTable& table = c_.state->program.thread_table;
        const int slot = table.take_thread_slot();
        table.store(slot, start_worker(
                              "checkupdates", [work](std::int32_t) { work(); }, 0));
    }
}

}  // namespace vorna
