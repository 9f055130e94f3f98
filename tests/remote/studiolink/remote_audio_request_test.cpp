// The request for the studio's remote audio against the studio simulator: the bytes of the request on
// a connection of its own, the port answer within the time limit or too late, a studio nobody answers
// for, and no free slot.
#include <gtest/gtest.h>

#include <chrono>

#include "link_fixture.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/remote_audio_requests.h"

namespace vorna::test {
namespace {

using namespace std::chrono_literals;
using Outcome = RemoteAudioAnswer::Outcome;

class RemoteAudioRequestTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        link->set_stored_password(stored_password);  // the studio link's password frames the request
        requests = std::make_unique<RemoteAudioRequests>(*link);
        install_main_commands(*link, *panel, session, nullptr, {},
                              [this](int slot) { requests->port_arrived(slot); });
    }
    void TearDown() override {
        requests.reset();
        LinkFixture::TearDown();
    }
    void ask(int port) {
        requests->request_remote_audio("127.0.0.1", port, "Live9", 5000,
                                       [this](const RemoteAudioAnswer& a) { answers.push_back(a); });
    }

    std::unique_ptr<RemoteAudioRequests> requests;
    std::vector<RemoteAudioAnswer> answers;
};

// The studio answers when the test says so, on the link's clock: 4.9 s after the request is in time,
// 5.1 s is not (and the late port changes nothing).
TEST_F(RemoteAudioRequestTest, ThePortCountsWhenItComesWithinTheTimeLimit) {
    for (const int answer_after_ms : {4900, 5100}) {
        answers.clear();
        start_sim();
        sim->set_handler(CMD_REMOTE_AUDIO, {});  // the test answers
        ask(sim->port());
        const auto request = pump_for_code(CMD_REMOTE_AUDIO);
        ASSERT_TRUE(request);
        ASSERT_TRUE(pump_until([&] { return answers.empty() && !link->connecting(0); }));
        // The frame is the password, the separator, F8 0F (the composed zero byte stays behind) and the
        // terminator.
        EXPECT_EQ(sim->received_bytes(request->client), stored_password + "||||\xF8\x0F&&&&");
        const connection_slot& slot = link->slot(0);
        EXPECT_EQ(read_field(slot.host), "127.0.0.1");
        EXPECT_EQ(slot.port, sim->port());
        EXPECT_EQ(read_field(slot.slot_password), encipher_text("Live9", kDefaultTextCipherKey));

        pass_ms(answer_after_ms);
        sim->send_command(request->client, CMD_REMOTE_AUDIO_PORT, "41234");
        ASSERT_TRUE(pump_until([&] { return link->slot(0).remote_audio_port == 41234; }));
        pass_ms(1000);
        ASSERT_EQ(answers.size(), 1u) << answer_after_ms;
        EXPECT_EQ(answers[0].outcome, answer_after_ms < 5000 ? Outcome::port : Outcome::no_port);
        EXPECT_EQ(answers[0].audio_port, answer_after_ms < 5000 ? 41234 : 0);
        EXPECT_EQ(answers[0].slot, 0);
        EXPECT_EQ(answers[0].host, "127.0.0.1");
        EXPECT_EQ(answers[0].port, sim->port());
        link->tcp_close(0);
        sim.reset();
    }
}

TEST_F(RemoteAudioRequestTest, AStudioNobodyAnswersForAndNoFreeSlotAreAnsweredOnce) {
    start_sim();
    const int closed_port = sim->port();
    sim.reset();  // nothing listens there now
    ask(closed_port);
    ASSERT_TRUE(pump_until([&] { return !answers.empty(); }, 20s));
    EXPECT_EQ(answers[0].outcome, Outcome::send_failed);
    EXPECT_NE(answers[0].failure.find("Error on InetConnect - "), std::string::npos) << answers[0].failure;

    // Every slot in use: nothing is sent, the answer comes at once.
    for (int i = 0; i < kConnectionSlots; ++i) link->slot(i).socket = 1000 + i;
    ask(closed_port);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].outcome, Outcome::no_slot);
    EXPECT_EQ(answers[1].slot, -1);
    for (int i = 0; i < kConnectionSlots; ++i) link->slot(i).socket = -1;
    pass_ms(30000);
    EXPECT_EQ(answers.size(), 2u) << "every request is answered once";
}

}  // namespace
}  // namespace vorna::test
