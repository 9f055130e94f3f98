// Port: the files this program hands the studio, at once or through the upload list of the
// connected studio, and the studio's copies it has delete (provided by the studio link).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class StudioFileOffers {
public:
    virtual ~StudioFileOffers() = default;
    // Queues a file (its stored path, "C:\Music\a.mp3") with its transfer kind for the studio.
    virtual void upload_list_add(const std::string& path, int kind) = 0;
    virtual void upload_list_remove(const std::string& path) = 0;
    // Offers a saved file of the program folder (a local path) to the studio with its transfer kind.
    virtual void offer_file(const std::string& path, int kind) = 0;
    // request_media_delete: asks the studio to delete a media file (kind 3 a song; flag -1 also from
    // the studio's disk, 0 only from its archive); a local copy of kinds 3, 4 and 6 first leaves the
    // upload list.
    virtual void request_media_delete(const std::string& file_name, int kind, int flag) = 0;
};

}  // namespace vorna
