// The configuration package over the local mirror: replaced only when whole and checked, never lost
// to a refused package, a failed unpack or a kill at any moment.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/leftovers.h"
#include "platform/zip/zip_archive.h"
#include "remote/settings/config_package.h"
#include "support/test_support.h"

using namespace vorna;
namespace fs = std::filesystem;

namespace {

// Tests tell files apart by their text: "old ..." marks what the mirror had before the install,
// "mine" what belongs to the operator, and a package brings texts of its own. A file that was
// kept, replaced or deleted by mistake therefore shows without any look at times or sizes.
class ConfigPackageTest : public test::AppFolderFixture {
protected:
    // The base SetUp runs first because the writes below go under app(). The first list has seven
    // files, a number that the login test counts on.
    void SetUp() override {
        AppFolderFixture::SetUp();
        // The mirror the last package brought, and files of the operator's beside it.
        for (const char* f : {"Download/VornaSongs.dat", "Download/VornaRandom.dat", "Download/Holidays.cfg",
                              "Download/Playlist/old.vornap", "Download/Playlist/Archives/old.vornap",
                              "Download/Sequences/Sequences.dat", "Download/MidStreamTag/old.txt"})
            test::write_text(app() + f, std::string("old ") + f);
        // These three fall outside is_mirror_file. MidStreamTag/a.dat shares its folder with the
        // mirror's old.txt, so an install that cleared whole folders instead of single files would
        // be caught here.
        for (const char* f :
             {"Download/Songs/a.mp3", "Download/MidStreamTag/a.dat", "Download/VornaAgenda.dat"})
            test::write_text(app() + f, "mine");
        // The default unpack step uses the real zip reader. A zip that does not open ends the step
        // with false before unpack is tried, which the installer has to treat as a failed unpack.
        // Tests that need another outcome set their own function.
        steps.unzip = [](const std::string& zip, const std::string& folder) {
            ZipReader reader;
            return reader.open(zip) && reader.unpack(folder).ok;
        };
    }
    // A zip of the given files (name inside, content).
    std::string package(const std::vector<std::pair<std::string, std::string>>& files) {
        // The contents go to a scratch folder first, since create_zip takes paths of files on
        // disk. Each entry pairs that path with the name the file gets inside the zip.
        const std::string source = app() + "source/";
        std::vector<ZipSource> sources;
        for (const auto& [name, bytes] : files) {
            test::write_text(source + name, bytes);
            sources.push_back({source + name, name});
        }
        // The path is the same for each call, so a test holds one package at a time. Temp is made
        // here, and staging_left() relies on that.
        const std::string zip = app() + "Temp/VornaPackage.zip";
        fs::create_directories(app() + "Temp");
        // EXPECT, not ASSERT: the fatal macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_TRUE(create_zip(zip, sources).ok);
        // Removed only after create_zip has read the files, so that the app folder holds the zip
        // and no second copy of its contents.
        fs::remove_all(source);
        return zip;
    }
    std::string text(const std::string& relative) const { return test::read_text(app() + relative); }
    // Looks at the names directly in Temp, not in its subfolders. Temp must exist, because the
    // iterator throws on a missing folder; calling package() first makes sure of it.
    bool staging_left() const {
        for (const auto& e : fs::directory_iterator(app() + "Temp"))
            if (is_leftover_name(e.path().filename().string())) return true;
        return false;
    }
    // SetUp fills in unzip alone. With check left empty a package is installed unchecked, and
    // without mirror_at_login the mirror files that the package lacks are deleted, whenever they
    // arrived.
    PackageSteps steps;
};

}  // namespace

// Checks the rule by which the installer's clean-up tells its own files from others. Names are
// relative to Download, and a.TXT shows that the letter case of the ending does not matter.
TEST(ConfigPackage, TheMirrorsFiles) {
    for (const char* f : {"VornaSongs.dat", "Holidays.cfg", "Playlist/a.vornap", "Playlist/Archives/a.vornap",
                          "Playlist/Generator/g.vornap", "Sequences/Customers.dat", "MidStreamTag/a.TXT"})
        EXPECT_TRUE(is_mirror_file(f)) << f;
    // Near misses: the right ending in an unknown Playlist subfolder, the right folder with
    // another ending, a folder without a file name, and a known name with something added.
    // VornaAgenda.dat is refused although other .dat files beside it are accepted.
    for (const char* f : {"VornaAgenda.dat", "Songs/a.mp3", "MidStreamTag/a.dat", "Playlist/Other/x.vornap",
                          "Playlist/", "VornaSongs.dat.bak"})
        EXPECT_FALSE(is_mirror_file(f)) << f;
}

// The package brings one file the mirror has, one new playlist and two files of other kinds. Of
// the seven old files six are missing from it and must go, while the seventh, VornaSongs.dat, gets
// new text.
TEST_F(ConfigPackageTest, AWholeCheckedPackageReplacesTheMirrorAndWhatItDoesNotBringGoes) {
    const std::string zip = package({{"VornaSongs.dat", "new songs"},
                                     {"Playlist/new.vornap", "new list"},
                                     {"VornaStudiocfg.tmp", "block"},
                                     {"Songs/SongAnnouncement/x.mp3", "voice"}});
    std::vector<std::string> checked;
    // The check receives the staging folder with a closing slash and returns the reason for a
    // refusal; an empty string accepts. Reading the songs there proves that the package is already
    // unpacked when the check runs.
    steps.check = [&](const std::string& staged) {
        checked.push_back(test::read_text(staged + "VornaSongs.dat"));
        return std::string();
    };
    ASSERT_TRUE(install_configuration_package(zip, app(), steps));
    // Comparing the whole vector also proves that the check ran exactly once.
    EXPECT_EQ(checked, std::vector<std::string>{"new songs"}) << "checked before it replaced anything";
    EXPECT_EQ(text("Download/VornaSongs.dat"), "new songs");
    EXPECT_EQ(text("Download/Playlist/new.vornap"), "new list");
    EXPECT_EQ(text("Download/VornaStudiocfg.tmp"), "block");
    EXPECT_EQ(text("Download/Songs/SongAnnouncement/x.mp3"), "voice");
    for (const char* gone : {"Download/VornaRandom.dat", "Download/Holidays.cfg",
                             "Download/Playlist/old.vornap", "Download/Playlist/Archives/old.vornap",
                             "Download/Sequences/Sequences.dat", "Download/MidStreamTag/old.txt"})
        EXPECT_FALSE(fs::exists(app() + gone)) << gone;
    // Songs/a.mp3 stays although the package itself brought a file under Songs: writing into a
    // folder gives no right to clear it.
    for (const char* kept :
         {"Download/Songs/a.mp3", "Download/MidStreamTag/a.dat", "Download/VornaAgenda.dat"})
        EXPECT_EQ(text(kept), "mine") << kept;
    EXPECT_FALSE(staging_left());
}

TEST_F(ConfigPackageTest, APlaylistTheStudioSentSinceTheLoginStays) {
    // The snapshot has to be taken before edit_list.vornap is written. Taken afterwards it would
    // include that playlist, and the install would delete it as an old file that the package does
    // not bring.
    steps.mirror_at_login = mirror_files(app());  // as the login found them
    EXPECT_EQ(steps.mirror_at_login->size(), 7u);
    test::write_text(app() + "Download/Playlist/edit_list.vornap", "sent after the login");
    const std::string zip = package({{"VornaSongs.dat", "new songs"}});
    ASSERT_TRUE(install_configuration_package(zip, app(), steps));
    EXPECT_EQ(text("Download/Playlist/edit_list.vornap"), "sent after the login");
    // This playlist was in the snapshot and is not in the package, so it goes as usual. The
    // snapshot protects later arrivals, not playlists in general.
    EXPECT_FALSE(fs::exists(app() + "Download/Playlist/old.vornap"));
    EXPECT_EQ(text("Download/VornaSongs.dat"), "new songs");
}

// Both ways to fail run against the same mirror and the same zip without laying them anew, so
// damage done by the first case would also show in the second.
TEST_F(ConfigPackageTest, ARefusedOrBrokenPackageLeavesTheMirrorAsItWas) {
    const std::string zip = package({{"VornaSongs.dat", "bad songs"}, {"Playlist/new.vornap", "x"}});
    // One way for an install to fail: the two steps to run with, and a part of the log line that
    // must tell the reason. The text returned by the check appears in that line in brackets.
    struct Case {
        const char* name;
        std::function<bool(const std::string&, const std::string&)> unzip;
        std::function<std::string(const std::string&)> check;
        const char* logged;
    } cases[] = {
        {"the check refuses", steps.unzip, [](const std::string&) { return std::string("version 8.2"); },
         "(version 8.2): the studio's data stay as they were"},
        // The unpack stops part-way, as on a full disk: what it wrote stays in the staging folder.
        {"the unpack fails",
         [](const std::string&, const std::string& folder) {
             // Ignores the zip and leaves half a file behind before it reports failure, so the
             // installer has something to clear from the staging folder.
             test::write_text(folder + "VornaSongs.dat", "half");
             return false;
         },
         {},
         "(it could not be unpacked)"},
    };
    for (const Case& c : cases) {
        // A fresh PackageSteps for each case keeps the steps of one from reaching the next.
        PackageSteps s;
        s.unzip = c.unzip;
        s.check = c.check;
        EXPECT_FALSE(install_configuration_package(zip, app(), s)) << c.name;
        EXPECT_EQ(text("Download/VornaSongs.dat"), "old Download/VornaSongs.dat") << c.name;
        EXPECT_EQ(text("Download/Playlist/old.vornap"), "old Download/Playlist/old.vornap") << c.name;
        EXPECT_FALSE(fs::exists(app() + "Download/Playlist/new.vornap")) << c.name;
        EXPECT_FALSE(staging_left()) << c.name;
        EXPECT_TRUE(test::log_mentions(c.logged)) << c.name;
    }
    // Here the fixture's real unzip step meets a file that is no archive, so the refusal comes
    // from the reader and not from a substitute.
    test::write_text(zip, "no zip at all");
    EXPECT_FALSE(install_configuration_package(zip, app(), steps));
    EXPECT_EQ(text("Download/VornaSongs.dat"), "old Download/VornaSongs.dat");
}

// A process killed at any moment of an install leaves, once the next start has run, the whole old
// mirror or the whole new one: never some files of each package, and no staging folder.
TEST_F(ConfigPackageTest, AKillAtAnyMomentLeavesTheOldOrTheNewMirrorWhole) {
    // Many files make the replacement longer, so a kill has more chances to fall between two of
    // them.
    constexpr int kLists = 40;
    // Old and new songs differ in length, so the byte count in a failure message tells which is
    // there. The playlists have equal lengths and are told apart by content.
    const std::string old_songs(200'000, 'o'), new_songs(300'000, 'n');
    const std::string old_list(20'000, 'q'), new_list(20'000, 'p');
    std::vector<std::pair<std::string, std::string>> files = {{"VornaSongs.dat", new_songs}};
    for (int i = 0; i < kLists; ++i) files.push_back({"Playlist/p" + std::to_string(i) + ".vornap", new_list});
    const std::string zip = package(files);
    const auto lay_old_mirror = [&] {
        // Clearing Download first matters from the second run on: what an earlier install or kill
        // left would otherwise mix with the old mirror.
        fs::remove_all(app() + "Download");
        test::write_text(app() + "Download/VornaSongs.dat", old_songs);
        test::write_text(app() + "Download/Holidays.cfg", "old holidays");  // the new package has none
        for (int i = 0; i < kLists; ++i)
            test::write_text(app() + "Download/Playlist/p" + std::to_string(i) + ".vornap", old_list);
    };
    // "old", "new", or what the mirror mixes.
    const auto mirror = [&]() -> std::string {
        // Each playlist becomes one letter: o for old, n for new, ? for anything else, such as a
        // half-written one. A mix then reads like "nnnoo..." in the failure message and shows how
        // far the replacement had come.
        std::string songs = text("Download/VornaSongs.dat"), lists;
        const bool holidays = fs::exists(app() + "Download/Holidays.cfg");
        for (int i = 0; i < kLists; ++i) {
            const std::string list = text("Download/Playlist/p" + std::to_string(i) + ".vornap");
            lists += list == old_list ? 'o' : list == new_list ? 'n' : '?';
        }
        // Holidays.cfg counts too: new songs and lists with the old holidays still there are a
        // mixture, not the new mirror.
        if (songs == old_songs && holidays && lists == std::string(kLists, 'o')) return "old";
        if (songs == new_songs && !holidays && lists == std::string(kLists, 'n')) return "new";
        return "songs " + std::to_string(songs.size()) + " bytes, holidays " + (holidays ? "there" : "gone") +
               ", lists " + lists;
    };
    // How long an install takes here, so that the kills fall all over it.
    lay_old_mirror();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(install_configuration_package(zip, app(), steps));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(mirror(), "new");

    // A fixed seed repeats the same random numbers in each test run, though the delays made from
    // them still follow the measured time.
    std::mt19937 random(20);
    int saw_old = 0, saw_new = 0;
    for (int run = 0; run < 60; ++run) {
        lay_old_mirror();
        // The child works on the same folder as the parent but dies alone. If it finishes first,
        // _exit ends it without the test framework's closing work or the fixture's destructors,
        // which belong to the parent.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            install_configuration_package(zip, app(), steps);
            ::_exit(0);
        }
        // Delays run from 0 to one and a half times the measured install. If it took 2000
        // microseconds, the remainder of 3001 gives 0 to 3000, so some kills come after the end.
        // The added 1 keeps the divisor from being zero.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (took.count() * 3 / 2 + 1)));
        ::kill(child, SIGKILL);
        // Waiting is needed before the folder is touched: kill only sends the signal, and a child
        // still running could write while the parent cleans up and reads.
        int status = 0;
        ::waitpid(child, &status, 0);
        // The mirror is judged after this step, so a state in between is accepted as long as
        // remove_leftovers settles it to one side.
        remove_leftovers(app());  // what the next start does first
        const std::string found = mirror();
        ASSERT_TRUE(found == "old" || found == "new") << "run " << run << ": " << found;
        (found == "old" ? saw_old : saw_new) += 1;
        EXPECT_FALSE(staging_left());
    }
    // Without these two the test would also pass if all kills came too early or too late, and
    // would prove nothing about the moments between.
    EXPECT_GT(saw_old, 0);
    EXPECT_GT(saw_new, 0);
}

// On a disk that fills up while the package is unpacked (8 or 16 KB left, and none), the mirror stays
// whole. Needs a small file system of its own: a tmpfs where the test may mount one (as root).
TEST_F(ConfigPackageTest, AFullDiskLeavesTheMirrorAsItWas) {
    // The small disk plays the app folder for the installer, while the zip stays under the
    // fixture's app() and takes none of the 128 KB.
    const std::string disk = app() + "small-disk/";
    const test::SmallDisk small(disk, "128k");
    if (!small.mounted()) GTEST_SKIP() << small.why();
    const std::string old_songs(20'000, 'o');
    const std::string zip =
        package({{"VornaSongs.dat", std::string(90'000, 'n')}, {"Playlist/p.vornap", "new"}});
    // The songs alone need 90,000 bytes, far more than the largest remainder of 16,384, so the
    // unpack has to fail in all three rounds.
    for (const std::size_t left : {16'384u, 8'192u, 0u}) {
        // The last round's filler must go first, or there would be no room to lay the old mirror
        // again.
        fs::remove_all(disk + "Download");
        fs::remove_all(disk + "filler");
        test::write_text(disk + "Download/VornaSongs.dat", old_songs);
        test::write_text(disk + "Download/Playlist/player_list.vornap", "old list");
        // Fill the disk up to what is left.
        const auto space = fs::space(disk);
        // The comparison guards an unsigned subtraction, which would wrap to a huge size if less
        // than the wanted rest were free. With 100,000 bytes available and 16,384 to leave, the
        // filler gets 83,616.
        if (space.available > left)
            test::write_text(disk + "filler", std::string(space.available - left, 'f'));
        EXPECT_FALSE(install_configuration_package(zip, disk, steps)) << left;
        EXPECT_EQ(test::read_text(disk + "Download/VornaSongs.dat"), old_songs) << left;
        EXPECT_EQ(test::read_text(disk + "Download/Playlist/player_list.vornap"), "old list") << left;
        for (const auto& e : fs::directory_iterator(disk + "Temp"))
            EXPECT_FALSE(is_leftover_name(e.path().filename().string())) << e.path();
    }
}
