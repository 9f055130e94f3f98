// A test fixture of the spot program logged in to the studio simulator: the simulator serves the given
// package files, and the program, started on the fixture's data folder, connects to it at once.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/text/text_cipher.h"
#include "spot/main/spot_program_window.h"
#include "support/test_support.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna::test {

class SpotSimFixture : public AppFolderFixture {
protected:
    std::unique_ptr<SpotProgram> start_program(std::map<std::string, std::string> package) {
        studiosim::SimOptions so;
        so.password = encipher_text("demo", kDefaultTextCipherKey);
        so.package_extras = std::move(package);
        sim = std::make_unique<studiosim::StudioSim>(so);
        EXPECT_TRUE(sim->start());
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        o.demo_connect = true;
        o.demo_port = sim->port();
        auto program = std::make_unique<SpotProgram>(std::move(o));
        EXPECT_TRUE(program->start());
        return program;
    }
    void TearDown() override {
        sim.reset();
        AppFolderFixture::TearDown();
    }
    std::unique_ptr<studiosim::StudioSim> sim;
};

}  // namespace vorna::test
