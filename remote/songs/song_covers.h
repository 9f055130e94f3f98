// Port: the cover pictures of elements (provided by the song archive): dammi_copertina,
// dammi_copertinadatag and estrai_copertina on the program's cover folder and settings.
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class SongCovers {
public:
    virtual ~SongCovers() = default;
    // The element's cover file (stored path), "" when none; local_only false also asks the studio.
    virtual std::string dammi_copertina(playout_element& element, bool local_only) = 0;
    // A song element's cover taken from its file's tag and queued for the studio, "" when none.
    virtual std::string dammi_copertinadatag(const playout_element& element) = 0;
    // Picture 0 of a media file's tags into the picture path (both stored paths); true when written.
    virtual bool estrai_copertina(const std::string& media_path, const std::string& picture_path) = 0;
};

}  // namespace vorna
