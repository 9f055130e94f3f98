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

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/records/element_record.h"
#include "remote/settings/settings_state.h"

namespace vorna {

class OutsidePrograms;
class ThreadTable;

struct AudioEditorServices {
    // The local path of <App>/Download/News/: a changed file there goes up as a news file (kind 23).
    std::string news_folder;
    // User-interface thread: queue the changed file (its stored path) for upload with `kind`.
    std::function<void(const std::string& stored_path, int kind)> upload;
    // The folders searched for the editor and used to start it; empty = $PATH.
    std::vector<std::string> search_path;
};

class AudioEditorLauncher {
public:
    AudioEditorLauncher(const SettingsState& config, ThreadTable& threads, AudioEditorServices services);
    ~AudioEditorLauncher();
    AudioEditorLauncher(const AudioEditorLauncher&) = delete;
    AudioEditorLauncher& operator=(const AudioEditorLauncher&) = delete;

    // edit_in_audio_editor: the element's file (its folder text followed by its file name). No editor
    // gives the message of texts 516/566; a missing file is logged and nothing starts. False when the
    // editor was not started.
    bool edit_in_audio_editor(const playout_element& element);

private:
    void editor_ended(const std::string& editor, const std::string& file, double before, int kind, int code,
                      const std::string& error);

    const SettingsState& config_;
    ThreadTable& threads_;
    AudioEditorServices services_;
    std::shared_ptr<OutsidePrograms> programs_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna
