// The song archive in the running program: one SongArchive beside the program's state, its services
// bound to the message window, the song-list timer, the studio link and the folder list, and the
// reloads of the message hub (holidays, archive).
//
// The archive window (songlist) is not built yet: its list refreshes are left out, so the archive
// skips them; the media opener (sound_header1) and the pre-listen tag helpers belong to later
// subsystems and keep their plain forms.
//
// Threading contract: the members run on the user-interface thread (the SongArchiveSubsystem
// contract). The archive's services that the song-import worker also calls (show_message,
// send_to_studio, find_in_folder_list) are safe there: the last two run their work on the
// user-interface thread (run_on_ui_thread) and wait for it.
#pragma once

#include <memory>

#include "remote/main/subsystems.h"

namespace vorna {

class ProgramSongArchive final : public SongArchiveSubsystem {
public:
    ProgramSongArchive();
    ~ProgramSongArchive() override;

    void attach(RemoteProgram& program) override;
    SongArchive* archive() override { return archive_.get(); }

    void load_song_archive() override;
    void load_holidays() override;

private:
    RemoteProgram* program_ = nullptr;
    std::unique_ptr<SongArchive> archive_;
};

// Puts the song archive into the table.
void install_song_archive(Subsystems& subsystems);

}  // namespace vorna
