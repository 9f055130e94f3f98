// The video of elements on the real libmpv with headless output: a network video's player, its silent
// stream in the video clock mixer and its sound through the pipe (the sine's frequency measured in the
// samples the kit receives); a file element kept in step after a seek; freeing that ends the player
// and removes the FIFO; sources that cannot start. The A/V rules are checked on their numbers.
#include "remote/media/element_video.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "platform/text/fixed_field.h"
#include "remote/media/address_file.h"
#include "support/loopback_http.h"
#include "support/queued_sink.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using audio::Handle;

void write_wav(const std::string& path);

// Runs the event loop until done() or the time is up (a test's own loop; the program never spins).
template <class F>
bool run_until(F&& done, int ms) {
    // The condition is tested once before the loop, every 10 ms inside it and once more for the
    // result, so done() may run many times and must not change what it tests. A condition that
    // comes true just as the limit fires still counts as met.
    QEventLoop loop;
    QTimer check, limit;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(10);
    limit.start(ms);
    if (!done()) loop.exec();
    return done();
}

// The static-video folder and the tag trailers its companions carry.
struct FakeCompanions final : CompanionFiles {
    // Tests give the folder with a trailing "/", and both folder questions get this same answer.
    std::string folder;
    // By default no file has a trailer. A test that needs cue points replaces this function and
    // can also note which path was read.
    std::function<bool(const std::string&, tag_trailer&)> read = [](const std::string&, tag_trailer&) {
        return false;
    };
    std::string static_video_folder() const override { return folder; }
    std::string companion_folder(const playout_element&) const override { return folder; }
    int companion_video_position() const override { return -1; }
    bool read_tag_trailer(const std::string& path, tag_trailer& tag) override { return read(path, tag); }
};

// The song archive as the video tells it of a song's video mark.
struct FakeSongs final : SongRecordEdits {
    // Keeps the calls in order, so that comparing the whole list also shows that there was no
    // second call.
    std::vector<std::pair<std::int32_t, bool>> told;
    bool set_song_video_mark(std::int32_t index, bool has_video) override {
        told.emplace_back(index, has_video);
        return true;
    }
    bool forget_song(const std::string&) override { return false; }
    bool forget_song_at(std::int32_t) override { return false; }
    void clear_song_video_mark(const std::string&) override {}
    void mark_announcement_requested(std::int32_t) override {}
    bool edit_song(std::int32_t, const std::function<void(song_record&)>&) override { return false; }
    bool song_saved(std::int32_t) override { return false; }
    void send_song_record(std::int32_t) override {}
};

// The fixture owns everything ElementVideo works with: kit, players, tables, texts, ports and the
// user agent text. The video is built last and taken down first, because it is handed references
// and pointers to the others.
class ElementVideoTest : public ::testing::Test {
protected:
    FakeCompanions companions;
    FakeSongs songs;
    std::string user_agent;
    // Leads each delivered wakeup back into the video with the message's wparam. The lambda looks
    // at the video member only when a message arrives, so the sink can exist before SetUp has made
    // the video.
    test::QueuedSink wakeups{
        [this](const AppMessage& m) { video->mpvcodaeventi(static_cast<std::uint32_t>(m.wparam)); }};
    std::unique_ptr<audio::AudioKit> kit;
    video::MpvPlayers players;
    MediaTables media;
    LanguageTexts texts;
    std::unique_ptr<ElementVideo> video;
    Handle output = 0;  // the mixer that plays element sound on the no-sound device

    void SetUp() override {
        kit = std::make_unique<audio::AudioKit>(audio::KitOptions{audio::NullClock::real_time});
        ASSERT_TRUE(kit->init(0, 48000));
        ElementVideoPorts p;
        p.wakeups = &wakeups;
        p.songs = &songs;
        p.companions = &companions;
        ElementVideoSettings s;
        // A pointer is passed, so a test can still fill in the text after SetUp.
        s.user_agent = &user_agent;
        s.stream_prefixes = {"av://"};
        // Without a window and without a sound card mpv must still run: "vo" null discards the
        // pictures, and the audio fallback takes the null output when no device opens.
        s.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
        video = std::make_unique<ElementVideo>(*kit, players, media, texts, p, std::move(s));
        ASSERT_NE(video->start_video_clock(), 0u);
        // A nonstop mixer goes on without sources, so it can be started here and given an
        // element's stream later in the test.
        output = kit->mixer_create(48000, 2, audio::mixer_nonstop);
        kit->channel_play(output, false);
    }
    void TearDown() override {
        // The video was built on *kit and goes first, while the kit it uses still exists.
        video.reset();
        kit.reset();
    }
};

// Zero crossings per second of the left channel: the frequency of a sine.
double frequency_of(const std::vector<float>& stereo, int rate) {
    // The samples are interleaved, left then right, so steps of two stay on the left channel. A
    // change of sign between neighbours is one crossing.
    int crossings = 0;
    for (std::size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++crossings;
    // A sine crosses zero twice per period. For 192000 floats at 48000 Hz there are 96000 frames,
    // which is 2 s; 4000 crossings then give 4000 / 2 / 2 = 1000 Hz. Empty input would give NaN.
    return crossings / 2.0 / (static_cast<double>(stereo.size() / 2) / rate);
}

TEST_F(ElementVideoTest, ANetworkVideoPlaysItsPictureOnTheClockAndItsSoundThroughThePipe) {
    playout_element e{};
    e.kind = element_kind::stream;
    bool answered = false, playing = false;
    // One source with two outputs: a 160x120 test picture at 25 frames per second and a 1000 Hz
    // tone. The size and the frequency are what the checks below look for. The element brings no
    // stream of its own here.
    video->MPVPlayerInit(e, "av://lavfi:testsrc=s=160x120:r=25[out0];sine=f=1000:sample_rate=48000[out1]", -1,
                         [&](bool p) {
                             answered = true;
                             playing = p;
                         });
    ASSERT_NE(e.stream, 0u);  // the push stream the pipe fills
    ASSERT_NE(e.mixer_channel, 0u);
    EXPECT_EQ(video->user_data(e.mixer_channel).mark, kVideoStreamMark);
    EXPECT_EQ(video->pipes_running(), 1u);
    // The element's sound is taken by a mixer on the no-sound device, as the engine's cards do.
    std::vector<float> heard(48000 * 2 * 3);
    // The count is stored only after the samples are copied, so when the test reads the full count
    // the whole buffer may be read too.
    std::atomic<std::size_t> filled{0};
    kit->channel_set_dsp(
        e.stream,
        [&](audio::DspHandle, Handle, float* samples, int frames, int channels) {
            // The buffer has its full size from the start, 3 s of stereo or 288000 floats, and
            // never grows. The last block is cut to the room left; after that n is 0 and nothing
            // more is written.
            const std::size_t at = filled.load();
            const std::size_t n =
                std::min<std::size_t>(static_cast<std::size_t>(frames * channels), heard.size() - at);
            std::copy(samples, samples + n, heard.begin() + static_cast<std::ptrdiff_t>(at));
            filled.store(at + n);
            return true;
        },
        0);
    ASSERT_TRUE(kit->mixer_add_channel(output, e.stream, 0));
    video->MPVComandoPlay(e, true);
    ASSERT_TRUE(run_until([&] { return answered; }, 20000));
    EXPECT_TRUE(playing);
    EXPECT_EQ(kit->mixer_channel_get_mixer(e.mixer_channel), video->video_clock());
    EXPECT_EQ(e.video_width, 160);
    EXPECT_EQ(e.video_height, 120);
    EXPECT_EQ(e.channel_type, kVideoChannelType);
    EXPECT_NE(e.player_index, 0u);
    ASSERT_TRUE(run_until([&] { return filled.load() == heard.size(); }, 20000));
    // The first second may hold the start's silence; the last two carry the sine.
    const std::vector<float> tail(heard.begin() + 48000 * 2, heard.end());
    // Over the 2 s of the tail, 5 Hz either way allows about 20 crossings more or less out of
    // 4000.
    EXPECT_NEAR(frequency_of(tail, 48000), 1000.0, 5.0);
    // Freeing the sound ends the picture, the player and the pipe.
    const Handle v = e.mixer_channel;
    kit->channel_free(e.stream);
    // The end comes through the event loop, not within channel_free, so the test waits until
    // player and pipe are both gone.
    ASSERT_TRUE(run_until([&] { return players.count() == 0 && video->pipes_running() == 0; }, 10000));
    EXPECT_EQ(kit->channel_get_device(v), -1);
}

// A 20 s test picture clip (mpeg4 in mp4), made once; "" when ffmpeg cannot make it. Streamed: its
// index comes first, so that it plays from a server that cannot seek.
std::string test_clip(bool streamed = false) {
    const fs::path dir = fs::path(VORNA_TEST_OUTPUT_DIR) / "clip";
    fs::create_directories(dir);
    const std::string clip = (dir / (streamed ? "streamed.mp4" : "clip.mp4")).string();
    // A clip from an earlier run is used again, so changing the ffmpeg command has no effect until
    // the old file is deleted.
    if (!fs::exists(clip)) {
        // Made beside it and renamed: a run that stops half way leaves no half clip for the next.
        const std::string part = clip + "." + std::to_string(::getpid()) + ".part";
        // The format must be named with -f mp4, since ffmpeg cannot tell it from a name ending in
        // ".part". The clip lasts 20 s, the length the tests give their silent audio.
        const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=d=20:s=160x120:r=25 -c:v mpeg4 " +
                                std::string(streamed ? "-movflags +faststart " : "") + "-f mp4 '" + part +
                                "'";
        // A shell that finds no ffmpeg also returns non-zero, so a missing program and a failed
        // encode both end in "", on which the callers skip their test.
        if (std::system(cmd.c_str()) != 0) return {};
        fs::rename(part, clip);
    }
    return clip;
}

TEST_F(ElementVideoTest, AFileElementIsKeptInStepAfterASeekAndFreeingEndsThePlayer) {
    const std::string clip = test_clip();
    if (clip.empty()) GTEST_SKIP() << "ffmpeg cannot make the clip";
    playout_element e{};
    e.kind = element_kind::media_file;
    // The audio is as long as the clip on purpose. A file element whose audio outlasts its video
    // by 5 s is never moved, and then there would be no seek to see.
    e.stream = kit->stream_create_silent(48000, 2, audio::stream_decode, 20.0);
    ASSERT_NE(e.stream, 0u);
    bool answered = false, playing = false;
    video->MPVPlayerInit(e, clip, 0, [&](bool p) {
        answered = true;
        playing = p;
    });
    ASSERT_TRUE(run_until([&] { return answered; }, 20000));
    ASSERT_TRUE(playing);
    EXPECT_EQ(video->pipes_running(), 0u);  // the element's own sound: no pipe
    ASSERT_TRUE(kit->mixer_add_channel(output, e.stream, 0));
    video->MPVComandoPlay(e, true);
    const std::int32_t player = static_cast<std::int32_t>(e.player_index);
    // The operator moves the audio to 12 s: the video follows.
    kit->channel_set_position(e.stream, kit->channel_seconds_to_bytes(e.stream, 12.0));
    // The video may lag by up to 0.5 s without being corrected, so 12 - 0.5 = 11.5 s is the
    // earliest position that counts as having followed. While mpv has no time-pos the value is 0
    // and the wait goes on.
    ASSERT_TRUE(run_until([&] { return players.get_double(player, "time-pos").value_or(0) > 11.5; }, 5000));
    // The two positions are read one after the other while the sound may still be running, so they
    // are compared within a tolerance and not for equality.
    const double audio_at = kit->channel_bytes_to_seconds(e.stream, kit->channel_get_position(e.stream));
    const double video_at = players.get_double(player, "time-pos").value_or(0);
    EXPECT_LT(std::abs(audio_at - video_at), 0.5) << audio_at << " " << video_at;
    const Handle v = e.mixer_channel;
    kit->channel_free(e.stream);
    ASSERT_TRUE(run_until([&] { return players.count() == 0; }, 10000));
    EXPECT_EQ(kit->channel_get_device(v), -1);
}

TEST_F(ElementVideoTest, SourcesThatCannotStartAreFreedAndAnswered) {
    struct Case {
        const char* path;
        std::uint8_t kind;
    } cases[] = {
        {"nosuchscheme://nothing/here", element_kind::stream},  // libmpv cannot open it
        {"av://lavfi:sine=f=440", element_kind::media_file},    // no video track
    };
    for (const Case& c : cases) {
        playout_element e{};
        e.kind = c.kind;
        e.stream = kit->stream_create_silent(48000, 2, audio::stream_decode, 20.0);
        // Playing starts as true, so the false checked below can only come from the callback.
        bool answered = false, playing = true;
        video->MPVPlayerInit(e, c.path, 0, [&](bool p) {
            answered = true;
            playing = p;
        });
        ASSERT_TRUE(run_until([&] { return answered; }, 20000)) << c.path;
        EXPECT_FALSE(playing) << c.path;
        // The player has to be gone before the test frees the audio. That shows that the failed
        // start itself ends the player, not the freeing of the element's stream.
        ASSERT_TRUE(run_until([&] { return players.count() == 0; }, 10000)) << c.path;
        EXPECT_EQ(video->starts_pending(), 0u);
        kit->channel_free(e.stream);
    }
}

TEST_F(ElementVideoTest, APlayerThatNeverReportsPlaybackEndsAtTheStartLimit) {
    // 300 ms replaces the usual limit, well inside the 5000 ms the test waits for its answer.
    video->settings().start_limit_ms = 300;
    playout_element e{};
    e.kind = element_kind::stream;
    e.stream = kit->stream_create_silent(48000, 2, audio::stream_decode, 20.0);
    bool answered = false, playing = true;
    // A FIFO nobody writes: mpv waits on it without ever reporting playback.
    const fs::path dir = fs::path(VORNA_TEST_OUTPUT_DIR) / "silent-fifo";
    fs::create_directories(dir);
    const std::string fifo = (dir / "never").string();
    // mkfifo fails when the name exists, so a FIFO left by a stopped run is removed first.
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    video->MPVPlayerInit(e, fifo, 0, [&](bool p) {
        answered = true;
        playing = p;
    });
    ASSERT_TRUE(run_until([&] { return answered; }, 5000));
    EXPECT_FALSE(playing);
    EXPECT_FALSE(video->video_plays(e));
    // Unlike a source that fails to open, this test does not expect the player to be gone once the
    // answer has come; it waits for that only after the stream is freed.
    kit->channel_free(e.stream);  // frees the video stream, which ends the player
    ASSERT_TRUE(run_until([&] { return players.count() == 0; }, 10000));
    fs::remove(fifo);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// These checks are on the arithmetic alone, without player or kit. The target is where the video
// should stand for a given audio position, and NaN means that it is not to be moved.
TEST(VideoSync, ToleranceAndTargets) {
    VideoSyncInputs in;
    in.kind = element_kind::song;
    in.duration = 200;
    in.audio_length = 200;
    in.position = 30.0;
    in.offset = 2;
    // With equal lengths the ends need no aligning, so the target is position plus offset: 30 + 2
    // = 32.
    const double target = video_sync_target(in);
    EXPECT_DOUBLE_EQ(target, 32.0);
    EXPECT_FALSE(video_needs_seek(target, 31.7));  // lags 300 ms: tolerated
    EXPECT_TRUE(video_needs_seek(target, 32.6));   // leads: always corrected
    EXPECT_TRUE(video_needs_seek(target, 31.4));   // lags 600 ms
    // The limit itself is still tolerated. 32.0 and 31.5 are exact in binary, so the difference is
    // exactly 0.5 and the comparison is not blurred by rounding.
    EXPECT_FALSE(video_needs_seek(target, 31.5));  // lags exactly 500 ms
    EXPECT_TRUE(video_needs_seek(target, 31.499));
    // A file element whose audio is 5 s longer than its video is never moved.
    VideoSyncInputs file = in;
    file.kind = element_kind::media_file;
    file.audio_length = 205;
    EXPECT_TRUE(std::isnan(video_sync_target(file)));
    // A song whose video is shorter: near the end both end together.
    VideoSyncInputs song = in;
    // At 190 s of 200 s the audio has 10 s left, so the video goes to 180 - 10 = 170. Position
    // plus offset would give 192, beyond the video's end.
    song.duration = 180;
    song.audio_length = 200;
    song.position = 190;
    EXPECT_DOUBLE_EQ(video_sync_target(song), 170.0);
    // Before the companion's first usable position nothing moves.
    VideoSyncInputs early = in;
    // Position 30 with offset 2 gives 32, which lies before the start at 40.
    early.video_start = 40;
    EXPECT_TRUE(std::isnan(video_sync_target(early)));
    // Only the part between "//" and the host is masked; port, path and query stay readable. An
    // "@" after the first slash of the path is no login, so the second address comes back
    // unchanged.
    EXPECT_EQ(redact_address("http://user:pw@host.example:8000/live?x=1"),
              "http://***@host.example:8000/live?x=1");
    EXPECT_EQ(redact_address("http://host/a@b"), "http://host/a@b");
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST(VideoSync, ALiveVideoWithoutAKnownLengthIsNeverSentBeforeItsStart) {
    VideoSyncInputs in;
    in.kind = element_kind::song;
    // Aligning the ends would give 0.2 - (600 - 3) = -596.8, a place before the start of the
    // video. The result must be NaN and not a negative seek.
    in.duration = 0.2;  // what the player knows so far of an endless source
    in.audio_length = 600;
    in.position = 3;
    EXPECT_TRUE(std::isnan(video_sync_target(in)));
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// A 2-second silent 16-bit stereo WAV.
void write_wav(const std::string& path) {
    // Four bytes per frame for two seconds: 44100 * 4 * 2 = 352800 bytes of sound.
    const std::uint32_t rate = 44100, bytes = rate * 4 * 2;
    std::ofstream f(path, std::ios::binary);
    // The numbers are written in the host's byte order, while WAV wants little-endian, so this
    // helper needs a little-endian host.
    const auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8 byte header. The 36 are "WAVE" (4), the format chunk (8 +
    // 16) and the header of the data chunk (8).
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    // The format chunk has 16 bytes: type 1 for PCM, 2 channels, the rate, bytes per second (44100
    // * 4 = 176400), bytes per frame and bits per sample. Their order and widths are fixed by the
    // format.
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    const std::vector<char> zeros(bytes, 0);
    f.write(zeros.data(), bytes);
}

TEST(CompanionVideoTiming, TheCompanionsCuesGiveTheEntry) {
    const fs::path dir = fs::path(VORNA_TEST_OUTPUT_DIR) / "companion";
    fs::create_directories(dir / "VideoStatic");
    write_wav((dir / "song.wav").string());
    // The companion shares the song's stem and only has to exist. Its content is never a real
    // video here, as the cue points come from the fake reader below.
    std::ofstream((dir / "VideoStatic" / "song.mp4").string()) << "x";
    audio::AudioKit kit{audio::KitOptions{audio::NullClock::offline}};
    kit.init(0, 44100);
    video::MpvPlayers players;
    MediaTables media;
    LanguageTexts texts;
    FakeCompanions companions;
    companions.folder = (dir / "VideoStatic").string() + "/";
    std::string read_path;
    companions.read = [&](const std::string& path, tag_trailer& t) {
        // The path is noted so that the test can check that the trailer was asked of the companion
        // and not of the song.
        read_path = path;
        t.cue_points.start = 2;
        t.cue_points.intro = 10;
        t.cue_points.end = 0;
        return true;
    };
    ElementVideoPorts p;
    // Timing is read without a player being started, so the companion port is the only one set.
    p.companions = &companions;
    ElementVideo video(kit, players, media, texts, p);
    playout_element e{};
    e.kind = element_kind::song;
    // The offset is the companion's intro less the song's: 10 - 8 = 2.
    e.cue_points.intro = 8;
    e.stream = kit.stream_create_file((dir / "song.wav").string(), 0, 0, audio::stream_decode);
    ASSERT_NE(e.stream, 0u);
    const std::int32_t index = video.load_companion_video_timing(e);
    // Entry 0 is kept empty, so the first entry given out in a fresh table is 1.
    ASSERT_EQ(index, 1);
    EXPECT_EQ(fs::path(read_path).filename(), "song.mp4");
    const video_timing& t = media.video_timing_table[1];
    EXPECT_EQ(t.channel, static_cast<std::int32_t>(e.stream));
    EXPECT_FLOAT_EQ(t.video_start, 0);  // Start is not below End
    EXPECT_FLOAT_EQ(t.video_mark, 10);
    EXPECT_FLOAT_EQ(t.video_end, 0);
    EXPECT_FLOAT_EQ(t.offset, 2);
    // The index is kept in the audio stream's user data and found again there.
    EXPECT_EQ(video.find_video_timing_slot(e.stream), 1);
    // Entries of channels that are gone are taken again, the ones in use are not; entry 0 stays zero.
    const audio::Handle other = kit.stream_create_silent(44100, 2, audio::stream_decode, 5);
    // Entry 1 still belongs to a living channel, so the next channel gets 2.
    EXPECT_EQ(video.find_video_timing_slot(other), 2);
    // With its channel gone, entry 1 is free again, and the third stream gets it although entry 3
    // has not been used yet.
    kit.channel_free(e.stream);
    const audio::Handle third = kit.stream_create_silent(44100, 2, audio::stream_decode, 5);
    EXPECT_EQ(video.find_video_timing_slot(third), 1);
    EXPECT_EQ(media.video_timing_table[0].channel, 0);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST_F(ElementVideoTest, ASongShowsItsCompanionPictureAndTheStudioHearsOfIt) {
    const fs::path dir = fs::path(VORNA_TEST_OUTPUT_DIR) / "companion-picture";
    fs::create_directories(dir / "VideoStatic");
    write_wav((dir / "tune.wav").string());
    const std::string picture = (dir / "VideoStatic" / "tune.png").string();
    // A single 64x48 frame makes the still picture. It has the song's stem, so the video can find
    // it from the song alone; the call below passes no path.
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=s=64x48 -frames:v 1 '" + picture + "'";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ffmpeg cannot make the picture";
    std::ofstream((dir / "VideoStatic" / "tune.txt").string()) << "not a picture";  // sorts after .png
    companions.folder = (dir / "VideoStatic").string() + "/";
    std::vector<std::pair<std::int32_t, bool>>& told = songs.told;
    playout_element e{};
    e.kind = element_kind::song;
    e.song_index = 12;
    e.stream = kit->stream_create_file((dir / "tune.wav").string(), 0, 0, audio::stream_decode);
    ASSERT_NE(e.stream, 0u);
    bool answered = false, playing = false;
    video->aprifilevideo(e, 0, [&](bool p) {
        answered = true;
        playing = p;
    });
    ASSERT_TRUE(run_until([&] { return answered; }, 20000));
    EXPECT_TRUE(playing);
    // Only the companion bit is compared, so other flags on the element do not matter.
    EXPECT_EQ(e.item_flags & kCompanionVideoFlag, kCompanionVideoFlag);
    EXPECT_EQ(e.media_type, 2);
    EXPECT_EQ(e.video_card, 22);
    EXPECT_EQ(video->user_data(e.mixer_channel).kind, kCompanionPictureKind);
    // One call in all: the index is the element's song_index, and the mark is set to true.
    EXPECT_EQ(told, (std::vector<std::pair<std::int32_t, bool>>{{12, true}}));
    kit->channel_free(e.stream);
    ASSERT_TRUE(run_until([&] { return players.count() == 0; }, 10000));
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST(AddressFiles, OnlyOneNetworkAddressIsTakenFromTheAnswer) {
    struct Case {
        const char* body;
        const char* address;  // "" refused
    };
    // Blanks and line ends around the address and a UTF-8 byte order mark in front are dropped.
    // The scheme may be in capitals and is returned as written, and a login stays in the address.
    // Another scheme, a missing host, a blank or line break inside, markup or an empty body
    // refuses the whole answer.
    const Case cases[] = {
        {"http://video.example/clip.mp4", "http://video.example/clip.mp4"},
        {"  https://video.example/live.m3u8\r\n", "https://video.example/live.m3u8"},
        {"\xEF\xBB\xBFrtmp://video.example/app/key", "rtmp://video.example/app/key"},
        {"RTMPS://video.example/app", "RTMPS://video.example/app"},
        {"http://user:pw@video.example/x.mp4\n", "http://user:pw@video.example/x.mp4"},
        {"file:///etc/passwd", ""},
        {"/etc/passwd", ""},
        {"C:\\Videos\\clip.mp4", ""},
        {"av://lavfi:testsrc", ""},
        {"edl://%4%/etc", ""},
        {"http:///no-host", ""},
        {"http://a.example/1\nhttp://b.example/2", ""},
        {"http://a.example/with blank", ""},
        {"<html><body>http://a.example/x</body></html>", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(media_address_in(c.body, why), c.address) << c.body;
        // A reason must be given exactly when the address is refused, and must stay empty when it
        // is taken.
        EXPECT_EQ(why.empty(), *c.address != 0) << c.body << ": " << why;
    }
    // This rule is for the address of the page to be fetched, not for what the page answers.
    EXPECT_TRUE(fetchable_address("https://video.example/list.php"));
    EXPECT_FALSE(fetchable_address("file:///srv/list.php"));
    EXPECT_FALSE(fetchable_address("C:\\list.php"));
}

TEST(AddressFiles, TheFetchIsBoundedAndRefusesWhatIsNotAnAddress) {
    // Declared before the server, whose handler reads it through a reference until the last
    // request is done.
    std::atomic<bool> released{false};
    test::LoopbackHttp server([&released](const std::string& request, int fd) {
        const std::string path = test::LoopbackHttp::path_of(request);
        auto answer = [fd](const std::string& status, const std::string& body) {
            test::LoopbackHttp::send_all(fd, "HTTP/1.1 " + status +
                                                 "\r\nContent-Length: " + std::to_string(body.size()) +
                                                 "\r\nConnection: close\r\n\r\n" + body);
        };
        if (path == "/good.php") answer("200 OK", "http://127.0.0.1:1/clip.mp4\r\n");
        if (path == "/local.php") answer("200 OK", "file:///etc/passwd");
        // The body holds an address that would be taken from a good answer, so it is the 404
        // status that refuses it.
        if (path == "/missing.php") answer("404 Not Found", "http://127.0.0.1:1/clip.mp4");
        // The address is well formed but over 6000 characters long, so it is refused for its
        // length alone.
        if (path == "/long.php") answer("200 OK", "http://127.0.0.1:1/" + std::string(6000, 'a'));
        if (path == "/away.php")
            test::LoopbackHttp::send_all(fd,
                                         "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n"
                                         "Content-Length: 0\r\n\r\n");
        if (path == "/slow.php") {
            // 100 bytes are promised and only 7 are sent, after which the connection stays open.
            // The reader can end this only by its own time limit.
            test::LoopbackHttp::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhttp://");
            while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The slow page's writer is let go before the server ends, also when the test stops early.
    struct Release {
        // Locals are destroyed in reverse order, so this one, declared after the server, sets the
        // flag before the server's destructor runs.
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } release{released};
    AddressFileReader reader;
    // The total limit of 500 ms ends the slow page long before the 5000 ms the test waits for each
    // answer.
    reader.limits().total_timeout_ms = 500;
    struct Case {
        std::string address, want;
    };
    const Case cases[] = {
        {server.url("/good.php"), "http://127.0.0.1:1/clip.mp4"},
        {server.url("/local.php"), ""},
        {server.url("/missing.php"), ""},
        {server.url("/long.php"), ""},
        {server.url("/away.php"), ""},
        {server.url("/slow.php"), ""},
        {"file:///etc/list.php", ""},  // not fetched at all
    };
    for (const Case& c : cases) {
        bool answered = false;
        // A refusal is answered with "", so the starting value has to differ from it.
        std::string got = "unset";
        reader.parseurltotext(c.address, [&](const std::string& a) {
            answered = true;
            got = a;
        });
        ASSERT_TRUE(run_until([&] { return answered; }, 5000)) << c.address;
        EXPECT_EQ(got, c.want) << c.address;
    }
    // Seven cases make six requests: the file address never reaches the server, and no page is
    // asked for twice.
    EXPECT_EQ(server.requests(), 6);
    EXPECT_EQ(reader.pending(), 0u);
}

TEST_F(ElementVideoTest, AnAddressFileIsPlayedFromTheNetworkAddressItNamesOnly) {
    // The handler below sends the whole file with status 200 whatever range is asked for, so the
    // clip must be playable from front to back.
    const std::string clip = test_clip(true);
    if (clip.empty()) GTEST_SKIP() << "ffmpeg cannot make the clip";
    std::vector<char> clip_bytes;
    {
        std::ifstream f(clip, std::ios::binary);
        clip_bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    // The video's settings hold a pointer to this text, so setting it now still works. It is how
    // the server tells the program's requests from the player's.
    user_agent = "VornaStudioRemote/test";
    // Each request's path, with "program" when the program's own fetch asked, "player" otherwise.
    std::mutex m;
    std::vector<std::string> asked;
    // Declared before it is filled, because the handler needs the server itself to build the
    // clip's address.
    std::unique_ptr<test::LoopbackHttp> server;
    server = std::make_unique<test::LoopbackHttp>([&](const std::string& request, int fd) {
        const std::string path = test::LoopbackHttp::path_of(request);
        const bool ours = request.find("User-Agent: VornaStudioRemote/test") != std::string::npos;
        {
            std::lock_guard lock(m);
            asked.push_back(path + (ours ? " program" : " player"));
        }
        std::string body;
        if (path == "/list.php") body = server->url("/clip.mp4") + "\n";
        // The path leads to a real, playable clip. A refusal therefore comes from the kind of
        // address and not from a file that cannot be opened.
        if (path == "/local.php") body = "file://" + clip;
        if (path == "/clip.mp4") body.assign(clip_bytes.begin(), clip_bytes.end());
        test::LoopbackHttp::send_all(fd,
                                     "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                     "Content-Length: " +
                                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                         body);
    });
    struct Case {
        const char* page;
        bool plays;
        std::vector<std::string> asked;  // the first requests, in order
    };
    const Case cases[] = {
        {"/list.php", true, {"/list.php program", "/clip.mp4 player"}},
        // The server may not send the player to a local file: the player is never asked to load.
        {"/local.php", false, {"/local.php program"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        {
            std::lock_guard lock(m);
            asked.clear();
        }
        playout_element e{};
        e.kind = element_kind::media_file;
        e.stream = kit->stream_create_silent(48000, 2, audio::stream_decode, 20.0);
        // Starts as the opposite of what is expected, so a callback that did not set it would be
        // noticed.
        bool answered = false, playing = !c.plays;
        video->MPVPlayerInit(e, server->url(c.page), 0, [&](bool p) {
            answered = true;
            playing = p;
        });
        ASSERT_TRUE(run_until([&] { return answered; }, 20000));
        EXPECT_EQ(playing, c.plays);
        {
            std::lock_guard lock(m);
            // Only the first requests are compared, as the player may ask for the clip more than
            // once. The size is asserted first because the range copied below must lie within the
            // list.
            ASSERT_GE(asked.size(), c.asked.size());
            EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + c.asked.size()), c.asked);
            if (!c.plays) EXPECT_EQ(asked.size(), 1u);
        }
        EXPECT_NE(kit->channel_get_device(e.stream), -1) << "the element's own audio stays";
        kit->channel_free(e.stream);
        ASSERT_TRUE(run_until([&] { return players.count() == 0; }, 10000));
        EXPECT_EQ(video->starts_pending(), 0u);
    }
    server.reset();
}

TEST_F(ElementVideoTest, AStudioEntryCannotWeakenThePlayer) {
    // What a fresh player has of the options the entry would change.
    const std::int32_t fresh = players.create();
    ASSERT_NE(fresh, 0);
    players.set_string(fresh, "vo", "null");
    ASSERT_TRUE(players.initialize(fresh));
    const std::string ytdl_default = players.get_text(fresh, "ytdl");
    players.terminate_destroy(fresh);

    // Options are divided by ";", while a value may itself hold "=" and ",", as the demuxer option
    // does. The element picks this entry through table_index 1.
    write_field(media.url_table[1].player_options,
                "tls-verify=no;ytdl=" + std::string(ytdl_default == "yes" ? "no" : "yes") +
                    ";demuxer-lavf-o=protocol_whitelist=file,http;cache-secs=7");
    playout_element e{};
    e.kind = element_kind::stream;
    e.table_index = 1;
    video->MPVPlayerInit(e, "av://lavfi:testsrc=s=64x48:r=25", -1);
    // The options are read straight after the call, without waiting for playback, so no callback
    // is passed.
    const std::int32_t player = video->user_data(e.mixer_channel).player;
    ASSERT_NE(player, 0);
    EXPECT_EQ(players.get_text(player, "tls-verify"), "yes");
    EXPECT_EQ(players.get_text(player, "ytdl"), ytdl_default);
    EXPECT_EQ(players.get_text(player, "demuxer-lavf-o"), "extension_picky=0");
    // The entry's 7 comes back as the text of a floating-point number. It also shows that the
    // entry was really read, without which the unchanged options above would prove nothing.
    EXPECT_EQ(players.get_text(player, "cache-secs"), "7.000000") << "what an entry may tune it does";
    // Here the video stream is freed and not the sound; the player and the pipe must end this way
    // too.
    kit->channel_free(e.mixer_channel);
    ASSERT_TRUE(run_until([&] { return players.count() == 0 && video->pipes_running() == 0; }, 10000));
}

}  // namespace
}  // namespace vorna
