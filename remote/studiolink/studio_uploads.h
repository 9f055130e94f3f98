// Port: files for the studio (provided by the studio link): the upload list of the connected studio,
// offering a saved file at once, asking the studio for a file, and the list transfers of the random
// files and the playlists.
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class StudioUploads {
public:
    virtual ~StudioUploads() = default;
    // Queues a file (its stored path, "C:\Music\a.mp3") with its transfer kind for the studio.
    virtual void upload_list_add(const std::string& path, int kind) = 0;
    virtual void upload_list_remove(const std::string& path) = 0;
    // Whether the connected studio's upload list holds files that wait.
    virtual bool upload_list_exists() = 0;
    // Offers a saved file of the program folder (a local path) to the studio with its transfer kind.
    virtual void offer_file(const std::string& path, int kind) = 0;
    // request_file: asks the studio for a file (its stored name) of a transfer kind, on a side slot;
    // nothing when the studio is not connected.
    virtual void request_file(const std::string& name, int kind) = 0;
    // The time (kind 4) or date (kind 5) announcement asked of the studio; it arrives in the folder
    // (a local path) under the name.
    virtual void request_announcement(int kind, const std::string& folder, const std::string& name) = 0;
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
    // request_media_delete: asks the studio to delete a media file (kind 3 a song; flag -1 also from
    // the studio's disk, 0 only from its archive); a local copy of kinds 3, 4 and 6 first leaves the
    // upload list.
    virtual void request_media_delete(const std::string& file_name, int kind, int flag) = 0;
};

}  // namespace vorna
