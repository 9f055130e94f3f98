// The spot program's manual recorder: the main program's recorder (ManualRecorder) and its window
// (RecorderWindow) on the spot program's audio. What the spot program does differently, as data and
// ports: the input is drained by the kit's own recording path (the recording mixer plays, silent,
// in the master mixer), the device combo offers only devices, a take's length goes into every break
// and customer item that names its file by folder and name, and only a blank or a file element is
// recorded.
//
// Threading contract: user-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "remote/audio/manual_recorder.h"
#include "remote/audio/recorder_window.h"
#include "remote/playlists/break_tables.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/settings/settings_state.h"
#include "spot/prelisten/spot_recording.h"
#include "spot/prelisten/spot_take_pages.h"

class QWidget;

namespace vorna {

class DeviceCombos;
class SpotAudio;

// The ports the spot recorder calls; each may be null: its step is then left out.
struct SpotRecorderPorts {
    QWidget* owner = nullptr;  // the main window, the recorder window's owner
    // The Yes/No/Cancel question about a file that is there.
    OperatorQuestions* questions = nullptr;
    // The pre-listen window (play, and emptied before a take into its file).
    PrelistenOpening* prelisten = nullptr;
    // The audio editor (155) on the take's file.
    AudioEditing* editor = nullptr;
    // The insert pop-up the take is sent to and the pages its length changes.
    SpotTakePages* pages = nullptr;
};

class SpotRecorder final : public SpotRecording, public RecordedTakes {
public:
    SpotRecorder(SettingsState& config, BreakTables& breaks, SpotAudio& audio, SpotRecorderPorts ports = {});
    ~SpotRecorder();
    SpotRecorder(const SpotRecorder&) = delete;
    SpotRecorder& operator=(const SpotRecorder&) = delete;

    // crea_form_registratoremanuale: only a blank element (kind 0) or a file element (kind 4, recorded
    // again) opens the recorder; any other kind does nothing (false).
    bool crea_form_registratoremanuale(const playout_element& element) override;
    // The chooser's answer: the path the take is written to (with the preset's extension).
    void choose_file(const std::string& path);
    // RecordedTakes: a take's length into every break and customer item that names its file by
    // folder and name, the take sent to the insert pop-up, the take in the audio editor.
    void take_finished(const std::string& folder, const std::string& file_name, float seconds) override;
    void insert_take(int list, int position, const playout_element& element) override;
    void edit_take(const playout_element& element) override;

    ManualRecorder& recorder() { return *recorder_; }
    RecorderWindow* window() { return window_.get(); }

private:
    SettingsState& config_;
    BreakTables& breaks_;
    SpotAudio& audio_;
    SpotRecorderPorts ports_;
    playout_element work_{};
    std::unique_ptr<DeviceCombos> combos_;
    std::unique_ptr<ManualRecorder> recorder_;
    std::unique_ptr<RecorderWindow> window_;
};

}  // namespace vorna
