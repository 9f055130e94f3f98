// The song archive in the running program: one SongArchive on the program's song and settings slices,
// its services bound to the message window, the studio link, the folder list, the audio engine's media
// opener and the per-song working arrays; the studio's song commands (224, 4, 9, 19 and 232 of kind
// 20); the stream titles of playing URL streams (WM_APP_STREAM_META, WM_APP_STREAM_TITLE); and the
// song-list timer aggiornalistacanzoni.
//
// Provides SongArchiveFiles and SongRecordEdits (the archive's) and SongListRefresh.
//
// The archive window (songlist) is not built yet: its list refreshes are left out, so the archive
// skips them; the pre-listen tag helpers belong to a later subsystem and keep their plain forms.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract). The
// archive's services that the song-import worker also calls (show_message, send_to_studio,
// find_in_folder_list, open_media) are safe there: the two middle ones run their work on the
// user-interface thread (run_on_ui_thread) and wait for it; open_media is the audio engine's
// sound_header1, which keeps two openings apart with the audio slice's sound mutex.
#pragma once

#include <memory>

#include "platform/forms/named_timer.h"
#include "remote/main/subsystems.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/stream_tags.h"

namespace vorna {

class SongArchive;

class ProgramSongArchive final : public Subsystem, public SongListRefresh {
public:
    ProgramSongArchive();
    ~ProgramSongArchive() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void startup(StartupStep step) override;

    SongArchive* archive() { return archive_.get(); }

    // SongListRefresh.
    void stop_song_list_timer() override;
    void restart_song_list_timer() override;
    void aggiornalistacanzoni_Timer() override;

    // WM_APP_STREAM_META: the stream's metadata from the audio kit into URL entry `value` and the
    // pre-listen window's title, shown when the audio now arriving is heard.
    void read_stream_tags(std::intptr_t channel, std::intptr_t value);
    // WM_APP_STREAM_TITLE and the at-once titles: into the pre-listen window's `nuovonome` when the
    // channel is the pre-listen channel.
    void show_prelisten_stream_title(std::intptr_t channel, const std::string& title);

    // What the last read_stream_tags found (the log and the tests).
    const StreamTagResult& last_stream_tags() const { return last_stream_tags_; }

private:
    RemoteProgram* program_ = nullptr;
    std::unique_ptr<SongArchive> archive_;
    std::unique_ptr<NamedTimer> aggiornalistacanzoni_;
    StreamTagResult last_stream_tags_;
};

}  // namespace vorna
