// The outside audio editor on an element's file, for both programs: the editor chosen in the settings
// (else the one found on the search path), started with the file as its only argument (never through a
// shell) on a worker of the program's thread table, so the program goes on while the operator edits.
// When the editor ends, a file it changed (written more than 10 s after it was opened) is handed to the
// program's upload list with its upload kind.
//
// Threading contract: edit_in_audio_editor is called on the user-interface thread. The worker only
// waits for the editor; its ending comes back to the user-interface thread through the Qt event loop
// and is dropped when the launcher has gone by then. The outside-programs object is shared with the
// worker, so it lives until the editor has ended.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "remote/prelisten/audio_editing.h"
#include "remote/records/element_record.h"
#include "remote/settings/settings_state.h"

namespace vorna {

class OutsidePrograms;
class StudioFileOffers;
class ThreadTable;

// Where the launcher looks.
struct AudioEditorPaths {
    // The local path of <App>/Download/News/: a changed file there goes up as a news file (kind 23).
    std::string news_folder;
    // The folders searched for the editor and used to start it; empty = $PATH.
    std::vector<std::string> search_path;
};

class AudioEditorLauncher final : public AudioEditing {
public:
    // uploads: a changed file (its stored path) is queued on the upload list with its upload kind.
    AudioEditorLauncher(const SettingsState& config, ThreadTable& threads, StudioFileOffers& uploads,
                        AudioEditorPaths paths);
    ~AudioEditorLauncher() override;
    AudioEditorLauncher(const AudioEditorLauncher&) = delete;
    AudioEditorLauncher& operator=(const AudioEditorLauncher&) = delete;

    // edit_in_audio_editor: the element's file (its folder text followed by its file name). No editor
    // gives the message of texts 516/566; a missing file is logged and nothing starts. False when the
    // editor was not started.
    bool edit_in_audio_editor(const playout_element& element) override;

private:
    void editor_ended(const std::string& editor, const std::string& file, double before, int kind, int code,
                      const std::string& error);

    const SettingsState& config_;
    ThreadTable& threads_;
    StudioFileOffers& uploads_;
    AudioEditorPaths paths_;
    std::shared_ptr<OutsidePrograms> programs_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
