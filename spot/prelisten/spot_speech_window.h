// The spot program's speech window: the main program's speech window (SpeechWindow) on its speech job,
// with the spot program's element and target. The element being edited elsewhere is entry 3 of the
// working objects; Insert puts the speech item into the current break (speech_items.h) and refuses
// the customer context with language text 1483; Pre-listen opens the spoken file in the spot
// program's pre-listen window.
//
// Threading contract: user-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "remote/media/speech_job.h"
#include "remote/media/speech_window.h"
#include "remote/media/speech_windows.h"
#include "spot/schedule/break_schedule.h"

class QWidget;

namespace vorna {

// What the speech window asks of the rest of the spot program; an empty member leaves its step out.
struct SpotSpeechServices {
    std::function<QWidget*()> main_window;
    // A file chooser (filter, start folder); then gets the chosen path ("" when cancelled).
    std::function<void(const std::string& filter, const std::string& folder,
                       std::function<void(const std::string& path)> then)>
        choose_file;
    std::function<void(const playout_element& element)> apri_preascolto;
    // maintab_Change after an insert.
    std::function<void()> refresh_page;
    // Today's day number (the new item's first day).
    std::function<std::int32_t()> today;
};

class SpotSpeech final : public SpeechWindows {
public:
    SpotSpeech(ScheduleView view, const studio_settings_block& studio, SpeechJob& job,
               SpotSpeechServices services = {});
    ~SpotSpeech() override;
    SpotSpeech(const SpotSpeech&) = delete;
    SpotSpeech& operator=(const SpotSpeech&) = delete;

    // build_formspeech_window (item 8 of the break contents' insert pop-up).
    void build_formspeech_window() override;
    // The command bar 180..182.
    void speech_window_buttons(int number) override;
    SpeechWindow& window() { return *window_; }

private:
    ScheduleView view_;
    SpotSpeechServices services_;
    BreakSchedule schedule_;
    std::string text_folder_, output_folder_;  // the two choosers' last folders, for the run
    std::unique_ptr<SpeechWindow> window_;
};

}  // namespace vorna
