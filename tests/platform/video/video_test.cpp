// The video players on libmpv (real libmpv on lavfi sources, no files, no network) and the audio pipe
// (a writer of known PCM, a writer that dies, a reader cancelled while it waits).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/video/audio_pipe.h"
#include "platform/video/mpv_players.h"

namespace vorna::video {
namespace {

using namespace std::chrono_literals;

// The fixed texts and tables around mpv are checked without creating a player.
TEST(MpvTexts, SecondsReasonsTracksAndOptions) {
    EXPECT_EQ(mpv_seconds_text(5), "5.00");
    EXPECT_EQ(mpv_seconds_text(30.004), "30.00");
    // 0.125 is exact in binary, so it is a true tie at two decimals and goes to the even digit,
    // 0.12.
    EXPECT_EQ(mpv_seconds_text(0.125), "0.12");
    // Codes 1 and 6 have no name here and must give an empty text, not a neighbour's name.
    const std::pair<int, const char*> reasons[] = {{0, "EOF"},   {1, ""},         {2, "STOP"}, {3, "QUIT"},
                                                   {4, "ERROR"}, {5, "REDIRECT"}, {6, ""}};
    for (const auto& [r, t] : reasons) EXPECT_EQ(mpv_end_reason_text(r), t) << r;
    EXPECT_TRUE(track_list_has_video(R"([{"id":1,"type":"video"}])"));
    // The check looks for the exact text without a blank after the colon, so the spaced form is
    // not recognised.
    EXPECT_FALSE(track_list_has_video(R"([{"id":1,"type": "video"},{"type":"audio"}])"));
    // No value means that the option is to be left out here. A Windows decoder name is replaced by
    // "auto-safe", while a plain "no" passes through.
    EXPECT_FALSE(platform_option("gpu-context", "d3d11").has_value());
    EXPECT_EQ(platform_option("hwdec", "d3d11va")->second, "auto-safe");
    EXPECT_EQ(platform_option("hwdec", "no")->second, "no");
    // What runs code, opens servers, writes files, weakens certificate checks or passes raw options
    // is refused; tuning the decoding, network and picture is allowed.
    for (const char* refused :
         {"script", "scripts", "input-ipc-server", "stream-record", "dump-stats", "log-file", "ao-pcm-file",
          "include", "config-dir", "tls-verify", "tls-ca-file", "ytdl", "ytdl-raw-options", "script-opts",
          "load-scripts", "demuxer-lavf-o", "stream-lavf-o", "vd-lavc-o"})
        EXPECT_FALSE(outside_option_allowed(refused)) << refused;
    for (const char* allowed : {"aid", "hwdec", "cache-secs", "user-agent", "http-header-fields",
                                "demuxer-lavf-format", "network-timeout", "video-rotate"})
        EXPECT_TRUE(outside_option_allowed(allowed)) << allowed;
}

// Waits on the player's wake-ups (no polling) until `done` says so or the time is up.
class WakeWait {
public:
    // Counted under the lock, so a wake-up that arrives before the wait begins is remembered and
    // not lost.
    void wake() {
        std::lock_guard lock(m_);
        ++wakes_;
        cv_.notify_all();
    }
    // done() runs without the lock: mpv may call the wake-up from inside its own calls.
    template <class F>
    bool until(F&& done, std::chrono::milliseconds limit) {
        // One deadline for the whole wait: wake-ups that do not satisfy done() do not extend it.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(m_);
            // False means that the time ran out with no wake-up pending. The condition is then
            // asked one last time, after unlocking, as done() must run without the lock.
            if (!cv_.wait_until(lock, end, [&] { return wakes_ > 0; })) {
                lock.unlock();
                return done();
            }
            // Cleared under the lock before done() runs again. A wake-up during that call raises
            // the count, and the next wait returns at once.
            wakes_ = 0;
        }
        return true;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int wakes_ = 0;
};

// A player made with the given options, whose events are awaited on its wake-ups.
class PlayerTest : public ::testing::Test {
protected:
    MpvPlayers players;
    std::int32_t p = 0;
    WakeWait waits;

    void open(const std::vector<std::pair<std::string, std::string>>& options) {
        p = players.create();
        ASSERT_NE(p, 0);
        for (const auto& [n, v] : options) ASSERT_TRUE(players.set_string(p, n, v)) << n;
        ASSERT_TRUE(players.initialize(p));
        // Events queued before this point are not missed, because until() asks done() once before
        // it first waits.
        players.set_wakeup(p, [this] { waits.wake(); });
    }
    bool wait_for(const std::function<bool(const PlayerEvent&)>& match) {
        bool seen = false;
        return waits.until(
            [&] {
                // The loop does not stop at a match, since taken events are gone from the queue
                // and a matcher that gathers values should see the whole batch.
                for (const PlayerEvent& e : players.take_events(p, 10))
                    if (match(e)) seen = true;
                return seen;
            },
            20s);
    }
    // 21 is libmpv's playback-restart event, sent when playback begins after a load or seek.
    static bool restarted(const PlayerEvent& e) { return e.id == 21; }
};

TEST_F(PlayerTest, LavfiVideoStartsReportsTracksAndIsDestroyed) {
    ASSERT_TRUE(players.init_libmpv());
    // Null outputs need neither a display nor a sound device.
    open({{"config", "no"},
          {"vo", "null"},
          {"ao", "null"},
          {"pause", "no"},
          {"audio-fallback-to-null", "yes"},
          {"keep-open", "always"}});
    EXPECT_FALSE(players.set_string(p, "no-such-option", "1"));  // logged, the caller goes on
    ASSERT_TRUE(players.command(p, {"loadfile", "av://lavfi:testsrc=d=5:s=160x120:r=25"}));
    // loadfile returns before the file is open, so tracks and size can be read only once playback
    // has started.
    ASSERT_TRUE(wait_for(restarted));
    EXPECT_TRUE(players.has_video_track(p));
    EXPECT_EQ(players.get_text(p, "width"), "160");
    EXPECT_EQ(players.get_text(p, "height"), "120");
    EXPECT_TRUE(players.get_double(p, "time-pos").has_value());
    EXPECT_FALSE(players.command(p, {"no-such-command"}));
    // From here on the number is unknown: a text query gives an empty string and another destroy
    // has no effect.
    players.terminate_destroy(p);
    EXPECT_FALSE(players.exists(p));
    EXPECT_EQ(players.get_text(p, "width"), "");
    players.terminate_destroy(p);  // a second time: ignored
    players.terminate_destroy(0);
}

TEST_F(PlayerTest, AnAudioOnlySourceHasNoVideoTrackAndABadUrlEndsWithAnError) {
    open({{"config", "no"}, {"vo", "null"}, {"ao", "null"}});
    players.command(p, {"loadfile", "av://lavfi:sine=d=3"});
    ASSERT_TRUE(wait_for(restarted));
    EXPECT_FALSE(players.has_video_track(p));
    players.command(p, {"loadfile", "nosuchscheme://nothing/here"});
    // 0 is a real reason (EOF), so -1 stands for none seen yet.
    int reason = -1;
    ASSERT_TRUE(wait_for([&](const PlayerEvent& e) {
        if (e.id == 7 && e.reason != 2) reason = e.reason;  // the sine's own end is a stop
        return reason >= 0;
    }));
    EXPECT_EQ(mpv_end_reason_text(reason), "ERROR");
}

TEST_F(PlayerTest, TheTestPictureReachesTheImageOutput) {
    const std::filesystem::path dir = std::filesystem::path(VORNA_TEST_OUTPUT_DIR) / "frames";
    // Pictures left from an earlier run would satisfy the check below even if this player wrote
    // none.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    open({{"config", "no"},
          {"vo", "image"},
          {"vo-image-format", "png"},
          {"vo-image-outdir", dir.string()},
          {"ao", "null"},
          {"frames", "3"}});
    players.command(p, {"loadfile", "av://lavfi:testsrc=d=2:s=64x48:r=25"});
    // 7 is libmpv's end-file event. The limit of three frames brings it before the two-second
    // source runs out.
    ASSERT_TRUE(wait_for([](const PlayerEvent& e) { return e.id == 7; }));
    players.terminate_destroy(p);
    std::vector<std::filesystem::path> frames;
    for (const auto& f : std::filesystem::directory_iterator(dir)) frames.push_back(f.path());
    ASSERT_FALSE(frames.empty());
    // A PNG of the picture's size: the width and height of its IHDR chunk.
    std::ifstream in(frames.front(), std::ios::binary);
    // A PNG starts with 8 signature bytes, then the length and name of the first chunk at 4 bytes
    // apiece. Width is therefore at 16 to 19 and height at 20 to 23, highest byte first.
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 64);
    EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 48);
}

// A push target that records what it is given and may refuse for lack of room a few times.
struct Target {
    std::mutex m;
    std::vector<std::uint8_t> got;
    int refuse = 0;
    bool gone = false;
    bool ended = false;
    // The functions hold a pointer to this target, so it must live until the reader has ended. The
    // tests wait for finished() before they leave.
    AudioPipeProcs procs() {
        return {[this](const std::uint8_t* d, std::size_t n) {
                    std::lock_guard lock(m);
                    if (gone) return PushResult::gone;
                    // Refused bytes are not recorded. The received data can match only if the pipe
                    // offers the same bytes again.
                    if (refuse > 0) {
                        --refuse;
                        return PushResult::full;
                    }
                    got.insert(got.end(), d, d + n);
                    return PushResult::taken;
                },
                [this] {
                    std::lock_guard lock(m);
                    ended = true;
                }};
    }
};

TEST(AudioPipe, KnownPcmArrivesUnchangedAndTheWriterClosingEndsIt) {
    // The name is the number without its sign. 0x80000001 is -2147483647 as a signed value, which
    // gives 2147483647.
    EXPECT_EQ(audio_pipe_name(-5), "5");
    EXPECT_EQ(audio_pipe_name(static_cast<std::int32_t>(0x80000001u)), "2147483647");
    AudioPipe pipe;
    ASSERT_TRUE(pipe.create(-1234));
    EXPECT_EQ(std::filesystem::path(pipe.path()).filename(), "1234");
    // The folder around the pipe must be open to its owner alone, with no rights for group or
    // others.
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(pipe.path()).parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    Target t;
    t.refuse = 3;
    pipe.start(t.procs());
    // One second of 48 kHz stereo s16, a known pattern.
    std::vector<std::uint8_t> pcm(48000 * 4);
    // i * 31 alone repeats after 256 bytes. Mixing in i >> 8 changes the pattern from block to
    // block, so a lost or swapped block shows up.
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 8));
    std::thread writer([&] {
        const int fd = ::open(pipe.path().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // A write may take fewer bytes than offered, so the offset moves by what was accepted. If
        // all are taken, 192000 bytes need 19 writes of 10000 and one of 2000.
        for (std::size_t off = 0; off < pcm.size();) {
            const ssize_t n = ::write(fd, pcm.data() + off, std::min<std::size_t>(10000, pcm.size() - off));
            ASSERT_GT(n, 0);
            off += static_cast<std::size_t>(n);
        }
        ::close(fd);  // the writer ends
    });
    writer.join();
    // Copied before the end is awaited, so the checks below do not depend on what path() returns
    // afterwards.
    const std::string path = pipe.path();
    // Waits up to five seconds, 500 steps of 10 ms, for the reader to drain the pipe and end.
    for (int i = 0; i < 500 && !pipe.finished(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(pipe.finished());
    std::lock_guard lock(t.m);
    EXPECT_EQ(t.got, pcm);
    EXPECT_TRUE(t.ended);
    // Each of the three refusals set above must have led to a wait.
    EXPECT_GE(pipe.full_waits(), 3u);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
}

TEST(AudioPipe, CancelEndsAReaderThatWaitsForAWriterOrForData) {
    // The first round has no writer at all. In the second a writer sends 8 bytes and stays open,
    // so the reader sees no end of data and cancel() must release it.
    for (const bool with_writer : {false, true}) {
        AudioPipe pipe;
        ASSERT_TRUE(pipe.create(77));
        Target t;
        pipe.start(t.procs());
        int fd = -1;
        if (with_writer) {
            fd = ::open(pipe.path().c_str(), O_WRONLY);  // a paused player: open, nothing written
            ASSERT_GE(fd, 0);
            const std::uint8_t some[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            ASSERT_EQ(::write(fd, some, sizeof some), 8);
        }
        // Gives the reader time to reach its wait. It must not have ended by itself before the
        // cancel.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(pipe.finished());
        pipe.cancel();
        for (int i = 0; i < 300 && !pipe.finished(); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(pipe.finished()) << with_writer;
        EXPECT_TRUE(t.ended);
        // Closed after the checks, so the end seen above came from the cancel and not from the
        // writer leaving.
        if (fd >= 0) ::close(fd);
        pipe.cancel();  // again, after the end: nothing happens
    }
}

TEST(AudioPipe, AStreamThatIsGoneEndsTheReader) {
    AudioPipe pipe;
    ASSERT_TRUE(pipe.create(9));
    Target t;
    t.gone = true;
    pipe.start(t.procs());
    const int fd = ::open(pipe.path().c_str(), O_WRONLY);
    const std::uint8_t some[4] = {};
    // The first push answers that the stream is gone, and this must end the reader although the
    // writer is still open.
    ASSERT_EQ(::write(fd, some, 4), 4);
    for (int i = 0; i < 300 && !pipe.finished(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(pipe.finished());
    ::close(fd);
}

}  // namespace
}  // namespace vorna::video
