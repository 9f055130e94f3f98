// Port: the media opener as the song archive asks of it (provided by the audio engine's
// sound_header1).
//
// Threading contract: open_song_file also runs on the song-import worker (the engine keeps two
// openings apart); media_opens on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"
#include "remote/records/tag_trailer.h"

namespace vorna {

class SongMedia {
public:
    // sound_header1 for a file element of that folder (ending with "\") and file name, without a
    // search of the folder list, with the flags (0x101 open and read the tags, 0x141 without tags):
    // fills the 879-byte tag record (cue points from the analysis, the rest from the file's trailer
    // or standard tags). False when the media cannot be opened.
    virtual bool open_song_file(const std::string& folder, const std::string& file_name, std::uint32_t flags,
                                tag_trailer& tag) = 0;
    // sound_header1(element, 19, no search): whether the element's media opens.
    virtual bool media_opens(playout_element& element) = 0;

protected:
    ~SongMedia() = default;
};

}  // namespace vorna
