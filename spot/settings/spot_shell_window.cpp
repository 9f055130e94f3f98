// The spot program's shell windows: remote search, about, configuration, update check.
#include "spot/settings/spot_shell_window.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <QtGlobal>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/thread_table.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_engine.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/language.h"
#include "remote/settings/shell_context.h"
#include "spot/settings/spot_update_check.h"

namespace vorna {

namespace {
constexpr int kYes = 11;
}

SpotShell::SpotShell(SpotShellContext context) : c_(std::move(context)) {}

SpotShell::~SpotShell() {
    search_window_.reset();
    spot_search_.reset();
    config_window_.reset();
    about_.reset();
}

// ---- remote search ------------------------------------------------------------------------------------

void SpotShell::show_remote_search_window() {
    if (!c_.studio || !c_.state || !c_.data) {
        write_debug_log("Spot remote search: there is no studio link");
        return;
    }
    SpotState& state = *c_.state;
    if (!spot_search_) {
        schedule_ = std::make_unique<BreakSchedule>(ScheduleView::of(state));
        SpotSearchServices s;
        s.ask_yes_no = [this](const std::string&, const std::string& text, std::function<void(bool)> then) {
            if (!c_.ask_with_buttons) {
                then(false);
                return;
            }
            const LanguageTexts& t = c_.state->config.texts;
            c_.ask_with_buttons(text, t.text(544) + "|" + t.text(547),
                                [then = std::move(then)](int answer) { then(answer == kYes); });
        };
        s.show_message = c_.show_message;
        s.open_local_media = [this](playout_element& e) {
            if (!c_.audio) return false;
            RemoteAudio& engine = c_.audio->engine();
            const bool here = engine.sound_header1(e, media_flag::open, false) != 0;
            // The length and cue points stay; the stored element keeps no open stream.
            engine.liberarisorseoggetto(e);
            return here;
        };
        s.refresh_customer_card = c_.refresh_customer_card;
        s.refresh_sequence_contents = c_.refresh_sequence_contents;
        s.focus_main_window = [this] {
            if (c_.main_window) c_.main_window->activateWindow();
        };
        // The element request of a hit that is not here goes out as the spot link sends it.
        SpotStudioLink* studio = c_.studio;
        studio->link().search().services().RemoteOggetto =
            [studio](const playout_element& e, std::uint8_t code) { studio->RemoteOggetto(e, code); };
        spot_search_ =
            std::make_unique<SpotRemoteSearch>(c_.studio->link().search(), *schedule_, *c_.data, state.spot,
                                               state.breaks, state.config.texts, std::move(s));
    }
    if (!search_window_) {
        search_window_ = std::make_unique<RemoteSearchWindow>(c_.studio->link().search(), c_.main_window,
                                                              c_.add_command_button, HitChoice::selected);
    }
    search_window_->show();
}

void SpotShell::show_remote_folders_window(int tag) {
    write_debug_log("Spot remote search: the remote folders window (" + std::to_string(tag) +
                    ") belongs to the main program");
}

void SpotShell::remote_search(int command, bool close) {
    if (command < 370 || command > 373) return;  // 374 and up do nothing
    if (!search_window_) show_remote_search_window();
    if (search_window_) search_window_->remote_search_action(command, close);
}

// ---- about and diagnostics ----------------------------------------------------------------------------

Diagnostics& SpotShell::diagnostics() {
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
        SpotState* state = c_.state;
        SpotAudio* audio = c_.audio;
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
        about_ = std::make_unique<AboutWindow>(c_.main_window, c_.state->config.texts, about,
                                               [this] { return diagnostics().diagnostic_report_text(); });
    }
    about_->build_about_window();
}

// ---- configuration ------------------------------------------------------------------------------------

void SpotShell::build_config_window() {
    if (!c_.state || !c_.settings) return;
    if (!config_window_) {
        config_ = std::make_unique<SpotConfiguration>(*c_.state, c_.settings->folders());
        SpotConfigurationContext cc;
        cc.main_window = c_.main_window;
        cc.state = c_.state;
        cc.model = config_.get();
        cc.folders = &c_.settings->folders();
        fill_default_choosers(cc.choosers);
        cc.save_settings = [this] { c_.settings->salvaconfigurazione(); };
        cc.apply_grid_lines = c_.apply_grid_lines;
        cc.apply_font = c_.apply_font;
        config_window_ = std::make_unique<SpotConfigurationWindow>(std::move(cc));
    }
    config_window_->build_config_window();
}

// ---- update check -------------------------------------------------------------------------------------

void SpotShell::checkupdates() {
    if (!c_.state) return;
    const ComponentContext context =
        c_.service_base_address.empty()
            ? spot_update_context(*c_.state, c_.identity.version)
            : spot_update_context(*c_.state, c_.identity.version, c_.service_base_address);
    auto work = [context] { vorna::checkupdates(context); };
    if (c_.start_worker) {
        c_.start_worker("checkupdates", std::move(work));
    } else {
        ThreadTable& table = c_.state->program.thread_table;
        const int slot = table.take_thread_slot();
        table.store(slot, start_worker(
                              "checkupdates", [work](std::int32_t) { work(); }, 0));
    }
}

}  // namespace vorna
