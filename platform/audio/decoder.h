// Decoding of audio files, memory images, network addresses and caller-read sources through FFmpeg.
//
// A Decoder gives 32-bit float interleaved frames at the source's own rate and channel count, with
// encoder delay and padding removed where the container tells them (MP3 LAME tags, MP4 edit lists,
// Opus pre-skip), positions counted in frames and seeking to an exact frame. One thread uses a
// Decoder at a time: the thread that opened it, then the kit's decoding worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_types.h"

namespace vorna::audio {

struct DecoderInput {
    enum class Kind { path, memory, url, procs } kind = Kind::path;
    std::string location;  // local path (UTF-8) or address
    std::shared_ptr<const std::vector<std::uint8_t>> memory;
    std::uint64_t offset = 0;  // where the file's data begins (path and memory)
    std::uint64_t length = 0;  // bytes of the file from offset, 0 = to the end
    FileProcs procs;
};

struct NetworkOptions {
    int connect_timeout_ms = 10000;
    int read_timeout_ms = 60000;
    std::string agent;
};

class Decoder {
public:
    // Opens and probes the source. On failure returns nullptr with the error code and a short
    // description of what went wrong (for the log).
    static std::unique_ptr<Decoder> open(const DecoderInput& input, const NetworkOptions& net,
                                         AudioError& error, std::string& detail);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    std::uint32_t channel_type() const { return ctype_; }
    int bits() const { return bits_; }
    double bitrate_kbps() const { return bitrate_kbps_; }
    // Frames of the whole source; -1 when not known (live streams). Estimated from the container
    // until the end has been decoded once (or prescan() ran).
    std::int64_t length() const { return length_; }
    bool length_exact() const { return length_exact_; }
    bool seekable() const { return seekable_; }
    bool is_network() const { return network_; }
    // The frame that read() gives next.
    std::int64_t position() const { return position_; }

    // Fills up to max_frames frames; returns frames given, 0 at the end, -1 after a decoding failure.
    int read(float* out, int max_frames);
    // Positions at the frame (0..length). False when the source cannot seek there.
    bool seek(std::int64_t frame);
    // Decodes the whole source once to learn its exact length, then goes back to the start.
    bool prescan();

    // What changed since the last call: a network stream's title, or the tags of the stream (a new
    // logical Ogg stream, a new segment of a segmented stream).
    static constexpr unsigned meta_title = 1;
    static constexpr unsigned meta_stream = 2;
    unsigned take_metadata_changes();
    bool segmented() const { return segmented_; }
    // The tags now known: pairs of (key, value) in UTF-8; a network title as ("StreamTitle", text).
    std::vector<std::pair<std::string, std::string>> tags() const;

    // Asks a blocking network read to give up (any thread).
    void abort() { abort_.store(true); }

    // What FFmpeg's interrupt callback looks at: the abort request, and while a network address is
    // opened the time by which it must have answered with sound (the connect and the read time-out
    // together; steady-clock milliseconds, 0 = none).
    struct Interrupt {
        const std::atomic<bool>* abort = nullptr;
        std::atomic<std::int64_t> open_deadline_ms{0};
    };

private:
    struct Impl;
    Decoder();
    bool fill();  // decodes more into the pending buffer; false at the end or on error

    std::unique_ptr<Impl> impl_;
    int rate_ = 0;
    int channels_ = 0;
    std::uint32_t ctype_ = 0;
    int bits_ = 0;
    double bitrate_kbps_ = 0.0;
    std::int64_t length_ = -1;
    bool length_exact_ = false;
    bool seekable_ = false;
    bool network_ = false;
    bool segmented_ = false;
    std::int64_t position_ = 0;
    std::atomic<bool> abort_{false};
    Interrupt interrupt_;
};

// The formats the decoder reads, for the start-up log.
std::vector<DecoderFormat> decoder_formats();

// Encoder delay and padding from an MP3 file's LAME tag: (frames in the Xing/Info header, delay,
// padding), or all -1 when the first frame carries none. `head` holds the file's first bytes.
struct Mp3Gapless {
    std::int64_t frames = -1;
    int delay = -1;
    int padding = -1;
    int samples_per_frame = 1152;
};
Mp3Gapless read_mp3_gapless(const std::uint8_t* head, std::size_t size);

}  // namespace vorna::audio
