// Port: the playlist editor as other parts ask of it (provided by the playlists).
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class PlaylistEditor {
public:
    virtual ~PlaylistEditor() = default;
    virtual void pltab_Change() = 0;  // page 2 was shown
    virtual void pltab_Click() = 0;   // the editor's file lists are read again
    // The editor's command (59 refreshes the editor at start-up and after a package).
    virtual void playlist_editor_command(int command) = 0;
    // Whether the multi-day generator runs (its button carries the mark).
    virtual bool playlist_generator_running() = 0;
    // playlistmenu: the playlist menu's code (a file chooser of the insert pop-up has finished).
    virtual void playlistmenu(int code) = 0;
    // The studio's connection closed: the editor's file lists (elencoplaylist 0..2) are emptied.
    virtual void clear_file_lists() = 0;
};

}  // namespace vorna
