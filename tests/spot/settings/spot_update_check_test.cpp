// The spot program's update check against a local web server: a newer version is told with its
// address, with the spot program's user agent; nothing is downloaded.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/http/loopback_http_server.h"
#include "platform/hub/message_hub.h"
#include "platform/hub/recording_sink.h"
#include "spot/settings/spot_update_check.h"
#include "support/test_support.h"

namespace vorna {
namespace {

// Runs checkupdates against a loopback server and judges it from two records: the messages the
// sink caught and the requests the server logged. SetUp installs the sink and fills the numbered
// texts first, since the expected messages are built from those texts. Both records grow with each
// check.
class SpotUpdateCheckTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        std::filesystem::create_directories(app() + "Temp");
        sink.install();
        state = std::make_unique<SpotState>();
        state->config.texts.set(432, "Check for updates");
        state->config.texts.set(1183, "A new version is available:");
        state->config.texts.set(1187, "You already have the newest version:");
        state->program.user_agent = "VORNASPOTREMOTE/1.81.4.8";
    }
    // Keeps only the messages numbered WM_APP + 77 and splits each text into a title and a body,
    // in the order they were recorded.
    std::vector<std::pair<std::string, std::string>> told() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& m : sink.messages())
            if (m.number == WM_APP + 77) out.push_back(split_text_pair(m.text));
        return out;
    }

    test::LoopbackHttpServer server;
    RecordingSink sink;
    std::unique_ptr<SpotState> state;
};

TEST_F(SpotUpdateCheckTest, NewerVersionIsToldAndNothingIsDownloaded) {
    const std::string installer = server.url("/setup/VornaSpotRemoteSetup.exe");
    // 1.81.10 must count as newer than 1.81.9: the parts compare as numbers, whereas plain text
    // order would put "1.81.10" first.
    server.set("/service/VornaRemoteLast.txt", {.body = "1.81.10\r\n" + installer + "\r\n"});
    // The installer really is served, so a download would show up as a second request.
    server.set("/setup/VornaSpotRemoteSetup.exe", {.body = "#!/bin/sh\n"});
    ComponentContext c = spot_update_context(*state, "1.81.9", server.url(""));
    c.ask_with_buttons = [](const std::string&, const std::string&) { return 11; };
    checkupdates(c);
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0], std::make_pair(std::string("Check for updates"),
                                        "A new version is available:\r\n1.81.10\r\n" + installer));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(server.requests()[0].find("User-Agent: VORNASPOTREMOTE/1.81.4.8"), std::string::npos);

    // Without this, told() would still hold the first message and the count below would be 2.
    sink.clear();
    server.set("/service/VornaRemoteLast.txt", {.body = "1.81.9.0\r\n" + installer + "\r\n"});
    checkupdates(c);
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0].second, "You already have the newest version:\r\n1.81.9");
}

}  // namespace
}  // namespace vorna
