// The waveform renderer: still pictures of a file or of a decoding channel, and a scrolling real-time
// picture of what a channel plays, handed to a frame callback. It stands in for the Windows waveform
// kit, keeping its two calls and its option record (by meaning; the byte layout belonged to that kit).
//
//     WaveformRenderer renderer(&kit);
//     WaveformOptions o = still_picture_options(path, 472, 230, colour, start, frames, channel);
//     if (int error = renderer.create_picture(o, callback)) ... // "Error " + error
//
// Threading contract
// - create_picture, create_real_time, stop_real_time and the destructor may be called on any thread
//   (the program calls them on the user-interface thread); they never wait for decoding.
// - Still pictures are made one after the other on the renderer's worker thread; the real-time
//   picture on a thread of its own. The frame callback runs on those threads: it is called after every
//   decoded block with no picture (so the caller can stop a generation that is no longer wanted) and
//   once with the finished picture (or with an error code); returning false stops the generation at
//   once. It must not touch widgets: it posts.
// - The summary of the last file (for zooms without decoding again) belongs to the worker thread.
//   It holds at most kSummaryBytes bytes (16 MiB): 256 frames a block (about 6 ms at 44.1 kHz), a
//   coarser block for files longer than about 6.6 hours at 44.1 kHz.
// - The real-time thread only reads its channel with the kit's channel_get_data (a push stream that the
//   caller feeds from the mixing thread without blocking it) and never waits for the mixing thread.
#pragma once

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/audio_kit.h"
#include "platform/waveform/peaks.h"

namespace vorna::waveform {

// Error codes of a generation (the callers show "Error " + code).
namespace waveform_error {
inline constexpr int size = 1;       // width or height below 1, or above the limits
inline constexpr int no_source = 2;  // neither a file nor a channel
inline constexpr int open = 3;       // the file cannot be opened or holds no audio
inline constexpr int empty = 4;      // the source decodes to nothing in the range
inline constexpr int decode = 5;     // decoding failed before any data came
}  // namespace waveform_error

inline constexpr int kMaxWidth = 16384;
inline constexpr int kMaxHeight = 4096;
inline constexpr std::size_t kSummaryBytes = std::size_t{16} << 20;
inline constexpr int kSummaryBlock = 256;

// 0xAARRGGBB, as QRgb.
using Rgba = QRgb;

// The option record of a generation. Offsets of the Windows kit's 140-byte record in brackets; its
// constants (+52 = 1, +60 = 2 for a file, +68 = 2, +72 = +96 = 1.0, +100 = twice the width,
// +104 = -1 for a picture) have no counterpart here.
struct WaveformOptions {
    std::string file;              // [0] file source: a local path (UTF-8); "" for a channel source
    audio::Handle channel = 0;     // [4] channel source (a decoding channel, read to its end) or, for
                                   //     the real-time picture, the push stream it reads
    int width = 0;                 // [12] pixels
    int height = 0;                // [16]
    Rgba colour = 0;               // [20] the waveform
    Rgba dark_colour = 0;          // [24] each part of the colour less 40 (the centre line)
    Rgba back_colour = 0;          // [28] (60, 50, 60)
    Rgba line_colour = 0;          // [44] white
    std::int64_t start_frame = 0;  // [80] first frame of the view (file source)
    std::int64_t frames = 0;       // [88] frames of the view; real-time: the frames shown (10 s)
    std::int64_t user = 0;         // [132] handed back with every frame (the program's channel)
};

// The record of a still picture (generaonda): a file source when file is given, else the channel;
// colour is the program's 32-bit waveform colour (COLORREF: red in the low byte).
WaveformOptions still_picture_options(const std::string& file, audio::Handle channel, int width, int height,
                                      std::uint32_t colour, std::int64_t start_frame, std::int64_t frames,
                                      std::int64_t user);
// The record of the real-time picture (generaondrealtime) of a push stream at `rate` Hz.
WaveformOptions real_time_options(audio::Handle push, int width, int height, std::uint32_t colour, int rate,
                                  std::int64_t user);

struct WaveformFrame {
    std::int64_t user = 0;
    QImage picture;  // null: a progress call after a block
    int error = 0;   // non-zero: the generation failed and ends (no picture follows)
};
// Called for every block and frame; false stops the generation.
using FrameCallback = std::function<bool(WaveformFrame& frame)>;

// The one interface the programs draw waveforms through.
class WaveformKit {
public:
    virtual ~WaveformKit() = default;
    // SampleDisplay_CreatePictureHandle: 0 when the drawing started, else an error code (nothing is
    // called back then).
    virtual int create_picture(const WaveformOptions& options, FrameCallback callback) = 0;
    // SampleDisplay_CreateRealTime: replaces a real-time picture that runs. 0 or an error code.
    virtual int create_real_time(const WaveformOptions& options, FrameCallback callback) = 0;
    // Ends the real-time picture (also ended by its callback answering false or its channel going).
    virtual void stop_real_time() = 0;
};

class WaveformRenderer final : public WaveformKit {
public:
    // kit: for channel sources and the real-time picture (nullptr: files only).
    explicit WaveformRenderer(audio::AudioKit* kit = nullptr);
    ~WaveformRenderer() override;
    WaveformRenderer(const WaveformRenderer&) = delete;
    WaveformRenderer& operator=(const WaveformRenderer&) = delete;

    int create_picture(const WaveformOptions& options, FrameCallback callback) override;
    int create_real_time(const WaveformOptions& options, FrameCallback callback) override;
    void stop_real_time() override;

    // Milliseconds between real-time frames (50; tests may change it before starting one).
    void set_real_time_interval_ms(int ms) { real_time_ms_ = ms; }
    // Waits until the queued still pictures are done (tests, benchmarks).
    void wait_idle();
    // Bytes of the file summary now kept (worker thread's figure, for tests).
    std::size_t summary_bytes() const { return summary_bytes_.load(); }

private:
    struct Job {
        WaveformOptions options;
        FrameCallback callback;
    };
    struct Summary;

    void worker();
    void draw(Job& job);
    void draw_file(Job& job);
    void draw_channel(Job& job);
    void real_time(Job job, std::shared_ptr<std::atomic<bool>> stop);

    audio::AudioKit* kit_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool ending_ = false;
    std::unique_ptr<Summary> summary_;  // worker thread only
    std::atomic<std::size_t> summary_bytes_{0};
    std::thread worker_;

    std::mutex real_time_mutex_;
    std::thread real_time_thread_;
    std::shared_ptr<std::atomic<bool>> real_time_stop_;
    std::condition_variable real_time_wake_;
    int real_time_ms_ = 50;
};

}  // namespace vorna::waveform
