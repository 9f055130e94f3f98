// A started spot program in a test's own program folder (no message boxes), finished after the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "spot/main/spot_program_window.h"
#include "support/test_support.h"

namespace vorna::test {

class SpotProgramFixture : public AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        SpotProgramOptions o;
        o.app_folder = app();
        o.fatal_message = [](const std::string&, const std::string&) {};
        o.font_message = [](const std::string&, const std::string&) {};
        program = std::make_unique<SpotProgram>(std::move(o));
        ASSERT_TRUE(program->start());
    }
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        AppFolderFixture::TearDown();
    }
    std::unique_ptr<SpotProgram> program;
};

}  // namespace vorna::test
