// The audio pipe from a video player: a FIFO that mpv writes raw PCM into (ao=pcm, no header,
// s16le stereo 48 kHz) and a reader thread (AudioPipeIn) that hands what arrives to the program (a
// push stream of the audio kit).
//
// The FIFO lies in a private folder made for it (mode 0700, under the temporary folder), named after
// the push stream's handle as a decimal number without sign, so that no other user can feed it or
// read it. The reader polls the FIFO and a wake-up descriptor: cancel() (the push stream's free sync)
// ends it at once, also while no writer has opened the FIFO or while the writer is paused; a writer
// that closes its end (or dies) ends it too. Reads are of 4,096 bytes at most; when the push stream
// refuses bytes because its limit is reached, the reader waits for room (in steps of 5 ms) and
// offers the same bytes again, so that nothing is dropped and mpv is held back by the full FIFO. At
// the end, whichever way it comes, the FIFO and its folder are removed and `ended` runs (it frees
// the push stream) on the reader's thread.
//
// Threading contract: start(), the destructor and the accessors run on the owner's thread; cancel()
// may be called from any thread (the kit's relay thread), also after the reader ended. The push and
// ended procedures run on the reader's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace vorna::video {

// How a push went: taken, no room yet (offer again), or the stream is gone (stop).
enum class PushResult { taken, full, gone };

struct AudioPipeProcs {
    std::function<PushResult(const std::uint8_t* data, std::size_t bytes)> push;
    std::function<void()> ended;
};

// The FIFO's name for a push stream's handle: its absolute value as a decimal number.
std::string audio_pipe_name(std::int32_t handle);

class AudioPipe {
public:
    static constexpr std::size_t kReadBytes = 4096;

    AudioPipe();
    ~AudioPipe();  // cancels and waits for the reader
    AudioPipe(const AudioPipe&) = delete;
    AudioPipe& operator=(const AudioPipe&) = delete;

    // Makes the folder and the FIFO for the handle; false (logged "Error on CreateNamedPipe ...")
    // when that fails, and nothing runs.
    bool create(std::int32_t handle);
    // The FIFO's path, for "ao-pcm-file".
    const std::string& path() const { return path_; }
    // Starts the reader.
    void start(AudioPipeProcs procs);
    // Ends the reader (idempotent, any thread).
    void cancel();
    bool finished() const { return finished_.load(); }
    std::uint64_t bytes_read() const { return bytes_.load(); }
    // Times the push stream refused bytes for lack of room.
    std::uint64_t full_waits() const { return full_waits_.load(); }

private:
    void run(AudioPipeProcs procs);
    void remove_files();

    std::int32_t handle_ = 0;
    std::string folder_, path_;
    int wake_fd_ = -1;
    std::thread thread_;
    std::atomic<bool> cancelled_{false}, finished_{false};
    std::atomic<std::uint64_t> bytes_{0}, full_waits_{0};
};

}  // namespace vorna::video
