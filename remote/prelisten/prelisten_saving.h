// Saving the pre-listen window's edits (scrivitag_click): the cue points into the song record the
// object edits, the random-file entry it came from and the list element it was opened from; the
// song's tag trailer into its media file; the song record and the trailer to the studio. Also the
// duplicate check of a first save (check_duplicate_song) and the intro point of the song's static
// video (save_static_video_intro).
//
// What is sound beyond the plain procedure:
// - After the duplicate warning the song-changed mark stays set: a save the operator did not ask for
//   (another song opened, the window closed) is not lost; the next save of the opening goes through.
// - A trailer goes only into the media file of a song or a file (kinds 3 and 4, a media extension),
//   never into a minilist or an event's file.
// - An archive song that left the archive (the studio deleted it, or its record now holds another file)
//   while the window was open is not saved: nothing is written into another song, and the operator is
//   told.
// - A trailer that cannot be written (a full disk, a file that cannot be opened) leaves the media file
//   as it was; the message says why and the song-changed mark stays set.
// - The static video's trailer is overwritten in place only when both of its markers are there;
//   a missing video clears its mark (there is nothing to save the point into).
//
// Threading contract: user-interface thread. The slices are the pre-listen window's own (written), the
// song table (the edited record written under the table's mutex) and the settings (read).
#pragma once

#include <cstdint>
#include <string>

#include "remote/prelisten/prelisten_object.h"
#include "remote/rotation/random_files.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna {

class CardEngine;
class ElementCueEdits;
class FolderDirectory;
class RandomFiles;
class SongRecordEdits;
class StudioFileOffers;
class StudioSender;

// Port: what a program does when the pre-listen window's edits were saved (provided by the spot
// program's pre-listen, which keeps other items of the same file and refreshes its page).
//
// Threading contract: user-interface thread.
class SavedEditsFollowUp {
public:
    virtual ~SavedEditsFollowUp() = default;
    // The object's edits were saved (its cue points in its file's trailer): other items of the same
    // file take the cue points too.
    virtual void edits_saved(const playout_element& object) = 0;
    // The song's pending edits were saved before another object replaced it, the window closed or its
    // file was offered: the page on show is refreshed.
    virtual void pending_edits_saved() = 0;
};

// Where a save takes the edits besides the object's own file and the studio. Each may be null (the
// spot program has none but the folder list and the follow-up): that step is then left out.
struct SaveTargets {
    SongRecordEdits* songs = nullptr;         // the archive song's record: alias, studio, rows
    RandomFiles* random_files = nullptr;      // the random-file entry the object came from
    ElementCueEdits* lists = nullptr;         // the list element it was opened from
    CardEngine* cards = nullptr;              // the fade-out of an EXT input's card
    FolderDirectory* folders = nullptr;       // the stored folder that holds a trailer's media file
    SavedEditsFollowUp* follow_up = nullptr;  // what the program does after a save
};

// What a scrivitag_click came to.
enum class SaveOutcome {
    saved,           // the edits went where they belong
    card_fade,       // an EXT input event: its card's fade-out
    nothing,         // an object without anything to save
    duplicate,       // the duplicate warning was shown, nothing saved
    song_gone,       // the archive song is no longer there, nothing saved
    trailer_failed,  // the records were saved, the media file could not be written
    failed,          // an error stopped the save (logged, marks kept)
};

class PrelistenSaving {
public:
    // studio: the trailers (RemoteTag) go out on slot 0; offers: the midstream tags' side file goes to
    // the studio; static_video_folder: the songs' static videos (<App>/Download/VideoStatic/, local,
    // ending with "/"; "" when the program has none).
    PrelistenSaving(PrelistenObject& object, SongTables& archive, const SettingsState& config,
                    StudioSender& studio, StudioFileOffers& offers, SaveTargets targets = {},
                    std::string static_video_folder = {});

    // scrivitag_click (also cmdscrivitag_Click).
    SaveOutcome scrivitag_click();
    // check_duplicate_song: true when a duplicate was reported now (the caller saves nothing). Artist
    // and title are compared trimmed and without regard to letter case; a song without either is
    // never a duplicate.
    bool check_duplicate_song();
    // save_static_video_intro, with what the static-video offset control shows: whether it is
    // visible and its value in seconds.
    void save_static_video_intro(bool offset_visible, float offset_seconds);
    // Step 3 of an opening, and before the window closes or the object's file is offered: the pending
    // edits of the object shown so far, in their order: the static video's intro point (with what its
    // offset control shows), the song's edits (save_song_edits) and the midstream tags. Nothing the
    // operator did is dropped without a word.
    void save_pending_edits(bool offset_visible, float offset_seconds);
    // scrivitag_click for edits the operator did not ask to save: after the duplicate warning the
    // save goes through (it is warned of and saved all the same); then the follow-up.
    void save_song_edits();
    // save_midstream_tags of the object's table; the mark is cleared when the file is as the table.
    void save_midstream_tags();

private:
    void message(int title_text, const std::string& text);
    bool archive_song_still_there(const playout_element& o);

    PrelistenObject& object_;
    SongTables& archive_;
    const SettingsState& config_;
    StudioSender& studio_;
    StudioFileOffers& offers_;
    SaveTargets targets_;
    std::string static_video_folder_;
};

// The trailer writers' ports: the message window, slot 0 of the link and the folder list's stored
// folder that holds a file (none without folders).
TrailerPorts trailer_ports(StudioSender& studio, FolderDirectory* folders);

// Whether a file name has the extension of a media file a trailer may be written into.
bool takes_tag_trailer(const std::string& file_name);

}  // namespace vorna
