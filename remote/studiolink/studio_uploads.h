// Port: files for the studio (provided by the studio link): asking the studio for files and handing
// files to it (StudioFileRequests, StudioFileOffers, each also a port of its own), whether the upload
// list holds files that wait, and the list transfers of the random files, the playlists and the songs.
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_file_requests.h"

namespace vorna {

class StudioUploads : public StudioFileRequests, public StudioFileOffers {
public:
    ~StudioUploads() override = default;
    // Whether the connected studio's upload list holds files that wait.
    virtual bool upload_list_exists() = 0;
    // Menu 704 and 705: the selected random files go to the studio (the remembered answer of the
    // transfer question is forgotten first).
    virtual void start_random_file_transfer(int code) = 0;
    // The playlist menu's transfer of a list's files (code as the menu gives it).
    virtual void start_playlist_transfer(int code) = 0;
    // The operator closed the transfer window: the songs' transfer timer stops.
    virtual void stop_song_transfer() = 0;
    // The song menu's 601 (fetch the selected songs' files from the studio) and 602 (send them): the
    // songs' transfer timer starts with its tag "3" or "4" and runs once at once.
    virtual void start_song_transfer(int code) = 0;
};

}  // namespace vorna
