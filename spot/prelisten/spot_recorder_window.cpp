// The spot program's manual recorder on the main program's recorder.
#include "spot/prelisten/spot_recorder_window.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/configuration_window.h"
#include "spot/audio/spot_audio.h"
#include "spot/prelisten/recorded_lengths.h"

namespace vorna {

// Two members hand each other around here: the recorder is built on the audio engine with this
// object as its receiver of takes, and the engine then gets a plain pointer to the recorder. That
// pointer is not owned by the engine, so the destructor has to withdraw it.
SpotRecorder::SpotRecorder(SettingsState& config, BreakTables& breaks, SpotAudio& audio, SpotRecorderPorts ports)
    : config_(config), breaks_(breaks), audio_(audio), ports_(ports) {
    RemoteAudio& core = audio_.engine();
    RecorderPorts r;
    r.questions = ports_.questions;
    r.takes = this;
    r.prelisten = ports_.prelisten;
    recorder_ = std::make_unique<ManualRecorder>(core, audio_.encoder_host(), config_, r, true);
    core.set_recorder_panel(recorder_.get());
    combos_ = std::make_unique<DeviceCombos>(CardTable(core.tables().audio.vornacard.all()),
                                             *config_.settings, config_.texts, core.devices(), core);
}

// The engine's pointer is cleared first, so it never points to a freed recorder. The window goes
// next, because it was built on the recorder and the combos, which are freed after it.
SpotRecorder::~SpotRecorder() {
    audio_.engine().set_recorder_panel(nullptr);
    window_.reset();
    recorder_.reset();
    combos_.reset();
}

bool SpotRecorder::crea_form_registratoremanuale(const playout_element& element) {
    if (element.kind != 0 && element.kind != element_kind::media_file) return false;
    // The window is built at the first accepted element and kept for later ones; until then
    // choose_file does nothing.
    if (!window_) {
        RecorderWindowContext c;
        c.owner = ports_.owner;
        c.texts = &config_.texts;
        c.studio = &*config_.studio_settings;
        c.presets = audio_.engine().tables().audio.encoder_preset_table.all();
        c.combos = combos_.get();
        c.mix_and_webcast_inputs = false;
        window_ = std::make_unique<RecorderWindow>(*recorder_, std::move(c));
    }
    // The window is given the member copy, so the caller's element is not tied to the recording.
    work_ = element;
    window_->crea_form_registratoremanuale(work_, 0, 0);
    return true;
}

void SpotRecorder::choose_file(const std::string& path) {
    if (window_) window_->choose_file(path);
}

// Folder and name are joined without a separator, so the folder must end with one. The lengths are
// written even when there are no pages; only the refreshes are then left out, and each page is
// told only when its own items changed.
void SpotRecorder::take_finished(const std::string& folder, const std::string& file_name, float seconds) {
    const RecordedLengthChanges c = update_recorded_item_lengths(breaks_, folder + file_name, seconds);
    if (!ports_.pages) return;
    if (c.breaks) ports_.pages->break_items_changed();
    if (c.customers) ports_.pages->customer_items_changed();
}

// List and position play no part: the insert pop-up decides the place. Send choice 2 gives item
// 102, and a choice outside 0..3 is brought to the nearest end, so the item stays within 100..103.
void SpotRecorder::insert_take(int, int, const playout_element& element) {
    if (ports_.pages)
        ports_.pages->recorded_file(100 + std::clamp(recorder_->play_mode_choice(), 0, 3),
                                    read_field(element.second_text) + read_field(element.file_name));
}

void SpotRecorder::edit_take(const playout_element& element) {
    if (ports_.editor) ports_.editor->edit_in_audio_editor(element);
}

}  // namespace vorna
