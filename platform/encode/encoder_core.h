// The inside of an encoder: the codec and container that turn samples into bytes, and the converter
// that brings the source's rate and layout to the codec's. Used by Encoder only, on one thread at a
// time (the thread that encodes).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/encode/byte_target.h"
#include "platform/encode/encode_plan.h"
#include "platform/encode/encode_status.h"
#include "platform/encode/pcm_sink.h"

struct SwrContext;

namespace vorna {

class EncoderCore {
public:
    virtual ~EncoderCore() = default;
    // Opens the codec and writes the container's header to the target. name = the output's final
    // file name (empty for a stream), which some containers look at.
    virtual EncodeStatus start(const EncodePlan& plan, ByteTarget& target, const std::string& name) = 0;
    // Interleaved float samples at the plan's rate and channel count.
    virtual EncodeStatus encode(const float* samples, std::size_t frames) = 0;
    // Encodes what is buffered and writes the container's end. No encode() follows.
    virtual EncodeStatus finish() = 0;
};

// MP3, AAC, Opus and FLAC through libavcodec and libavformat.
std::unique_ptr<EncoderCore> make_ffmpeg_core();
// RIFF WAVE, 16-bit PCM or 32-bit float.
std::unique_ptr<EncoderCore> make_wav_core();

// Interleaved float at one rate and layout to interleaved float at another (libswresample).
class InputConverter {
public:
    InputConverter() = default;
    ~InputConverter();
    InputConverter(const InputConverter&) = delete;
    InputConverter& operator=(const InputConverter&) = delete;

    EncodeStatus configure(const PcmFormat& from, const PcmFormat& to);
    bool active() const { return swr_ != nullptr; }
    // Converts a block; out points to the converted frames until the next call.
    EncodeStatus convert(const float* in, std::size_t frames, const float*& out, std::size_t& out_frames);
    // The samples still inside the resampler at the end of the sound.
    EncodeStatus drain(const float*& out, std::size_t& out_frames);
    void reset();

private:
    SwrContext* swr_ = nullptr;
    PcmFormat from_, to_;
    std::vector<float> buffer_;
};

}  // namespace vorna
