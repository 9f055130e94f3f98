// The interface between the audio kit and whatever consumes its sound: encoders, file writers, tests.
//
// The audio kit calls a sink from the thread that produces the blocks (a mixing thread, a decoding
// worker or the offline renderer). write() must not block for long and must not touch a widget; an
// encoder that needs time hands the block to its own worker. Samples are 32-bit float, interleaved,
// nominally in -1..1.
#pragma once

#include <cstddef>

namespace vorna {

struct PcmFormat {
    int sample_rate = 44100;
    int channels = 2;
};

class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Called once before the first block, and again if the producer's format changes.
    virtual bool open(const PcmFormat& format) = 0;
    // frames = samples per channel in this block. Returns false when the sink failed (it then stays
    // failed and the producer stops feeding it).
    virtual bool write(const float* interleaved, std::size_t frames) = 0;
    // End of the sound: flush and close. Called once; no write() follows.
    virtual bool close() = 0;
};

}  // namespace vorna
