// The resources folder and its copy into <App>, the font table's defaults and the font check.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/resources.h"
#include "remote/settings/window_bounds.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// Checks how the program finds its shipped resources, brings them into <App>, and prepares fonts
// and window bounds. The resource tests build folders of their own and set file times by hand,
// because a file's age decides whether it is copied. The font tests cover the default table, the
// lookup of installed families and the registering of font files, with results read from return
// values and the debug log. The window test is plain arithmetic on a screen of 1920 by 1080.
class ResourcesTest : public test::AppFolderFixture {};

TEST_F(ResourcesTest, FoundNextToTheProgramOrInTheSourceTree) {
    test::TempFolder install("install");
    write_text(install.path() + "resources/Languages/English.lng", "x\r\n");
    fs::create_directories(install.path() + "bin");
    // The variable would win over the folders under test, so it must be unset first.
    unsetenv("VORNA_RESOURCES_DIR");
    EXPECT_EQ(find_resources_folder(install.path()), install.path() + "resources/");
    // bin has no resources folder, so the one beside it is found, one level up.
    EXPECT_EQ(find_resources_folder(install.path() + "bin/"), install.path() + "resources/");
    // A program folder without resources falls back to the source tree's.
    EXPECT_EQ(fs::path(find_resources_folder(install.path() + "bin/nothing/")),
              fs::weakly_canonical(fs::path(VORNA_SOURCE_DIR) / "resources") / "");
    // The variable wins over everything else.
    test::TempFolder other("other");
    write_text(other.path() + "Languages/English.lng", "y\r\n");
    setenv("VORNA_RESOURCES_DIR", other.path().c_str(), 1);
    EXPECT_EQ(find_resources_folder(install.path()), other.path());
    unsetenv("VORNA_RESOURCES_DIR");
}

TEST_F(ResourcesTest, CopyAddsMissingAndOlderFilesAndKeepsNewerOnes) {
    test::TempFolder shipped("shipped");
    write_text(shipped.file("Languages/English.lng"), "new English\r\n");
    write_text(shipped.file("Languages/Italian.lng"), "new Italian\r\n");
    write_text(shipped.file("Fonts/DS-DIGIB.TTF"), "font");
    write_text(shipped.file("Other/ignored.txt"), "not copied");
    // The other times are set relative to this one, so the test needs no waiting to make files
    // older or newer.
    const auto now = fs::last_write_time(shipped.file("Languages/English.lng"));

    // <App> holds an older English (replaced) and an operator's newer Italian (kept).
    write_text(app() + "Languages/English.lng", "old English\r\n");
    fs::last_write_time(app() + "Languages/English.lng", now - std::chrono::hours(24));
    write_text(app() + "Languages/Italian.lng", "my Italian\r\n");
    fs::last_write_time(app() + "Languages/Italian.lng", now + std::chrono::hours(1));

    const ResourceCopyResult r = copy_resources(shipped.path(), app());
    // English is a day older and gets replaced, the font is missing and gets added; Italian is an
    // hour newer and is the one kept.
    EXPECT_EQ(r.copied, 2);
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(read_text(app() + "Languages/English.lng"), "new English\r\n");
    EXPECT_EQ(read_text(app() + "Languages/Italian.lng"), "my Italian\r\n");
    EXPECT_EQ(read_text(app() + "Fonts/DS-DIGIB.TTF"), "font");
    EXPECT_FALSE(fs::exists(app() + "Other"));
    EXPECT_FALSE(fs::exists(app() + "Languages/English.lng.tmp"));

    // A second start copies nothing.
    const ResourceCopyResult again = copy_resources(shipped.path(), app());
    EXPECT_EQ(again.copied, 0);
    // A file just copied must not look older than its source, or every start would copy it again.
    // So all three now count as kept.
    EXPECT_EQ(again.kept, 3);
}

TEST_F(ResourcesTest, FailedCopyKeepsTheOldFile) {
    test::TempFolder shipped("shipped");
    write_text(shipped.file("Languages/English.lng"), "new\r\n");
    // A folder where the file should go cannot be replaced by a file.
    fs::create_directories(app() + "Languages/English.lng/inner");
    // The old time makes the copy be tried at all; a folder newer than the shipped file would
    // simply be kept. It is set after inner is created, since creating that renews the folder's
    // time.
    fs::last_write_time(app() + "Languages/English.lng", fs::file_time_type::min() + std::chrono::hours(1));
    const ResourceCopyResult r = copy_resources(shipped.path(), app());
    EXPECT_EQ(r.failed, 1);
    EXPECT_TRUE(fs::is_directory(app() + "Languages/English.lng/inner"));
    EXPECT_FALSE(fs::exists(app() + "Languages/English.lng.tmp"));
    EXPECT_NE(read_text(debug_log_path()).find("Error copying"), std::string::npos);
}

TEST(FontTable, DefaultsSetEntriesUpTo13AndKeepTheRest) {
    std::array<font_record, kFontTableSize> table{};
    // Entry 15 lies above the range that gets full defaults and entry 2 inside it, so the same
    // call must keep one name and replace the other.
    write_field(table[15].name, "Custom");
    table[15].size = 11;
    table[15].bold = 1;
    table[15].colour = 0x123456;
    write_field(table[2].name, "Old");
    default_fonts(table);
    EXPECT_EQ(read_field(table[0].name), "DS-Digital");
    EXPECT_EQ(read_field(table[7].name), "Lucida Sans Unicode");
    EXPECT_EQ(table[7].colour, kFontSilver);
    EXPECT_EQ(table[8].colour, kFontYellow);
    EXPECT_EQ(table[11].size, 28.0f);
    EXPECT_EQ(table[5].bold, -1);
    EXPECT_EQ(read_field(table[2].name), "Tahoma");
    // Entries 14..20 keep name and size; bold, set and colour are reset.
    EXPECT_EQ(read_field(table[15].name), "Custom");
    EXPECT_EQ(table[15].size, 11.0f);
    EXPECT_EQ(table[15].bold, 0);
    EXPECT_EQ(table[15].colour, kFontWhite);
}

class FontTest : public test::AppFolderFixture {};

TEST_F(FontTest, InstalledMeansTheFamilyOrASubstituteIsThere) {
    install_fonts(app() + "Fonts/");
    EXPECT_TRUE(font_installed("DejaVu Sans"));
    // Family names are compared without regard to letter case.
    EXPECT_TRUE(font_installed("dejavu sans"));
    EXPECT_TRUE(font_installed("Tahoma")) << "the Windows default font has a substitute";
    EXPECT_TRUE(font_installed("Swis721 Cn BT"));
    EXPECT_FALSE(font_installed("No Such Font Family 4711"));
}

TEST_F(FontTest, DisplayFontFilesAreRegisteredOrLogged) {
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!fs::exists(dejavu)) GTEST_SKIP() << "no DejaVu font file on this machine";
    fs::create_directories(app() + "Fonts");
    // The file holds DejaVu but bears the display font's file name. The log below still says
    // DS-Digital, so the name reported follows from the file name and not from the font inside.
    fs::copy_file(dejavu, app() + "Fonts/ds-digib.ttf");  // any letter case
    write_text(app() + "Fonts/SWZ721BC.TTF", "not a font");
    // Only the file that could be registered is counted; the broken one is logged and does not
    // stop the other.
    EXPECT_EQ(install_fonts(app() + "Fonts/"), 1);
    const std::string log = read_text(debug_log_path());
    EXPECT_NE(log.find("Font installed: DS-Digital"), std::string::npos) << log;
    EXPECT_NE(log.find("Error installing font Swis721 Cn BT - " + app() + "Fonts/SWZ721BC.TTF"),
              std::string::npos)
        << log;
}

TEST(WindowBounds, KeptOnTheScreen) {
    struct Case {
        WindowBounds in;
        WindowBounds out;
    };
    // A negative position moves to 0 and the size stays. A window reaching past the right or lower
    // edge keeps its position and shrinks: 1920 - 1500 leaves 420, 1080 - 900 leaves 180.
    const Case cases[] = {
        {{10, 20, 800, 600}, {10, 20, 800, 600}},
        {{-5, -7, 800, 600}, {0, 0, 800, 600}},
        {{1500, 900, 800, 600}, {1500, 900, 420, 180}},
    };
    for (const Case& c : cases) {
        const WindowBounds b = clamp_window_bounds(c.in, 1920, 1080);
        EXPECT_EQ(b.left, c.out.left);
        EXPECT_EQ(b.top, c.out.top);
        EXPECT_EQ(b.width, c.out.width);
        EXPECT_EQ(b.height, c.out.height);
    }
}

}  // namespace
}  // namespace vorna
