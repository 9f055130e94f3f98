// Stored studio paths to local paths and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/app_folder.h"
#include "platform/text/local_path.h"
#include "support/test_support.h"

using namespace vorna;
using namespace std::string_literals;

namespace {

// The path tables are set through free functions that hold no object, so a folder or prefix set by
// one test would still be in force in the next. The tables are therefore put back both before and
// after a test.
class LocalPath : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        reset_path_mapping();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the mapping first, while the base fixture is still
        // up.
        reset_path_mapping();
        AppFolderFixture::TearDown();
    }
};

}  // namespace

TEST_F(LocalPath, StoredToLocal) {
    set_drive_folder('s', "/srv/studio");
    // The prefix is matched without regard to case: the lower-case path in the table loses it and
    // lands in app(). Without this entry it would go to /mnt/c/ like the Music path.
    set_program_folder_prefixes({"C:\\Program Files\\VornaStudioRemote"});
    const std::string a = app();
    // The case ending in zeros is built with the s suffix, because a plain literal would stop at
    // its first zero and test nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"\\Download\\Songs\\a.mp3", a + "Download/Songs/a.mp3"},
        {"\\Download\\Songs\\", a + "Download/Songs/"},
        {"c:\\program files\\vornastudioremote\\Temp\\x.wav", a + "Temp/x.wav"},
        {"C:\\Music\\a.mp3", "/mnt/c/Music/a.mp3"},
        {"x:/Music/b.mp3", "/mnt/x/Music/b.mp3"},
        {"S:\\Jingles\\j.wav", "/srv/studio/Jingles/j.wav"},
        {"C:", "/mnt/c/"},
        {"C:\\..\\..\\etc\\passwd", "/mnt/c/etc/passwd"},  // stops at the drive's root
        {"\\..\\..\\x.txt", a + "x.txt"},                  // stops at the program folder
        {"\\Download\\.\\Songs\\..\\a.mp3", a + "Download/a.mp3"},
        {"\\\\server\\share\\a.mp3", "/mnt/unc/server/share/a.mp3"},
        {"\\\\server\\..\\..\\a", "/mnt/unc/a"},
        {"/home/radio/a b.mp3", "/home/radio/a b.mp3"},
        {"Songs\\a.mp3", "Songs/a.mp3"},
        {"..\\a.mp3", "a.mp3"},
        {"C:\\a.mp3\0\0  "s, "/mnt/c/a.mp3"},
        {"   ", ""},
    };
    for (const auto& [stored, local] : cases) EXPECT_EQ(local_path(stored), local) << stored;
}

TEST_F(LocalPath, LocalToStoredAndBack) {
    set_drive_folder('M', "/media/music/");
    // "/media/music/new/a.mp3" lies under both folders. N gives N:\a.mp3, while M would give
    // M:\new\a.mp3.
    set_drive_folder('N', "/media/music/new/");  // the longer folder wins
    const std::string a = app();
    const std::pair<std::string, std::string> cases[] = {
        {a + "Download/Songs/a.mp3", "\\Download\\Songs\\a.mp3"},
        {a, "\\"},
        {"/mnt/c/Music/a.mp3", "C:\\Music\\a.mp3"},
        {"/media/music/x/a.mp3", "M:\\x\\a.mp3"},
        {"/media/music/new/a.mp3", "N:\\a.mp3"},
        {"/mnt/unc/server/share/a", "\\\\server\\share\\a"},
        {"/home/radio/a.mp3", "/home/radio/a.mp3"},
    };
    for (const auto& [local, stored] : cases) {
        EXPECT_EQ(stored_path(local), stored) << local;
        // The way back must give the same text, including the closing slash of app() itself.
        EXPECT_EQ(local_path(stored_path(local)), local) << local;
    }
}

TEST_F(LocalPath, DriveTableDefaultsAndReset) {
    EXPECT_EQ(drive_folder('q'), "/mnt/q/");
    set_drive_folder('Q', "/data/q");
    EXPECT_EQ(drive_folder('q'), "/data/q/");
    // An empty folder takes the entry out again, so the lookup returns to the default built from
    // the lower-cased letter.
    set_drive_folder('Q', "");
    EXPECT_EQ(drive_folder('Q'), "/mnt/q/");
    // A digit is no drive letter and gets no folder, not even a default one.
    EXPECT_EQ(drive_folder('1'), "");
    set_network_folder("/net");
    EXPECT_EQ(local_path("\\\\h\\s\\f"), "/net/h/s/f");
}

TEST_F(LocalPath, ExistingPathFoundIgnoringCase) {
    namespace fs = std::filesystem;
    fs::create_directories(app() + "Download/Songs");
    test::write_text(app() + "Download/Songs/Track One.MP3", "x");
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(existing_local_path("\\DOWNLOAD\\songs\\track one.mp3"),
              app() + "Download/Songs/Track One.MP3");
    EXPECT_EQ(existing_local_path("\\Download\\Songs\\"), app() + "Download/Songs/");
    // Nothing by that name: the plain mapping, for the caller to report.
    EXPECT_EQ(existing_local_path("\\download\\missing.mp3"), app() + "download/missing.mp3");
}
