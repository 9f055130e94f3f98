// The pre-listen object and its opening: the copy of the element being pre-listened (the audio
// engine's pre-listen element), the edit song record (record 0 of the song table), the saving of
// pending edits before another object replaces it, the media opened as a decoding stream with the
// studio asked for what is missing, the tempo stream of a song, and playing it on the pre-listen
// output (card 11). The window (preascolto_window.h) runs apri_preascolto's steps around these and
// shows the result.
//
// Threading contract: user-interface thread. The slices are the pre-listen window's own (written),
// the song table (record 0 written under the table's mutex) and the settings and random categories
// (read).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/not_built.h"
#include "remote/audio/element_media.h"
#include "remote/audio/prelisten_player.h"
#include "remote/prelisten/prelisten_tables.h"
#include "remote/records/tag_trailer.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"

namespace vorna {

// The flags with which the pre-listen object's media is opened.
inline constexpr std::uint32_t kPrelistenMediaFlags = 151;
// Bit 13 of the flag word of an element opened for pre-listening.
inline constexpr std::uint32_t kPrelistenOpenFlag = 0x2000;

// What the opening asks of other parts of the program. An empty member logs "<part>: <what> is not
// built yet" once, and the step is skipped.
struct PrelistenServices {
    // Saving pending edits (static-video intro, song record and trailer, midstream tags) before the
    // object is replaced, the window closed or the file offered: nothing the operator did is dropped
    // without a word (a duplicate is warned of and saved all the same).
    std::function<void()> save_static_video_intro;
    std::function<void()> scrivitag_click;
    std::function<void()> save_midstream_tags;
    // request_file (name, kind): asks the studio for a file.
    std::function<void(const std::string& name, int kind)> request_file;
    // filecasualedacartella (folder or pattern, choice mode): a file of a folder, "" when none.
    std::function<std::string(const std::string& folder, int mode)> filecasualedacartella;
    // A random-song request for a song from a folder (rotation mode 4) takes its file from the folder
    // as a random file from a folder does (the spot program, which has no song archive to draw from).
    bool folder_song_requests = false;
    // assegnatagacanzone: the tag trailer read into a song record.
    std::function<void(const tag_trailer& tag, song_record& song)> assegnatagacanzone;
    // dammi_copertina (element, 0): the element's cover picture, "" when none.
    std::function<std::string(const playout_element& element)> dammi_copertina;
    // The companion video (aprifilevideo on videoplayer(22)) and its start (MPVComandoPlay).
    std::function<void(playout_element& element)> aprifilevideo;
    std::function<void(playout_element& element, int command)> mpv_play;
    // The companion video's sync control: the offset of the object's companion video timing
    // (show_video_sync), the offset after a changed Start or Intro cue (reset_video_sync), and the
    // operator's offset applied to the video (apply_video_sync_slider); nullopt or false when the
    // object has no companion video timing.
    std::function<std::optional<float>(const playout_element& element)> video_sync_offset;
    std::function<std::optional<float>(const playout_element& element)> reset_video_sync;
    std::function<bool(const playout_element& element, float offset)> apply_video_sync;
    // connettiurl: a stream address opened as the object's stream.
    std::function<void(playout_element& element)> connettiurl;
};

// What opening the media came to.
struct PrelistenMedia {
    bool opened = false;        // sound_header1 opened the media
    std::string tempo_caption;  // "Tempo 5%" when a tempo stream plays the song, else ""
    std::string cover;          // the cover picture to show, "" when none
};

class PrelistenObject {
public:
    PrelistenObject(PrelistenTables& tables, SongTables& archive, const SettingsState& config,
                    const RandomTables& random, PrelistenServices services = {});

    // The audio engine's ports (nullptr while there is none: nothing opens or plays).
    void set_audio(PrelistenPlayer* player, ElementMedia* media);
    PrelistenPlayer* player() const { return player_; }
    ElementMedia* media() const { return media_; }
    PrelistenServices& services() { return services_; }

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

    // Step 3: the pending edits of the object shown so far, in their order.
    void save_pending_edits();
    // After save_pending_edits, before another object is taken: a mark still set (a save that failed
    // and was reported) does not pass to the next object; it is logged.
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

private:
    void not_built(const char* what) const { not_built_(what); }

    PrelistenTables& tables_;
    SongTables& archive_;
    const SettingsState& config_;
    const RandomTables& random_;
    PrelistenServices services_;
    PrelistenPlayer* player_ = nullptr;
    ElementMedia* media_ = nullptr;
    playout_element own_object_{};  // the object while no audio engine is there
    NotBuiltLog not_built_;
};

}  // namespace vorna
