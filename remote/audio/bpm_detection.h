// Port: ottienibpm, the tempo of a stream from a position, for the media opening's BPM step (the
// engine's own is the kit's detection over 30 s; tests put a measured one in its place).
//
// Threading contract: the thread that opens the media (any thread, see audio_engine.h).
#pragma once

#include <string>

#include "platform/audio/audio_kit.h"

namespace vorna {

class BpmDetection {
public:
    // The BPM 0..255 of the stream from `seconds` on; path is the file's for the log.
    virtual int ottienibpm(audio::Handle stream, double seconds, const std::string& path) = 0;

protected:
    ~BpmDetection() = default;
};

}  // namespace vorna
