// The encoder front: planning, output, pausing, counters and the queue to the encoding worker.
#include "platform/encode/encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/encode/encoder_core.h"

namespace vorna {

namespace {

// Ring sizes are multiples of 840 samples (1..8 channels all divide it), so every contiguous piece
// of the ring holds whole frames.
constexpr std::size_t ring_granule = 840;
// The worker encodes at most this many frames before it frees their room for the producer.
constexpr std::size_t worker_chunk_frames = 8192;

}  // namespace

Encoder::Encoder(EncoderSettings settings) : settings_(std::move(settings)) {}

Encoder::~Encoder() {
    // A destructor must not let an exception escape, so whatever close() throws ends here as a log
    // entry. The call is also needed after a failure, because it joins the worker, and destroying
    // a std::thread that is still joinable ends the process.
    try {
        close();
    } catch (...) {
        log_procedure_error("encoder_close");
    }
}

// Keeps the first failure as the lasting status() and returns false, so callers can write "return
// fail(...)". The status is stored before failed_ is set, so a thread that sees the flag also
// finds the text behind it.
bool Encoder::fail(EncodeStatus status) {
    // Every text names the codec family first, so the log line says which encoder failed.
    const std::string kind = encoder_kind_name(settings_.kind);
    // The rfind with position 0 tests only the start of the text. "out of memory" becomes "MP3:
    // out of memory", while a text that already begins with "MP3:" stays as it is.
    if (status.text.rfind(kind + ":", 0) != 0) status.text = kind + ": " + status.text;
    {
        std::lock_guard lock(status_mutex_);
        if (status_.ok()) status_ = status;
    }
    // exchange() returns the old value, so only the first failure is logged, even when two threads
    // fail at once.
    const bool first = !failed_.exchange(true);
    if (first) {
        write_debug_log("Error on encoder " + status.text + " (" + std::to_string(status.code) + ")");
    }
    // A producer waiting for room must see the failure.
    space_signal_.fetch_add(1, std::memory_order_release);
    space_signal_.notify_all();
    return false;
}

EncodeStatus Encoder::status() const {
    std::lock_guard lock(status_mutex_);
    return status_;
}

EncoderActivity Encoder::activity() const {
    if (!opened_ || closed_ || failed_.load()) return EncoderActivity::stopped;
    return paused_.load() ? EncoderActivity::paused : EncoderActivity::running;
}

std::uint64_t Encoder::input_float_bytes() const {
    return input_frames() * static_cast<std::uint64_t>(source_.channels) * sizeof(float);
}

void Encoder::set_paused(bool paused) { paused_.store(paused); }

// Before open() the callback is kept in the settings, from where open() hands it to the target.
// Once a callback target exists, the change goes straight to it. An opened encoder that writes a
// file ignores the call.
void Encoder::set_bytes_callback(EncodedBytesCallback callback) {
    if (callback_target_) {
        callback_target_->set_callback(std::move(callback));
    } else if (!opened_) {
        settings_.on_bytes = std::move(callback);
    }
}

bool Encoder::open(const PcmFormat& format) {
    if (closed_) return fail(EncodeStatus::failure(encode_error::ended, "the encoder is closed"));
    if (failed_) return false;
    if (opened_) {
        if (format.sample_rate == source_.sample_rate && format.channels == source_.channels) return true;
        // The upper limit of 8 channels matters to the ring: its size divides evenly by 1 to 8
        // channels, which lets it be reused for the new layout without being resized.
        if (format.sample_rate < 1000 || format.channels < 1 || format.channels > 8)
            return fail(EncodeStatus::failure(encode_error::sample_format,
                                              "the source changed to an unusable format (" +
                                                  std::to_string(format.sample_rate) + " Hz, " +
                                                  std::to_string(format.channels) + " channels)"));
        // The encoder keeps its own rate and layout: what was fed is encoded first, then the new
        // source is converted to the first one's format on the way in.
        if (settings_.queued) wait_until_drained();
        // The worker may have failed on the blocks that were still queued, so the flag is checked
        // again after the join.
        if (failed_) return false;
        try {
            const float* out = nullptr;
            std::size_t n = 0;
            // The resampler still holds the tail of the old sound. It has to reach the codec
            // before configure(), which throws the old resampler away. Without an active resampler
            // drain() gives zero samples.
            EncodeStatus s = converter_->drain(out, n);
            if (s.ok() && n) s = core_->encode(out, n);
            if (s.ok()) s = converter_->configure(format, PcmFormat{plan_.sample_rate, plan_.channels});
            if (!s.ok()) return fail(std::move(s));
        } catch (...) {
            log_procedure_error("encoder_open");
            return fail(EncodeStatus::failure(encode_error::unknown, "changing the source format failed"));
        }
        source_ = format;
        if (settings_.queued) {
            ring_channels_ = static_cast<std::size_t>(format.channels);
            // The worker has been joined, so both positions can go back to zero. Zero is a frame
            // boundary for every channel count; an old position such as 10 would fall inside a
            // frame of 6 channels. closing_ must be cleared too, or the new worker would leave at
            // its first empty ring.
            write_pos_.store(0);
            read_pos_.store(0);
            closing_.store(false);
            worker_ = std::thread([this] { worker_main(); });
        }
        return true;
    }

    EncodePlanResult planned = plan_encoder(
        EncodeRequest{settings_.kind, settings_.options, format, settings_.file_path, settings_.pcm_16bit});
    if (!planned.ok()) return fail(std::move(planned.status));
    plan_ = std::move(planned.plan);
    for (const std::string& note : plan_.notes) write_debug_log(note);

    try {
        if (!settings_.file_path.empty()) {
            auto file = std::make_unique<FileTarget>();
            EncodeStatus s = file->open(settings_.file_path);
            if (!s.ok()) return fail(std::move(s));
            target_ = std::move(file);
        } else {
            auto cb = std::make_unique<CallbackTarget>(settings_.on_bytes);
            // target_ owns the object; this plain pointer only keeps its concrete type reachable
            // for set_bytes_callback().
            callback_target_ = cb.get();
            target_ = std::move(cb);
        }
        core_ = plan_.container == "wav" ? make_wav_core() : make_ffmpeg_core();
        converter_ = std::make_unique<InputConverter>();
        EncodeStatus s = core_->start(plan_, *target_, settings_.file_path);
        if (s.ok()) s = converter_->configure(format, PcmFormat{plan_.sample_rate, plan_.channels});
        if (!s.ok()) {
            target_->abort();
            return fail(std::move(s));
        }
        // Called once start() has put out the container's header, so the target can tell the
        // header's bytes from the sound that follows.
        target_->header_written();
    } catch (...) {
        log_procedure_error("encoder_open");
        if (target_) target_->abort();
        return fail(EncodeStatus::failure(encode_error::unknown, "the encoder could not be started"));
    }

    source_ = first_source_ = format;
    paused_.store(settings_.start_paused);
    if (settings_.queued) {
        const double seconds = std::clamp(settings_.queue_seconds, 0.1, 60.0);
        std::size_t samples = static_cast<std::size_t>(std::ceil(seconds * format.sample_rate)) *
                              static_cast<std::size_t>(format.channels);
        // Rounds up to whole granules. At 48000 Hz stereo and 4 seconds, 384000 samples become 458
        // granules, or 384720 samples.
        samples = (samples + ring_granule - 1) / ring_granule * ring_granule;
        ring_.assign(samples, 0.0f);
        ring_channels_ = static_cast<std::size_t>(format.channels);
        worker_ = std::thread([this] { worker_main(); });
    }
    // Set last, so write() refuses blocks until the converter, the ring and the worker are in
    // place.
    opened_ = true;
    return true;
}

// Called by the producer, which owns write_pos_ and can read it relaxed. The acquire load of
// read_pos_ pairs with the worker's release store, so room counts as free only after the worker
// has finished reading it.
std::size_t Encoder::ring_free() const {
    return ring_.size() - static_cast<std::size_t>(write_pos_.load(std::memory_order_relaxed) -
                                                   read_pos_.load(std::memory_order_acquire));
}

bool Encoder::write(const float* interleaved, std::size_t frames) {
    if (!opened_ || closed_ || failed_.load(std::memory_order_relaxed)) return false;
    // Returns true so that the producer does not take a pause for a failure.
    if (paused_.load(std::memory_order_relaxed)) return true;  // a paused encoder drops what it is fed
    if (frames == 0) return true;
    input_frames_.fetch_add(frames, std::memory_order_relaxed);

    if (!settings_.queued) {
        EncodeStatus s;
        try {
            s = encode_block(interleaved, frames);
        } catch (...) {
            log_procedure_error("encoder_write");
            s = EncodeStatus::failure(encode_error::unknown, "encoding failed");
        }
        return s.ok() ? true : fail(std::move(s));
    }

    const std::size_t cap = ring_.size();
    std::size_t left = frames * ring_channels_;
    const float* src = interleaved;
    while (left > 0) {
        // The signal is read before the failure flag and the free room. If the worker frees room
        // or fails after those checks, the value has changed and wait() returns at once, so no
        // wake-up is lost.
        const std::uint32_t signal = space_signal_.load(std::memory_order_acquire);
        if (failed_.load(std::memory_order_relaxed)) return false;
        const std::size_t free = ring_free();
        if (free == 0) {
            space_signal_.wait(signal, std::memory_order_acquire);
            continue;
        }
        const std::uint64_t w = write_pos_.load(std::memory_order_relaxed);
        const std::size_t at = static_cast<std::size_t>(w % cap);
        // A piece stops at the end of the ring. With 20 samples left before the end, a block of
        // 100 goes in as 20 and then 80 from the start.
        const std::size_t n = std::min({left, free, cap - at});
        std::memcpy(ring_.data() + at, src, n * sizeof(float));
        write_pos_.store(w + n, std::memory_order_release);
        data_signal_.fetch_add(1, std::memory_order_release);
        data_signal_.notify_one();
        src += n;
        left -= n;
    }
    return true;
}

// The converted samples lie in the converter's own buffer until its next call, so they are encoded
// right away. A resampler may take a short block and give nothing yet, which counts as success.
EncodeStatus Encoder::encode_block(const float* samples, std::size_t frames) {
    if (converter_->active()) {
        const float* out = nullptr;
        std::size_t n = 0;
        EncodeStatus s = converter_->convert(samples, frames, out, n);
        if (!s.ok() || n == 0) return s;
        return core_->encode(out, n);
    }
    return core_->encode(samples, frames);
}

void Encoder::worker_main() {
    guarded("encoder_worker", [&] {
        const std::size_t cap = ring_.size();
        const std::size_t ch = ring_channels_;
        for (;;) {
            // Read before the positions and closing_, for the same reason as in write(): data or a
            // close request that arrives after the checks changes the value and the wait below
            // ends at once.
            const std::uint32_t signal = data_signal_.load(std::memory_order_acquire);
            const std::uint64_t r = read_pos_.load(std::memory_order_relaxed);
            const std::uint64_t w = write_pos_.load(std::memory_order_acquire);
            // Tested before the empty check, so a discard leaves queued sound unencoded, while
            // closing_ counts only once the ring is empty.
            if (discarding_.load(std::memory_order_acquire)) return;
            if (r == w) {
                if (closing_.load(std::memory_order_acquire)) return;
                data_signal_.wait(signal, std::memory_order_acquire);
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(r % cap);
            const std::size_t n =
                std::min({static_cast<std::size_t>(w - r), cap - at, worker_chunk_frames * ch});
            EncodeStatus s = encode_block(ring_.data() + at, n / ch);
            if (!s.ok()) {
                fail(std::move(s));
                return;
            }
            // The block was encoded in place, so its room is released only now; earlier, the
            // producer could overwrite samples still being read.
            read_pos_.store(r + n, std::memory_order_release);
            space_signal_.fetch_add(1, std::memory_order_release);
            space_signal_.notify_one();
        }
    });
    if (!failed_.load() && !closing_.load()) {
        // The worker ended on an exception (logged by guarded).
        fail(EncodeStatus::failure(encode_error::unknown, "the encoding worker stopped"));
    }
}

// Lets the worker encode everything queued, then joins it. Without a running worker it does
// nothing, so repeated calls and unqueued encoders are fine.
void Encoder::wait_until_drained() {
    if (!worker_.joinable()) return;
    closing_.store(true, std::memory_order_release);
    data_signal_.fetch_add(1, std::memory_order_release);
    data_signal_.notify_one();
    worker_.join();
}

void Encoder::discard() {
    if (closed_) return;
    discarding_.store(true);
    // A producer waiting for room gives up, the worker stops at its next block.
    failed_.store(true);
    space_signal_.fetch_add(1);
    space_signal_.notify_all();
    wait_until_drained();
    closed_ = true;
    close_result_ = false;
    if (target_) target_->abort();
    core_.reset();
}

bool Encoder::close() {
    if (closed_) return close_result_;
    // An encoder that was never opened has nothing to finish: the result is true unless an open()
    // failed.
    if (!opened_) {
        closed_ = true;
        close_result_ = !failed_.load();
        return close_result_;
    }
    if (settings_.queued) wait_until_drained();
    closed_ = true;
    if (!failed_.load()) {
        try {
            const float* out = nullptr;
            std::size_t n = 0;
            // The order matters: the resampler's tail goes to the codec, finish() flushes the
            // codec and ends the container, and only then does commit() make the output final. A
            // failure at any step skips the rest and leads to abort() below.
            EncodeStatus s = converter_->drain(out, n);
            if (s.ok() && n) s = core_->encode(out, n);
            if (s.ok()) s = core_->finish();
            if (s.ok()) s = target_->commit();
            if (!s.ok()) fail(std::move(s));
        } catch (...) {
            log_procedure_error("encoder_close");
            fail(EncodeStatus::failure(encode_error::unknown, "finishing the output failed"));
        }
    }
    if (failed_.load()) target_->abort();
    core_.reset();
    close_result_ = !failed_.load();
    return close_result_;
}

}  // namespace vorna
