// The pre-listen window's part in VornaStudioRemote declares the ports it cannot work without: with
// every part wired the program starts, and a program that lacks one of them does not start and says
// which one it is.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/app_folder.h"
#include "remote/app/app_test_support.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/remote_program_window.h"
#include "remote/main/subsystems.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/songs/hit_list_count.h"
#include "support/test_support.h"

namespace vorna {
namespace {

// Attached after the program's parts: takes the song archive's hit-list counters away again.
class WithoutHitListCount final : public Subsystem {
public:
    void attach(RemoteProgram& program) override {
        PortRegistry& ports = program.ports();
        if (HitListCount* hits = ports.find<HitListCount>()) ports.withdraw<HitListCount>(*hits);
    }
};

class PrelistenRequirementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = std::make_unique<test::TempFolder>("prelisten-needs");
        previous_app_ = app_folder();
    }
    void TearDown() override {
        program.reset();
        set_app_folder(previous_app_);
    }
    // The program on its wired parts, with extra attached after them; whether it started.
    bool start(std::unique_ptr<Subsystem> extra) {
        ProgramOptions o = test::quiet_program_options(folder_->path() + "app/");
        o.fatal_message = [this](const std::string& caption, const std::string& text) {
            fatal_messages.push_back(caption + "|" + text);
        };
        o.ask_yes_no = [](const std::string&, const std::string&) { return false; };
        Subsystems parts = wired_subsystems(o);
        if (extra) parts.add(std::move(extra));
        program = std::make_unique<RemoteProgram>(std::move(o), std::move(parts));
        return program->start();
    }

    std::unique_ptr<test::TempFolder> folder_;
    std::string previous_app_;
    std::unique_ptr<RemoteProgram> program;
    std::vector<std::string> fatal_messages;
};

TEST_F(PrelistenRequirementsTest, EveryPortTheWindowNeedsIsProvided) {
    ASSERT_TRUE(start(nullptr));
    EXPECT_TRUE(fatal_messages.empty());
    EXPECT_NE(program->ports().find<PrelistenWindow>(), nullptr);
}

TEST_F(PrelistenRequirementsTest, WithoutOneTheProgramDoesNotStartAndNamesIt) {
    EXPECT_FALSE(start(std::make_unique<WithoutHitListCount>()));
    ASSERT_EQ(fatal_messages.size(), 1u);
    const std::string& shown = fatal_messages.front();
    EXPECT_NE(shown.find("Parts of the program are missing"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Pre-listen window needs"), std::string::npos) << shown;
    EXPECT_NE(shown.find("HitListCount"), std::string::npos) << shown;
    EXPECT_EQ(program->ports().find<PrelistenWindow>(), nullptr) << "the window is not made";
}

}  // namespace
}  // namespace vorna
