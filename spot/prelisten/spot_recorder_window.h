// The spot program's manual recorder: the main program's recorder (ManualRecorder) and its window
// (RecorderWindow) on the spot program's audio. What the spot program does differently, as data and
// services: the input is drained by the kit's own recording path (the recording mixer plays, silent,
// in the master mixer), the device combo offers only devices, a take's length goes into every break
// and customer item that names its file by folder and name, and only a blank or a file element is
// recorded.
//
// Threading contract: user-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "remote/audio/manual_recorder.h"
#include "remote/audio/recorder_window.h"
#include "remote/playlists/break_tables.h"
#include "remote/settings/settings_state.h"
#include "spot/prelisten/spot_recording.h"

class QWidget;

namespace vorna {

class DeviceCombos;
class SpotAudio;

// What the recorder asks of the rest of the spot program; an empty member leaves its step out.
struct SpotRecorderServices {
    std::function<QWidget*()> main_window;
    // A Yes/No/Cancel question, non-blocking: answer gets 6 Yes, 7 No, 2 Cancel.
    std::function<void(const std::string& title, const std::string& text, std::function<void(int answer)>)>
        ask;
    // The save-file chooser (filter, start folder); its answer comes back through choose_file.
    std::function<void(const std::string& filter, const std::string& folder)> open_file_chooser;
    // apri_preascolto of the pre-listen window (play), the file its stream plays, and its reset.
    std::function<void(const playout_element& element)> apri_preascolto;
    std::function<std::string()> prelisten_source;
    std::function<void()> reset_prelisten_window;
    // Send (156): the recording goes to the insert pop-up as its item 100..103 (100 + the send kind
    // chosen), with its stored path.
    std::function<void(int item, const std::string& path)> send_recording;
    // The tab shown (maintab_Change) and the customer card (tabcartellacliente_Change) refreshed.
    std::function<void()> refresh_page;
    std::function<void()> refresh_customer_card;
    // The audio editor (155) on the take's file; empty leaves the editor out.
    std::function<void(const playout_element&)> edit_in_audio_editor;
};

class SpotRecorder final : public SpotRecording {
public:
    SpotRecorder(SettingsState& config, BreakTables& breaks, SpotAudio& audio,
                 SpotRecorderServices services = {});
    ~SpotRecorder();
    SpotRecorder(const SpotRecorder&) = delete;
    SpotRecorder& operator=(const SpotRecorder&) = delete;

    // crea_form_registratoremanuale: only a blank element (kind 0) or a file element (kind 4, recorded
    // again) opens the recorder; any other kind does nothing (false).
    bool crea_form_registratoremanuale(const playout_element& element) override;
    // The chooser's answer: the path the take is written to (with the preset's extension).
    void choose_file(const std::string& path);

    ManualRecorder& recorder() { return *recorder_; }
    RecorderWindow* window() { return window_.get(); }

private:
    SettingsState& config_;
    BreakTables& breaks_;
    SpotAudio& audio_;
    SpotRecorderServices services_;
    playout_element work_{};
    std::string chosen_;
    std::unique_ptr<DeviceCombos> combos_;
    std::unique_ptr<ManualRecorder> recorder_;
    std::unique_ptr<RecorderWindow> window_;
};

}  // namespace vorna
