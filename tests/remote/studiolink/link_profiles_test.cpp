// The cases of the studio link that hold for both programs, run on each program's link data: the
// login and package request with the program's codes, the keep-alive on the wire, frames cut across
// reads, dropped frames, the studio's two texts, the idle time-out, the logout, the connect checks and
// the password kept out of the logs; and the codes a program does not receive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "platform/core/app_folder.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/link_profile.h"

using namespace vorna;
using namespace vorna::test;
using namespace std::chrono_literals;

// Runs the same link cases once for each program's LinkProfile against the studio simulator, then
// checks the spot program's code table without a connection. A case usually starts the simulator,
// logs in, sends something from one end and looks at the other. What the studio sends is handled
// only while a case pumps, because pump_until passes the socket events to tcp_get. Time-outs and
// later work follow the manual clock and stand still until a case advances it, while the pump's
// own limit runs on real time.
class LinkProfileTest : public LinkFixture, public testing::WithParamInterface<const LinkProfile*> {
protected:
    // Set in the constructor because LinkFixture::SetUp hands the options to ConnectionSlots, and
    // it runs after this.
    LinkProfileTest() { options = GetParam()->options; }
    void SetUp() override {
        LinkFixture::SetUp();
        panel = std::make_unique<ConnectionPanel>(*link, session, profile().panel);
        // The base class installed its handlers with the panel that was just replaced and
        // destroyed, so they are installed again with the new one, and only after it exists.
        install_link_commands(*link, *panel, session, nullptr, profile());
    }
    const LinkProfile& profile() const { return *GetParam(); }
    std::uint8_t login_code() const { return profile().panel.login_code; }
    std::uint8_t package_code() const { return profile().panel.package_code; }
};

TEST_P(LinkProfileTest, LoginWithTheProgramsCodeAndThePackageOnAConnectionOfItsOwn) {
    start_sim();
    log_in();
    const std::string login = stored_password + "||||\xF8" + std::string(1, static_cast<char>(login_code())) +
                              "VornaStudioRemote;1.0.0.0&&&&";
    // Only the start is compared, as more frames may follow the login on this connection.
    EXPECT_EQ(sim->received_bytes(1).substr(0, login.size()), login);
    EXPECT_EQ(link->flags(0), slot_flag::logged_in);
    EXPECT_EQ(host.label, "T922: Studio One");
    const auto package = pump_for_code(package_code());
    ASSERT_TRUE(package);
    // Connection 1 is the control connection, so 2 shows that the request went out on another one.
    EXPECT_EQ(package->client, 2);
    EXPECT_EQ(package->frame,
              stored_password + "||||\xF8" + std::string(1, static_cast<char>(package_code())));
    EXPECT_EQ(session.upload_list_path, app_path("Upload_Studio One.txt"));
}

TEST_P(LinkProfileTest, TheKeepAliveOnTheWire) {
    start_sim();
    log_in();
    // The wait below starts after this frame, so nothing sent during the login can satisfy it.
    const auto last = sim->frames().back().sequence;
    link->serverkeepalive_Timer();
    ASSERT_TRUE(sim->wait_for_code(CMD_KEEP_ALIVE, 5s, last));
    const std::string keep_alive = stored_password + "||||\xF8&&&&";
    const std::string wire = sim->received_bytes(1);
    // The login stands earlier in the same stream, so only the tail is compared.
    EXPECT_EQ(wire.substr(wire.size() - keep_alive.size()), keep_alive);
}

TEST_P(LinkProfileTest, FramesAcrossReadsInBurstsAndDroppedOnes) {
    start_sim();
    log_in();
    std::vector<std::string> hits;
    // Copies the parameters into strings, so the hits outlast the command they came with.
    link->set_command(CMD_REMOTE_SEARCH, [&](const LinkCommand& c) { hits.emplace_back(c.parameters); });
    const auto frame = [&](std::string_view password, std::string_view text) {
        return build_frame(password, command_payload(CMD_REMOTE_SEARCH, text), FrameTerminator::ampersand);
    };
    const std::string split = frame(stored_password, "split");
    sim->send_raw(1, split.substr(0, 7));
    // The condition never holds, so this serves events for the full 100 ms and shows that a frame
    // without its end is not dispatched.
    pump_until([] { return false; }, 100ms);
    EXPECT_TRUE(hits.empty());
    // One send completes the first frame and brings three more; the one with the wrong password
    // must vanish without holding up those behind it.
    sim->send_raw(1, split.substr(7) + frame("wrong", "bad") + frame(stored_password, "two") +
                         frame(stored_password, "three"));
    sim->send_raw(1, stored_password + "||||Ahello&&&&");
    ASSERT_TRUE(pump_until([&] { return hits.size() == 3; }));
    EXPECT_EQ(hits, (std::vector<std::string>{"split", "two", "three"}));
    // This frame went out in a send of its own and may arrive after the third hit, hence a second
    // wait.
    ASSERT_TRUE(pump_until([&] { return socket_log().find("Unknown command=Ahello") != std::string::npos; }));
}

// 0xF4 is the studio's error and 0xF5 its confirmation, in both programs (kind 0 is the error look of
// either program's message window).
TEST_P(LinkProfileTest, TheStudiosF4TextIsShownAsAnErrorAndItsF5TextAsAConfirmation) {
    start_sim();
    log_in();
    // The login may already have shown messages, so the count starts here.
    const std::size_t before = host.messages().size();
    // An empty text shows nothing: three sends give two messages.
    sim->send_text(1, 0xF4, "");
    sim->send_text(1, 0xF4, "Disk full");
    sim->send_text(1, 0xF5, "Saved");
    ASSERT_TRUE(pump_until([&] { return host.messages().size() >= before + 2; }));
    // Time for a surplus message to turn up before the exact count is checked.
    pump_until([] { return false; }, 50ms);
    const auto shown = host.messages();
    ASSERT_EQ(shown.size(), before + 2);
    EXPECT_EQ(shown[before].title, "T1440");
    EXPECT_EQ(shown[before].text, "Disk full");
    EXPECT_EQ(shown[before].kind, 0);
    EXPECT_EQ(shown[before + 1].text, "Saved");
    EXPECT_EQ(shown[before + 1].kind, -1);
}

TEST_P(LinkProfileTest, AnIdleControlConnectionClosesAfter65Seconds) {
    start_sim();
    log_in();
    // The clock stood still during the login, so the idle time is exactly 64.9 s here and reaches
    // 65 s with the next 100 ms.
    clock.advance_ms(64'900);
    link->tcp_timeout();
    EXPECT_GE(link->slot(0).socket, 0);
    clock.advance_ms(100);
    link->tcp_timeout();
    EXPECT_EQ(link->slot(0).socket, -1);
    EXPECT_EQ(host.closed_states, 1);
    EXPECT_TRUE(sim->wait_for_disconnect(1));
}

TEST_P(LinkProfileTest, LogoutAndThePasswordKeptOutOfTheLogs) {
    start_sim();
    log_in();
    const auto last = sim->frames().back().sequence;
    panel->connect_or_disconnect();
    const auto logout =
        sim->wait_for_frame([](const studiosim::ReceivedFrame& f) { return f.type == CMD_LOGOUT; }, 5s, last);
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->frame, stored_password + "||||\xED");
    // Waiting for the frame did not run the link's later work; this does, and the slot is closed
    // afterwards.
    pass_ms(55);
    EXPECT_EQ(link->slot(0).socket, -1);
    const std::string logs = all_logs();
    // Shows first that frames are logged, from the separator on; otherwise the two checks below
    // would also pass on an empty log.
    EXPECT_NE(logs.find("InetWrite -> ||||\xF8"), std::string::npos);
    EXPECT_EQ(logs.find(stored_password), std::string::npos);
    EXPECT_EQ(logs.find(kTypedPassword), std::string::npos);
}

TEST_P(LinkProfileTest, APortOf21IsRefusedAnd22Tried) {
    panel->tbvornastudionome_Change("Studio");
    panel->tbvornastudioip_Change("127.0.0.1");
    panel->tbvornastudioporta_KeyUp("21");
    panel->connect_or_disconnect();
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].title, "T853");
    EXPECT_EQ(host.focused, std::vector<std::string>{"tbvornastudioporta"});
    // The refusal comes before any connect is started.
    EXPECT_FALSE(link->connecting(0));
    panel->tbvornastudioporta_KeyUp("22");
    panel->connect_or_disconnect();
    ASSERT_GE(host.messages().size(), 2u);
    EXPECT_EQ(host.messages()[1].text, "127.0.0.1:22\r\n\r\nT407") << "the connect is tried";
    // Nothing was pumped, so the connect may still be pending when the case ends.
    link->tcp_close(0);
}

// A code the program does not receive is ignored even when a handler is installed: the spot program
// takes no song record.
TEST_P(LinkProfileTest, OnlyTheProgramsReceivedCodesAreDispatched) {
    start_sim();
    log_in();
    int songs = 0, elements = 0;
    // Both handlers are installed for both programs, so only the set of received codes can make a
    // difference.
    link->set_command(CMD_SONG_RECORD, [&](const LinkCommand&) { ++songs; });
    link->set_command(CMD_ELEMENT, [&](const LinkCommand&) { ++elements; });
    const std::string element(playout_element_size, '\x01');
    sim->send_payload(
        1, record_payload(CMD_SONG_RECORD, std::string(song_record_size, 'x').data(), song_record_size));
    // Sent after the song on the same connection, so once the element is counted the song has
    // already been read.
    sim->send_payload(1, record_payload(CMD_ELEMENT, element.data(), element.size()));
    ASSERT_TRUE(pump_until([&] { return elements == 1; }));
    pump_until([] { return false; }, 50ms);
    EXPECT_EQ(songs, profile().options.received.test(CMD_SONG_RECORD) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LinkProfileTest,
                         testing::Values(&main_link_profile(), &spot_link_profile()),
                         [](const testing::TestParamInfo<const LinkProfile*>& info) {
                             // The name ends up in the test's name, where it replaces a bare
                             // index.
                             return info.param->program == "VornaSpotRemote" ? std::string("spot")
                                                                             : std::string("main");
                         });

// The spot program's table: its 20 received codes, and the codes its senders use.
TEST(SpotLinkProfile, ReceivesItsTwentyCodesAndSendsItsOwn) {
    const LinkProfile& spot = spot_link_profile();
    EXPECT_EQ(spot.options.received.count(), 20u);
    // The code is printed as an int, since a uint8_t would come out as a character.
    for (const std::uint8_t code : {CMD_LOGIN_SPOT, CMD_CONFIG_PACKAGE_SPOT, CMD_ELEMENT, CMD_ALREADY_PRESENT,
                                    CMD_TAIL_LIST_END, CMD_FILE_AVAILABLE, CMD_MEDIA_DELETE})
        EXPECT_TRUE(spot.options.received.test(code)) << int(code);
    for (const std::uint8_t code : {CMD_LOGIN, CMD_CONFIG_PACKAGE, CMD_SONG_RECORD, CMD_RANDOM_CATEGORY})
        EXPECT_FALSE(spot.options.received.test(code)) << int(code);
    EXPECT_TRUE(spot.sent.test(CMD_LOGIN_SPOT) && spot.sent.test(CMD_CUSTOMER_NAME) &&
                spot.sent.test(CMD_TAIL_OFFER));
    EXPECT_FALSE(spot.sent.test(CMD_LOGIN));
    EXPECT_FALSE(spot.options.accept_a3);
    EXPECT_EQ((*spot.options.records)[CMD_COVER_REQUEST].length, 0) << "the studio's cover request is text";
}
