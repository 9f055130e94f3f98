// Port: the lengths of a break's minilists and audio files measured again (provided by the spot
// program's data files, SpotDataFiles, with the media and minilist readers they are given).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"

namespace vorna {

class BreakItemLengths {
public:
    // The stored path with its folder placeholders expanded for now.
    virtual std::string expand_path(const std::string& path) = 0;
    // read_minilist_file without its check: the total length in whole seconds, -1 unreadable. The
    // path may be completed in place.
    virtual std::int32_t minilist_length(std::string& path) = 0;
    // sound_header1 with flags 13: true when the media was opened and measured into the item.
    virtual bool measure_media(playout_element& item) = 0;

protected:
    ~BreakItemLengths() = default;
};

}  // namespace vorna
