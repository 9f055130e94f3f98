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
#include "remote/settings/message_window.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

class Clock;
class MainPages;
class PrelistenWindow;
class ProgramWindow;

// What the speech window works through.
struct SpotSpeechPorts {
    // The main window: the speech window's owner, activated after an insert (may be null: no owner).
    ProgramWindow* owner = nullptr;
    // maintab_Change after an insert (may be null: no page to fill again).
    MainPages* pages = nullptr;
    // Pre-listen opens the spoken file there (may be null: it opens nowhere).
    PrelistenWindow* prelisten = nullptr;
    const Clock& clock;  // today: the new item's first day
};

class SpotSpeech final : public SpeechWindows, public SpeechTarget, public SpeechFileChoice {
public:
    SpotSpeech(ScheduleView view, const studio_settings_block& studio, SpeechJob& job, SpotSpeechPorts ports);
    ~SpotSpeech() override;
    SpotSpeech(const SpotSpeech&) = delete;
    SpotSpeech& operator=(const SpotSpeech&) = delete;

    // build_formspeech_window (item 8 of the break contents' insert pop-up).
    void build_formspeech_window() override;
    // The command bar 180..182.
    void speech_window_buttons(int number) override;
    SpeechWindow& window() { return *window_; }

    // SpeechTarget: the working item (entry 3 of the working objects) and the current break's slot;
    // Insert puts the speech item there, then fills the page again and brings the main window back.
    playout_element working_element() const override;
    bool replacing() const override;
    int target_position() const override;
    void put_element(const playout_element& element, bool replace) override;
    // SpeechFileChoice: the file dialogs, and the two choosers' folders kept for the run.
    void choose_file(const std::string& filter, const std::string& folder,
                     std::function<void(const std::string& path)> then) override;
    std::string last_folder(bool output) const override;
    void set_last_folder(bool output, const std::string& folder) override;

private:
    ScheduleView view_;
    SpotSpeechPorts ports_;
    ShownMessages messages_;
    BreakSchedule schedule_;
    std::string text_folder_, output_folder_;  // the two choosers' last folders, for the run
    std::unique_ptr<SpeechWindow> window_;
};

}  // namespace vorna
