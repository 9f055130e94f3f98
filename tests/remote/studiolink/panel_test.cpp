// The connection panel without a studio: the address book file, the text boxes and the local-mirror
// reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "link_fixture.h"
#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/date_value.h"
#include "remote/studiolink/address_book.h"
#include "remote/studiolink/link_files.h"

using namespace vorna;
using namespace vorna::test;

namespace fs = std::filesystem;

class PanelTest : public LinkFixture {};

TEST_F(PanelTest, AddressBookAddsReplacesByNameAndRemovesEveryLineOfAName) {
    VornaRemoteAddIP("Studio A", "10.0.0.1", "5000", "pw1");
    VornaRemoteAddIP("Studio B", "10.0.0.1", "5000", "pw2");  // same address, another name: own line
    VornaRemoteAddIP("Studio A", "10.0.0.9", "6000", "pw3");  // same name: replaced in place
    VornaRemoteAddIP("Bad \"quote\"", "x", "1", "p");         // cannot be read back: not written
    EXPECT_EQ(read_text(address_book_path()),
              "\"Studio A\",\"10.0.0.9\",\"6000\",\"pw3\"\r\n"
              "\"Studio B\",\"10.0.0.1\",\"5000\",\"pw2\"\r\n");

    write_text(address_book_path(),
               read_text(address_book_path()) + "\"Studio A\",\"h\",\"1\",\"p, with comma\"\r\n");
    panel->rubrica_aggiorna();
    ASSERT_EQ(host.book.size(), 3u);  // sorted by name
    EXPECT_EQ(host.book[1].password, "p, with comma");
    EXPECT_EQ(host.book[2].name, "Studio B");

    host.selected = AddressBookRow{"Studio A", "10.0.0.9", "6000", "pw3"};
    panel->rubrica_elimina();
    EXPECT_EQ(read_text(address_book_path()), "\"Studio B\",\"10.0.0.1\",\"5000\",\"pw2\"\r\n");
    // The book holds the passwords: only its owner may read it, also after the rewrites.
    EXPECT_EQ(fs::status(address_book_path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PanelTest, TextBoxesAndAddressBookRowStoreTheSettings) {
    panel->tbvornastudionome_Change("  Studio One  ");
    panel->tbvornastudioporta_KeyUp("6001x");
    panel->tbvornastudiopassword_Change(" " + kTypedPassword + " ");
    EXPECT_EQ(read_field(settings->studio_name), "Studio One");
    EXPECT_EQ(settings->studio_port, 6001);
    EXPECT_EQ(read_field(settings->studio_password), stored_password);
    EXPECT_NE(stored_password, kTypedPassword);

    // A row carries the stored form: it is kept as it is, not enciphered again.
    panel->address_book_row_clicked(AddressBookRow{"Studio B", "10.1.1.1", "7000", stored_password});
    EXPECT_EQ(read_field(settings->studio_address), "10.1.1.1");
    EXPECT_EQ(settings->studio_port, 7000);
    EXPECT_EQ(read_field(settings->studio_password), stored_password);
    EXPECT_EQ(host.panel_texts.name, "Studio B");
}

TEST_F(PanelTest, LocalMirrorResetAfterLoginAndFromTheMenu) {
    // The studio's data stay at login: the configuration package replaces them once it is whole and
    // checked (remote/settings/config_package.h); only the old logs go.
    const char* kept_after_login[] = {"Download/Songs/a.mp3",
                                      "Download/Random/r.mp3",
                                      "Download/MidStreamTag/a.dat",
                                      "Download/VornaStudiocfg.tmp",
                                      "Temp/t.bin",
                                      "Debug/recent.txt",
                                      "Download/Playlist/p.vornap",
                                      "Download/Playlist/Archives/a.vornap",
                                      "Download/Playlist/Generator/g.vornap",
                                      "Download/Sequences/Customers.dat",
                                      "Download/MidStreamTag/a.TXT",
                                      "Download/VornaSongs.dat",
                                      "Download/VornaRandom.dat",
                                      "Download/VornaCacheUrl.dat",
                                      "Download/Holidays.cfg"};
    const char* removed_after_login[] = {"Debug/old.txt"};
    for (const char* f : kept_after_login) write_text(app() + f, "x");
    for (const char* f : removed_after_login) write_text(app() + f, "x");
    // Today is the day the files were written; one log is nine days old.
    clock.set_now(file_write_date(app() + "Debug/recent.txt"));
    fs::last_write_time(app() + "Debug/old.txt",
                        fs::last_write_time(app() + "Debug/old.txt") - std::chrono::hours(24 * 9));

    session.upload_list_path = app() + "Upload_Studio One.txt";
    write_text(session.upload_list_path, "\"/x.mp3\",4\r\n");
    panel->reset_local_mirror(0);
    for (const char* f : kept_after_login) EXPECT_TRUE(fs::exists(app() + f)) << f;
    for (const char* f : removed_after_login) EXPECT_FALSE(fs::exists(app() + f)) << f;
    ASSERT_TRUE(session.mirror_at_login);  // what the package is to replace
    EXPECT_EQ(session.mirror_at_login->size(), 9u);
    EXPECT_TRUE(fs::exists(session.upload_list_path));
    EXPECT_EQ(host.folder_trees_made, 0);

    panel->reset_local_mirror(-1);
    EXPECT_FALSE(fs::exists(app() + "Download/VornaStudiocfg.tmp"));
    EXPECT_FALSE(fs::exists(app() + "Temp/t.bin"));
    EXPECT_TRUE(fs::exists(app() + "Download/Songs/a.mp3"));  // subfolders' media stay
    EXPECT_FALSE(fs::exists(session.upload_list_path));
    EXPECT_EQ(host.folder_trees_made, 1);
    ASSERT_FALSE(host.shown.empty());
    EXPECT_EQ(host.shown.back().kind, -1);
}

TEST(LinkFiles, PlainFileNamesFromAPeer) {
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "c:\\x"}) {
        EXPECT_FALSE(is_plain_file_name(bad)) << bad;
    }
    for (const char* good : {"a.mp3", "..a", "a..b", "Song - Title (1).flac", ".hidden"}) {
        EXPECT_TRUE(is_plain_file_name(good)) << good;
    }
    EXPECT_EQ(file_name_part("../Studio:1/x"), ".._Studio_1_x");
}

// The free-disk warning after a connect: 0 to 9 GB warn with the space, 10 or more and an unreadable
// space (-1) only log it.
TEST_F(PanelTest, FreeDiskSpaceWarnsBelowTenGigabytes) {
    host.texts[1344] = "T1344";
    host.texts[1345] = "T1345";
    const struct {
        std::int64_t gb;
        bool warned;
    } cases[] = {{0, true}, {9, true}, {10, false}, {-1, false}};
    for (const auto& c : cases) {
        std::string asked;
        panel->free_disk_space = [&](const std::string& path) {
            asked = path;
            return c.gb;
        };
        const std::size_t shown = host.messages().size();
        panel->check_free_disk_space();
        EXPECT_EQ(asked, app_folder()) << c.gb;
        ASSERT_EQ(host.messages().size(), shown + (c.warned ? 1 : 0)) << c.gb;
        if (c.warned) {
            EXPECT_EQ(host.messages().back().title, "T1344");
            EXPECT_EQ(host.messages().back().text,
                      "T1345\r\n" + app_folder() + " - " + std::to_string(c.gb) + " GB");
            EXPECT_EQ(host.messages().back().kind, 0);
        }
        EXPECT_NE(read_text(debug_log_path())
                      .find("Free disk space=" + app_folder() + " - " + std::to_string(c.gb) + " GB"),
                  std::string::npos)
            << c.gb;
    }
}
