// The studio simulator as `scripts/run --demo` starts it, for tests: the demo fixtures and media, the
// demo studio's data (the main program's or the spot program's) and the demo password, on an
// ephemeral port. The including test target defines VORNA_STUDIOSIM_DEMO_DIR and, for the media,
// VORNA_STUDIOSIM_DEMO_MEDIA_DIR.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/text/text_cipher.h"
#include "tests/support/qt_test_support.h"
#include "tools/studiosim/demo_package.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna::test {

inline std::unique_ptr<studiosim::StudioSim> start_demo_studio(studiosim::SimOptions options) {
    options.password = encipher_text("demo", kDefaultTextCipherKey);
    auto sim = std::make_unique<studiosim::StudioSim>(options);
    EXPECT_TRUE(sim->start());
    return sim;
}

#ifdef VORNA_STUDIOSIM_DEMO_MEDIA_DIR
// The demo studio with its media, started; `spot` picks the spot program's data.
inline std::unique_ptr<studiosim::StudioSim> start_demo_studio_with_media(bool spot) {
    studiosim::SimOptions so;
    so.fixtures_folder = VORNA_STUDIOSIM_DEMO_DIR;
    so.media_folder = VORNA_STUDIOSIM_DEMO_MEDIA_DIR;
    studiosim::add_demo_studio(so, spot);
    return start_demo_studio(so);
}
#endif

// What the main program gets from the demo studio at log-in: its five songs, then the playlist the
// studio announces, in the program's download folder.
template <class Program>
::testing::AssertionResult demo_login_arrives(Program& program, const std::string& app_folder) {
    if (!pump_until([&] { return program.state().archive.song_count == 5; }, 15000))
        return ::testing::AssertionFailure() << "the demo archive did not arrive";
    if (!pump_until([&] { return std::filesystem::exists(app_folder + "Download/Playlist/edit_list.vornap"); },
                    15000))
        return ::testing::AssertionFailure() << "the demo playlist did not arrive";
    return ::testing::AssertionSuccess();
}

}  // namespace vorna::test
