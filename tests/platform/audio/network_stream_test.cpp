// Network streams from a loopback HTTP server (with stream titles, and a segmented stream of two
// segments), streams read through the caller's procedures (the studio's remote audio), and the
// servers that must not be taken for a stream: nobody answers, a web page, a redirect loop, headers
// that never end.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "audio_test_support.h"
#include "platform/audio/audio_kit.h"
#include "platform/core/log.h"
#include "support/loopback_http.h"
#include "support/radio_station.h"
#include "support/test_support.h"

namespace vorna::audio::test {
namespace {

// The station's titles: "One" in the first metadata block, "Two" in every later one.
std::map<int, std::string> one_then_two() {
    std::map<int, std::string> titles{{0, "One"}};
    // Blocks 1 to 255 all carry "Two", so the title in force at the end does not depend on how
    // many metadata blocks the MP3 data spans.
    for (int block = 1; block < 256; ++block) titles[block] = "Two";
    return titles;
}

// Gives each test a two-second 440 Hz MP3 in memory and a kit on the offline clock, so that a
// decode stream moves only as far as the test reads it. The one test that needs a device playing
// in real time puts its own kit into kit_.
class NetworkStreamTest : public vorna::test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        // The skip returns from here and the test body does not run, so kit_ may stay null without
        // being used.
        if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
        write_wav(folder_->file("t.wav"), sine(440.0, 2.0));
        // A fixed 128 kbit/s makes the two seconds about 32,000 bytes. A failed encoding ends the
        // set-up here, and the body is not run either.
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
    // stream_decode keeps the stream off the device: the test pulls the sound itself with read_all
    // below.
    Handle s = kit_->stream_create_url(server.url("/live"), stream_decode | stream_float);
    ASSERT_NE(s, 0u) << audio_error_text(AudioKit::last_error());
    ChannelInfo info;
    ASSERT_TRUE(kit_->channel_get_info(s, info));
    EXPECT_EQ(info.ctype, ctype_mp3);
    EXPECT_EQ(info.filename, server.url("/live"));
    std::atomic<int> titles{0};
    // A mixtime sync has called back by the time the read that reached it returns, so the count
    // can be checked right after read_all without flush_syncs.
    kit_->channel_set_sync(
        s, sync_meta | sync_mixtime, 0, [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++titles; },
        0);
    Pcm got = read_all(*kit_, s);
    // Two seconds are 88,200 frames. The tolerance of 2,000 leaves room for the delay and padding
    // an MP3 encoder adds, less than two MP3 frames of 1,152 samples.
    EXPECT_NEAR(static_cast<double>(got.frames()), 2.0 * 44100, 2000.0);
    // A tenth of a second (4,410 frames) is left out at both ends, where the encoder's padding
    // would disturb the count of zero crossings.
    EXPECT_NEAR(zero_cross_frequency(got, 4410, got.frames() - 4410), 440.0, 3.0);
    // Only one report is demanded: "One" may already arrive while the stream is being opened,
    // before the sync is set. The change to "Two" still has to be reported.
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
    // The new kit is built before the assignment destroys the fixture's one, so both exist for a
    // moment.
    kit_ = std::make_unique<AudioKit>(KitOptions{});  // device 0 on the real-time clock
    vorna::test::RadioStation server(mp3_, one_then_two());
    // Without stream_decode the stream can be played on the device, which channel_play below
    // needs.
    Handle s = kit_->stream_create_url(server.url("/live"), stream_float);
    ASSERT_NE(s, 0u) << audio_error_text(AudioKit::last_error());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it reads ahead meanwhile
    ASSERT_TRUE(kit_->channel_play(s, true));
    const std::int64_t one_second = kit_->channel_seconds_to_bytes(s, 1.0);
    // A stream that stopped at the refused seek would never get this far. The position is polled
    // because the device plays on its own while the test waits.
    EXPECT_TRUE(eventually([&] { return kit_->channel_get_position(s) >= one_second; }, 10000))
        << "stopped at " << kit_->channel_get_position(s);
}

// The caller supplies only read, length and close, with no file name or content type, so the MP3
// format has to be found from the bytes themselves.
TEST_F(NetworkStreamTest, AStreamReadThroughTheCallersProceduresDetectsItsFormat) {
    // The data and the read position are shared pointers captured by value: the read procedure
    // keeps them alive for as long as any copy of it exists.
    auto data = std::make_shared<std::vector<std::uint8_t>>(mp3_);
    auto at = std::make_shared<std::size_t>(0);
    std::atomic<bool> closed{false};
    FileProcs procs;
    procs.read = [data, at](void* buffer, std::uint32_t bytes) -> std::uint32_t {
        // The smallest of three limits: the room in the buffer, 1,000 bytes and what is left. With
        // 500 bytes left a request for 4,096 gets 500, and the next one gets 0, which is how the
        // stream learns of its end.
        std::size_t n =
            std::min<std::size_t>({bytes, 1000, data->size() - *at});  // a socket gives little at a time
        std::memcpy(buffer, data->data() + *at, n);
        *at += n;
        return static_cast<std::uint32_t>(n);
    };
    // A length of 0 stands for one that is not known, as with a live source. The stream must still
    // play to its end, which only the read procedure shows.
    procs.length = [] { return std::uint64_t{0}; };
    procs.close = [&] { closed = true; };
    Handle s = kit_->stream_create_file_user(procs, stream_decode | stream_float);
    ASSERT_NE(s, 0u) << audio_error_text(AudioKit::last_error());
    std::atomic<int> ends{0};
    kit_->channel_set_sync(
        s, sync_end | sync_mixtime, 0, [&](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { ++ends; }, 0);
    Pcm got = read_all(*kit_, s);
    EXPECT_NEAR(static_cast<double>(got.frames()), 2.0 * 44100, 2000.0);
    // The 0 from the read procedure must give exactly one end, however often the procedure is
    // asked again.
    EXPECT_EQ(ends.load(), 1);
    ASSERT_TRUE(kit_->channel_free(s));
    kit_->flush_syncs();
    // The close may come some time after channel_free. Waiting for it also matters for the test
    // itself: the procedure writes to the local variable closed, while kit_ outlives this
    // function.
    EXPECT_TRUE(eventually([&] { return closed.load(); }));
}

TEST_F(NetworkStreamTest, AChainedOggStreamReportsEachNewLogicalStream) {
    // The two files differ in their title tag, so the tags read at the end tell which logical
    // stream was the last one in force.
    ASSERT_TRUE(ffmpeg_encode(folder_->file("t.wav"), folder_->file("a.ogg"),
                              {"-c:a", "libvorbis", "-metadata", "title=First"}));
    ASSERT_TRUE(ffmpeg_encode(folder_->file("t.wav"), folder_->file("b.ogg"),
                              {"-c:a", "libvorbis", "-metadata", "title=Second"}));
    std::vector<std::uint8_t> chained = vorna::test::read_bytes(folder_->file("a.ogg"));
    std::vector<std::uint8_t> b = vorna::test::read_bytes(folder_->file("b.ogg"));
    // Ogg files put one after the other form a valid chained stream, so joining the bytes is
    // enough.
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
    // Two logical streams make one change: the start of the first is not reported.
    EXPECT_EQ(changes.load(), 1);
    // The new title comes with the logical stream and is reported by sync_ogg_change alone;
    // sync_meta must stay silent.
    EXPECT_EQ(titles.load(), 0);
    std::string title;
    for (auto& [k, v] : kit_->channel_get_tags(s)) {
        // Field names in Vorbis comments do not depend on case, so both spellings are accepted.
        if (k == "title" || k == "TITLE") title = v;
    }
    EXPECT_EQ(title, "Second");
}

TEST_F(NetworkStreamTest, AnAddressNobodyAnswersIsReported) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which lets the system choose a free one at bind.
    // getsockname then reads back which port that was. The socket never listens, so a connection
    // to it is refused.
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
    // An unknown scheme fails with an error of its own, apart from that of a server that cannot be
    // reached.
    EXPECT_EQ(kit_->stream_create_url("gopher2://x/y", stream_decode), 0u);
    EXPECT_EQ(AudioKit::last_error(), err_protocol);
}

TEST_F(NetworkStreamTest, ASegmentedStreamPlaysBothItsSegments) {
    const std::string hls = folder_->file("hls/");
    std::filesystem::create_directories(hls);
    // 3.9 seconds cut every 2 seconds give segments of about 2 and 1.9 seconds. Staying 0.1
    // seconds below 4 leaves room for the AAC padding, so that no third segment appears.
    write_wav(folder_->file("long.wav"), sine(440.0, 3.9));
    // A list size of 0 keeps every segment in the playlist instead of only the latest ones.
    ASSERT_TRUE(ffmpeg_encode(folder_->file("long.wav"), hls + "list.m3u8",
                              {"-c:a", "aac", "-b:a", "128k", "-f", "hls", "-hls_time", "2", "-hls_list_size",
                               "0", "-hls_segment_filename", hls + "seg%d.ts"}));
    const std::string playlist = vorna::test::read_text(hls + "list.m3u8");
    // These two checks guard the premise of the test: if ffmpeg cut the sound differently, the
    // request count below would mean nothing.
    ASSERT_NE(playlist.find("seg1.ts"), std::string::npos) << playlist;
    ASSERT_EQ(playlist.find("seg2.ts"), std::string::npos) << "two segments: " << playlist;
    vorna::test::LoopbackHttp server([&](const std::string& request, int fd) {
        const std::string path = vorna::test::LoopbackHttp::path_of(request);
        // Only the last part of the path counts: "/radio/list.m3u8" gives "list.m3u8", and a
        // segment name relative to the playlist arrives under "/radio/" and is found the same way.
        const std::string file = hls + path.substr(path.rfind('/') + 1);
        if (!std::filesystem::exists(file)) {
            vorna::test::LoopbackHttp::send_all(fd, "HTTP/1.0 404 Not Found\r\n\r\n");
            return;
        }
        const std::string body = vorna::test::read_text(file);
        const char* type = path.ends_with(".m3u8") ? "application/vnd.apple.mpegurl" : "video/mp2t";
        vorna::test::LoopbackHttp::send_all(fd, std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + type +
                                                    "\r\nContent-Length: " + std::to_string(body.size()) +
                                                    "\r\n\r\n" + body);
    });
    Handle s = kit_->stream_create_url(server.url("/radio/list.m3u8"), stream_decode | stream_float);
    ASSERT_NE(s, 0u) << audio_error_text(AudioKit::last_error());
    Pcm got = read_all(*kit_, s);
    // 3.9 seconds are 171,990 frames, give or take 4,410. With one segment lost only about half
    // would come out.
    EXPECT_NEAR(static_cast<double>(got.frames()), 3.9 * 44100, 0.1 * 44100);
    EXPECT_NEAR(zero_cross_frequency(got, 4410, got.frames() - 4410), 440.0, 3.0);
    EXPECT_GE(server.requests(), 3) << "the playlist and both segments";
}

// Each server answers something that is no sound; the opening fails with the reason, in time, and
// asks no more of the server than a few requests.
TEST_F(NetworkStreamTest, ServersThatSendNoSoundAreRefusedWithTheirReason) {
    // Short time-outs let the endless server fail well within the 8 seconds allowed to each case
    // below.
    kit_->set_config(ConfigOption::net_timeout, 1000);
    kit_->set_config(ConfigOption::net_read_timeout, 1000);
    vorna::test::LoopbackHttp page([](const std::string&, int fd) {
        vorna::test::LoopbackHttp::send_all(
            fd,
            "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
            "<html><body>Welcome to the hotel network. Please log in.</body></html>\n");
    });
    // The server's address is known only once it is constructed, yet its handler needs it. The
    // handler captures this pointer by reference and so sees the value set afterwards; no request
    // comes before the cases run.
    vorna::test::LoopbackHttp* loop_self = nullptr;
    vorna::test::LoopbackHttp loop([&](const std::string&, int fd) {
        vorna::test::LoopbackHttp::send_all(
            fd, "HTTP/1.0 302 Found\r\nLocation: " + loop_self->url("/again") + "\r\n\r\n");
    });
    loop_self = &loop;
    vorna::test::LoopbackHttp* endless_self = nullptr;
    vorna::test::LoopbackHttp endless([&](const std::string&, int fd) {
        vorna::test::LoopbackHttp::send_all(fd, "HTTP/1.0 200 OK\r\n");
        // Ends when the server is being stopped or when sending fails because the client has gone;
        // otherwise the handler would hold up the end of the test.
        for (int i = 0; !endless_self->stopping(); ++i) {
            if (!vorna::test::LoopbackHttp::send_all(fd, "X-Pad-" + std::to_string(i) + ": more\r\n")) return;
            // A header line every 10 ms means the connection never falls silent, so a limit on a
            // quiet connection would not be enough: the opening as a whole has to be bounded.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    endless_self = &endless;
    struct Case {
        std::string url;
        int error;
        std::string logged;
    };
    for (const Case& c :
         {Case{page.url("/live"), err_file_format, "the address answers with a web page (text/html"},
          Case{loop.url("/again"), err_no_internet, "no internet connection could be opened"},
          Case{endless.url("/live"), err_timeout, "no sound within the time-out"}}) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(kit_->stream_create_url(c.url, stream_decode | stream_float), 0u) << c.url;
        EXPECT_EQ(AudioKit::last_error(), c.error) << c.url;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8)) << c.url;
        EXPECT_TRUE(vorna::test::log_mentions("Audio: cannot open \"" + c.url + "\": ")) << c.url;
        EXPECT_TRUE(vorna::test::log_mentions(c.logged)) << c.url;
    }
    EXPECT_LE(loop.requests(), 10) << "the redirects are followed a few times only";
}

}  // namespace
}  // namespace vorna::audio::test
