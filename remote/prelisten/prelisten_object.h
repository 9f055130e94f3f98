// The pre-listen object and its opening: the copy of the element being pre-listened (the audio
// engine's pre-listen element), the edit song record (record 0 of the song table), the media opened
// as a decoding stream with the studio asked for what is missing, the tempo stream of a song, its
// companion video, and playing it on the pre-listen output (card 11). The window
// (preascolto_window.h) runs apri_preascolto's steps around these and shows the result.
//
// Threading contract: user-interface thread. The slices are the pre-listen window's own (written),
// the song table (record 0 written under the table's mutex) and the settings and random categories
// (read).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "remote/audio/element_media.h"
#include "remote/audio/prelisten_player.h"
#include "remote/media/url_streams.h"
#include "remote/prelisten/prelisten_tables.h"
#include "remote/records/tag_trailer.h"
#include "remote/rotation/folder_file_choice.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"
#include "remote/studiolink/studio_file_requests.h"

namespace vorna {

// The flags with which the pre-listen object's media is opened.
inline constexpr std::uint32_t kPrelistenMediaFlags = 151;
// Bit 13 of the flag word of an element opened for pre-listening.
inline constexpr std::uint32_t kPrelistenOpenFlag = 0x2000;

// What opening the media came to.
struct PrelistenMedia {
    bool opened = false;        // sound_header1 opened the media
    std::string tempo_caption;  // "Tempo 5%" when a tempo stream plays the song, else ""
    std::string cover;          // the cover picture to show, "" when none
};

// The audio engine's ports the object opens and plays its media on, and the streams of URL elements
// and companion videos. Each may be null: without the player or the media opener nothing opens or
// plays (no audio engine), without the streams no URL element and no companion video opens.
struct PrelistenAudio {
    PrelistenPlayer* player = nullptr;
    ElementMedia* media = nullptr;
    UrlStreams* streams = nullptr;
};

// What the spot program's opening adds: the files of local folders for the random files of a folder
// (nullptr: such an element opens without a file, as in the main program, where no part offers them),
// and whether a random-song request for a song from a folder (rotation mode 4) takes its file from the
// folder as a random file from a folder does (the spot program has no song archive to draw from).
struct PrelistenFolderFiles {
    FolderFileChoice* files = nullptr;
    bool folder_song_requests = false;
};

class PrelistenObject {
public:
    // studio: the files missing here are asked of it.
    PrelistenObject(PrelistenTables& tables, SongTables& archive, const SettingsState& config,
                    const RandomTables& random, StudioFileRequests& studio, PrelistenAudio audio,
                    PrelistenFolderFiles folders = {});

    PrelistenPlayer* player() const { return audio_.player; }
    ElementMedia* media() const { return audio_.media; }
    UrlStreams* streams() const { return audio_.streams; }
    StudioFileRequests& studio() { return studio_; }

    // The pre-listen object, and the edit song record.
    playout_element& object();
    song_record& edit_song();
    // The song record the object edits: the song at its index, else the edit song record.
    song_record& current_song();
    PrelistenTables& tables() { return tables_; }
    SongTables& archive() { return archive_; }

    // The opening guard of apri_preascolto: false (and nothing set) while an opening runs.
    bool begin_opening();
    void end_opening() { tables_.opening_guard = 0; }

    // After the pending edits were saved (PrelistenSaving::save_pending_edits), before another object
    // is taken: a mark still set (a save that failed and was reported) does not pass to the next
    // object; it is logged.
    void drop_unsaved_marks();
    // clear_midstream_table (0): the entries' syncs leave the stream and the table is emptied.
    void clear_midstream_table();
    // reset_prelisten_window's first step: the overlay stopped, the object's streams freed.
    void release_streams();
    // stop_prelisten_overlay: the overlay element's streams and the transition mixer freed.
    void stop_prelisten_overlay();
    // Steps 7 and 9: the element becomes the object (its run-time fields cleared), the edit song
    // record is filled by kind.
    void take_element(const playout_element& element);
    // Steps 11 and 12: opens the object's media; on failure with play, asks the studio for the file,
    // its midstream tags and (a song) its announcements.
    PrelistenMedia open_media(bool play);
    // Whether the object's stream is a live channel.
    bool stream_exists() const;
    // Step 14 with play: from the Start cue when it is 1 s or more, the overlay stopped, the video
    // started, the stream on the pre-listen output.
    void start_playing();
    // The play button on a live stream: the one-time sync of a cue preview removed, a stream at its end
    // back to its beginning, the overlay stopped, the video started and the stream on the pre-listen
    // output from where it stands.
    void play_from_position();
    // Whether the object's stream is attached to a mixer (playing or paused on an output).
    bool in_mixer() const;
    // The object's play position in seconds, -1 when it has no stream.
    double position_seconds() const;

    // The companion video (videoplayer(22)) of the object opened, and its play (MPVComandoPlay);
    // nothing without the streams.
    void open_companion_video();
    void play_video(bool play);

private:
    PrelistenTables& tables_;
    SongTables& archive_;
    const SettingsState& config_;
    const RandomTables& random_;
    StudioFileRequests& studio_;
    PrelistenAudio audio_;
    PrelistenFolderFiles folders_;
    playout_element own_object_{};  // the object while no audio engine is there
};

}  // namespace vorna
