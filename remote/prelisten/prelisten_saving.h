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
#include <functional>
#include <string>

#include "remote/prelisten/prelisten_object.h"
#include "remote/rotation/random_files.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"

namespace vorna {

// What saving asks of the rest of the program; an empty member leaves its step out (logged once).
struct PrelistenSavingServices {
    // The message window: title, text, kind (0 an error). Empty: the debug log.
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    // Slot 0 of the studio link: the trailers (RemoteTag) go out through it.
    std::function<void(std::string payload)> send_to_studio;
    // The folder list: the stored folder ("...\") that holds a file name, "" when none.
    std::function<std::string(const std::string& file_name)> find_in_folder_list;
    // SongRecordEdits::song_saved: alias, the record to the studio, the archive window's rows.
    std::function<void(std::int32_t song)> song_saved;
    // RandomFiles::save_entry_edits.
    std::function<void(std::int32_t entry, const RandomEntryEdits& edits)> save_random_entry;
    // ElementCueEdits::copy_cues_to_element.
    std::function<void(int list, int position, const std::string& file_name, const cue_points& cues)>
        copy_cues_to_element;
    // CardEngine::set_ext_fade_out.
    std::function<void(int card, float seconds)> set_ext_fade_out;
    // The folder of the songs' static videos (<App>/Download/VideoStatic/, local, ends with "/").
    std::function<std::string()> static_video_folder;
    // The object's edits were saved (its cue points in its file's trailer): a program that keeps other
    // items of the same file (the spot program's news items) gives them the cue points too.
    std::function<void(const playout_element& object)> edits_saved;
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
    PrelistenSaving(PrelistenObject& object, SongTables& archive, const SettingsState& config,
                    PrelistenSavingServices services = {});

    PrelistenSavingServices& services() { return services_; }

    // scrivitag_click (also cmdscrivitag_Click).
    SaveOutcome scrivitag_click();
    // check_duplicate_song: true when a duplicate was reported now (the caller saves nothing). Artist
    // and title are compared trimmed and without regard to letter case; a song without either is
    // never a duplicate.
    bool check_duplicate_song();
    // save_static_video_intro, with what the static-video offset control shows: whether it is
    // visible and its value in seconds.
    void save_static_video_intro(bool offset_visible, float offset_seconds);

private:
    void message(int title_text, const std::string& text);
    void not_built(const char* what) const { not_built_(what); }
    bool archive_song_still_there(const playout_element& o);

    PrelistenObject& object_;
    SongTables& archive_;
    const SettingsState& config_;
    PrelistenSavingServices services_;
    NotBuiltLog not_built_;
};

// Whether a file name has the extension of a media file a trailer may be written into.
bool takes_tag_trailer(const std::string& file_name);

}  // namespace vorna
