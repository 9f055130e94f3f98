// main() of test programs that need a QApplication (windows, timers, the message hub).
//
// Each test program keeps the settings the windows write (placements, the column choices) in a
// folder of its own, removed at the end: never the user's, and never shared with the test programs
// that ctest runs side by side.
//
// The offscreen screen is 1600 x 1000 with window frames (the windows are kept on their screen, and
// the platform's own 800 x 600 is smaller than the programs' windows); a test program built with
// VORNA_TEST_SCREEN_WIDTH and _HEIGHT gets a screen of that size, for tests of what fits on a screen.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string config = (std::filesystem::temp_directory_path() / "vorna-config-XXXXXX").string();
    const bool own_config = ::mkdtemp(config.data()) != nullptr;
    if (own_config) qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
#if !defined(VORNA_TEST_SCREEN_WIDTH) || !defined(VORNA_TEST_SCREEN_HEIGHT)
#define VORNA_TEST_SCREEN_WIDTH 1600
#define VORNA_TEST_SCREEN_HEIGHT 1000
#endif
    const std::string screen = config + "/offscreen-screen.json";
    if (own_config && qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        std::ofstream(screen) << "{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"screen\", "
                                 "\"x\": 0, \"y\": 0, \"width\": "
                              << VORNA_TEST_SCREEN_WIDTH << ", \"height\": " << VORNA_TEST_SCREEN_HEIGHT
                              << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString("offscreen:configfile=" + screen));
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    if (own_config) std::filesystem::remove_all(config, ec);
    return result;
}
