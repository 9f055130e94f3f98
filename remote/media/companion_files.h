// Port: where the video player looks for an element's companion picture or video and the cues that
// time a companion video (provided by each program: the main program's static-video folder, the spot
// program's folder of the element's own file).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"
#include "remote/records/tag_trailer.h"

namespace vorna {

class CompanionFiles {
public:
    // The local static-video folder, ending with "/" ("" when none): its companion videos carry the
    // cues that keep them in step with the song.
    virtual std::string static_video_folder() const = 0;
    // The folder in which the element's companion picture or video is looked for ("" when none).
    virtual std::string companion_folder(const playout_element& element) const = 0;
    // The video position a companion file takes; -1: the element's own stays.
    virtual int companion_video_position() const = 0;
    // A media file's tag trailer; false when it has none.
    virtual bool read_tag_trailer(const std::string& path, tag_trailer& tag) = 0;

protected:
    ~CompanionFiles() = default;
};

}  // namespace vorna
