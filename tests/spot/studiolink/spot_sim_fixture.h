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
    // pages: the pages the program runs on beside its own parts, none by default.
    std::unique_ptr<SpotProgram> start_program(std::map<std::string, std::string> package,
                                               SpotSubsystems pages = {}) {
        studiosim::SimOptions so;
        so.package_extras = std::move(package);
        sim = start_demo_studio(so);
        SpotProgramOptions options = demo_program_options(app(), sim->port());
        auto program = std::make_unique<SpotProgram>(std::move(options), std::move(pages));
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
