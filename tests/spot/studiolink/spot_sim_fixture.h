// A test fixture of the spot program logged in to the studio simulator: the simulator serves the given
// package files, and the program, started on the fixture's data folder, connects to it at once.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "spot/main/spot_program_window.h"
#include "support/spot_demo_program.h"
#include "support/test_support.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna::test {

class SpotSimFixture : public AppFolderFixture {
protected:
    // parts: the program's parts (SpotProgramOptions::parts), none by default.
    std::unique_ptr<SpotProgram> start_program(std::map<std::string, std::string> package,
                                               decltype(SpotProgramOptions::parts) parts = {}) {
        studiosim::SimOptions so;
        so.package_extras = std::move(package);
        sim = start_demo_studio(so);
        SpotProgramOptions options = demo_program_options(app(), sim->port());
        options.parts = std::move(parts);
        auto program = std::make_unique<SpotProgram>(std::move(options));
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
