// The studio simulator end to end with a plain client on the sockets kit: bytes both ways.
#include <gtest/gtest.h>

#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_kit.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/hub/recording_sink.h"
#include "platform/net/socket_kit.h"
#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/records/element_record.h"
#include "remote/studiolink/studio_frame.h"
#include "support/test_support.h"
#include "tools/studiosim/demo_package.h"
#include "tools/studiosim/studio_catalogue.h"
#include "tools/studiosim/studio_sim.h"

using namespace vorna;
using namespace vorna::studiosim;
using namespace std::chrono_literals;

namespace {

// Runs the studio simulator on a local port and talks to it over real sockets, comparing the
// replies byte for byte. A test starts StudioSim on a folder of files, connects one or more
// TestClients, sends framed requests and waits for a number of frames. A file transfer takes two
// steps on one connection: the request is answered with a name and a length, and the receive
// command then starts the unframed bytes, which the socket kit stores. StudioSimTest serves small
// files it writes itself, DemoStudioTest the demo folder, and DemoMediaTest adds the demo's media
// and an audio kit to decode them.
const std::string password = "secret";

// One received frame as an owned copy, so it outlives the read buffer it was cut from. The
// terminator is kept beside the bytes, not in them.
struct Got {
    std::string bytes;
    FrameTerminator terminator;
};

// A bare client the way the programs read: on a socket event, read what waits and cut it into frames.
class TestClient {
public:
    // With events null the client polls the socket instead of waiting for socket events; both ways
    // lead to the same read_pass().
    TestClient(SocketKit& kit, RecordingSink* events, std::string pw = password)
        : kit_(kit), events_(events), password_(std::move(pw)) {}
    ~TestClient() {
        if (socket_ >= 0) kit_.disconnect(socket_);
    }

    bool connect(int port) {
        // A failed connect leaves socket_ negative, so events are not enabled and the destructor
        // has nothing to disconnect.
        socket_ = kit_.connect("127.0.0.1", port, 2000);
        if (socket_ >= 0 && events_) kit_.enable_events(socket_);
        return socket_ >= 0;
    }
    int socket() const { return socket_; }
    bool send(std::string_view payload, FrameTerminator t = FrameTerminator::ampersand) {
        return kit_.write(socket_, build_frame(password_, payload, t)) > 0;
    }

    // Frames until count have arrived, the peer closed, or the time ran out.
    std::vector<Got> frames(std::size_t count, std::chrono::milliseconds timeout = 5s) {
        // The deadline is fixed once, so several arrivals share one timeout. count is the total
        // since the connection was made, not the number of new frames: frames(2) after frames(1)
        // waits for one more. The result can hold more than count, since a pass takes whatever
        // waits, and fewer on a timeout or a close. frames(0, 0ms) reads nothing and returns what
        // has been collected so far.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (got_.size() < count && !closed_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) break;
            if (events_) {
                if (!events_->wait_for(WM_APP_SOCKET_EVENT, left)) break;
            } else if (kit_.is_readable(socket_, static_cast<int>(left.count())) == 0) {
                break;
            }
            read_pass();
        }
        return got_;
    }
    bool closed() const { return closed_; }
    const FrameSplitter& splitter() const { return splitter_; }

private:
    void read_pass() {
        char buffer[8192];
        int waiting;
        // Reads until nothing waits, so the buffer size limits one read and not a pass.
        while ((waiting = kit_.is_readable(socket_)) > 0) {
            const int n = kit_.read(socket_, buffer, sizeof buffer);
            // A read of zero or less counts as the peer's close. Frames cut before it stay in
            // got_, and an unfinished one stays in the splitter.
            if (n <= 0) {
                closed_ = true;
                return;
            }
            // One read may complete several frames or none; the splitter holds an incomplete tail
            // until later reads bring the rest.
            splitter_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), [&](const Frame& f) {
                got_.push_back({std::string(f.bytes), f.terminator});
            });
        }
    }

    SocketKit& kit_;
    RecordingSink* events_;
    std::string password_;
    int socket_ = -1;
    FrameSplitter splitter_;
    std::vector<Got> got_;
    bool closed_ = false;
};

// Builds a record full of bytes that look like frame ends: "&&&&" inside the artist, a run of A3
// at byte 60 and a last byte "&" that runs straight into an ampersand terminator. A splitter that
// looked for the first terminator would cut record 1 after "Artist ". The index at byte 704 and in
// the artist tells the records apart.
std::string song_record(int index) {
    std::string r(song_record_size, '\0');
    const std::string artist = "Artist &&&& " + std::to_string(index);
    r.replace(0, artist.size(), artist);
    r.replace(60, 6, "\xA3\xA3\xA3\xA3\xA3\xA3");
    r[704] = static_cast<char>(index);
    r[song_record_size - 1] = '&';
    return r;
}

std::map<std::string, std::string> zip_entries(const std::string& path) {
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // A file that is no readable zip gives an empty map, which then fails the caller's comparison.
    // The map sorts by name, so the order of the entries in the zip does not matter.
    if (!z) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // The entry's size comes from its directory data, so the string is made full length before
        // one read fills it.
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        entries[st.name] = data;
    }
    zip_close(z);
    return entries;
}

class StudioSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimOptions o;
        o.password = password;
        o.fixtures_folder = fixtures_.path();
        // The explicit length 6 keeps the zero byte and the two bytes after it; without it the
        // string would end at "cfg".
        test::write_text(fixtures_.file("VornaStudiocfg.tmp"), std::string("cfg\0\x01\x02", 6));
        std::filesystem::create_directories(fixtures_.file("Playlist"));
        test::write_text(fixtures_.file("Playlist/Morning.vornap"), "playlist bytes");
        // 70000 bytes are more than 64 KiB, so the transfer cannot pass in a single read of a
        // buffer that size.
        test::write_text(fixtures_.file("song.mp3"), std::string(70000, 'm'));
        sim_ = std::make_unique<StudioSim>(o);
        ASSERT_TRUE(sim_->start());
        events_.install();
    }

    // Members are destroyed in reverse order, so the kit goes first and this folder last, after
    // the simulator that serves its files.
    test::TempFolder fixtures_;
    std::unique_ptr<StudioSim> sim_;
    RecordingSink events_;  // outlives the kit's event thread
    SocketKit kit_;
};

}  // namespace

TEST_F(StudioSimTest, LoginAndKeepAliveOnTheWireWithEitherTerminator) {
    struct Case {
        FrameTerminator terminator;
        std::uint8_t login;
        std::string program;
    } cases[] = {
        {FrameTerminator::ampersand, CMD_LOGIN, "VornaStudioRemote;1.0.0"},
        {FrameTerminator::a3, CMD_LOGIN, "VornaStudioRemote;1.0.0"},
        {FrameTerminator::ampersand, CMD_LOGIN_SPOT, "VornaSpotRemote;1.0.0"},
    };
    // The three cases share one simulator, so the number to wait for grows with them: 1, 2, 3.
    std::size_t clients = 0;
    for (const auto& c : cases) {
        const std::string term(terminator_bytes(c.terminator));
        const std::string code(1, static_cast<char>(c.login));
        TestClient client(kit_, &events_);
        ASSERT_TRUE(client.connect(sim_->port()));
        const auto id = sim_->wait_for_client(++clients);
        ASSERT_TRUE(id);
        // Set before the login is sent, so that the login's reply already ends with the case's
        // terminator.
        sim_->set_terminator(*id, c.terminator);

        // The login goes out with the ampersand terminator in each case; the keep-alive below is
        // the one that uses the case's own. The bytes compared at the end therefore hold "&&&&"
        // after the program text and term after the keep-alive.
        ASSERT_TRUE(client.send(command_payload(c.login, c.program)));
        auto got = client.frames(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].bytes, "secret||||\xF8" + code + "2;Studio One");
        EXPECT_EQ(got[0].terminator, c.terminator);
        EXPECT_TRUE(check_frame_password(got[0].bytes, frame_passwords(password)).accepted);

        ASSERT_TRUE(client.send(keep_alive_payload(), c.terminator));
        // Two, because the login reply is still counted.
        got = client.frames(2);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1].bytes, "secret||||\xF8");
        EXPECT_EQ(client.splitter().peer_used_a3(), c.terminator == FrameTerminator::a3);

        // Waits for the simulator's own record of the keep-alive before its received bytes are
        // compared.
        ASSERT_TRUE(sim_->wait_for_frame([&](const ReceivedFrame& f) {
            return f.client == *id && f.type == CMD_COMMAND && f.code == CMD_KEEP_ALIVE;
        }));
        // The stored password, 7C 7C 7C 7C, F8 and the terminator: nothing else.
        EXPECT_EQ(sim_->received_bytes(*id),
                  "secret||||\xF8" + code + c.program + "&&&&" + "secret\x7C\x7C\x7C\x7C\xF8" + term);
    }
}

TEST_F(StudioSimTest, FiftyRecordsInOneBurstAllArriveWhole) {
    TestClient client(kit_, &events_);
    ASSERT_TRUE(client.connect(sim_->port()));
    const auto id = sim_->wait_for_client();
    ASSERT_TRUE(id);
    std::vector<std::string> payloads;
    for (int i = 1; i <= 50; ++i) {
        const std::string r = song_record(i);
        // The record is passed with its length because it is full of zero bytes.
        payloads.push_back(record_payload(CMD_SONG_RECORD, r.data(), r.size()));
    }
    ASSERT_TRUE(sim_->send_burst(*id, payloads));
    const auto got = client.frames(50);
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        // Compared inside EXPECT_TRUE so that a failure names the record's number instead of
        // printing two binary records. The expected payload ends with the record's own "&", which
        // must not be taken for part of the terminator.
        EXPECT_TRUE(got[static_cast<std::size_t>(i)].bytes ==
                    "secret||||" + payloads[static_cast<std::size_t>(i)])
            << "record " << i + 1;
    }
    // Nothing may be left over: a terminator matched one byte too early or too late would leave a
    // stray byte here.
    EXPECT_EQ(client.splitter().pending_bytes(), 0u);
}

TEST_F(StudioSimTest, ServerTextsComeWithoutPassword) {
    TestClient client(kit_, &events_);
    ASSERT_TRUE(client.connect(sim_->port()));
    const auto id = sim_->wait_for_client();
    ASSERT_TRUE(id);
    sim_->send_text(*id, CMD_ERROR_TEXT, "Disk full");
    sim_->send_text(*id, CMD_INFO_TEXT, "Saved");
    const auto got = client.frames(2);
    ASSERT_EQ(got.size(), 2u);
    // The literal is split because a hex escape takes in following hex digits: the D of "Disk"
    // would otherwise become part of the F4.
    EXPECT_EQ(got[0].bytes,
              "||||\xF4"
              "Disk full");
    EXPECT_EQ(got[1].bytes,
              "||||\xF5"
              "Saved");
    const PasswordCheck c = check_frame_password(got[0].bytes, frame_passwords(password));
    EXPECT_TRUE(c.accepted);
    // The password part is empty, so the payload starts right after the four bars. With "secret"
    // in front the bars would end at 10.
    EXPECT_EQ(c.payload_offset, 4u);
}

TEST_F(StudioSimTest, AFrameWithAWrongPasswordIsNotAnswered) {
    TestClient client(kit_, &events_);
    ASSERT_TRUE(client.connect(sim_->port()));
    // Both frames go out in one write, so they arrive in this order on one connection. The
    // keep-alive behind the refused login gives the test something to wait for: if its answer is
    // the first frame back, the login got none.
    const std::string wire = build_frame("wrong", command_payload(CMD_LOGIN, "VornaStudioRemote;1.0.0"),
                                         FrameTerminator::ampersand) +
                             build_frame(password, keep_alive_payload(), FrameTerminator::ampersand);
    ASSERT_EQ(kit_.write(client.socket(), wire), static_cast<int>(wire.size()));
    const auto got = client.frames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, "secret||||\xF8") << "the keep-alive's answer, not a login reply";
    // The refused frame is recorded too, with its code, and marked by password_ok.
    const auto frames = sim_->frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FALSE(frames[0].password_ok);
    EXPECT_EQ(frames[0].code, CMD_LOGIN);
    EXPECT_TRUE(frames[1].password_ok);
}

TEST_F(StudioSimTest, ConfigurationPackageArrivesAsAZipOnASecondConnection) {
    TestClient control(kit_, &events_);
    ASSERT_TRUE(control.connect(sim_->port()));
    // The login runs on the control connection, which stays open while the package is fetched on
    // the second one.
    ASSERT_TRUE(control.send(command_payload(CMD_LOGIN, "VornaStudioRemote;1.0.0")));
    ASSERT_EQ(control.frames(1).size(), 1u);

    TestClient side(kit_, nullptr);  // a transfer slot: read without events
    ASSERT_TRUE(side.connect(sim_->port()));
    ASSERT_TRUE(side.send(command_payload(CMD_CONFIG_PACKAGE)));
    const auto answer = side.frames(1);
    ASSERT_EQ(answer.size(), 1u);
    // The answer is the path on the studio's side, ";" and the zip's length in decimal. The length
    // varies with the packing, so only the part before it is compared as text.
    const std::string head =
        "secret||||\xF8\xE1"
        "C:\\VornaStudio\\Temp\\VornaPackage.zip;";
    ASSERT_EQ(answer[0].bytes.substr(0, head.size()), head);
    // atoll gives 0 for a text without digits, which the check below catches.
    const std::int64_t length = std::atoll(answer[0].bytes.substr(head.size()).c_str());
    ASSERT_GT(length, 0);

    // Sent after frames(1) has returned. The bytes that follow are plain, and a read_pass()
    // running at that time would feed them to the frame splitter instead of leaving them for
    // store_stream().
    ASSERT_TRUE(side.send(command_payload(CMD_RECEIVE_FILE, "VornaPackage.zip")));
    test::TempFolder temp;
    const std::string path = temp.file("VornaPackage.zip.part");
    std::int64_t received = 0;
    ASSERT_TRUE(kit_.store_stream(side.socket(), path, length, received)) << SocketKit::last_error();
    EXPECT_EQ(received, length);
    const auto entries = zip_entries(path);
    // Comparing whole maps fails on a missing entry, an extra one and changed contents alike. The
    // expected names are relative to the fixtures folder, with "/" between the parts.
    EXPECT_EQ(entries,
              (std::map<std::string, std::string>{{"Playlist/Morning.vornap", "playlist bytes"},
                                                  {"VornaStudiocfg.tmp", std::string("cfg\0\x01\x02", 6)},
                                                  {"song.mp3", std::string(70000, 'm')}}));
}

TEST_F(StudioSimTest, FileRequestsAreAnsweredFromTheFixturesOnly) {
    // Requests are a name, ";" and a number. A path that climbs out of the fixtures folder gets
    // the same kind of answer as a name that is not there, with the asked text repeated but not
    // its number.
    struct Case {
        const char* request;
        std::string answer;  // the first frame that comes back
        std::string bytes;   // then streamed
    } cases[] = {
        {"song.mp3;3", "secret||||\xF8\xE2song.mp3;70000", std::string(70000, 'm')},
        {"nothere.mp3;3",
         "||||\xF4"
         "File not found: nothere.mp3",
         ""},
        {"..\\..\\etc\\passwd;3",
         "||||\xF4"
         "File not found: ..\\..\\etc\\passwd",
         ""},
    };
    for (const auto& c : cases) {
        TestClient side(kit_, nullptr);
        ASSERT_TRUE(side.connect(sim_->port()));
        ASSERT_TRUE(side.send(command_payload(CMD_FILE_REQUEST, c.request)));
        const auto got = side.frames(1);
        ASSERT_EQ(got.size(), 1u) << c.request;
        EXPECT_EQ(got[0].bytes, c.answer) << c.request;
        // Empty bytes mark the refused cases, for which no transfer follows.
        if (c.bytes.empty()) continue;
        ASSERT_TRUE(side.send(command_payload(CMD_RECEIVE_FILE, "song.mp3")));
        test::TempFolder temp;
        std::int64_t received = 0;
        ASSERT_TRUE(kit_.store_stream(side.socket(), temp.file("song.part"),
                                      static_cast<std::int64_t>(c.bytes.size()), received));
        EXPECT_TRUE(test::read_text(temp.file("song.part")) == c.bytes);
    }
}

// The remote audio: the port comes after the set delay on the asking connection, the data connection
// to it gets the file's bytes (or the first byte_limit of them) plain, and is then closed.
TEST_F(StudioSimTest, RemoteAudioIsAPortAnswerAndAPlainConnectionOfTheFilesBytes) {
    std::string audio(20000, '\0');
    // Cut to one byte, i * 7 runs through all 256 values before it repeats, as 7 is odd: i = 37
    // gives 259, stored as 3. The data thus holds zero bytes, "&" and A3, and a lost or doubled
    // byte shifts the rest visibly.
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i * 7);
    test::write_text(fixtures_.file("live.mp3"), audio);
    struct Case {
        int delay_ms;
        std::size_t limit;
    };
    int served = 0;
    // The first case is no delay and the whole file, since a limit of 0 means none; the second
    // waits 300 ms and stops after 4095 of the 20000 bytes.
    for (const Case& c : {Case{0, 0}, Case{300, 4095}}) {
        RemoteAudioOptions ra;
        ra.file = fixtures_.file("live.mp3");
        ra.port_delay_ms = c.delay_ms;
        ra.byte_limit = c.limit;
        // The options have to be in place before the request that uses them; the simulator is the
        // same for both cases.
        sim_->remote_audio().set_options(ra);
        TestClient client(kit_, &events_);
        ASSERT_TRUE(client.connect(sim_->port()));
        // Taken before the request is sent, so the time measured covers the whole delay. It is a
        // lower bound only, as a busy machine may answer later.
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.send(command_payload(CMD_REMOTE_AUDIO, "")));
        const auto got = client.frames(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(c.delay_ms));
        const std::string head = "secret||||\xF8\x10";
        ASSERT_EQ(got[0].bytes.substr(0, head.size()), head);
        // The port follows the code byte as decimal text.
        const int port = std::stoi(got[0].bytes.substr(head.size()));
        ASSERT_GT(port, 0);

        const int data = kit_.connect("127.0.0.1", port, 2000);
        ASSERT_GE(data, 3);
        std::string received;
        char buffer[4096];
        // The stream has no length of its own: it ends when the peer closes, seen as a read of
        // zero or less. The 3000 on each wait keeps a connection left open from hanging the test.
        for (;;) {
            if (kit_.is_readable(data, 3000) <= 0) break;
            const int n = kit_.read(data, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        kit_.disconnect(data);
        EXPECT_EQ(received, c.limit ? audio.substr(0, c.limit) : audio);
        ++served;
        // The counter runs on across the cases, so it is compared with the number served so far.
        EXPECT_EQ(sim_->remote_audio().connections(), served);
    }
    EXPECT_EQ(sim_->remote_audio().requests(), 2);
}

TEST_F(StudioSimTest, PeerClosingMidFrameAndLogout) {
    TestClient client(kit_, &events_);
    ASSERT_TRUE(client.connect(sim_->port()));
    const auto id = sim_->wait_for_client();
    ASSERT_TRUE(id);
    const std::string record = song_record(9);
    // 600 bytes reach past the look-alike terminators in the artist and at byte 60 but stop short
    // of the record's end, so this part must not be cut into a frame.
    const std::string half =
        build_frame(password, record_payload(CMD_SONG_RECORD, record.data(), record.size()),
                    FrameTerminator::ampersand)
            .substr(0, 600);
    sim_->send_raw(
        *id, build_frame(password, command_payload(CMD_FOLDER_LIST_END), FrameTerminator::ampersand) + half);
    sim_->disconnect(*id);
    // One whole frame was sent, and the second is asked for to make the client read on until the
    // close, which ends the wait before its timeout.
    const auto got = client.frames(2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, "secret||||\xF8\x17");
    EXPECT_TRUE(client.closed());
    // The unfinished frame is neither delivered nor dropped: its 600 bytes still wait in the
    // splitter.
    EXPECT_EQ(client.splitter().pending_bytes(), half.size());

    TestClient second(kit_, &events_);
    ASSERT_TRUE(second.connect(sim_->port()));
    // The count includes the first client, though it has gone.
    const auto id2 = sim_->wait_for_client(2);
    ASSERT_TRUE(id2);
    // The logout is the single byte ED as payload, without the F8 that starts a command.
    ASSERT_TRUE(second.send("\xED"));
    EXPECT_TRUE(sim_->wait_for_disconnect(*id2));
    // Called for its reading, which is how the client notices the close; the frames it returns do
    // not matter.
    second.frames(1);
    EXPECT_TRUE(second.closed());
}

namespace {

// The simulator on the demo studio's files, as studiosim --demo serves them.
class DemoStudioTest : public ::testing::Test {
protected:
    // The simulator is not started here: a test calls start() itself, with its own options where
    // it needs them. start() overwrites the password and the fixtures folder whatever the caller
    // set.
    void SetUp() override { events_.install(); }
    void start(SimOptions o = {}) {
        o.password = password;
        o.fixtures_folder = VORNA_STUDIOSIM_DEMO_DIR;
        sim_ = std::make_unique<StudioSim>(o);
        ASSERT_TRUE(sim_->start());
    }
    // The frames a request is answered with, up to the list's end code.
    std::vector<std::string> ask(TestClient& client, std::uint8_t code, std::string_view text,
                                 std::size_t expected) {
        // Notes how many frames the client already holds, so that one connection can serve several
        // requests. Waiting for before + expected and copying from before on leaves out the
        // earlier answers. A timeout gives a shorter list, which fails the caller's comparison.
        const std::size_t before = client.frames(0, 0ms).size();
        EXPECT_TRUE(client.send(command_payload(code, text)));
        const auto got = client.frames(before + expected);
        std::vector<std::string> out;
        for (std::size_t i = before; i < got.size(); ++i) out.push_back(got[i].bytes);
        return out;
    }

    std::unique_ptr<StudioSim> sim_;
    RecordingSink events_;
    SocketKit kit_;
};

// Built from password, which must stay defined above it in this file: globals of one file are
// initialized in their order of definition.
const std::string head = password + "||||\xF8";
std::string reply(std::uint8_t code, std::string_view items = {}) {
    // The cast makes the code a single byte; as an integer it could not be appended as one.
    return head + static_cast<char>(code) + std::string(items);
}

}  // namespace

TEST_F(DemoStudioTest, SearchesAndFolderListingsAreAnsweredFromTheStudiosFiles) {
    start();
    TestClient client(kit_, &events_);
    ASSERT_TRUE(client.connect(sim_->port()));
    const std::string sep(1, list_separator);
    // A found file is listed as its folder, ";" and its name, and items are joined by the list
    // separator. The cases also fix that "coast" finds "Coast", that a folder may be given in
    // lower case and without its last backslash, and that an empty result still sends both the
    // reply and its end code.
    struct Case {
        std::uint8_t code;
        const char* asked;
        std::vector<std::string> answer;
    } cases[] = {
        // The songs of the archive are in the studio's song folder.
        {CMD_REMOTE_SEARCH,
         "coast",
         {reply(CMD_REMOTE_SEARCH, "C:\\VornaStudio\\Songs\\;The Lighthouse Band - Northern Coast.mp3"),
          reply(CMD_REMOTE_SEARCH_END)}},
        // The media the lists name, and the minilist itself.
        {CMD_REMOTE_SEARCH,
         "station",
         {reply(CMD_REMOTE_SEARCH, "C:\\VornaStudio\\Jingles\\;Station id.mp3" + sep +
                                       "C:\\VornaStudio\\Jingles\\;Station sweeper.mp3" + sep +
                                       "C:\\VornaStudio\\Playlist\\;Station break.mpl"),
          reply(CMD_REMOTE_SEARCH_END)}},
        {CMD_REMOTE_SEARCH, "nothing like it", {reply(CMD_REMOTE_SEARCH), reply(CMD_REMOTE_SEARCH_END)}},
        {CMD_FOLDER_LIST, "C:\\", {reply(CMD_FOLDER_LIST, "VornaStudio"), reply(CMD_FOLDER_LIST_END)}},
        {CMD_FOLDER_LIST,
         "c:\\vornastudio",
         {reply(CMD_FOLDER_LIST, "Jingles" + sep + "Playlist" + sep + "Songs"), reply(CMD_FOLDER_LIST_END)}},
        {CMD_FOLDER_LIST, "C:\\VornaStudio\\Songs\\", {reply(CMD_FOLDER_LIST), reply(CMD_FOLDER_LIST_END)}},
        {CMD_FOLDER_LIST, "D:\\", {reply(CMD_FOLDER_LIST), reply(CMD_FOLDER_LIST_END)}},
    };
    // The answers are asked for by their own number of frames, so a reply that stops early shows
    // as a shorter list.
    for (const Case& c : cases) EXPECT_EQ(ask(client, c.code, c.asked, c.answer.size()), c.answer) << c.asked;
}

TEST_F(DemoStudioTest, LongRepliesComeInPartsAndHandlersStillReplaceTheAnswers) {
    SimOptions o;
    // Small enough to split the list. The first song's item takes 62 bytes, which leaves room for
    // a separator and 37 more; the two jingles take 38 + 1 + 43 = 82 and would fit in one part.
    o.reply_part_bytes = 100;
    start(o);
    TestClient client(kit_, &events_);
    ASSERT_TRUE(client.connect(sim_->port()));
    ASSERT_TRUE(client.send(command_payload(CMD_REMOTE_SEARCH, ".mp3")));
    std::vector<Got> got;
    // The number of parts is not fixed here, so one more frame is asked for each round until the
    // end code arrives. A timeout or the limit of 19 frames ends the loop as well, and the checks
    // below then fail.
    for (std::size_t n = 1; n < 20; ++n) {
        got = client.frames(n);
        if (got.size() < n || got.back().bytes == reply(CMD_REMOTE_SEARCH_END)) break;
    }
    ASSERT_GE(got.size(), 4u);
    ASSERT_EQ(got.back().bytes, reply(CMD_REMOTE_SEARCH_END));
    std::vector<std::string> items;
    // Leaves out the last frame, the end code. The first part carries the search's own code and
    // the later ones the code for more.
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
        const std::string& frame = got[i].bytes;
        ASSERT_EQ(frame.substr(0, head.size() + 1),
                  head + static_cast<char>(i == 0 ? CMD_REMOTE_SEARCH : CMD_REMOTE_SEARCH_MORE));
        std::string part = frame.substr(head.size() + 1);
        const bool alone = part.find(list_separator) == std::string::npos;
        EXPECT_TRUE(alone || part.size() <= 100u) << part;  // an item longer than a part goes alone
        // Cuts off the items before each separator; what remains after the last one is added below
        // the loop, so a part with a single item goes through too.
        for (std::size_t cut; (cut = part.find(list_separator)) != std::string::npos; part.erase(0, cut + 1))
            items.push_back(part.substr(0, cut));
        items.push_back(part);
    }
    ASSERT_EQ(items.size(), 7u);  // five songs and two jingles, each once, in the studio's order
    EXPECT_EQ(items.front(), "C:\\VornaStudio\\Songs\\;The Lighthouse Band - Northern Coast.mp3");
    EXPECT_EQ(items.back(), "C:\\VornaStudio\\Jingles\\;Station sweeper.mp3");

    // The handler takes the place of the built-in answer, so the search that found a song before
    // now brings the end code alone.
    sim_->set_handler(CMD_REMOTE_SEARCH, [](StudioSim& s, const ReceivedFrame& f) {
        s.send_command(f.client, CMD_REMOTE_SEARCH_END);
    });
    EXPECT_EQ(ask(client, CMD_REMOTE_SEARCH, "coast", 1),
              std::vector<std::string>{reply(CMD_REMOTE_SEARCH_END)});
}

TEST_F(DemoStudioTest, AnElementOfTheSearchComesBackWithItsLengthWhenTheStudioHasTheFile) {
    start();
    TestClient client(kit_, &events_);
    ASSERT_TRUE(client.connect(sim_->port()));
    struct Case {
        const char* folder;
        const char* name;
        bool answered;
        float duration, intro, end;
    } cases[] = {
        {"C:\\VornaStudio\\Jingles\\", "Station id.mp3", true, 6.0f, 0.0f, 6.0f},
        {"C:\\VornaStudio\\Songs\\", "mira solen - blue hour.mp3", true, 22.0f, 2.5f, 22.0f},
        {"C:\\VornaStudio\\Jingles\\", "Unknown.mp3", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared first, so the fields not set here go out as zeros and the values that come back
        // can be told from them.
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, c.name);
        write_field(e.second_text, c.folder);
        e.table_index = 77;  // what the studio does not fill comes back unchanged
        const std::size_t before = client.frames(0, 0ms).size();
        ASSERT_TRUE(client.send(record_payload(CMD_ELEMENT, &e, sizeof e)));
        // Silence can be shown only by waiting, so the unknown file gets a short 300 ms, while an
        // expected answer may take up to 5 s.
        const auto got = client.frames(before + 1, c.answered ? 5s : 300ms);
        if (!c.answered) {
            EXPECT_EQ(got.size(), before) << c.name;
            continue;
        }
        ASSERT_EQ(got.size(), before + 1) << c.name;
        const std::string& frame = got.back().bytes;
        // Checked before the copy below, which would otherwise read past the end of a short frame.
        // The record starts at byte 12: six of the password, four bars, F8 and the code.
        ASSERT_EQ(frame.size(), head.size() + 1 + sizeof(playout_element)) << c.name;
        EXPECT_EQ(frame.substr(0, head.size() + 1), head + static_cast<char>(CMD_ELEMENT));
        playout_element back{};
        // Copied out instead of cast, since the record's place in the frame need not be aligned
        // for its type.
        std::memcpy(&back, frame.data() + head.size() + 1, sizeof back);
        EXPECT_EQ(back.unused_968[0], 17) << c.name;
        // Exact comparison is fine for these floats: 6, 22 and 2.5 have exact binary forms.
        EXPECT_EQ(back.duration, c.duration) << c.name;
        EXPECT_EQ(back.cue_points.intro, c.intro) << c.name;
        EXPECT_EQ(back.cue_points.end, c.end) << c.name;
        EXPECT_EQ(back.table_index, 77) << c.name;
        // The name comes back as it was asked for: the lower-case "mira solen - blue hour.mp3"
        // finds the song without being respelled.
        EXPECT_EQ(read_field(back.file_name), c.name);
    }
}

// The player list and the edit list are announced one after the other: the next once the one before
// was served (or refused), so the program receives them in that order.
TEST_F(DemoStudioTest, AnnouncedFilesFollowEachOtherAsTheyAreServed) {
    SimOptions o;
    o.announced_files = {{"player_list.vornap", 2}, {"missing.vornap", 2}, {"edit_list.vornap", 2}};
    start(o);
    TestClient control(kit_, &events_);
    ASSERT_TRUE(control.connect(sim_->port()));
    ASSERT_TRUE(control.send(command_payload(CMD_LOGIN, "VornaStudioRemote;1.0.0")));
    // Asks for a third frame that must not come, so the 500 ms run out. Asking for two would
    // return before a wrongly early second announcement could arrive.
    auto got = control.frames(3, 500ms);
    ASSERT_EQ(got.size(), 2u);  // the login reply and one announcement
    EXPECT_EQ(got[1].bytes, reply(CMD_FILE_AVAILABLE, "player_list.vornap;2"));

    TestClient side(kit_, nullptr);
    ASSERT_TRUE(side.connect(sim_->port()));
    ASSERT_TRUE(side.send(command_payload(CMD_FILE_REQUEST, "player_list.vornap;2")));
    const auto answer = side.frames(1);
    ASSERT_EQ(answer.size(), 1u);
    // The expected bytes are read from the demo folder itself, so the test holds when the list's
    // contents change.
    const std::string bytes =
        test::read_text(std::string(VORNA_STUDIOSIM_DEMO_DIR) + "/Playlist/player_list.vornap");
    EXPECT_EQ(answer[0].bytes, reply(CMD_FILE_REQUEST, "player_list.vornap;" + std::to_string(bytes.size())));
    EXPECT_EQ(control.frames(3, 300ms).size(), 2u);  // nothing more before the file went
    // The request alone does not move the queue on; the next announcement comes once this command
    // has sent the file.
    ASSERT_TRUE(side.send(command_payload(CMD_RECEIVE_FILE, "player_list.vornap")));
    test::TempFolder temp;
    std::int64_t received = 0;
    ASSERT_TRUE(kit_.store_stream(side.socket(), temp.file("p.part"), static_cast<std::int64_t>(bytes.size()),
                                  received));
    EXPECT_TRUE(test::read_text(temp.file("p.part")) == bytes);

    got = control.frames(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].bytes, reply(CMD_FILE_AVAILABLE, "missing.vornap;2"));
    TestClient refused(kit_, nullptr);
    ASSERT_TRUE(refused.connect(sim_->port()));
    ASSERT_TRUE(refused.send(command_payload(CMD_FILE_REQUEST, "missing.vornap;2")));
    // The refusal's text is not looked at: what counts is that it lets the last file be announced.
    ASSERT_EQ(refused.frames(1).size(), 1u);
    got = control.frames(4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].bytes, reply(CMD_FILE_AVAILABLE, "edit_list.vornap;2"));
}

namespace {

// The demo's media as the build made them: decoded through the audio kit, in seconds.
double decoded_seconds(audio::AudioKit& kit, const std::string& path) {
    // Opened for decoding, so the samples are read out by the caller as fast as they decode
    // instead of being played. A failed open gives -1, which is not near a real length.
    const audio::Handle h = kit.stream_create_file(path, 0, 0, audio::stream_decode | audio::stream_float);
    if (h == 0) return -1;
    const audio::test::Pcm pcm = audio::test::read_all(kit, h);
    kit.channel_free(h);
    // Frames, not single samples, are divided by the rate, so the channel count does not matter:
    // 793800 frames at 44100 are 18 seconds.
    return static_cast<double>(pcm.frames()) / pcm.rate;
}

class DemoMediaTest : public DemoStudioTest {
protected:
    void SetUp() override {
        DemoStudioTest::SetUp();
        audio::KitOptions ko;
        ko.null_clock = audio::NullClock::offline;
        // The kit keeps a plain pointer's worth of claim on the backend, so backend_ is declared
        // before kit_audio_ and is destroyed after it.
        ko.backend = &backend_;
        kit_audio_ = std::make_unique<audio::AudioKit>(ko);
        kit_audio_->init(0, 44100);
        SimOptions o;
        o.media_folder = VORNA_STUDIOSIM_DEMO_MEDIA_DIR;
        start(o);
        ASSERT_TRUE(std::filesystem::is_directory(VORNA_STUDIOSIM_DEMO_MEDIA_DIR))
            << "the build makes the demo's media with ffmpeg";
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, with no kit made yet.
        if (kit_audio_) kit_audio_->free_devices();
    }
    // A file asked for on a connection of its own, as the programs ask: the 226 answer, the bytes after
    // 210 stored in the temporary folder.
    std::string download(std::string_view request, std::string& answer) {
        // Does both steps of a transfer. The answer is a name and a length, as in "Station
        // id.txt;8", and is handed back through the parameter; the result is the stored file's
        // path, or empty when no usable answer came. The checks are EXPECT because ASSERT cannot
        // be used in a function that returns a value.
        TestClient side(kit_, nullptr);
        EXPECT_TRUE(side.connect(sim_->port()));
        EXPECT_TRUE(side.send(command_payload(CMD_FILE_REQUEST, request)));
        const auto got = side.frames(1);
        if (got.empty()) return {};
        answer = got[0].bytes.substr(head.size() + 1);
        const auto cut = answer.find(';');
        if (cut == std::string::npos) return {};
        const std::int64_t length = std::atoll(answer.substr(cut + 1).c_str());
        // Uses the name from the answer, not the one asked for, as they can differ: "2;20" is
        // answered with "2.zip" and its length.
        EXPECT_TRUE(side.send(command_payload(CMD_RECEIVE_FILE, answer.substr(0, cut))));
        const std::string path = temp_.file(answer.substr(0, cut));
        std::int64_t received = 0;
        EXPECT_TRUE(kit_.store_stream(side.socket(), path, length, received));
        EXPECT_EQ(received, length);
        return path;
    }

    audio::ScriptedAudioBackend backend_;
    std::unique_ptr<audio::AudioKit> kit_audio_;
    test::TempFolder temp_;
};

}  // namespace

// Every song, list element, random file, liner, spot, tail and announcement of the demo has its medium,
// which the studio serves and which decodes to the length the demo's data give it.
TEST_F(DemoMediaTest, EveryMediumOfTheDemoIsServedAndDecodesToItsLength) {
    const std::vector<DemoMedium> media = demo_media(VORNA_STUDIOSIM_DEMO_DIR);
    std::set<std::string> folders;
    // The first part of each path is its folder; the set reduces them to the distinct ones.
    for (const DemoMedium& m : media) folders.insert(m.path.substr(0, m.path.find('/')));
    EXPECT_EQ(folders,
              (std::set<std::string>{"Jingles", "Liners", "News", "Random", "SongAnnouncement", "Songs", "Spots"}));
    // 49 in all. The folder check alone would miss a single medium lost from or added to a folder.
    EXPECT_EQ(media.size(), 2u + 3u + 2u + 4u + 5u + 5u + 24u + 4u);
    for (const DemoMedium& m : media) {
        SCOPED_TRACE(m.path);
        const std::string name = m.path.substr(m.path.rfind('/') + 1);
        const StudioCatalogue catalogue = StudioCatalogue::from_fixtures(
            VORNA_STUDIOSIM_DEMO_DIR, kDemoStudioFolder, {}, VORNA_STUDIOSIM_DEMO_MEDIA_DIR);
        // Splits the path at its last slash: "Songs/A.mp3" is looked up as the name "A.mp3" in the
        // demo studio's folder plus "Songs".
        const StudioFile* f =
            catalogue.find(std::string(kDemoStudioFolder) + m.path.substr(0, m.path.rfind('/')), name);
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(f->local.empty());
        // The tolerance is a little over one MP3 frame, whose 1152 samples last about 0.026 s at
        // 44100 Hz, since encoding may pad the end.
        EXPECT_NEAR(decoded_seconds(*kit_audio_, f->local), m.seconds, 0.03);
    }
    // A song over the wire, as the pre-listen window asks for it.
    std::string answer;
    const std::string song = download("The Lighthouse Band - Northern Coast.mp3;3", answer);
    EXPECT_EQ(answer.rfind("The Lighthouse Band - Northern Coast.mp3;", 0), 0u);
    EXPECT_NEAR(decoded_seconds(*kit_audio_, song), 18.0, 0.03);
}

// A song's announcements are asked for by the song's index (kind 20): the studio sends a zip of them.
// The midstream tags of a medium it has (kind 17) come as a side file, one without tags when the
// medium has none.
TEST_F(DemoMediaTest, ASongsAnnouncementsComeAsAZipAskedForByTheSongsIndex) {
    std::string tags_answer;
    // The tag line is 8 bytes with its line end: five characters before the closing quote's end
    // and the CR LF make up the length checked below.
    EXPECT_EQ(test::read_text(download("Station id.txt;17", tags_answer)), "0,0,\"\"\r\n");
    EXPECT_EQ(tags_answer, "Station id.txt;8");
    std::string answer;
    const std::string zip = download("2;20", answer);
    EXPECT_EQ(answer.rfind("2.zip;", 0), 0u);
    const auto entries = zip_entries(zip);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, "Mira Solen - Blue Hour_announce1.mp3");

    TestClient side(kit_, nullptr);
    ASSERT_TRUE(side.connect(sim_->port()));
    ASSERT_TRUE(side.send(command_payload(CMD_FILE_REQUEST, "99;20")));
    const auto got = side.frames(1);
    ASSERT_EQ(got.size(), 1u);
    // Compares the end of the frame only, and shows that the refusal names the bare index 99, not
    // a zip's name.
    EXPECT_TRUE(
        got[0].bytes.ends_with("\xF4"
                               "File not found: 99"))
        << got[0].bytes;
}

// A random file of a studio folder is the studio's pick, sent on the asking connection; a spot's tails
// are listed by customer and slot.
TEST_F(DemoMediaTest, TheStudioPicksARandomFileOfItsFolderAndListsASpotsTails) {
    TestClient side(kit_, nullptr);
    ASSERT_TRUE(side.connect(sim_->port()));
    ASSERT_TRUE(side.send(command_payload(CMD_RANDOM_FILE, ";C:\\VornaStudio\\Random\\;1")));
    auto got = side.frames(1);
    ASSERT_EQ(got.size(), 1u);
    // Taken from the built file, so the test does not depend on how large the encoder makes it.
    const std::string size = std::to_string(
        std::filesystem::file_size(std::string(VORNA_STUDIOSIM_DEMO_MEDIA_DIR) + "/Random/Sweeper one.mp3"));
    // The answer carries the file request's code, not the random request's, so the client goes on
    // as if it had asked for this file by name.
    EXPECT_EQ(got[0].bytes, reply(CMD_FILE_REQUEST, "Sweeper one.mp3;" + size));

    TestClient nothing(kit_, nullptr);
    ASSERT_TRUE(nothing.connect(sim_->port()));
    ASSERT_TRUE(nothing.send(command_payload(CMD_RANDOM_FILE, ";C:\\Elsewhere\\;2")));
    // With no such folder the studio closes the connection; the wait ends on that close and its
    // frames are not needed.
    nothing.frames(1);
    EXPECT_TRUE(nothing.closed());

    TestClient control(kit_, nullptr);
    ASSERT_TRUE(control.connect(sim_->port()));
    // Customer 1 and slot 2 are the numbers in the file names, spot_1_2__. Both tails come in one
    // reply, followed by the end code.
    EXPECT_EQ(ask(control, CMD_TAIL_LIST, ";1;2", 2),
              (std::vector<std::string>{
                  reply(CMD_TAIL_LIST, "C:\\VornaStudio\\Spots\\spot_1_2__Sale ends today.mp3" +
                                           std::string(1, list_separator) +
                                           "C:\\VornaStudio\\Spots\\spot_1_2__Weekend.mp3"),
                  reply(CMD_TAIL_LIST_END)}));
}
