// Network streams from a loopback HTTP server (with stream titles), streams read through the caller's
// procedures (the studio's remote audio), and an address nobody answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "audio_test_support.h"
#include "platform/audio/audio_kit.h"
#include "platform/core/log.h"
#include "support/radio_station.h"
#include "support/test_support.h"

namespace vorna::audio::test {
namespace {

// The station's titles: "One" in the first metadata block, "Two" in every later one.
std::map<int, std::string> one_then_two() {
    std::map<int, std::string> titles{{0, "One"}};
    for (int block = 1; block < 256; ++block) titles[block] = "Two";
    return titles;
}

class NetworkStreamTest : public vorna::test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
        write_wav(folder_->file("t.wav"), sine(440.0, 2.0));
        ASSERT_TRUE(ffmpeg_encode(folder_->file("t.wav"), folder_->file("t.mp3"),
                                  {"-c:a", "libmp3lame", "-b:a", "128k"}));
        mp3_ = vorna::test::read_bytes(folder_->file("t.mp3"));
        KitOptions o;
        o.null_clock = NullClock::offline;
        kit_ = std::make_unique<AudioKit>(o);
    }
    std::vector<std::uint8_t> mp3_;
    std::unique_ptr<AudioKit> kit_;
};

TEST_F(NetworkStreamTest, AnInternetStreamDecodesAndReportsItsTitles) {
    vorna::test::RadioStation server(mp3_, one_then_two());
    Handle s = kit_->stream_create_url(server.url("/live"), stream_decode | stream_float);
    ASSERT_NE(s, 0u) << audio_error_text(AudioKit::last_error());
    ChannelInfo info;
    ASSERT_TRUE(kit_->channel_get_info(s, info));
    EXPECT_EQ(info.ctype, ctype_mp3);
    EXPECT_EQ(info.filename, server.url("/live"));
    std::atomic<int> titles{0};
    kit_->channel_set_sync(
        s, sync_meta | sync_mixtime, 0, [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++titles; },
        0);
    Pcm got = read_all(*kit_, s);
    EXPECT_NEAR(static_cast<double>(got.frames()), 2.0 * 44100, 2000.0);
    EXPECT_NEAR(zero_cross_frequency(got, 4410, got.frames() - 4410), 440.0, 3.0);
    EXPECT_GE(titles.load(), 1);
    std::string title;
    for (auto& [k, v] : kit_->channel_get_tags(s)) {
        if (k == "StreamTitle") title = v;
    }
    EXPECT_EQ(title, "Two");
    // a network stream cannot go back
    EXPECT_FALSE(kit_->channel_set_position(s, 0));
}

// Playing a radio stream "from the start" once it has read ahead: it cannot go back, so it plays on
// from where it is instead of stopping at a seek that cannot be made.
TEST_F(NetworkStreamTest, ARestartedInternetStreamPlaysOnFromWhereItIs) {
    kit_ = std::make_unique<AudioKit>(KitOptions{});  // device 0 on the real-time clock
    vorna::test::RadioStation server(mp3_, one_then_two());
    Handle s = kit_->stream_create_url(server.url("/live"), stream_float);
    ASSERT_NE(s, 0u) << audio_error_text(AudioKit::last_error());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it reads ahead meanwhile
    ASSERT_TRUE(kit_->channel_play(s, true));
    const std::int64_t one_second = kit_->channel_seconds_to_bytes(s, 1.0);
    EXPECT_TRUE(eventually([&] { return kit_->channel_get_position(s) >= one_second; }, 10000))
        << "stopped at " << kit_->channel_get_position(s);
}

TEST_F(NetworkStreamTest, AStreamReadThroughTheCallersProceduresDetectsItsFormat) {
    auto data = std::make_shared<std::vector<std::uint8_t>>(mp3_);
    auto at = std::make_shared<std::size_t>(0);
    std::atomic<bool> closed{false};
    FileProcs procs;
    procs.read = [data, at](void* buffer, std::uint32_t bytes) -> std::uint32_t {
        std::size_t n =
            std::min<std::size_t>({bytes, 1000, data->size() - *at});  // a socket gives little at a time
        std::memcpy(buffer, data->data() + *at, n);
        *at += n;
        return static_cast<std::uint32_t>(n);
    };
    procs.length = [] { return std::uint64_t{0}; };
    procs.close = [&] { closed = true; };
    Handle s = kit_->stream_create_file_user(procs, stream_decode | stream_float);
    ASSERT_NE(s, 0u) << audio_error_text(AudioKit::last_error());
    std::atomic<int> ends{0};
    kit_->channel_set_sync(
        s, sync_end | sync_mixtime, 0, [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++ends; }, 0);
    Pcm got = read_all(*kit_, s);
    EXPECT_NEAR(static_cast<double>(got.frames()), 2.0 * 44100, 2000.0);
    EXPECT_EQ(ends.load(), 1);
    ASSERT_TRUE(kit_->channel_free(s));
    kit_->flush_syncs();
    EXPECT_TRUE(eventually([&] { return closed.load(); }));
}

TEST_F(NetworkStreamTest, AChainedOggStreamReportsEachNewLogicalStream) {
    ASSERT_TRUE(ffmpeg_encode(folder_->file("t.wav"), folder_->file("a.ogg"),
                              {"-c:a", "libvorbis", "-metadata", "title=First"}));
    ASSERT_TRUE(ffmpeg_encode(folder_->file("t.wav"), folder_->file("b.ogg"),
                              {"-c:a", "libvorbis", "-metadata", "title=Second"}));
    std::vector<std::uint8_t> chained = vorna::test::read_bytes(folder_->file("a.ogg"));
    std::vector<std::uint8_t> b = vorna::test::read_bytes(folder_->file("b.ogg"));
    chained.insert(chained.end(), b.begin(), b.end());
    vorna::test::write_bytes(folder_->file("chained.ogg"), chained);
    Handle s = kit_->stream_create_file(folder_->file("chained.ogg"), 0, 0, stream_decode | stream_float);
    ASSERT_NE(s, 0u);
    std::atomic<int> changes{0};
    std::atomic<int> titles{0};
    kit_->channel_set_sync(
        s, sync_ogg_change | sync_mixtime, 0,
        [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++changes; }, 0);
    kit_->channel_set_sync(
        s, sync_meta | sync_mixtime, 0, [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++titles; },
        0);
    Pcm got = read_all(*kit_, s);
    EXPECT_NEAR(static_cast<double>(got.frames()), 4.0 * 44100, 1000.0);
    EXPECT_EQ(changes.load(), 1);
    EXPECT_EQ(titles.load(), 0);
    std::string title;
    for (auto& [k, v] : kit_->channel_get_tags(s)) {
        if (k == "title" || k == "TITLE") title = v;
    }
    EXPECT_EQ(title, "Second");
}

TEST_F(NetworkStreamTest, AnAddressNobodyAnswersIsReported) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/none";
    close(fd);  // nothing listens there now
    EXPECT_EQ(kit_->stream_create_url(url, stream_decode | stream_float), 0u);
    EXPECT_EQ(AudioKit::last_error(), err_no_internet);
    std::string log = vorna::test::read_text(debug_log_path());
    EXPECT_NE(log.find("Audio: cannot open \"" + url + "\": no internet connection could be opened (32)"),
              std::string::npos);
    EXPECT_EQ(kit_->stream_create_url("gopher2://x/y", stream_decode), 0u);
    EXPECT_EQ(AudioKit::last_error(), err_protocol);
}

}  // namespace
}  // namespace vorna::audio::test
