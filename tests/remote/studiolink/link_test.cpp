// The studio link against the studio simulator: login, keep-alive, terminators, time-outs, bursts,
// a misbehaving peer, logout, the slot allocator and the socket log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "platform/core/app_folder.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/address_book.h"
#include "support/silent_listener.h"

using namespace vorna;
using namespace vorna::test;
using namespace std::chrono_literals;

namespace {

// Runs the link against a simulated studio and checks three sides of an exchange: the bytes that
// reached the simulator, the state of the link's slots and what the fake host was asked to show.
// Many tests call start_sim() and log_in(), after which slot 0 holds the main connection and a
// side slot carries the package request. Replies are handled while the test pumps, so a check on
// the link's reaction has to follow a pump helper. Time-outs follow a clock the test moves by
// hand. The allocator test needs no studio and writes the slot fields directly.
const std::string amp4 = "&&&&";
const std::string a3x4 = "\xA3\xA3\xA3\xA3";

// A song record whose texts hold both terminators and zero bytes.
std::string song_record_bytes(int index) {
    // Built with an explicit length, so the zero bytes behind a short text count as part of the
    // record.
    std::string r(song_record_size, '\0');
    // The text puts a complete "&&&&" at offset 7, so a reader that cut at the first terminator
    // would end the record there.
    const std::string artist = "Artist &&&& " + std::to_string(index);
    r.replace(0, artist.size(), artist);
    // Five bytes, one more than the terminator needs, so a match is possible at offset 60 and
    // again at 61.
    r.replace(60, 5, "\xA3\xA3\xA3\xA3\xA3");
    r[704] = static_cast<char>(index);
    // With a "&&&&" directly behind the record, five ampersands stand in a row. Taking the first
    // four as the end would lose the record's last byte.
    r[song_record_size - 1] = '&';
    return r;
}

// Starts at 1 because slot 0 is the main connection. A slot that has the kind but no open socket
// is passed over. The result is -1 when nothing matches, so callers check it before using it as an
// index.
int slot_of_kind(ConnectionSlots& link, int kind) {
    for (int i = 1; i < kConnectionSlots; ++i) {
        if (link.slot(i).socket >= 0 && link.slot(i).transfer_kind == kind) return i;
    }
    return -1;
}

}  // namespace

std::string LinkFixture::socket_log() const { return all_logs("Socket_"); }

// Adds nothing to the fixture and so runs with its default options. The suites further down change
// those options in their constructors.
class StudioLinkTest : public LinkFixture {};

TEST_F(StudioLinkTest, LoginSendsProgramAndVersionAndTheReplyAsksForThePackageOnASideSlot) {
    start_sim();
    log_in();

    // A frame is the stored password, "||||", the command bytes, the parameters and the
    // terminator. The "V" is no hex digit, so it ends the \xE9 escape without splitting the
    // literal.
    const std::string login = stored_password + "||||\xF8\xE9VornaStudioRemote;1.0.0.0" + amp4;
    EXPECT_EQ(sim->received_bytes(1).substr(0, login.size()), login);
    // Compared for equality, not masked, so another flag left on the slot would fail here too.
    EXPECT_EQ(link->flags(0), slot_flag::logged_in);
    // The fake host gives text number n as "Tn", so the expected strings show which text was
    // chosen.
    EXPECT_EQ(host.label, "T922: Studio One");
    EXPECT_EQ(session.server_studio_name, "Studio One");
    EXPECT_EQ(host.connected_states, 1);

    // This request goes out on a slot that first has to connect, so the link must be pumped for it
    // to leave; waiting on the simulator alone would not move it.
    const auto package = pump_for_code(CMD_CONFIG_PACKAGE);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->client, 2);  // a connection of its own
    EXPECT_TRUE(package->password_ok);
    // The simulator reports a frame without its terminator, so the expected text stops at the
    // command bytes.
    EXPECT_EQ(package->frame, stored_password + "||||\xF8\xE1");
    const int n = slot_of_kind(*link, 16);
    ASSERT_GE(n, 1);
    // The folder is kept relative to the program folder and with backslashes.
    EXPECT_EQ(read_field(link->slot(n).transfer_folder), "\\Temp\\");
    EXPECT_EQ(host.notices_hidden, 1);

    // One quoted, comma-separated line ending in CR LF. The password goes in as its stored form,
    // not as it was typed.
    EXPECT_EQ(read_text(address_book_path()), "\"Studio One\",\"127.0.0.1\",\"" +
                                                  std::to_string(sim->port()) + "\",\"" + stored_password +
                                                  "\"\r\n");
    ASSERT_EQ(host.book.size(), 1u);
    // The file name follows the name typed into the panel, not the one in the reply: the window
    // test types "North" for a studio that calls itself "Studio North" and uses Upload_North.txt.
    EXPECT_EQ(session.upload_list_path, app_path("Upload_Studio One.txt"));
}

TEST_F(StudioLinkTest, LoginReplyLevelsAndTooFewFields) {
    start_sim();
    fill_panel(sim->port());
    // The panel is pressed directly instead of through log_in(), because here the test itself
    // sends the login replies.
    panel->connect_or_disconnect();
    ASSERT_TRUE(sim->wait_for_client());
    sim->set_handler(CMD_LOGIN, {});  // the test answers

    // Both replies travel on one connection and arrive in order, so the short one has been handled
    // by the time the second logs the session in.
    sim->send_command(1, CMD_LOGIN, "2");  // one field: nothing happens
    sim->send_command(1, CMD_LOGIN, "3;Studio Three\0junk");
    ASSERT_TRUE(pump_until([&] { return link->flags(0) == slot_flag::logged_in; }));
    // At level 3 the label has no text in front of the colon; the level 2 login above gave "T922:
    // Studio One".
    EXPECT_EQ(host.label, ": Studio Three");
    EXPECT_EQ(session.login_level, 3);
}

TEST_F(StudioLinkTest, KeepAliveIsThePasswordSeparatorAndF8AndFollowsTheStudiosTerminator) {
    start_sim();
    log_in();
    // Remembers the newest frame, so the wait below accepts a keep-alive sent after this point and
    // not an earlier one.
    auto last = sim->frames().back().sequence;

    link->serverkeepalive_Timer();
    ASSERT_TRUE(sim->wait_for_code(CMD_KEEP_ALIVE, 5s, last));
    const std::string keep_alive = stored_password + "||||\xF8" + amp4;
    std::string wire = sim->received_bytes(1);
    // The login stands earlier in the same byte stream, so only the tail is compared.
    EXPECT_EQ(wire.substr(wire.size() - keep_alive.size()), keep_alive);

    // The studio switches to 0xA3: the slot's next frame ends the same way, and so does a side slot
    // copied from it.
    sim->set_terminator(1, FrameTerminator::a3);
    // The command serves to carry the new terminator. Once port 5123 shows up in the slot, the
    // frame has been read and the next keep-alive must follow the switch.
    sim->send_command(1, CMD_REMOTE_AUDIO_PORT, "5123");
    ASSERT_TRUE(pump_until([&] { return link->slot(0).remote_audio_port == 5123; }));
    last = sim->frames().back().sequence;
    link->serverkeepalive_Timer();
    const auto got = sim->wait_for_code(CMD_KEEP_ALIVE, 5s, last);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->terminator, FrameTerminator::a3);
    wire = sim->received_bytes(1);
    EXPECT_EQ(wire.substr(wire.size() - keep_alive.size()), stored_password + "||||\xF8" + a3x4);
    // This slot has received nothing itself, so its terminator can only come from slot 0.
    const int side = link->take_side_slot();
    ASSERT_GE(side, 1);
    EXPECT_EQ(link->terminator(side), FrameTerminator::a3);
}

TEST_F(StudioLinkTest, IdleSlotsCloseAfter65SecondsButATransferSlotNever) {
    start_sim();
    log_in();
    const int side = slot_of_kind(*link, 16);
    ASSERT_GE(side, 1);
    // Set by hand; no transfer runs. The flag alone must keep the slot open.
    link->set_flags(side, slot_flag::in_transfer);

    // 64,900 ms idle is still allowed. The 100 ms added below make exactly 65,000, and reaching
    // the limit is enough to close.
    clock.advance_ms(64'900);
    link->tcp_timeout();
    EXPECT_GE(link->slot(0).socket, 0);
    EXPECT_EQ(host.closed_states, 0);

    clock.advance_ms(100);
    link->tcp_timeout();
    EXPECT_EQ(link->slot(0).socket, -1);
    EXPECT_EQ(host.closed_states, 1);
    EXPECT_GE(link->slot(side).socket, 0);
    EXPECT_TRUE(sim->wait_for_disconnect(1));
    // A socket log entry holds the slot number, a tab, the address with its port and then the
    // event.
    EXPECT_NE(socket_log().find("0\t127.0.0.1:" + std::to_string(sim->port()) + " - Socket timeout"),
              std::string::npos);

    clock.advance_ms(3'600'000);
    link->tcp_timeout();
    EXPECT_GE(link->slot(side).socket, 0);
}

TEST_F(StudioLinkTest, FiftySongRecordsInOneBurstAllArriveWhole) {
    start_sim();
    log_in();
    std::vector<std::string> got;
    // Replaces the link's handler for this command, so the records are collected here and not
    // processed.
    link->set_command(CMD_SONG_RECORD, [&](const LinkCommand& c) { got.emplace_back(c.parameters); });

    std::vector<std::string> burst;
    for (int i = 1; i <= 50; ++i)
        burst.push_back(record_payload(CMD_SONG_RECORD, song_record_bytes(i).data(), song_record_size));
    // Sent in one go, so a read may hold several frames and part of the next. The records hold
    // terminators themselves, so they come out whole only if the link goes by the record's size.
    ASSERT_TRUE(sim->send_burst(1, burst));
    ASSERT_TRUE(pump_until([&] { return got.size() >= 50; }));
    // The wait accepts 50 or more; this catches a record that was cut in two and counted twice.
    ASSERT_EQ(got.size(), 50u);
    for (int i = 1; i <= 50; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i - 1)], song_record_bytes(i)) << i;
}

TEST_F(StudioLinkTest, AShortSongRecordHoldsTheOrderBehindItOnlyBriefly) {
    start_sim();
    log_in();
    std::vector<std::string> songs, orders;
    link->set_command(CMD_SONG_RECORD, [&](const LinkCommand& c) { songs.emplace_back(c.parameters); });
    link->set_command(CMD_FILE_AVAILABLE, [&](const LinkCommand& c) { orders.emplace_back(c.parameters); });
    const auto frame = [&](const std::string& payload) {
        return build_frame(stored_password, payload, FrameTerminator::ampersand);
    };
    // Shorter than a song record. Its terminator might therefore be content of a longer record
    // still on its way, and the link waits for the rest before it believes the end.
    const std::string short_song(900, 's');
    ASSERT_TRUE(
        sim->send_raw(1, frame(record_payload(CMD_SONG_RECORD, short_song.data(), short_song.size())) +
                             frame(command_payload(CMD_FILE_AVAILABLE, "a.mp3;4"))));
    // Pumps for real time while the link's clock stands still: these 100 ms do not count towards
    // the 300 ms, or the check after 299 ms would fail.
    pump_until([] { return false; }, 100ms);
    EXPECT_TRUE(songs.empty() && orders.empty()) << "the record may still be arriving";
    pass_ms(299);
    EXPECT_TRUE(orders.empty());
    // 299 + 1 = 300 ms: the wait is over, the record is taken up to its terminator, and the order
    // held behind it follows in the same step.
    pass_ms(1);
    EXPECT_EQ(songs, std::vector<std::string>{short_song}) << "taken as it is (its handler refuses it)";
    EXPECT_EQ(orders, std::vector<std::string>{"a.mp3;4"});
    EXPECT_NE(socket_log().find("Record not complete after 300 ms"), std::string::npos);

    // A whole record whose rest comes within the wait is taken whole, its terminators inside kept.
    const std::string whole =
        frame(record_payload(CMD_SONG_RECORD, song_record_bytes(7).data(), song_record_size));
    // The first 400 bytes already contain the record's inner "&&&&" and 0xA3 runs, so the link has
    // false ends in hand while it waits.
    ASSERT_TRUE(sim->send_raw(1, whole.substr(0, 400)));
    pump_until([] { return false; }, 100ms);
    // 250 of the 300 ms pass, so the rest still comes in time.
    pass_ms(250);
    ASSERT_TRUE(sim->send_raw(1, whole.substr(400) + frame(command_payload(CMD_FILE_AVAILABLE, "b.mp3;4"))));
    // Frames are handled in order, so once the second order is there the record before it has been
    // handled too.
    ASSERT_TRUE(pump_until([&] { return orders.size() == 2; }));
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[1], song_record_bytes(7));
    // Runs well past the 300 ms, so a wait left over from the first piece would show up as a third
    // record.
    pass_ms(1000);
    EXPECT_EQ(songs.size(), 2u);
}

TEST_F(StudioLinkTest, AMisbehavingPeerIsSurvived) {
    start_sim();
    log_in();
    std::vector<std::string> hits;
    link->set_command(CMD_REMOTE_SEARCH, [&](const LinkCommand& c) { hits.emplace_back(c.parameters); });
    const auto frame = [&](std::string_view password, std::string_view text) {
        return build_frame(password, command_payload(CMD_REMOTE_SEARCH, text), FrameTerminator::ampersand);
    };

    // Split across reads: dispatched once its terminator is there.
    const std::string split = frame(stored_password, "split");
    // Nine bytes end before the terminator, so nothing may be dispatched yet; the piece has to be
    // kept until the rest is read.
    sim->send_raw(1, split.substr(0, 9));
    pump_until([] { return false; }, 100ms);
    EXPECT_TRUE(hits.empty());
    sim->send_raw(1, split.substr(9));
    ASSERT_TRUE(pump_until([&] { return hits.size() == 1; }));

    // Dropped: no separator, a wrong password, an over-long frame; the next good frames come through,
    // also one carrying the deciphered form of the password.
    sim->send_raw(1, "garbage without separator" + amp4);
    sim->send_raw(1, frame("wrong", "bad"));
    // Has no terminator, so the link must give it up by its length and not by finding its end.
    sim->send_raw(1, stored_password + "||||\xF8\xC9" + std::string(9000, 'x'));
    pump_until([] { return false; }, 100ms);
    // The leading "&&&&" ends what is left of the over-long frame, so that "after" starts a frame
    // of its own.
    sim->send_raw(1, amp4 + frame(stored_password, "after"));
    sim->send_raw(1, frame(kTypedPassword, "plain"));
    // The password is right but "A" is no known command: it goes to the log and adds nothing to
    // hits.
    sim->send_raw(1, stored_password + "||||Ahello" + amp4);
    ASSERT_TRUE(pump_until([&] { return hits.size() == 3; })) << testing::PrintToString(hits);
    EXPECT_EQ(hits, (std::vector<std::string>{"split", "after", "plain"}));

    // The studio's texts: LinkProfileTest, for both programs.
    const std::string log = socket_log();
    EXPECT_NE(log.find("Unknown command=Ahello"), std::string::npos);
    EXPECT_NE(log.find("Frame too long"), std::string::npos);

    // The peer goes away in the middle of a frame.
    sim->send_raw(1, stored_password + "||||\xF8\xC9half");
    sim->disconnect(1);
    ASSERT_TRUE(pump_until([&] { return link->slot(0).socket == -1; }));
    EXPECT_EQ(host.closed_states, 1);
    EXPECT_NE(socket_log().find("Socket disconnected"), std::string::npos);
}

TEST_F(StudioLinkTest, LogoutSendsED) {
    start_sim();
    log_in();
    const auto last = sim->frames().back().sequence;
    panel->connect_or_disconnect();
    const auto logout =
        sim->wait_for_frame([](const studiosim::ReceivedFrame& f) { return f.type == CMD_LOGOUT; }, 5s, last);
    ASSERT_TRUE(logout);
    // Logout is the single byte 0xED behind the separator, without the 0xF8 that leads the login
    // and package commands.
    EXPECT_EQ(logout->frame, stored_password + "||||\xED");
    // The studio has 55 ms for the logout before the connection closes; a press meanwhile does nothing.
    pass_ms(54);
    EXPECT_GE(link->slot(0).socket, 0);
    // Falls inside the 55 ms wait. The count of logout frames at the end shows that this press
    // sent no second one.
    panel->connect_or_disconnect();
    pass_ms(1);
    EXPECT_EQ(link->slot(0).socket, -1);
    EXPECT_EQ(host.closed_states, 1);
    EXPECT_EQ(host.mixers_freed, 1);
    EXPECT_TRUE(sim->wait_for_disconnect(1));
    std::size_t logouts = 0;
    for (const auto& f : sim->frames()) logouts += f.type == CMD_LOGOUT;
    EXPECT_EQ(logouts, 1u);
}

TEST_F(StudioLinkTest, ConnectRefusesMissingValuesAndReportsAFailedConnect) {
    // A port nothing listens on.
    int closed_port;
    {
        // The probe gets a port and gives it back at the end of the block, which leaves a port
        // number with no listener behind it.
        studiosim::StudioSim probe;
        ASSERT_TRUE(probe.start());
        closed_port = probe.port();
    }
    // A row has one bad value and names the title, the text and the control that must get the
    // focus. Port 21 is the highest one refused.
    struct Case {
        const char* name;
        const char* address;
        int port;
        int title;
        int text;
        const char* focus;
    } cases[] = {
        {"", "127.0.0.1", 4000, 628, 1298, "tbvornastudionome"},
        {"Studio", "", 4000, 853, 298, "tbvornastudioip"},
        {"Studio", "127.0.0.1", 21, 853, 298, "tbvornastudioporta"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the single message counted below belongs to the case at hand.
        host.shown.clear();
        host.focused.clear();
        panel->tbvornastudionome_Change(c.name);
        panel->tbvornastudioip_Change(c.address);
        panel->tbvornastudioporta_KeyUp(std::to_string(c.port));
        panel->connect_or_disconnect();
        ASSERT_EQ(host.shown.size(), 1u) << c.port;
        EXPECT_EQ(host.shown[0].title, "T" + std::to_string(c.title));
        EXPECT_EQ(host.shown[0].text, "T" + std::to_string(c.text));
        EXPECT_EQ(host.shown[0].kind, 0);
        EXPECT_EQ(host.focused, std::vector<std::string>{c.focus});
        EXPECT_EQ(link->slot(0).socket, -1);
    }

    host.shown.clear();
    // The name and address of the last case are still in the panel and were valid, so the port is
    // the only value to change.
    panel->tbvornastudioporta_KeyUp(std::to_string(closed_port));  // 22 and up pass the check
    panel->connect_or_disconnect();
    ASSERT_EQ(host.shown.size(), 1u);  // the connecting notice; the failure comes with the connect's end
    ASSERT_TRUE(pump_until([&] { return host.messages().size() == 2; }));
    EXPECT_EQ(host.shown[0].text, "127.0.0.1:" + std::to_string(closed_port) + "\r\n\r\nT407");
    EXPECT_EQ(host.shown[1].title, "T853");
    EXPECT_EQ(host.shown[1].text, "T489\r\n127.0.0.1:" + std::to_string(closed_port) +
                                      "\r\nError on InetConnect - Connection refused");
    EXPECT_EQ(link->slot(0).socket, -1);
    EXPECT_EQ(host.connected_states, 0);
    // A connect that fails leaves no entry; the address book is not even created.
    EXPECT_FALSE(std::filesystem::exists(address_book_path()));
}

TEST_F(StudioLinkTest, ThePasswordNeverReachesALog) {
    start_sim();
    log_in();
    link->serverkeepalive_Timer();
    sim->send_command(1, CMD_REMOTE_SEARCH, "abc");
    pump_until([] { return false; }, 200ms);
    // The second press adds the logout to the log, next to the login, the keep-alive and a
    // received command.
    panel->connect_or_disconnect();
    const std::string logs = all_logs("");
    // These two checks prove that both directions are logged, from the separator on. Without them
    // an empty log would pass the checks below.
    EXPECT_NE(logs.find("InetWrite -> ||||\xF8\xE9VornaStudioRemote;1.0.0.0"), std::string::npos);
    // The literal is split because "\xE92" would be read as one longer hex escape.
    EXPECT_NE(logs.find("InetRead <- ||||\xF8\xE9"
                        "2;Studio One"),
              std::string::npos);
    EXPECT_EQ(logs.find(stored_password), std::string::npos);
    EXPECT_EQ(logs.find(kTypedPassword), std::string::npos);
}

TEST_F(StudioLinkTest, APasswordHoldingTheSeparatorStaysOutOfTheLogToo) {
    // Cutting the log at the first separator would leave "tail" readable, so the link has to go by
    // the password's length.
    stored_password = "pw||||tail";
    start_sim();
    fill_panel(sim->port());
    link->set_stored_password(stored_password);
    panel->connect_or_disconnect();
    ASSERT_TRUE(pump_until([&] { return (link->flags(0) & slot_flag::logged_in) != 0; }));
    link->serverkeepalive_Timer();
    ASSERT_TRUE(pump_for_code(CMD_KEEP_ALIVE));
    const std::string logs = all_logs("");
    EXPECT_NE(logs.find("InetWrite -> ||||\xF8\xE9VornaStudioRemote;1.0.0.0"), std::string::npos) << logs;
    EXPECT_NE(logs.find("InetRead <- ||||\xF8\xE9"
                        "2;Studio One"),
              std::string::npos);
    EXPECT_EQ(logs.find("tail"), std::string::npos) << logs;
}

TEST(StudioFrame, LogTextStartsBehindThePasswordByItsLength) {
    // "pw||||tail" is 2 + 4 + 4 = 10 bytes long, so the separator that counts stands at offset 10.
    EXPECT_EQ(frame_log_text("pw||||tail||||\xF8\xE9x", 10, 60), "||||\xF8\xE9x");
    EXPECT_EQ(frame_log_text("||||\xF4text", 0, 60), "||||\xF4text");
    // Offset 3 lies inside the first separator, where "|||t" follows. The result is empty, so a
    // wrong length shows nothing of the password.
    EXPECT_EQ(frame_log_text("pw||||tail||||\xF8", 3, 60), "");  // no separator at that place
    // A frame the check refused: nothing of the first 16 bytes before the last separator there.
    EXPECT_EQ(frame_log_text("pw||||tail||||\xF8\xE9x", 60), "||||\xF8\xE9x");
}

TEST_F(StudioLinkTest, SlotAllocator) {
    // Slot 0 free: the allocator gives 0, a side request gets nothing.
    EXPECT_EQ(link->take_side_slot(), -1);
    // Made-up socket numbers mark slots 0 to 30 as taken without opening anything. They are set
    // back to -1 at the end, so that nothing later acts on numbers the test never opened.
    for (int i = 0; i < 31; ++i) link->slot(i).socket = 1000 + i;
    EXPECT_EQ(link->take_connection_slot(), -1);
    EXPECT_NE(socket_log().find("-1\t<Socket error: No free sockets>"), std::string::npos);

    // A slot whose transfer thread still owns it is not handed out, and closing it leaves the
    // thread's fields alone.
    link->slot(5).socket = -1;
    // The socket is gone but the flag stays, so the slot must still count as taken.
    link->set_flags(5, slot_flag::in_transfer);
    write_field(link->slot(5).transfer_file_name, "song.mp3");
    EXPECT_EQ(link->take_connection_slot(), -1);
    link->set_flags(5, 0);
    EXPECT_EQ(link->take_connection_slot(), 5);
    // Handing the slot out clears what the previous transfer left in it.
    EXPECT_EQ(read_field(link->slot(5).transfer_file_name), "");
    for (int i = 0; i < 31; ++i) link->slot(i).socket = -1;
}

TEST_F(StudioLinkTest, ClosingATransferSlotKeepsItsFieldsForTheThread) {
    start_sim();
    log_in();
    const int side = slot_of_kind(*link, 16);
    ASSERT_GE(side, 1);
    write_field(link->slot(side).transfer_file_name, "VornaPackage.zip");
    // Stands in for a running transfer thread. With the flag set, tcp_close() must drop the socket
    // and leave the flag and the file name alone.
    link->set_flags(side, slot_flag::in_transfer);
    link->tcp_close(side);
    EXPECT_EQ(link->slot(side).socket, -1);
    EXPECT_EQ(link->flags(side), slot_flag::in_transfer);
    EXPECT_EQ(read_field(link->slot(side).transfer_file_name), "VornaPackage.zip");
    EXPECT_EQ(host.closed_states, 0);  // only slot 0 changes the main window
    EXPECT_TRUE(sim->wait_for_disconnect(2));
}

// Frames written on a slot while it connects go out in their order once it is connected, each
// reporting then; a connect given up by closing the slot reports nothing and frees the slot.
TEST_F(StudioLinkTest, FramesWrittenWhileTheSlotConnectsGoOutInTheirOrderOnceItIs) {
    start_sim();
    panel->tbvornastudiopassword_Change(kTypedPassword);
    // Host and port are written straight into the slot and the panel's button is not used, so no
    // login frame goes out ahead of the two frames checked below.
    write_field(link->slot(0).host, "127.0.0.1");
    link->slot(0).port = sim->port();
    std::vector<int> done;
    for (const char* text : {"first", "second"}) {
        // The second round sets a new payload while the first frame still waits, so the link must
        // have kept the first one apart.
        link->set_payload(0, command_payload(CMD_REMOTE_SEARCH, text));
        EXPECT_EQ(link->tcp_client(0, [&](int result) { done.push_back(result); }),
                  ConnectionSlots::kWriteAfterConnect);
    }
    EXPECT_TRUE(link->connecting(0));
    EXPECT_FALSE(link->slot_free(0));
    EXPECT_EQ(link->take_connection_slot(), 1) << "a connecting slot is not handed out";
    ASSERT_TRUE(pump_until([&] { return done.size() == 2; }));
    EXPECT_GE(done[0], 3);
    EXPECT_EQ(done[1], done[0]);
    // Both frames have the same code. The inner call finds the first, and its sequence makes the
    // outer call look behind it.
    const auto second = pump_for_code(CMD_REMOTE_SEARCH, pump_for_code(CMD_REMOTE_SEARCH)->sequence);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->parameters, "second");
    // The text is joined on separately because the "f" of "first" is a hex digit and would become
    // part of the \xC9 escape.
    EXPECT_EQ(sim->received_bytes(1), stored_password + "||||\xF8\xC9" + "first" + amp4 + stored_password +
                                          "||||\xF8\xC9" + "second" + amp4);

    SilentListener silent;
    ASSERT_TRUE(silent.silent());
    // Slot 0 is connected and slot 1 was handed out above, so slot 2 is the next one free.
    write_field(link->slot(2).host, "127.0.0.1");
    link->slot(2).port = silent.port();
    link->set_payload(2, keep_alive_payload());
    bool heard = false;
    link->tcp_client(2, [&](int) { heard = true; });
    ASSERT_TRUE(link->connecting(2));
    link->tcp_close(2);
    EXPECT_FALSE(link->connecting(2));
    EXPECT_TRUE(link->slot_free(2));
    // Gives a late callback time to arrive before the check that none did.
    pump_until([] { return false; }, 100ms);
    EXPECT_FALSE(heard);
    EXPECT_NE(socket_log().find("Socket TCP connecting given up"), std::string::npos);
}

// A studio that does not answer the connect (its listener's queue is full): the link goes on
// meanwhile, and the time-out reports later what a refused connect reports.
class SilentStudioTest : public LinkFixture {
protected:
    // The constructor runs before SetUp() and the test body, so the shorter limit is in place
    // before a connect starts.
    SilentStudioTest() { options.connect_timeout_ms = 300; }
};

TEST_F(SilentStudioTest, TheConnectsTimeOutIsReportedLaterAsAFailedConnect) {
    SilentListener silent;
    ASSERT_TRUE(silent.silent());
    fill_panel(silent.port());
    panel->connect_or_disconnect();
    EXPECT_TRUE(link->connecting(0));
    ASSERT_EQ(host.messages().size(), 1u);  // the connecting notice
    panel->connect_or_disconnect();         // pressed again while it connects: nothing
    // The keep-alive timer may fire while slot 0 is still connecting; it must not report anything.
    link->serverkeepalive_Timer();
    EXPECT_EQ(host.messages().size(), 1u);

    ASSERT_TRUE(pump_until([&] { return host.messages().size() == 2; }));
    const auto shown = host.messages();
    EXPECT_EQ(shown[1].title, "T853");
    EXPECT_EQ(shown[1].text, "T489\r\n127.0.0.1:" + std::to_string(silent.port()) +
                                 "\r\nError on InetConnect - Connection timed out");
    EXPECT_EQ(shown[1].kind, 0);
    EXPECT_FALSE(link->connecting(0));
    EXPECT_EQ(link->slot(0).socket, -1);
    // No socket, no flags and not connecting: the slot is back to a state in which a new connect
    // can start.
    EXPECT_EQ(link->flags(0), 0);
    EXPECT_EQ(host.connected_states, 0);
    const std::string log = socket_log();
    const auto connecting = log.find("Socket TCP connecting");
    ASSERT_NE(connecting, std::string::npos);
    // Searching from the connecting entry onwards proves the order: the failure is logged after
    // the attempt began.
    EXPECT_NE(log.find("Error on InetConnect - Connection timed out", connecting), std::string::npos);
}

class SpotLinkTest : public LinkFixture {
protected:
    SpotLinkTest() {
        // Only "&&&&" ends a frame now. A run of 0xA3 bytes is content, and it does not change how
        // the link ends its own frames.
        options.accept_a3 = false;
        options.split_slot31_every_event = true;
    }
};

TEST_F(SpotLinkTest, TheSpotProgramLogsInWithItsCodesAndKeepsToAmpersands) {
    start_sim();
    // A second panel on the same link and session, differing in its login and package codes. Its
    // install_commands() must come before the connect, so that the replies to those codes find a
    // handler.
    ConnectionPanel spot(*link, session, PanelOptions{CMD_LOGIN_SPOT, CMD_CONFIG_PACKAGE_SPOT});
    spot.install_commands();
    fill_panel(sim->port());
    spot.connect_or_disconnect();
    ASSERT_TRUE(pump_until([&] { return link->flags(0) == slot_flag::logged_in; }));
    const auto login = sim->wait_for_code(CMD_LOGIN_SPOT);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->frame, stored_password + "||||\xF8\xEC" + "VornaStudioRemote;1.0.0.0");
    const auto package = pump_for_code(CMD_CONFIG_PACKAGE_SPOT);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->client, 2);

    // The studio ends a frame with 0xA3 bytes: the spot program does not take that as an end, and its
    // own frames keep "&&&&".
    std::vector<std::string> hits;
    link->set_command(CMD_REMOTE_SEARCH, [&](const LinkCommand& c) { hits.emplace_back(c.parameters); });
    sim->set_terminator(1, FrameTerminator::a3);
    sim->send_command(1, CMD_REMOTE_SEARCH, "first");
    sim->set_terminator(1, FrameTerminator::ampersand);
    sim->send_command(1, CMD_REMOTE_SEARCH, "second");
    ASSERT_TRUE(pump_until([&] { return !hits.empty(); }));
    // "first" has no end the link accepts, so it runs on to the "&&&&" of the next frame. That
    // makes one command whose parameters begin with "first" and hold the second frame behind it.
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].substr(0, 5), "first");
    const auto last = sim->frames().back().sequence;
    link->serverkeepalive_Timer();
    const auto keep_alive = sim->wait_for_code(CMD_KEEP_ALIVE, 5s, last);
    ASSERT_TRUE(keep_alive);
    EXPECT_EQ(keep_alive->terminator, FrameTerminator::ampersand);
}
