// The spot program against the studio simulator, for tests: the simulator with the demo password on
// an ephemeral port, and the program's options that connect to it once it has started (its messages
// that would wait for the operator answered at once).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "spot/main/spot_program_window.h"
#include "tests/support/demo_studio.h"

namespace vorna::test {

inline SpotProgramOptions demo_program_options(const std::string& app_folder, std::uint16_t port) {
    SpotProgramOptions o;
    o.app_folder = app_folder;
    o.fatal_message = [](const std::string&, const std::string&) {};
    o.font_message = [](const std::string&, const std::string&) {};
    o.demo_connect = true;
    o.demo_port = port;
    return o;
}

}  // namespace vorna::test
