// Port: squaring a cover picture taken from a tag to the studio's cover size (provided by
// CoverSizeFitter, covers.h, which runs ffmpeg).
//
// Threading contract: the caller's thread; it waits for the picture tool.
#pragma once

#include <string>

namespace vorna {

class CoverFitting {
public:
    virtual void fit_to_cover_size(const std::string& local_picture) = 0;

protected:
    ~CoverFitting() = default;
};

}  // namespace vorna
