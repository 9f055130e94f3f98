// The spot program's speech window on the main program's speech window and job.
#include "spot/prelisten/spot_speech_window.h"

#include <QWidget>

#include "platform/core/clock.h"
#include "platform/text/text_helpers.h"
#include "remote/main/main_pages.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/settings/file_dialog_window.h"
#include "remote/settings/message_window.h"
#include "remote/settings/program_window.h"
#include "spot/prelisten/speech_items.h"

namespace vorna {

SpotSpeech::SpotSpeech(ScheduleView view, const studio_settings_block& studio, SpeechJob& job,
                       SpotSpeechPorts ports)
    : view_(view), ports_(ports), schedule_(view_) {
    SpeechWindowHooks h;
    // The text file opens an existing file; the speech file is saved (asking before it overwrites).
    h.choose_file = [this](const std::string& filter, const std::string& folder,
                           std::function<void(const std::string&)> then) {
        open_file_dialog(
            window_ ? window_->formspeech() : nullptr, cut_and_trim(view_.texts.text(437)), filter, folder,
            filter.rfind("Audio|", 0) == 0,
            [then = std::move(then)](std::optional<std::string> path) { then(path.value_or("")); });
    };
    h.last_folder = [this](bool output) { return output ? output_folder_ : text_folder_; };
    h.set_last_folder = [this](bool output, const std::string& folder) {
        (output ? output_folder_ : text_folder_) = folder;
    };
    h.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    if (ports_.prelisten)
        h.prelisten = [prelisten = ports_.prelisten](const playout_element& e) {
            prelisten->apri_preascolto(e, -1);
        };
    h.working_element = [this] { return view_.spot.element_template[3]; };
    h.replacing = [this] { return view_.spot.replace_mode != 0; };
    h.target_position = [this] { return view_.spot.current_slot; };
    h.put_element = [this](const playout_element& e, bool) {
        const auto today = static_cast<std::int32_t>(ports_.clock.now());
        switch (put_speech_item(schedule_, view_.breaks, view_.spot, e, today)) {
            case SpeechItemOutcome::customer_refused:
                show_message(cut_and_trim(view_.texts.text(580)), cut_and_trim(view_.texts.text(1483)),
                             kMessageError);
                break;
            case SpeechItemOutcome::placed:
                if (ports_.pages) ports_.pages->maintab_Change();
                break;
            case SpeechItemOutcome::full:
                break;
        }
        if (QWidget* main = ports_.owner ? ports_.owner->owner_window() : nullptr) main->activateWindow();
    };
    h.default_overlay_volume = [&studio] { return studio.default_volume; };
    window_ = std::make_unique<SpeechWindow>(view_.texts, job,
                                             ports_.owner ? ports_.owner->owner_window() : nullptr, h);
}

SpotSpeech::~SpotSpeech() = default;

void SpotSpeech::build_formspeech_window() { window_->build_formspeech_window(); }

void SpotSpeech::speech_window_buttons(int number) { window_->speech_window_buttons(number); }

}  // namespace vorna
