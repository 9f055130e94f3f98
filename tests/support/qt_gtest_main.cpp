// main() of test programs that need a QApplication (windows, timers, the message hub).
//
// Each test program keeps the settings the windows write (placements, the column choices) in a
// folder of its own, removed at the end: never the user's, and never shared with the test programs
// that ctest runs side by side.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string config = (std::filesystem::temp_directory_path() / "vorna-config-XXXXXX").string();
    const bool own_config = ::mkdtemp(config.data()) != nullptr;
    if (own_config) qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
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
