// Port: what the song import's worker hands over to the rest of the program while it runs
// (provided by the song archive's part).
//
// Threading contract: every member is called on the import's worker and is safe there: the provider
// posts the progress to the main window and runs the rest on the user-interface thread, waiting for
// it.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class SongImportHandover {
public:
    // The progress window: its title and text (shown, its stop request cleared), its label and its
    // bar (maximum 0: unchanged).
    virtual void progress_text(const std::string& title, const std::string& text) = 0;
    virtual void progress_label(const std::string& text) = 0;
    virtual void progress_value(int value, int maximum) = 0;
    // Whether the operator asked to stop (closed the progress window); read between files.
    virtual bool stop_requested() = 0;
    // A new song is complete: its copy (stored path) joins the upload list with kind 3 and its
    // record goes to the studio (RemoteUpdate(song, 3)).
    virtual void offer_new_song(std::int32_t song, const std::string& stored_copy) = 0;
    // The video-site mode before it imports: the archive window's filters reset and list 21 empty.
    virtual void reset_song_filters() = 0;

protected:
    ~SongImportHandover() = default;
};

}  // namespace vorna
