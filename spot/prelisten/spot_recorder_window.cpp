// The spot program's manual recorder on the main program's recorder.
#include "spot/prelisten/spot_recorder_window.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/file_dialog_window.h"
#include "spot/audio/spot_audio.h"
#include "spot/prelisten/recorded_lengths.h"

namespace vorna {

SpotRecorder::SpotRecorder(SettingsState& config, BreakTables& breaks, SpotAudio& audio,
                           SpotRecorderServices services)
    : config_(config), breaks_(breaks), audio_(audio), services_(std::move(services)) {
    RemoteAudio& core = audio_.engine();
    RecorderServices r;
    r.ask = services_.ask;
    r.take_chosen_file = [this]() -> std::optional<std::string> {
        if (chosen_.empty()) return std::nullopt;
        return std::exchange(chosen_, std::string());
    };
    // The save dialog asks before it writes over a file that is there.
    r.open_file_chooser = services_.open_file_chooser;
    if (!r.open_file_chooser)
        r.open_file_chooser = [this](const std::string& filter, const std::string& folder) {
            open_file_dialog(window_ ? window_->form() : nullptr, cut_and_trim(config_.texts.text(478)),
                             filter, folder, true, [this](std::optional<std::string> path) {
                                 if (path) choose_file(*path);
                             });
        };
    r.press_button = [this](int number) {
        if (window_) window_->press_button(number);
    };
    r.post_click = [this](int number) {
        if (window_) window_->post_click(number);
    };
    r.oggetto_inserisci = [this](int, int, const playout_element& e) {
        if (services_.send_recording)
            services_.send_recording(100 + std::clamp(recorder_->play_mode_choice(), 0, 3),
                                     read_field(e.second_text) + read_field(e.file_name));
    };
    r.prelisten_source = services_.prelisten_source;
    r.reset_prelisten_window = services_.reset_prelisten_window;
    r.apri_preascolto = services_.apri_preascolto;
    r.recorded_length = [this](const std::string& path, float seconds) {
        const RecordedLengthChanges c = update_recorded_item_lengths(breaks_, path, seconds);
        if (c.breaks && services_.refresh_page) services_.refresh_page();
        if (c.customers && services_.refresh_customer_card) services_.refresh_customer_card();
    };
    r.edit_in_audio_editor = services_.edit_in_audio_editor;
    r.drain_mixer = [&core] { return static_cast<audio::Handle>(core.play().master_mixer.load()); };
    r.close_window = [this] {
        if (window_ && window_->form()) window_->form()->hide();
    };
    recorder_ = std::make_unique<ManualRecorder>(core, audio_.encoder_host(), config_, std::move(r));
    core.set_recorder_panel(recorder_.get());
    combos_ = std::make_unique<DeviceCombos>(CardTable(core.tables().audio.vornacard.all()),
                                             *config_.settings, config_.texts, core.devices(), core);
}

SpotRecorder::~SpotRecorder() {
    audio_.engine().set_recorder_panel(nullptr);
    window_.reset();
    recorder_.reset();
    combos_.reset();
}

bool SpotRecorder::crea_form_registratoremanuale(const playout_element& element) {
    if (element.kind != 0 && element.kind != element_kind::media_file) return false;
    if (!window_) {
        RecorderWindowContext c;
        c.owner = services_.main_window ? services_.main_window() : nullptr;
        c.texts = &config_.texts;
        c.studio = &*config_.studio_settings;
        c.presets = audio_.engine().tables().audio.encoder_preset_table.all();
        c.combos = combos_.get();
        c.mix_and_webcast_inputs = false;
        window_ = std::make_unique<RecorderWindow>(*recorder_, std::move(c));
    }
    work_ = element;
    window_->crea_form_registratoremanuale(work_, 0, 0);
    return true;
}

void SpotRecorder::choose_file(const std::string& path) {
    chosen_ = path;
    recorder_->recorder_command(154);
}

}  // namespace vorna
