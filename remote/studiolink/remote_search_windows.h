// Port: the remote search and remote folders windows (provided by the studio link, which builds them
// on first use).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class RemoteSearchWindows {
public:
    virtual ~RemoteSearchWindows() = default;
    // The insert pop-up's remote search.
    virtual void show_remote_search_window() = 0;
    // The folder window for the window that asks (tag 1 a song from a folder, 2 a random file), with
    // the studio asked for the listing of folder, or of the folder last accepted for the tag when
    // folder is empty.
    virtual void show_remote_folders_window(int tag, const std::string& folder) = 0;
};

// Port: the window that asked the remote folders window for a folder (tag 1 the song-from-folder box
// tbcanzonedacartella, 2 the random-file chooser's tbcasualedacartella) takes the accepted folder
// (provided by those windows).
class RemoteFolderChoice {
public:
    virtual ~RemoteFolderChoice() = default;
    virtual void remote_folder_chosen(int tag, const std::string& folder) = 0;
};

}  // namespace vorna
