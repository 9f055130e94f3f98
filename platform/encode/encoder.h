// An encoder the audio kit feeds like any sound consumer: MP3, AAC, Opus, FLAC or WAV into a file or
// into a callback of encoded bytes.
//
// Life of an encoder: construct it with its settings, open() it with the source's format (this checks
// the options and the rate, creates the output and writes the header; a refusal leaves a clear
// status()), feed it with write(), and close() it: the codec is flushed, the container finished and a
// file renamed from its temporary name into place. An encoder that failed or is destroyed after a
// failure leaves no file behind, and an existing file of the same name is only replaced by a complete
// new one.
//
// Threads: open(), close(), set_paused(), status() and the counters are for the owner (the
// user-interface thread); write() is called by the one thread that produces the sound (see PcmSink).
// Without `queued` the producer's thread encodes each block itself. With `queued` write() only copies
// the block into a bounded ring (no allocation, no lock) and a worker thread of the encoder encodes
// it; when the ring is full write() waits for the worker, so an offline render runs at the encoder's
// speed and nothing is dropped. The bytes callback runs on the thread that encodes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/encode/byte_target.h"
#include "platform/encode/encode_plan.h"
#include "platform/encode/encode_status.h"
#include "platform/encode/pcm_sink.h"

namespace vorna {

class EncoderCore;
class InputConverter;

struct EncoderSettings {
    EncoderKind kind = EncoderKind::mp3;
    std::string options;            // the option text, e.g. "--noreplaygain -t -m j -b 128"
    std::string file_path;          // local path of the file; empty = no file, the bytes go to on_bytes
    EncodedBytesCallback on_bytes;  // without a file: receives the encoded stream (may be set later)
    bool pcm_16bit = false;         // FLAC and WAV: 16-bit samples (else FLAC 24-bit, WAV 32-bit float)
    bool start_paused = false;      // blocks fed while paused are dropped, not encoded
    bool queued = false;            // encode on the encoder's own worker (see the header comment)
    double queue_seconds = 4.0;     // ring size of a queued encoder, in seconds of source sound
    // A cast keeps to the real-time rate unless lifted; the caster that sends the bytes reads it.
    bool cast_real_time_limit = true;
};

enum class EncoderActivity : int { stopped = 0, running = 1, paused = 3 };

class Encoder final : public PcmSink {
public:
    explicit Encoder(EncoderSettings settings);
    ~Encoder() override;  // an encoder still open is closed (a clean one keeps its file)
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // First call: plans, creates the output and starts the codec; false with status() on a refusal.
    // Later calls with the same format do nothing; with another format the source is converted to the
    // format the encoder started with (a file keeps one rate and layout).
    bool open(const PcmFormat& format) override;
    bool write(const float* interleaved, std::size_t frames) override;
    bool close() override;
    // Stops without finishing (owner's thread): what is queued is dropped, a file's temporary output
    // is removed and an existing file of that name stays as it was.
    void discard();

    // Owner's thread; takes effect at the next block.
    void set_paused(bool paused);
    // stopped before open, after close and once the encoder has failed.
    EncoderActivity activity() const;
    // Sound taken in while running (paused blocks are not counted), in source frames and in bytes
    // of 32-bit float samples.
    std::uint64_t input_frames() const { return input_frames_.load(std::memory_order_relaxed); }
    std::uint64_t input_float_bytes() const;
    PcmFormat source_format() const { return source_; }

    // Without a file: where the encoded bytes go from now on (any thread).
    void set_bytes_callback(EncodedBytesCallback callback);

    const EncoderSettings& settings() const { return settings_; }
    const EncodePlan& plan() const { return plan_; }
    // The first failure (ok while none); safe from any thread.
    EncodeStatus status() const;

private:
    bool fail(EncodeStatus status);
    EncodeStatus encode_block(const float* samples, std::size_t frames);  // on the encoding thread
    void worker_main();
    void wait_until_drained();
    std::size_t ring_free() const;

    EncoderSettings settings_;
    EncodePlan plan_;
    PcmFormat source_;        // the format of the blocks fed now
    PcmFormat first_source_;  // the format the encoder was started with
    std::unique_ptr<ByteTarget> target_;
    CallbackTarget* callback_target_ = nullptr;
    std::unique_ptr<EncoderCore> core_;
    std::unique_ptr<InputConverter> converter_;

    std::atomic<bool> opened_{false}, closed_{false};
    bool close_result_ = false;
    std::atomic<bool> failed_{false};
    std::atomic<bool> paused_{false};
    std::atomic<std::uint64_t> input_frames_{0};
    mutable std::mutex status_mutex_;
    EncodeStatus status_;

    // The ring of a queued encoder: the producer owns write_pos_, the worker read_pos_; positions count
    // samples and only grow. data_signal_ wakes the worker, space_signal_ the producer.
    std::vector<float> ring_;
    std::size_t ring_channels_ = 0;
    std::atomic<std::uint64_t> write_pos_{0}, read_pos_{0};
    std::atomic<std::uint32_t> data_signal_{0}, space_signal_{0};
    std::atomic<bool> closing_{false};
    std::atomic<bool> discarding_{false};
    std::thread worker_;
};

}  // namespace vorna
