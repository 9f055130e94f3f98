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

// This object serves the window twice, as its target and as its file chooser. The window also
// works on messages_, so window_ stays the last member declared: members are destroyed in reverse
// order and the window goes first.
SpotSpeech::SpotSpeech(ScheduleView view, const studio_settings_block& studio, SpeechJob& job,
                       SpotSpeechPorts ports)
    : view_(view), ports_(ports), schedule_(view_) {
    SpeechWindowPorts window_ports{*this, *this, messages_, studio};
    // Without a pre-listen window the callback stays empty. It captures the pointer itself, so
    // that window must outlive the speech window.
    if (ports_.prelisten)
        window_ports.prelisten = [prelisten = ports_.prelisten](const playout_element& e) {
            prelisten->apri_preascolto(e, -1);
        };
    window_ = std::make_unique<SpeechWindow>(
        view_.texts, job, ports_.owner ? ports_.owner->owner_window() : nullptr, std::move(window_ports));
}

playout_element SpotSpeech::working_element() const { return view_.spot.element_template[3]; }

bool SpotSpeech::replacing() const { return view_.spot.replace_mode != 0; }

int SpotSpeech::target_position() const { return view_.spot.current_slot; }

// The replace argument is ignored; the working state in view_.spot is handed on instead, the same
// state that replacing() reads.
void SpotSpeech::put_element(const playout_element& e, bool) {
    // The cast drops the time of day and leaves the whole day number.
    const auto today = static_cast<std::int32_t>(ports_.clock.now());
    // Only a placed item fills the page again. A refused one shows an error, a full break changes
    // nothing on the page and shows no message, and in all three cases the main window is
    // activated afterwards.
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
}

// The text file opens an existing file; the speech file is saved (asking before it overwrites).
void SpotSpeech::choose_file(const std::string& filter, const std::string& folder,
                             std::function<void(const std::string& path)> then) {
    // The filter decides the kind of dialog: one that begins with "Audio|" is for the speech file
    // and saves, any other opens. When the dialog gives no path, the callback still runs, with an
    // empty string, so its receiver must accept that.
    open_file_dialog(window_ ? window_->formspeech() : nullptr, cut_and_trim(view_.texts.text(437)), filter,
                     folder, filter.rfind("Audio|", 0) == 0,
                     [then = std::move(then)](std::optional<std::string> path) { then(path.value_or("")); });
}

std::string SpotSpeech::last_folder(bool output) const { return output ? output_folder_ : text_folder_; }

// The conditional yields the chosen member itself, not a copy, so the assignment reaches it.
void SpotSpeech::set_last_folder(bool output, const std::string& folder) {
    (output ? output_folder_ : text_folder_) = folder;
}

SpotSpeech::~SpotSpeech() = default;

void SpotSpeech::build_formspeech_window() { window_->build_formspeech_window(); }

void SpotSpeech::speech_window_buttons(int number) { window_->speech_window_buttons(number); }

}  // namespace vorna
