// File transfers, the upload queue and the record senders against the studio simulator: the offer on
// the wire and the file's bytes at the studio, skip, downloads into their kind's folder, a short
// download, delete orders that try to leave their folder, and the logged-in rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "link_fixture.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/settings/operator_questions.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/transfer_folders.h"
#include "remote/studiolink/record_senders.h"
#include "remote/studiolink/upload_queue.h"

using namespace vorna;
using namespace vorna::test;
using namespace std::chrono_literals;

namespace fs = std::filesystem;

namespace {

// The byte at i is (i * 131 + seed) mod 256: seed 7 gives 7, 138, 13 and so on. As 131 is odd, the
// values repeat only after 256 bytes, so a lost or shifted piece shows up, and two seeds give
// different bytes at each place.
std::string pattern_bytes(std::size_t n, int seed) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) & 0xFF);
    return bytes;
}

// The upload queue's ports as a test gives them: the timers' tags, the ticked rows by list, the
// songs (their covers and announcements from the studio configuration's folders), and the audio files
// of random-file categories and playlist elements; the question's answers, in their order.
class FakeUploadPorts final : public UploadTimers,
                              public UploadRows,
                              public UploadRowFiles,
                              public OperatorQuestions {
public:
    std::map<TransferTimer, std::string> tags;
    std::map<int, std::vector<std::int32_t>> ticked;
    std::vector<song_record> songs;
    // Not owned. While it is null, songs have neither cover nor announcement, so a test that is
    // not about them need not set it.
    const studio_settings_block* studio = nullptr;
    std::map<std::int32_t, std::string> random_files, playlist_files;
    std::vector<std::string> questions;
    // Taken from the front, one for each question with buttons. A test has to supply at least as
    // many as it provokes, because front on an empty vector is undefined.
    std::vector<int> answers;

    void set_timer(TransferTimer, bool) override {}
    // A timer without an entry answers with an empty tag, which lets the queue upload; the
    // download test sets "3" for its timer.
    std::string timer_tag(TransferTimer timer) const override {
        const auto it = tags.find(timer);
        return it == tags.end() ? std::string() : it->second;
    }
    // Hands out a copy, so the queue can untick rows while it walks through the keys. A list that
    // was never filled is created empty.
    std::vector<std::int32_t> ticked_keys(int list) override { return ticked[list]; }
    void untick(int list, std::int32_t key) override { std::erase(ticked[list], key); }
    bool song_search_list_visible() override { return false; }
    std::string song_file_name(std::int32_t song) override {
        return song < static_cast<std::int32_t>(songs.size())
                   ? read_field(songs[static_cast<std::size_t>(song)].file_name)
                   : std::string();
    }
    void mark_song_download(std::int32_t) override {}
    std::string song_cover_path(std::int32_t song) override {
        return studio ? song_cover_file(songs[static_cast<std::size_t>(song)], *studio) : std::string();
    }
    std::string song_announcement_path(std::int32_t song) override {
        return studio ? song_announcement_file(songs[static_cast<std::size_t>(song)], *studio, "Intro")
                      : std::string();
    }
    bool random_file_of(std::int32_t category, std::string& file) override {
        return lookup(random_files, category, file);
    }
    bool playlist_audio_file(std::int32_t element, std::string& file) override {
        return lookup(playlist_files, element, file);
    }
    void ask_yes_no(const std::string&, const std::string&, std::function<void(bool)> then) override {
        then(false);
    }
    // The answer arrives before this call returns, so the whole decision falls within one timer
    // tick and the tests need not wait for a dialog.
    void ask_with_buttons(const std::string& text, const std::string&,
                          std::function<void(int)> then) override {
        questions.push_back(text);
        const int a = answers.front();
        answers.erase(answers.begin());
        then(a);
    }
    bool question_open() const override { return false; }

    // One object serves as all four ports, handed over as plain pointers, so it has to outlive the
    // queue that gets them. The tests declare it before their queue for that reason.
    UploadQueuePorts ports() { return {.timers = this, .rows = this, .files = this, .questions = this}; }

private:
    // Writes the file name in either case: an unknown key clears it, so no name from an earlier
    // call can remain in the caller's string.
    static bool lookup(const std::map<std::int32_t, std::string>& files, std::int32_t key,
                       std::string& file) {
        const auto it = files.find(key);
        file = it == files.end() ? std::string() : it->second;
        return it != files.end();
    }
};

}  // namespace

// The folder list as the test sets it; media only in their own folders.
struct FolderTable final : TransferFolders {
    // A reference to the fixture's vector, not a copy: a test can assign folders after the
    // transfers have been built, and they see the new list.
    std::vector<std::string>& folders;
    explicit FolderTable(std::vector<std::string>& f) : folders(f) {}
    // A negative index or one behind the end gives an empty text, so a caller may probe beyond the
    // list.
    std::string folder_list(int i) const override {
        return i >= 0 && static_cast<std::size_t>(i) < folders.size() ? folders[static_cast<std::size_t>(i)]
                                                                      : std::string();
    }
    // Answers with the folder of the stored path only if a file really lies there, and else with
    // an empty text. The error_code form keeps a bad path from throwing.
    std::string media_folder(const std::string& stored, int) const override {
        std::error_code ec;
        return fs::is_regular_file(local_path(stored), ec) ? path_folder(stored) : std::string();
    }
};

// Adds file transfers, an upload queue and the main commands to the connected link of the base
// fixture. The tests turn the queue's timers by hand, so an offer starts exactly when a test wants
// it.
class TransferTest : public LinkFixture {
protected:
    void SetUp() override {
        // The base comes first because the objects below take its link, session and panel by
        // reference. The queue needs the transfers to exist, so they learn of the queue
        // afterwards, and the commands are installed last, when both are ready.
        LinkFixture::SetUp();
        studio = std::make_unique<studio_settings_block>();
        transfers = std::make_unique<FileTransfers>(*link, *studio, studio_remote_profile(),
                                                    TransferPorts{.folders = &folder_table});
        queue = std::make_unique<UploadQueue>(*transfers, session);
        transfers->set_upload_queue(queue.get());
        install_main_commands(*link, *panel, session, transfers.get());
    }
    void TearDown() override {
        // The simulator goes first, then the link, both before the base cleans up. The transfers
        // and the queue are members and live until the fixture itself is destroyed.
        sim.reset();  // ends the transfer threads' connections
        link.reset();
        LinkFixture::TearDown();
    }
    // Serves socket events until a message of that number (that accept takes) has come.
    std::optional<RecordedMessage> pump_for(std::uint32_t number,
                                            const std::function<bool(const RecordedMessage&)>& accept = {}) {
        std::optional<RecordedMessage> got;
        pump_until([&] {
            // Takes messages out of the sink until one fits; those that accept refuses are used up
            // and can't be waited for later. The wait is just 1 ms, so that control soon returns
            // to serving the sockets. If the pump gives up, the result is empty.
            while (auto m = sink.wait_for(number, 1ms)) {
                if (!accept || accept(*m)) {
                    got = m;
                    return true;
                }
            }
            return false;
        });
        return got;
    }
    // Logs in; the configuration package the login asks for has arrived afterwards.
    void log_in_with_package() {
        log_in();
        const auto package = pump_for(WM_APP_FILE_RECEIVED);
        ASSERT_TRUE(package);
        // Kind 16 marks the slot that carried the configuration package.
        EXPECT_EQ(link->slot(static_cast<int>(package->wparam)).transfer_kind, 16);
        EXPECT_TRUE(fs::exists(app() + "Temp/VornaPackage.zip"));
        // The package's slot is released here and the leftover start messages are drained below.
        // Otherwise a later test step could take the package's message for that of its own
        // transfer.
        link->tcp_close(static_cast<int>(package->wparam));
        while (sink.wait_for(WM_APP_TRANSFER_START, 1ms)) {
        }
    }
    // What the message hub does with WM_APP+56: a file that reached the studio leaves the list.
    std::optional<RecordedMessage> file_sent() {
        auto m = pump_for(WM_APP_FILE_SENT);
        // A positive lparam is the number of bytes sent. With 0 or less the entry stays in the
        // list for another attempt. No message hub runs in these tests, so without this step a
        // sent file would stay listed.
        if (m && m->lparam > 0) {
            const connection_slot& s = link->slot(static_cast<int>(m->wparam));
            queue->remove(read_field(s.transfer_folder) + read_field(s.transfer_file_name));
        }
        return m;
    }

    std::unique_ptr<studio_settings_block> studio;
    std::unique_ptr<FileTransfers> transfers;
    std::unique_ptr<UploadQueue> queue;
    std::vector<std::string> folders;
    FolderTable folder_table{folders};
};

TEST_F(TransferTest, AnOfferOnSendDeliversTheFileAndTheEntryLeavesTheList) {
    start_sim();
    log_in_with_package();
    // Lies outside the download folders, which shows that the queue can offer a file from any
    // folder by its stored path.
    const std::string file = app() + "outside/jingle.mp3";
    const std::string bytes = pattern_bytes(10 * 1024, 7);
    write_text(file, bytes);
    queue->add(stored_path(file), 4);
    queue->add(stored_path(file), 4);  // listed once
    ASSERT_EQ(read_upload_list(queue->list_file()).size(), 1u);

    queue->trasferiscinuovi_Timer();
    const auto offer = pump_for_code(CMD_FILE_OFFER);
    ASSERT_TRUE(offer);
    // The offer names the file without its folder, then its kind and its length in bytes: 10 *
    // 1024 = 10240.
    EXPECT_EQ(offer->parameters, "jingle.mp3;4;10240;16");
    EXPECT_GE(offer->client, 3);  // a connection of its own (2 carried the package request)

    // The studio's copy is awaited before the messages are looked at, so the byte comparison runs
    // on a finished upload.
    ASSERT_TRUE(pump_until([&] { return sim->upload("jingle.mp3").has_value(); }));
    EXPECT_EQ(*sim->upload("jingle.mp3"), bytes);
    const auto start = pump_for(WM_APP_TRANSFER_START);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->wparam, 10240);
    const auto sent = file_sent();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->lparam, 10240);
    // The slot must carry no flags once the file is through, so nothing of this transfer clings to
    // its next use.
    EXPECT_EQ(link->flags(static_cast<int>(sent->wparam)), 0);
    // The entry left in file_sent, not in the tick: the list keeps a file until its arrival has
    // been reported.
    EXPECT_TRUE(read_upload_list(queue->list_file()).empty());
    EXPECT_NE(socket_log().find("File sent " + stored_path(file) + " - length=10240"), std::string::npos);
}

TEST_F(TransferTest, OnSkipTheEntryGoesWithItsLogLine) {
    start_sim();
    log_in_with_package();
    // The studio turns down each offer. No file_sent runs in this test, so the entry has to be
    // taken out by the handling of the skip itself.
    sim->set_offer_policy([](const std::string&, int, std::int64_t) { return false; });
    const std::string file = app() + "outside/promo.mp3";
    write_text(file, pattern_bytes(5000, 1));
    queue->add(stored_path(file), 4);
    queue->cmdtermina_Click();
    ASSERT_TRUE(pump_until([&] { return read_upload_list(queue->list_file()).empty(); }));
    EXPECT_NE(socket_log().find("Skip because same date or same size promo.mp3"), std::string::npos);
    EXPECT_FALSE(sim->upload("promo.mp3"));
}

TEST_F(TransferTest, AnOfferThatCannotBeMadeKeepsOrDropsItsEntryByTheReason) {
    start_sim();
    log_in_with_package();
    const std::string empty_file = app() + "outside/empty.mp3";
    const std::string good = app() + "outside/good.mp3";
    write_text(empty_file, "");
    write_text(good, "abc");
    queue->add(stored_path(empty_file), 4);
    queue->add(stored_path(good), 4);
    queue->add(stored_path(app() + "outside/missing.mp3"), 4);  // no such file: not added
    ASSERT_EQ(read_upload_list(queue->list_file()).size(), 2u);

    // Slots 1 to 4 busy: the entries wait.
    for (int i = 1; i <= 4; ++i) link->slot(i).socket = 900 + i;
    // The socket numbers 901 to 904 only make the slots look taken. They are put back to -1
    // afterwards, before anything could try to close or serve them as real sockets.
    queue->trasferiscinuovi_Timer();
    EXPECT_EQ(read_upload_list(queue->list_file()).size(), 2u);
    for (int i = 1; i <= 4; ++i) link->slot(i).socket = -1;

    // An empty file would fail again at each tick, so it is removed, while entries that merely
    // found no free slot were kept above.
    queue->trasferiscinuovi_Timer();  // the empty file cannot be offered: it leaves the list
    const auto left = read_upload_list(queue->list_file());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, stored_path(good));
    const std::string log = read_text(debug_log_path());
    EXPECT_NE(log.find("Processing " + stored_path(empty_file) + " - 4"), std::string::npos);
    EXPECT_NE(log.find("Remove from list " + stored_path(empty_file) + " - 4"), std::string::npos);

    // A send that fails on the way keeps the entry for a later offer.
    sim->set_handler(CMD_FILE_OFFER, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.disconnect(f.client);
    });
    queue->trasferiscinuovi_Timer();
    ASSERT_TRUE(pump_for_code(CMD_FILE_OFFER));
    // The condition is never true, so this simply serves events for 200 ms: time for the lost
    // connection to be noticed and to do any harm to the list.
    pump_until([] { return false; }, 200ms);
    EXPECT_EQ(read_upload_list(queue->list_file()).size(), 1u);

    // An emptied list is deleted at the next tick.
    queue->remove(stored_path(good));
    ASSERT_TRUE(fs::exists(queue->list_file()));
    queue->trasferiscinuovi_Timer();
    EXPECT_FALSE(fs::exists(queue->list_file()));
}

TEST_F(TransferTest, AMidstreamTagDownloadLandsInItsFolderAndAShortOneKeepsTheOldCopy) {
    TempFolder fixtures("fixtures");
    write_text(fixtures.file("Song.txt"), "12.5;Hello\r\n");
    studiosim::SimOptions o;
    o.fixtures_folder = fixtures.path();
    start_sim(o);
    log_in_with_package();

    // The call changes its argument: for kind 17 the folder goes and the extension becomes .txt,
    // so the caller learns the name under which the file will arrive.
    std::string name = "C:\\Music\\Song.mp3";
    transfers->request_file(name, 17);
    EXPECT_EQ(name, "Song.txt");
    const auto request = pump_for_code(CMD_FILE_REQUEST);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->parameters, "Song.txt;17");
    const auto received = pump_for(WM_APP_FILE_RECEIVED);
    ASSERT_TRUE(received);
    // The fixture's text is 4 + 1 + 5 + 2 = 12 bytes long, line end included.
    EXPECT_EQ(received->lparam, 12);
    EXPECT_EQ(read_text(app() + "Download/MidStreamTag/Song.txt"), "12.5;Hello\r\n");

    // A second download of a song whose studio copy ends short of its announced length.
    write_text(app() + "Download/Songs/hit.mp3", "old copy");
    sim->set_handler(CMD_FILE_REQUEST, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.send_command(f.client, CMD_FILE_REQUEST, "hit.mp3;1000");
    });
    // Sends 500 of the 1000 announced bytes and hangs up, which looks to the receiver like a
    // connection lost on the way.
    sim->set_handler(CMD_RECEIVE_FILE, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.send_raw(f.client, std::string(500, 'n'));
        s.disconnect(f.client);
    });
    transfers->request_file("hit.mp3", 3);
    const auto short_one = pump_for(WM_APP_FILE_RECEIVED);
    ASSERT_TRUE(short_one);
    // A failed download reports through the same message with 0, so whoever waits for the end of
    // the transfer hears of it too.
    EXPECT_EQ(short_one->lparam, 0);
    EXPECT_EQ(read_text(app() + "Download/Songs/hit.mp3"), "old copy");
    for (const auto& e : fs::directory_iterator(app() + "Download/Songs")) {
        EXPECT_EQ(e.path().filename(), "hit.mp3");  // no partial file left
    }
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().kind, 0);
}

// A download is asked for only when the studio announces a whole number of bytes above 0 that fits
// the free disk space: anything else is refused with a log line and a message, its side connection is
// closed, nothing is asked for and nothing is written.
TEST_F(TransferTest, ADownloadWithoutAValidLengthIsRefusedBeforeItStartsAndLeavesNothing) {
    host.texts[1169] = "Get";
    host.texts[1900] = "No length:";
    start_sim();
    log_in_with_package();
    // The handler holds this by reference, so it is set once and each round merely changes the
    // text it announces.
    std::string answer;
    sim->set_handler(CMD_FILE_REQUEST, [&answer](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.offer_stream(f.client, std::string(40'000, 'x'));  // what a peer would pour in
        s.send_command(f.client, CMD_FILE_REQUEST, answer);
    });
    // The lengths cover zero, negatives, words, digits with a tail, nothing, a blank, 2147483648,
    // which is one more than a signed 32-bit number can hold, and 1e3, which is a number but not
    // written as whole digits.
    for (const char* length : {"0", "-1", "-5", "abc", "12abc", "", " ", "2147483648", "1e3"}) {
        SCOPED_TRACE(length);
        answer = std::string("hit.mp3;") + length;
        const std::size_t shown = host.messages().size();
        // Remembers the last frame before this round, so the check at the end looks at new frames
        // only.
        const auto before = sim->frames().back().sequence;
        transfers->request_file("hit.mp3", 3);
        // The blank length appears in the log as an empty text between the quotes, the other
        // lengths as they were sent.
        const std::string logged =
            "Refused command 226: \\Download\\Songs\\hit.mp3 announced with the length \"" +
            std::string(length[0] == ' ' ? "" : length) + "\"";
        ASSERT_TRUE(pump_until([&] { return host.messages().size() > shown; })) << socket_log();
        EXPECT_NE(socket_log().find(logged), std::string::npos) << socket_log();
        // Looks for an open slot of kind 3, the kind asked for here. A connection left open in
        // each round would use up the slots.
        ASSERT_TRUE(pump_until([&] {
            for (int i = 1; i < kConnectionSlots; ++i)
                if (link->slot(i).socket >= 0 && link->slot(i).transfer_kind == 3) return false;
            return true;
        })) << "the side connection is closed";
        ASSERT_EQ(host.messages().size(), shown + 1);
        EXPECT_EQ(host.messages().back().title, "Get");
        EXPECT_EQ(host.messages().back().text, "No length:\r\n\\Download\\Songs\\hit.mp3");
        EXPECT_FALSE(sink.wait_for(WM_APP_TRANSFER_START, 1ms));
        // The stream was on offer, so a client that asked for the bytes would have got them; the
        // absence of this command proves that the refusal came first.
        for (const auto& f : sim->frames())
            EXPECT_FALSE(f.sequence > before && f.code == CMD_RECEIVE_FILE) << "nothing is asked for";
        // The folder may be missing or empty; a file in it, even a partial one, fails the test.
        EXPECT_FALSE(fs::exists(app() + "Download/Songs") && !fs::is_empty(app() + "Download/Songs"));
    }
}

// A file larger than the free disk space is refused before a byte of it comes. Needs a small file
// system of its own: a tmpfs where the test may mount one (as root).
TEST_F(TransferTest, ADownloadThatWouldNotFitTheDiskIsRefusedBeforeItStarts) {
    const std::string folder = app() + "Download/Songs/";
    // Mounted over the songs folder itself, so the free space seen for the download is that of the
    // small disk: 64k against 200000 bytes. It has to live until the last check.
    const SmallDisk disk(folder, "64k");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    host.texts[1901] = "No room:";
    start_sim();
    log_in_with_package();
    sim->set_handler(CMD_FILE_REQUEST, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.offer_stream(f.client, std::string(200'000, 'x'));
        s.send_command(f.client, CMD_FILE_REQUEST, "big.mp3;200000");
    });
    transfers->request_file("big.mp3", 3);
    ASSERT_TRUE(pump_until([&] {
        return socket_log().find("Refused command 226: \\Download\\Songs\\big.mp3 needs 200000 bytes, ") !=
               std::string::npos;
    })) << socket_log();
    // ASSERT, because back on an empty list would be undefined.
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().text, "No room:\r\n\\Download\\Songs\\big.mp3");
    EXPECT_FALSE(sink.wait_for(WM_APP_TRANSFER_START, 1ms));
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing is written";

    // One that fits comes whole.
    sim->set_handler(CMD_FILE_REQUEST, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        s.offer_stream(f.client, std::string(20'000, 's'));
        s.send_command(f.client, CMD_FILE_REQUEST, "small.mp3;20000");
    });
    transfers->request_file("small.mp3", 3);
    const auto done = pump_for(WM_APP_FILE_RECEIVED);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->lparam, 20'000);
    EXPECT_EQ(read_text(folder + "small.mp3"), std::string(20'000, 's'));
}

TEST_F(TransferTest, FileNamesFromTheStudioStayInTheirFolder) {
    start_sim();
    log_in_with_package();
    // The studio names a file with a folder part: only its file name is used.
    sim->set_handler(CMD_FILE_REQUEST, [](studiosim::StudioSim& s, const studiosim::ReceivedFrame& f) {
        // The simulator repeats the name from the request up to the semicolon and announces five
        // bytes, the length of "abcde".
        const std::string name = f.parameters.substr(0, f.parameters.find(';'));
        s.offer_stream(f.client, "abcde");
        s.send_command(f.client, CMD_FILE_REQUEST, name + ";5");
    });
    transfers->request_file("..\\..\\evil.mp3", 4);
    const auto done = pump_for(WM_APP_FILE_RECEIVED);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->lparam, 5);
    EXPECT_EQ(read_text(app() + "Download/AudioFiles/evil.mp3"), "abcde");
    EXPECT_FALSE(fs::exists(app() + "../evil.mp3"));

    // A name that is no file name at all is refused.
    for (const char* bad : {"..", "C:x.mp3"}) {
        transfers->request_file(std::string(bad), 4);
        const auto refused = pump_for(WM_APP_FILE_RECEIVED);
        ASSERT_TRUE(refused) << bad;
        // A refusal ends like a failed download, with a message and 0 bytes, so nobody is left
        // waiting for it.
        EXPECT_EQ(refused->lparam, 0) << bad;
    }
    EXPECT_NE(socket_log().find("File name refused: \\Download\\AudioFiles\\.."), std::string::npos);
}

TEST_F(TransferTest, DeleteOrdersTouchNothingOutsideTheirFolder) {
    start_sim();
    log_in_with_package();
    folders = {"\\Download\\Spot\\", "\\Music\\"};
    // The files lie both where the orders should act and where their paths would lead if taken
    // literally. "..\..\x" from Download/Playlist would reach "x" in the program's folder, and
    // "../y.mp3" from Download/AudioFiles would reach Download/y.mp3.
    for (const char* f : {"x", "Download/x", "Download/Playlist/x", "Music/y.mp3", "Download/y.mp3",
                          "Download/VideoStatic/clip.mp4", "Download/VideoStatic/clipper.mp4"}) {
        write_text(app() + f, "keep");
    }
    struct Order {
        const char* name;
        int kind;
    } orders[] = {{"..\\..\\x", 2}, {"../y.mp3", 4}, {"..", 4}, {"C:\\Windows\\clip.mkv", 14}, {"x", 5}};
    for (const Order& o : orders) sim->send_delete_order(1, o.name, o.kind);
    // Commands of one connection are handled in their order, so once the port shows 1 the delete
    // orders before it are done and the files can be checked.
    sim->send_command(1, CMD_REMOTE_AUDIO_PORT, "1");  // a marker after the orders
    ASSERT_TRUE(pump_until([&] { return link->slot(0).remote_audio_port == 1; }));

    EXPECT_FALSE(fs::exists(app() + "Download/Playlist/x"));  // the name's file in the kind's folder
    EXPECT_FALSE(fs::exists(app() + "Music/y.mp3"));          // the first folder-list copy
    // The order named clip.mkv, yet clip.mp4 goes: for kind 14 the extension does not count. The
    // name before it must match in full, which is why clipper.mp4 stays.
    EXPECT_FALSE(fs::exists(app() + "Download/VideoStatic/clip.mp4"));
    for (const char* f : {"x", "Download/x", "Download/y.mp3", "Download/VideoStatic/clipper.mp4"}) {
        EXPECT_TRUE(fs::exists(app() + f)) << f;
    }
    // The order ".." of kind 4 would lead from Download/AudioFiles to this folder.
    EXPECT_TRUE(fs::exists(app() + "Download"));
}

// The record senders wait for the login reply, and keep their order and the studio's pause behind
// each (110 ms behind a delete request or a tag, 55 ms behind a record) without holding up the caller.
TEST_F(TransferTest, RecordSendersWaitForTheLoginReplyAndKeepTheirPauses) {
    start_sim();
    sim->set_handler(CMD_LOGIN, {});  // the studio does not answer yet
    fill_panel(sim->port());
    panel->connect_or_disconnect();
    // Waits for the open connection only. The login has been sent but not answered, which is the
    // state the next calls are made in.
    ASSERT_TRUE(pump_until([&] { return link->slot(0).socket >= 0; }));

    std::vector<song_record> songs(3);
    write_field(songs[2].file_name, "b.mp3");
    RecordTables tables{songs, 2, {}, {}};
    // This and the report below are made too early and are dropped, not kept for later: after the
    // login, exactly three new entries wait.
    RemoteUpdate(*link, tables, 2, 3);
    play_record play{};
    play.song_index = 2;
    report_song_played(*link, play);
    request_media_delete(*link, "C:\\Music\\old.mp3", 4, -1, nullptr, nullptr);  // needs no login
    const auto deleted = sim->wait_for_code(CMD_MEDIA_DELETE);
    ASSERT_TRUE(deleted);
    // The folder is cut off; the studio gets the name, the kind and the last number as given.
    EXPECT_EQ(deleted->parameters, "old.mp3;4;-1");
    EXPECT_EQ(read_field(link->slot(0).transfer_file_name), "old.mp3");
    // The 100 ms give a wrongly sent record time to arrive. After that, 1 ms is enough for the
    // other command.
    EXPECT_FALSE(sim->wait_for_code(CMD_SONG_RECORD, 100ms));
    EXPECT_FALSE(sim->wait_for_code(CMD_SONG_PLAYED, 1ms));

    sim->send_command(1, CMD_LOGIN, "1;Studio One");
    ASSERT_TRUE(pump_until([&] { return link->flags(0) == slot_flag::logged_in; }));
    RemoteUpdate(*link, tables, 5, 3);  // outside the table: nothing
    RemoteUpdate(*link, tables, 2, 5);  // kind 5: nothing
    RemoteUpdate(*link, tables, 2, 3);
    tag_trailer trailer{};
    // A frame cut at its first terminator would end right behind "b.mp3;". The full trailer at the
    // studio proves that it is cut by length.
    std::memset(&trailer, '&', sizeof trailer);  // terminator bytes all through it
    RemoteTag(*link, "b.mp3", trailer);
    report_song_played(*link, play);
    EXPECT_EQ(link->paced().waiting(), 3u) << "all three wait behind the delete request's pause";

    // The fixture's clock moves by hand: after 109 ms the pause of 110 is not over, and one more
    // millisecond releases the record. The pairs of 54 + 1 and 109 + 1 below test the other pauses
    // the same way.
    pass_ms(109);
    EXPECT_FALSE(sim->wait_for_code(CMD_SONG_RECORD, 100ms));
    pass_ms(1);
    const auto record = sim->wait_for_code(CMD_SONG_RECORD);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->parameters.size(), sizeof(song_record));
    std::int32_t index = 0;
    // Copied out with memcpy, because the bytes in the received text need not be aligned for a
    // 32-bit number.
    std::memcpy(&index, record->parameters.data() + 704, sizeof index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(record->parameters.substr(120, 5), "b.mp3");
    EXPECT_EQ(link->slot(0).transfer_kind, 3) << "noted as the record goes out";

    pass_ms(54);
    EXPECT_FALSE(sim->wait_for_code(CMD_TAG, 100ms));
    pass_ms(1);
    const auto tag = sim->wait_for_code(CMD_TAG);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->parameters, "b.mp3;" + std::string(sizeof trailer, '&'));

    pass_ms(109);
    EXPECT_FALSE(sim->wait_for_code(CMD_SONG_PLAYED, 100ms));
    pass_ms(1);
    const auto played = sim->wait_for_code(CMD_SONG_PLAYED);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->parameters, std::string(reinterpret_cast<const char*>(&play), sizeof play));
    // The sequence numbers come from the simulator, so this is the order of arrival and not the
    // order in which the test happened to ask.
    EXPECT_TRUE(deleted->sequence < record->sequence && record->sequence < tag->sequence &&
                tag->sequence < played->sequence);

    // The logout drops what still waits: nothing goes after it.
    RemoteUpdate(*link, tables, 2, 3);
    panel->connect_or_disconnect();
    EXPECT_EQ(link->paced().waiting(), 0u);
}

TEST_F(TransferTest, ANumberOutOfRangeRefusesItsCommandWithALogLineAndTheLinkGoesOn) {
    start_sim();
    log_in_with_package();
    // Kept because the refused login carries another studio's name: it must not reach the label.
    const std::string label = host.label;
    struct Case {
        std::uint8_t code;
        const char* parameters;
        const char* logged;
    } cases[] = {
        {CMD_CONFIG_PACKAGE, "Package.zip;9e99", "Refused command 225: Package.zip announced with the length \"9e99\""},
        {CMD_FILE_REQUEST, "a.mp3;9e99", "Refused command 226: a.mp3 announced with the length \"9e99\""},
        {CMD_MEDIA_DELETE, "a.mp3;-9e99", "Refused command 228: field 2 out of range: -9e99"},
        {CMD_FILE_AVAILABLE, "a.mp3;1e400", "Refused command 232: field 2 out of range: 1e400"},
        {CMD_LOGIN, "2147483648;Studio Two", "Refused command 233: field 1 out of range: 2147483648"},
        {CMD_REMOTE_AUDIO_PORT, "9e99", "Refused command 16: port out of range: 9e99"},
        {CMD_REMOTE_AUDIO_PORT, "70000", "Refused command 16: port out of range: 70000"},
    };
    const auto before = sim->frames().back().sequence;
    for (const Case& c : cases) {
        // All go over the same connection, so a refusal that closed it would make the next send or
        // the port check below fail.
        ASSERT_TRUE(sim->send_command(1, c.code, c.parameters));
        EXPECT_TRUE(pump_until([&] { return socket_log().find(c.logged) != std::string::npos; })) << c.logged;
    }
    // Nothing was started, asked for or changed; the frames behind are handled as ever.
    EXPECT_FALSE(sink.wait_for(WM_APP_TRANSFER_START, 50ms));
    EXPECT_EQ(host.label, label);
    // A valid port after seven refusals shows that the link still reads and handles frames.
    ASSERT_TRUE(sim->send_command(1, CMD_REMOTE_AUDIO_PORT, "4711"));
    ASSERT_TRUE(pump_until([&] { return link->slot(0).remote_audio_port == 4711; }));
    for (const auto& f : sim->frames())
        EXPECT_FALSE(f.sequence > before && f.code == CMD_FILE_REQUEST) << f.parameters;

    // A line of the upload list with a kind out of range is refused, with a log line; the others stay.
    write_text(queue->list_file(), "\"C:\\a.mp3\",9e99\r\n\"C:\\b.mp3\",4\r\n");
    const auto entries = read_upload_list(queue->list_file());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "C:\\b.mp3");
    EXPECT_TRUE(log_mentions("line refused, kind out of range: \"C:\\a.mp3\",9e99"));
}

TEST(UploadKinds, ByExtension) {
    const std::pair<const char*, int> cases[] = {{"a.TXT", 17}, {"a.jpg", 19}, {"a.jpeg", 19}, {"a.PNG", 19},
                                                 {"a.webm", 4}, {"a.mp3", 4},  {"noext", 4}};
    // The extension is compared without regard to case. Text is 17 and pictures are 19; whatever
    // else comes, even a video or a name without extension, falls to 4.
    for (const auto& [name, kind] : cases) EXPECT_EQ(upload_kind_of(name), kind) << name;
}

TEST_F(TransferTest, TheSongTimerAsksBeforeOverwritingAndRemembersTheAnswer) {
    start_sim();
    log_in_with_package();
    FakeUploadPorts fake;
    // The tag makes this timer fetch files of kind 3 from the studio; without a tag it would
    // upload.
    fake.tags[TransferTimer::trasferiscicanzoni] = "3";
    // Four records make 1 to 3 valid indexes; record 0 stays without a name and is not ticked.
    fake.songs.resize(4);
    for (int song : {1, 2, 3})
        write_field(fake.songs[static_cast<std::size_t>(song)].file_name,
                    "song" + std::to_string(song) + ".mp3");
    // A reference into a std::map stays valid while other lists are added, so it can be kept
    // through the whole test.
    std::vector<std::int32_t>& ticked = fake.ticked[20];
    const std::vector<std::string>& questions = fake.questions;
    std::vector<int>& answers = fake.answers;
    UploadQueue songs(*transfers, session, fake.ports());
    for (int song : {1, 3})
        write_text(app() + "Download/Songs/song" + std::to_string(song) + ".mp3", "local");
    const auto requests = [&] {
        std::vector<std::string> out;
        for (const auto& f : sim->frames())
            if (f.type == CMD_COMMAND && f.code == CMD_FILE_REQUEST) out.push_back(f.parameters);
        return out;
    };
    const auto tick = [&] {
        songs.trasferiscicanzoni_Timer();
        pump_until([] { return false; }, 50ms);
        // Closing the slots gives each tick a free set; a connection left from the tick before
        // could make the next song wait.
        for (int i = 1; i <= 30; ++i) link->tcp_close(i);  // the transfers are done
    };

    // Song 1 has a local copy: asked, skipped (13); song 2 has none: fetched without a question.
    ticked = {1, 2, 3};
    // Used from the front: 13 goes to song 1, and 12 is left for song 3 in the next tick.
    answers = {13, 12};
    tick();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], local_path("\\Download\\Songs\\song1.mp3") + "\r\n\r\n ?");
    // One tick runs past the skipped song and ends with the first one it fetches. That song takes
    // three requests: the audio file, its text and a request of kind 20 with the song's number.
    EXPECT_EQ(requests(), (std::vector<std::string>{"song2.mp3;3", "song2.txt;17", "2;20"}));
    // Song 3: asked again (13 is not "all"); 12 overwrites and is remembered.
    tick();
    EXPECT_EQ(questions.size(), 2u);
    // Song 3 adds its three requests to the three of song 2.
    EXPECT_EQ(requests().size(), 6u);
    // Both songs have local copies and would be asked about again. The answers are used up by now,
    // so a question here would find none. Two ticks fetch one song each, which makes 6 + 6 = 12
    // requests.
    ticked = {1, 3};
    tick();
    tick();
    EXPECT_EQ(questions.size(), 2u);  // no more questions after 12
    EXPECT_EQ(requests().size(), 12u);
    EXPECT_TRUE(ticked.empty());
    songs.clear_transfer_answer();
    // 0 means that no answer is remembered, so the next local copy leads to a question again.
    EXPECT_EQ(songs.remembered_answer(), 0);
}

namespace {

// The braces zero the record first, so the fields not written here read as empty and the number
// fields as 0.
song_record song_named(const std::string& artist, const std::string& title, const std::string& album) {
    song_record s{};
    write_field(s.artist, artist);
    write_field(s.title, title);
    write_field(s.album, album);
    return s;
}

}  // namespace

// The cover's name bases in their order, and the announcement's two patterns.
TEST_F(TransferTest, ASongsCoverAndAnnouncementAreFoundByTheirNames) {
    const song_record song = song_named("Mira Solen", "Blue Hour (Live)", "Evenings");
    EXPECT_EQ(song_cover_file(song, *studio), "");  // no cover folder yet
    fs::create_directories(app() + "Download/Pictures");
    // The cases show the ranking: artist with full title, then the title without its bracket, then
    // the album; the artist alone finds nothing. The name counts before the extension: the full
    // title as .jpeg beats the short one as .jpg, while under one name .png goes before .jpeg.
    struct Cover {
        std::vector<std::string> files;  // in the cover folder
        std::string found;
    } covers[] = {
        {{}, ""},
        {{"Mira Solen.png", "Evenings.jpg"}, "Evenings.jpg"},
        {{"Mira Solen.png"}, "Mira Solen.png"},
        {{"Mira Solen - Blue Hour.jpeg", "Mira Solen - Blue Hour.png", "Evenings.jpg"},
         "Mira Solen - Blue Hour.png"},
        {{"Mira Solen - Blue Hour (Live).jpeg", "Mira Solen - Blue Hour.jpg"},
         "Mira Solen - Blue Hour (Live).jpeg"},
    };
    for (const Cover& c : covers) {
        // Empties the folder for each case, because a picture left from the case before could be
        // found first.
        fs::remove_all(app() + "Download/Pictures");
        fs::create_directories(app() + "Download/Pictures");
        for (const std::string& f : c.files) write_text(app() + "Download/Pictures/" + f, "picture");
        EXPECT_EQ(song_cover_file(song, *studio), c.found.empty() ? "" : "\\Download\\Pictures\\" + c.found)
            << c.found;
    }

    const std::string folder = app() + "Download/Songs/SongAnnouncement/";
    fs::create_directories(folder);
    EXPECT_EQ(song_announcement_file(song, *studio, "Intro"), "");
    // Matches by the artist alone, and without regard to case, since "Intro" is asked for. The
    // file below it belongs to another title of the same artist and must not be taken.
    write_text(folder + "Mira Solen_intro_2.mp3", "a");
    write_text(folder + "Mira Solen - Other_Intro.mp3", "a");
    EXPECT_EQ(song_announcement_file(song, *studio, "Intro"),
              "\\Download\\Songs\\SongAnnouncement\\Mira Solen_intro_2.mp3");
    write_text(folder + "Mira Solen - Blue Hour (Live)_Intro_b.mp3", "a");
    // Files for this very song go before the artist's general one. Of the two, _a is chosen
    // although it was written later and sorts behind capitals byte by byte, so the order of the
    // names ignores case.
    write_text(folder + "mira solen - blue hour (live)_intro_a.mp3", "a");
    EXPECT_EQ(song_announcement_file(song, *studio, "Intro"),
              "\\Download\\Songs\\SongAnnouncement\\mira solen - blue hour (live)_intro_a.mp3");
}

// Uploads by the three list timers: a song goes with its cover (19) and announcement (20), a random
// file's audio as kind 6, a playlist element's audio file as kind 4, each offered to the studio.
TEST_F(TransferTest, TheListTimersOfferASongWithItsCoverAndAnnouncementARandomFileAndAnAudioFile) {
    start_sim();
    log_in_with_package();
    FakeUploadPorts fake;
    std::map<int, std::vector<std::int32_t>>& ticked = fake.ticked;  // upload direction: no tags
    fake.songs.resize(3);
    // The pictures folder holds just the album's name and the announcement folder just the
    // artist's, so both are found by the later steps of their search.
    fake.songs[1] = song_named("Clara Vey", "Paper Planes", "Small Things");
    write_field(fake.songs[1].file_name, "Clara Vey - Paper Planes.mp3");
    fake.studio = studio.get();
    fake.random_files[7] = "bed.mp3";
    fake.playlist_files[4] = "Station id.mp3";
    UploadQueue queue_of_lists(*transfers, session, fake.ports());
    // The five files differ in seed and length, so one delivered under another's name would be
    // noticed.
    write_text(app() + "Download/Songs/Clara Vey - Paper Planes.mp3", pattern_bytes(3000, 1));
    write_text(app() + "Download/Pictures/Small Things.jpg", pattern_bytes(1500, 2));
    write_text(app() + "Download/Songs/SongAnnouncement/Clara Vey_Intro.mp3", pattern_bytes(700, 3));
    write_text(app() + "Download/Random/bed.mp3", pattern_bytes(900, 4));
    write_text(app() + "Download/AudioFiles/Station id.mp3", pattern_bytes(600, 5));

    const auto offers = [&] {
        std::vector<std::string> out;
        for (const auto& f : sim->frames())
            if (f.type == CMD_COMMAND && f.code == CMD_FILE_OFFER) out.push_back(f.parameters);
        return out;
    };
    struct Upload {
        std::string name;
        int seed;
        std::size_t size;
    };
    // One tick of a timer: its offers reach the studio, 110 ms apart, then their files; the slots are
    // closed after.
    const auto tick = [&](const std::function<void()>& timer, const std::vector<Upload>& uploads) {
        // Counting from here lets the check below catch surplus offers of this tick as well as
        // missing ones.
        const std::size_t before = offers().size();
        timer();
        for (const Upload& u : uploads) {
            EXPECT_TRUE(pump_until([&] {
                // Moves the test clock by one pause at each poll. Without it, the offers queued
                // behind the first would never be released and the wait would run out.
                pass_ms(110);
                return sim->upload(u.name).has_value();
            })) << u.name;
            // A plain truth check, because EXPECT_EQ would print thousands of binary bytes on a
            // failure.
            EXPECT_TRUE(sim->upload(u.name) == pattern_bytes(u.size, u.seed)) << u.name;
        }
        EXPECT_EQ(offers().size(), before + uploads.size());
        for (int i = 1; i <= 30; ++i) link->tcp_close(i);
    };
    // The keys of the map are the lists' numbers: 20 for songs, 22 for random files, 1 for the
    // playlist. Each timer reads its own.
    ticked[20] = {1};
    tick([&] { queue_of_lists.trasferiscicanzoni_Timer(); }, {{"Clara Vey - Paper Planes.mp3", 1, 3000},
                                                              {"Small Things.jpg", 2, 1500},
                                                              {"Clara Vey_Intro.mp3", 3, 700}});
    ticked[22] = {7};
    tick([&] { queue_of_lists.trasferiscicasuali_Timer(); }, {{"bed.mp3", 4, 900}});
    ticked[1] = {4};
    tick([&] { queue_of_lists.trasferisciplaylist_Timer(); }, {{"Station id.mp3", 5, 600}});
    // The song's three offers come in a fixed order, audio, cover, announcement, and each offer
    // states the kind and the true length of its file.
    EXPECT_EQ(offers(), (std::vector<std::string>{
                            "Clara Vey - Paper Planes.mp3;3;3000;16", "Small Things.jpg;19;1500;16",
                            "Clara Vey_Intro.mp3;20;700;16", "bed.mp3;6;900;16", "Station id.mp3;4;600;16"}));
}
