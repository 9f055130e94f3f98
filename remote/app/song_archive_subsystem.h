// The song archive in the running program: one SongArchive beside the program's state, its services
// bound to the message window, the song-list timer, the studio link, the folder list, the audio
// engine's media opener and the per-song working arrays, the reloads of the message hub (holidays,
// archive), and the stream titles of playing URL streams (WM_APP_STREAM_META, WM_APP_STREAM_TITLE).
//
// The archive window (songlist) is not built yet: its list refreshes are left out, so the archive
// skips them; the pre-listen tag helpers belong to a later subsystem and keep their plain forms.
//
// Threading contract: the members run on the user-interface thread (the SongArchiveSubsystem
// contract). The archive's services that the song-import worker also calls (show_message,
// send_to_studio, find_in_folder_list, open_media) are safe there: the two middle ones run their work
// on the user-interface thread (run_on_ui_thread) and wait for it; open_media is the audio engine's
// sound_header1, which keeps two openings apart with the state's sound mutex.
#pragma once

#include <memory>

#include "platform/audio/audio_kit.h"
#include "remote/main/subsystems.h"
#include "remote/songs/stream_tags.h"

namespace vorna {

class ProgramSongArchive final : public SongArchiveSubsystem {
public:
    ProgramSongArchive();
    ~ProgramSongArchive() override;

    void attach(RemoteProgram& program) override;
    SongArchive* archive() override { return archive_.get(); }

    void load_song_archive() override;
    void load_holidays() override;
    // WM_APP_STREAM_META: the stream's metadata from the audio kit into URL entry `value` and the
    // pre-listen window's title, shown when the audio now arriving is heard.
    void read_stream_tags(std::intptr_t channel, std::intptr_t value) override;
    // WM_APP_STREAM_TITLE and the at-once titles: into the pre-listen window's `nuovonome` when the
    // channel is the pre-listen channel.
    void show_prelisten_stream_title(std::intptr_t channel, const std::string& title) override;

    // What the last read_stream_tags found (the log and the tests).
    const StreamTagResult& last_stream_tags() const { return last_stream_tags_; }

private:
    RemoteProgram* program_ = nullptr;
    std::unique_ptr<SongArchive> archive_;
    StreamTagResult last_stream_tags_;
};

// What the audio kit knows of a stream channel, as read_stream_tags takes it: the kit's tags (UTF-8;
// invalid UTF-8, as many stream servers send, read as the code page), its ICY title as a
// "StreamTitle='...';" text, its icy-* response headers as "http tag" lines ("icy-name:Radio One"),
// the channel type and the file's bitrate. The kit keeps no pictures of a stream and does not tell
// how many bytes its download buffer holds: those stay empty and 0. loaded is false for a handle
// that is not a channel.
StreamMetadata kit_stream_metadata(audio::AudioKit& kit, audio::Handle channel);

// Puts the song archive into the table.
void install_song_archive(Subsystems& subsystems);

}  // namespace vorna
