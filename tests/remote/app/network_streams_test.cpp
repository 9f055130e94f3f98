// The network streams inside the running program (offscreen, a scripted sound system): an MP3 and an
// Ogg radio stream from a loopback station play and their titles reach the stream-tag code; a stream
// nobody serves is reported; the studio's remote audio from the studio simulator decodes and ends with
// its disconnection; and the remote audio's failures: no port, too little data, a data connection
// refused.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "app_test_support.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/app/song_archive_subsystem.h"
#include "remote/audio/stream_opening.h"
#include "remote/media/url_streams.h"
#include "remote/records/command_codes.h"
#include "support/qt_test_support.h"
#include "support/radio_station.h"
#include "support/test_support.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using audio::Handle;

const std::string kStoredPassword = encipher_text("demo", kDefaultTextCipherKey);

class NetworkStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!audio::test::have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
        folder_ = std::make_unique<test::TempFolder>("streams");
        app_ = folder_->path() + "app/";
        backend_.set_endpoints({audio::test::endpoint("Studio Monitor", false, true)});
        started_ = std::make_unique<test::StartedProgram>(app_, &backend_);
        ASSERT_TRUE(started_->started());
        program = &**started_;
        audio_ = program->part<ProgramAudio>();
        opening_ = program->ports().find<StreamOpening>();
        ASSERT_TRUE(audio_ && opening_);
        // The studio link's password frames the request for the remote audio.
        write_field(program->state().config.settings->studio_password, kStoredPassword);
    }
    void TearDown() override {
        started_.reset();
        sim.reset();
    }

    std::string log() const { return test::read_text(debug_log_path()); }
    std::string socket_log() const {
        return test::read_text(app_ + "Debug/Socket_" + log_date_text(app_clock().now()) + ".txt");
    }
    audio::AudioKit& kit() { return audio_->engine()->kit(); }
    RemoteAudio& core() { return audio_->engine()->core(); }
    std::string text(int n) { return program->texts().text(n); }
    // An encoded copy of a 440 Hz tone (ffmpeg arguments after the input).
    std::string encoded(const std::string& name, double seconds, const std::vector<std::string>& args) {
        const std::string wav = folder_->file("tone.wav");
        audio::test::write_wav(wav, audio::test::sine(440.0, seconds));
        const std::string out = folder_->file(name);
        EXPECT_TRUE(audio::test::ffmpeg_encode(wav, out, args));
        return out;
    }
    // Opens and waits for the answer.
    std::optional<Handle> open_url(const std::string& url, int url_index) {
        std::optional<Handle> got;
        opening_->open_url_stream(url, url_index, [&](std::uint32_t s) { got = s; });
        test::pump_until([&] { return got.has_value(); }, 30000);
        return got;
    }
    std::optional<Handle> open_remote(const std::string& url, int url_index = 7) {
        std::optional<Handle> got;
        opening_->open_remote_audio(url, "demo", url_index, [&](std::uint32_t s) { got = s; });
        test::pump_until([&] { return got.has_value(); }, 30000);
        return got;
    }
    studiosim::StudioSim& start_sim(studiosim::RemoteAudioOptions remote_audio) {
        studiosim::SimOptions so;
        so.password = kStoredPassword;
        so.remote_audio = std::move(remote_audio);
        sim = std::make_unique<studiosim::StudioSim>(so);
        EXPECT_TRUE(sim->start());
        return *sim;
    }
    std::string studio_url() const { return "vornas://127.0.0.1:" + std::to_string(sim->port()); }

    audio::ScriptedAudioBackend backend_;
    ProgramAudio* audio_ = nullptr;
    StreamOpening* opening_ = nullptr;
    std::unique_ptr<test::StartedProgram> started_;
    RemoteProgram* program = nullptr;
    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<test::TempFolder> folder_;
    std::string app_;
};

TEST_F(NetworkStreamsTest, RadioStreamsPlayAndTheirTitlesReachTheStreamTagCode) {
    struct Case {
        const char* file;
        std::vector<std::string> args;
        std::uint32_t type;
    };
    const std::vector<Case> cases = {{"radio.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, audio::ctype_mp3},
                                     {"radio.ogg", {"-c:a", "libvorbis", "-b:a", "128k"}, audio::ctype_ogg}};
    ProgramSongArchive& songs = *program->part<ProgramSongArchive>();
    int index = 5;
    for (const Case& c : cases) {
        const std::string file = encoded(c.file, 4.0, c.args);
        test::RadioStation station(test::read_bytes(file),
                                   {{0, "Opening"}, {2, std::string("Night Drive ") + c.file}},
                                   "icy-name: Loopback FM\r\nicy-genre: Jazz\r\n", 4000);
        const std::optional<Handle> stream = open_url(station.url(), index);
        ASSERT_TRUE(stream && *stream) << log();
        audio::ChannelInfo info;
        ASSERT_TRUE(kit().channel_get_info(*stream, info));
        EXPECT_EQ(info.ctype, c.type) << c.file;
        EXPECT_TRUE(info.flags & audio::stream_decode) << "the caller plays it";
        // The stream-URL player's part: play it on device 0.
        ASSERT_NE(core().start_pull_stream(*stream), 0u);
        ASSERT_TRUE(test::pump_until(
            [&] { return songs.last_stream_tags().title == std::string("Night Drive ") + c.file; }, 15000))
            << c.file << ": " << songs.last_stream_tags().title;
        const url_entry& entry = program->state().media.url_table[static_cast<std::size_t>(index)];
        EXPECT_EQ(read_field(entry.genre), "Jazz") << c.file;
        kit().channel_free(*stream);
        ++index;
    }
}

// A URL entry's address with text variables (%yyyy%) opens with them expanded for now: the station
// is asked for this year's path, and the element's file names the address that opened.
TEST_F(NetworkStreamsTest, AUrlElementsAddressOpensWithItsTextVariablesExpanded) {
    const std::string file = encoded("year.mp3", 3.0, {"-c:a", "libmp3lame", "-b:a", "128k"});
    test::RadioStation station(test::read_bytes(file), {{0, "Opening"}});
    constexpr std::int32_t kEntry = 9;
    url_entry& entry = program->state().media.url_table[kEntry];
    entry = url_entry{};
    write_field(entry.name, "Yearly");
    write_field(entry.address, station.url("/night%yyyy%.mp3"));
    UrlStreams* streams = program->ports().find<UrlStreams>();
    ASSERT_NE(streams, nullptr);
    playout_element e{};
    e.kind = element_kind::stream;
    e.table_index = kEntry;
    std::optional<bool> valid;
    streams->connettiurl(e, [&](bool v) { valid = v; });
    ASSERT_TRUE(test::pump_until([&] { return valid.has_value(); }, 30000)) << log();
    ASSERT_TRUE(*valid) << log();
    EXPECT_EQ(read_field(e.file_name), station.url("/night" + vb_format_date(app_clock().now(), "yyyy") + ".mp3"));
    kit().channel_free(e.stream);
}

TEST_F(NetworkStreamsTest, AStreamNobodyServesIsReportedAndAnswersNothing) {
    int port = 0;
    {
        test::RadioStation gone({}, {});
        const std::string url = gone.url();
        port = std::stoi(url.substr(url.rfind(':') + 1));
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/live";
    const std::optional<Handle> stream = open_url(url, 5);
    ASSERT_TRUE(stream);
    EXPECT_EQ(*stream, 0u);
    EXPECT_NE(log().find(text(363) + " - " + text(326) + " " + url + " " +
                         audio::audio_error_text(audio::err_no_internet)),
              std::string::npos)
        << log();
}

// The studio's live audio: the request, the port, the data connection; the stream decodes the whole
// file, and when the studio closes the connection the stream ends and the watchdog logs it.
TEST_F(NetworkStreamsTest, TheStudiosRemoteAudioDecodesAndEndsWithItsDisconnection) {
    const std::string mp3 = encoded("live.mp3", 2.0, {"-c:a", "libmp3lame", "-b:a", "128k"});
    start_sim({mp3});
    const std::optional<Handle> stream = open_remote(studio_url());
    ASSERT_TRUE(stream && *stream) << log();
    audio::ChannelInfo info;
    ASSERT_TRUE(kit().channel_get_info(*stream, info));
    EXPECT_EQ(info.ctype, audio::ctype_mp3);
    EXPECT_EQ(core().get_channel_user_data(*stream).source, 0) << "the slot of the request";
    const std::string peer = "127.0.0.1:" + std::to_string(sim->port());
    EXPECT_EQ(read_field(program->state().media.url_table[7].name), peer) << "an empty name is filled";

    const audio::test::Pcm got = audio::test::read_all(kit(), *stream);
    EXPECT_NEAR(static_cast<double>(got.frames()), 2.0 * 44100, 0.1 * 44100);
    EXPECT_NEAR(audio::test::zero_cross_frequency(got, 4410, got.frames() - 4410), 440.0, 3.0);
    ASSERT_TRUE(test::pump_until([&] { return !core().live(*stream); }, 10000)) << "its end sync frees it";
    ASSERT_TRUE(test::pump_until(
        [&] { return socket_log().find("Disconnected from 127.0.0.1:") != std::string::npos; }, 10000))
        << socket_log();
    const std::string s = socket_log();
    const std::size_t connecting = s.find("Connecting to 127.0.0.1:");
    const std::size_t connected = s.find("Connected to 127.0.0.1:");
    EXPECT_NE(connecting, std::string::npos);
    EXPECT_LT(connecting, connected);
    EXPECT_LT(connected, s.find("Disconnected from 127.0.0.1:"));
    EXPECT_EQ(sim->remote_audio().connections(), 1);
}

// The playout frees the stream while the studio still sends: the watchdog closes the connection at
// once, whatever the read procedure was waiting for.
TEST_F(NetworkStreamsTest, FreeingTheRemoteAudioClosesItsConnection) {
    const std::string mp3 = encoded("live.mp3", 4.0, {"-c:a", "libmp3lame", "-b:a", "128k"});
    studiosim::RemoteAudioOptions paced{mp3};
    paced.bytes_per_second = 16000;  // real time for 128 kbit/s
    start_sim(paced);
    const std::optional<Handle> stream = open_remote(studio_url());
    ASSERT_TRUE(stream && *stream) << log();
    const auto freed = std::chrono::steady_clock::now();
    ASSERT_TRUE(kit().channel_free(*stream));
    ASSERT_TRUE(
        test::pump_until([&] { return socket_log().find("Disconnected from") != std::string::npos; }, 5000))
        << socket_log();
    EXPECT_LT(std::chrono::steady_clock::now() - freed, std::chrono::seconds(2));
}

// Failures before a stream exists: each gives one message of text 363 (a refused data connection
// none) and no stream; the data socket is closed.
TEST_F(NetworkStreamsTest, RemoteAudioWithoutPortOrWithTooLittleDataIsRefused) {
    const std::string mp3 = encoded("live.mp3", 2.0, {"-c:a", "libmp3lame", "-b:a", "128k"});
    audio_->network_streams()->set_port_wait_ms(1000);
    audio_->network_streams()->set_data_wait_ms(1500);

    // A port after the time limit: the message of text 327, nothing connects.
    studiosim::RemoteAudioOptions late{mp3};
    late.port_delay_ms = 2000;
    start_sim(late);
    std::optional<Handle> stream = open_remote(studio_url());
    ASSERT_TRUE(stream);
    EXPECT_EQ(*stream, 0u);
    EXPECT_NE(log().find(text(363) + " - " + text(327)), std::string::npos) << log();

    // 4095 bytes, then the studio closes: not enough to start.
    studiosim::RemoteAudioOptions short_data{mp3};
    short_data.byte_limit = 4095;
    sim->remote_audio().set_options(short_data);
    const std::size_t before = log().size();
    stream = open_remote(studio_url());
    ASSERT_TRUE(stream);
    EXPECT_EQ(*stream, 0u);
    EXPECT_NE(log().find(text(363) + " - " + text(327), before), std::string::npos) << log();
    EXPECT_NE(socket_log().find("No data from 127.0.0.1:"), std::string::npos) << socket_log();

    // A port nobody listens on: no stream, and no message either.
    int closed_port = 0;
    {
        test::RadioStation gone({}, {});
        closed_port = std::stoi(gone.url().substr(gone.url().rfind(':') + 1));
    }
    sim->set_handler(CMD_REMOTE_AUDIO,
                     [closed_port](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
                         s.send_command(f.client, CMD_REMOTE_AUDIO_PORT, std::to_string(closed_port));
                     });
    const std::size_t messages_before = log().size();
    stream = open_remote(studio_url());
    ASSERT_TRUE(stream);
    EXPECT_EQ(*stream, 0u);
    EXPECT_EQ(log().find(text(363) + " - ", messages_before), std::string::npos) << log();
    EXPECT_NE(socket_log().find("Error on InetConnect - "), std::string::npos) << socket_log();
    EXPECT_EQ(sim->remote_audio().connections(), 1) << "only the short data connection was made";

    // Without a port in the address nothing is asked.
    const int requests = sim->remote_audio().requests();
    stream = open_remote("vornas://127.0.0.1");
    ASSERT_TRUE(stream);
    EXPECT_EQ(*stream, 0u);
    EXPECT_EQ(sim->remote_audio().requests(), requests);
}

}  // namespace
}  // namespace vorna
