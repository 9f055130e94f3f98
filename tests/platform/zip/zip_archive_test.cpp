// Zip packages: round trip, refused entries, links on the way, passwords, broken archives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/zip/zip_archive.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Writes a zip with the given raw entry names and contents through libzip itself (so that names our
// own writer refuses can be made). link_entries become symbolic-link entries.
void write_raw_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                   const std::vector<std::string>& link_entries = {}) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // An ASSERT macro leaves a function with a plain return, so this helper has to stay void. A
    // failure here ends only the helper: the calling test is marked as failed but runs on.
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        // The last argument 1 of zip_source_buffer hands the buffer to libzip, which releases it
        // with free(), so it has to come from malloc and not from new or the string itself. The
        // extra byte keeps the request above zero for an empty content.
        char* copy = static_cast<char*>(malloc(data.size() + 1));
        memcpy(copy, data.data(), data.size());
        zip_source_t* s = zip_source_buffer(z, copy, data.size(), 1);
        const zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0) << name;
        // The Unix mode sits in the upper 16 bits of an entry's external attributes, hence the
        // shift by 16. The entry's content then serves as the link's target.
        for (const auto& l : link_entries)
            if (l == name)
                zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // libzip reads the sources and writes the archive only on closing, so the file is not on disk
    // before this succeeds.
    ASSERT_EQ(zip_close(z), 0);
}

// Paths are relative to the folder and include subfolders as entries of their own, so a folder
// made without need would show up in a comparison too.
std::vector<std::string> files_below(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(e.path(), folder).string());
    // Directory iteration has no fixed order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ZipArchive, CreatedPackageUnpacksByteExactWithProgress) {
    test::TempFolder dir;
    std::string big(300'000, '\0');
    // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once, zero
    // included (i = 37 gives 259, stored as 3). A copy that stops at a zero byte or converts line
    // ends would differ.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    test::write_text(dir.file("src/VornaStudiocfg.tmp"), big);
    test::write_text(dir.file("src/list.m3u"), "#EXTM3U\r\n");
    const ZipResult made =
        create_zip(dir.file("package.zip"), {{dir.file("src/VornaStudiocfg.tmp"), "VornaStudiocfg.tmp"},
                                             {dir.file("src/list.m3u"), "Playlist\\list.m3u"}});
    ASSERT_TRUE(made.ok) << made.error_text;

    ZipReader reader;
    ASSERT_TRUE(reader.open(dir.file("package.zip"))) << reader.error_text();
    const auto entries = reader.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].size, 300'000u);
    EXPECT_FALSE(entries[0].encrypted);

    std::vector<int> seen;
    const ZipResult r = reader.unpack(dir.file("out/Download/"), [&](int p) { seen.push_back(p); });
    ASSERT_TRUE(r.ok) << r.error_text;
    // Only the two files count; the folder Playlist, made from the backslash in the second entry's
    // name, does not.
    EXPECT_EQ(r.entries, 2);
    EXPECT_EQ(test::read_text(dir.file("out/Download/VornaStudiocfg.tmp")), big);
    EXPECT_EQ(test::read_text(dir.file("out/Download/Playlist/list.m3u")), "#EXTM3U\r\n");
    EXPECT_EQ(files_below(dir.file("out/Download")),
              (std::vector<std::string>{"Playlist", "Playlist/list.m3u", "VornaStudiocfg.tmp"}));
    ASSERT_FALSE(seen.empty());
    // Repeated percentages are allowed, a step backwards is not.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
}

// What a package unpacks is the user's alone, whatever modes its entries carry: it may hold the studio's
// keys. Only the executable mark is kept. A folder that was there keeps its own mode.
TEST(ZipArchive, UnpackedFilesAndFoldersAreTheUsersAlone) {
    test::TempFolder dir;
    int err = 0;
    zip_t* z = zip_open(dir.file("package.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    const std::pair<const char*, mode_t> entries[] = {{"VornaStudiocfg.tmp", 0644},
                                                      {"VornaCacheUrl.dat", 0666},
                                                      {"Tools/run", 0755},
                                                      {"Keys/k.dat", 0},
                                                      {"Old/kept.dat", 0644}};
    for (const auto& [name, mode] : entries) {
        // The last argument 0 leaves the buffer with the caller: a string literal must not be
        // freed, and it lives long enough for zip_close to read it.
        const zip_int64_t i = zip_file_add(z, name, zip_source_buffer(z, "x", 1, 0), ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0);
        // Mode 0 in the table means that no mode is set here, so the entry keeps libzip's default
        // attributes.
        if (mode != 0)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFREG | mode) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
    fs::create_directories(dir.file("out/Old"));
    // Set explicitly because the mode of a newly made folder depends on the process's umask, and
    // the check for 0755 below needs a known start.
    fs::permissions(dir.file("out/Old"), fs::perms(0755));
    test::write_text(dir.file("out/VornaStudiocfg.tmp"), "an older copy");
    fs::permissions(dir.file("out/VornaStudiocfg.tmp"), fs::perms(0644));

    ZipReader reader;
    ASSERT_TRUE(reader.open(dir.file("package.zip")));
    ASSERT_TRUE(reader.unpack(dir.file("out")).ok);
    // Reduces the status to the nine rwx bits as an int, so that it compares with an octal
    // literal.
    const auto mode = [&](const char* relative) {
        return static_cast<int>(fs::status(dir.file(std::string("out/") + relative)).permissions() &
                                fs::perms::all);
    };
    EXPECT_EQ(mode("VornaStudiocfg.tmp"), 0600) << "the replacement, not the older copy's mode";
    EXPECT_EQ(mode("VornaCacheUrl.dat"), 0600);
    EXPECT_EQ(mode("Keys/k.dat"), 0600);
    // 0755 loses the bits of group and others and keeps the owner's execute bit: 0700.
    EXPECT_EQ(mode("Tools/run"), 0700);
    // Tools and Keys have no entries of their own; unpacking makes them for the files inside.
    EXPECT_EQ(mode("Tools"), 0700);
    EXPECT_EQ(mode("Keys"), 0700);
    EXPECT_EQ(mode("Old"), 0755);
    EXPECT_EQ(mode("Old/kept.dat"), 0600);
    EXPECT_EQ(test::read_text(dir.file("out/VornaStudiocfg.tmp")), "x");
}

// One bad entry refuses the whole archive before anything is written, wherever the entry stands.
TEST(ZipArchive, EntriesLeavingTheFolderRefuseTheWholeArchive) {
    for (const std::string bad : {"../evil.txt", "Songs/../../evil.txt", "..\\evil.txt", "/tmp/evil.txt",
                                  "C:\\evil.txt", "c:evil.txt"}) {
        SCOPED_TRACE(bad);
        test::TempFolder dir;
        // The bad entry stands between two good ones, so an unpacker that checks each entry just
        // before writing it would leave good.txt behind.
        write_raw_zip(dir.file("bad.zip"), {{"good.txt", "fine"}, {bad, "evil"}, {"later.txt", "x"}});
        ZipReader reader;
        ASSERT_TRUE(reader.open(dir.file("bad.zip")));
        // The target lies two levels down, so one step up ends in app/ and two steps up still end
        // inside the temporary folder, where the checks below can look.
        const ZipResult r = reader.unpack(dir.file("app/Download"));
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error_text.find("refused"), std::string::npos) << r.error_text;
        EXPECT_FALSE(fs::exists(dir.file("app/Download/good.txt")));
        EXPECT_FALSE(fs::exists(dir.file("app/evil.txt")));
        EXPECT_FALSE(fs::exists(dir.file("evil.txt")));
    }
    EXPECT_TRUE(is_safe_entry_name("Download\\Songs\\a.mp3"));
    // Two dots inside a longer name are no step to the parent folder, and a leading "./" stays
    // where it is.
    EXPECT_TRUE(is_safe_entry_name("./a..b/c.txt"));
}

TEST(ZipArchive, LinksAreNeverFollowedOrMade) {
    test::TempFolder dir;
    // A link entry in the archive.
    write_raw_zip(dir.file("link.zip"), {{"a.txt", "x"}, {"etc", "/etc"}}, {"etc"});
    ZipReader reader;
    ASSERT_TRUE(reader.open(dir.file("link.zip")));
    EXPECT_FALSE(reader.unpack(dir.file("out")).ok);
    EXPECT_FALSE(fs::exists(dir.file("out/a.txt")));
    // is_symlink looks at the link itself, whereas exists would follow it to its target.
    EXPECT_FALSE(fs::is_symlink(dir.file("out/etc")));

    // A link already inside the target folder does not carry a write outside it.
    fs::create_directories(dir.file("target"));
    fs::create_directories(dir.file("outside"));
    fs::create_directory_symlink(dir.file("outside"), dir.file("target/sub"));
    // This name has no parent step and is no link entry; only the link found on disk at target/sub
    // can be the ground for refusing it.
    write_raw_zip(dir.file("sub.zip"), {{"sub/planted.txt", "x"}});
    ZipReader second;
    ASSERT_TRUE(second.open(dir.file("sub.zip")));
    const ZipResult r = second.unpack(dir.file("target"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(fs::exists(dir.file("outside/planted.txt")));
}

TEST(ZipArchive, PasswordIsCheckedBeforeUnpacking) {
    // The second argument 1 asks about encrypting, which create_zip needs here, and not just about
    // decrypting.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) GTEST_SKIP() << "libzip without AES";
    test::TempFolder dir;
    test::write_text(dir.file("secret.txt"), std::string(10'000, 's'));
    ASSERT_TRUE(create_zip(dir.file("locked.zip"), {{dir.file("secret.txt"), "secret.txt"}}, "right").ok);

    ZipReader reader;
    ASSERT_TRUE(reader.open(dir.file("locked.zip")));
    EXPECT_TRUE(reader.entries().at(0).encrypted);
    EXPECT_FALSE(reader.verify_password("wrong"));
    // unpack takes no password, so it depends on what verify_password left in the reader: after
    // the wrong one it fails, and after the right one the same reader succeeds without being
    // opened again.
    EXPECT_FALSE(reader.unpack(dir.file("out")).ok);
    EXPECT_FALSE(fs::exists(dir.file("out/secret.txt")));
    EXPECT_TRUE(reader.verify_password("right"));
    ASSERT_TRUE(reader.unpack(dir.file("out")).ok);
    EXPECT_EQ(test::read_text(dir.file("out/secret.txt")), std::string(10'000, 's'));
}

// An entry that names an encryption the library cannot read (here the strong encryption flag) is
// refused before it is opened: opening it would fail anyway, and the library leaks on that path.
TEST(ZipArchive, AnEntryInAnUnreadableEncryptionIsRefused) {
    test::TempFolder dir;
    write_raw_zip(dir.file("plain.zip"), {{"a.txt", std::string(500, 'a')}});
    std::string bytes = test::read_text(dir.file("plain.zip"));
    // The flags stand in both the local header and the central directory, and both are changed so
    // that they agree. They follow the signature (4 bytes) and one version field (2) in the local
    // header, at 6, but two version fields in the central one, at 8.
    for (const auto& [header, flags_at] :
         {std::pair{std::string("PK\x03\x04"), 6}, {std::string("PK\x01\x02"), 8}}) {
        const std::size_t at = bytes.find(header);
        ASSERT_NE(at, std::string::npos);
        // 0x41 is 64 + 1: bit 0 marks the entry as encrypted and bit 6 as strongly encrypted.
        bytes[at + flags_at] = 0x41;  // encrypted, strongly
    }
    test::write_text(dir.file("strong.zip"), bytes);
    ZipReader reader;
    ASSERT_TRUE(reader.open(dir.file("strong.zip")));
    ASSERT_TRUE(reader.entries().at(0).encrypted);
    EXPECT_FALSE(reader.entries().at(0).readable_encryption);
    EXPECT_FALSE(reader.verify_password("pw"));
    EXPECT_NE(reader.error_text().find("\"a.txt\" of " + dir.file("strong.zip") +
                                       " is encrypted in a way that cannot be read"),
              std::string::npos)
        << reader.error_text();
    const ZipResult r = reader.unpack(dir.file("out"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error_text.find("refused: entry \"a.txt\""), std::string::npos) << r.error_text;
    EXPECT_FALSE(fs::exists(dir.file("out/a.txt")));
}

TEST(ZipArchive, BrokenArchivesDoNotOpen) {
    test::TempFolder dir;
    write_raw_zip(dir.file("good.zip"), {{"a.txt", std::string(5000, 'a')}});
    const std::string whole = test::read_text(dir.file("good.zip"));
    // A zip is found through the record at its end, which the first half lacks.
    test::write_text(dir.file("cut.zip"), whole.substr(0, whole.size() / 2));
    test::write_text(dir.file("text.zip"), "this is not a zip file at all");
    // missing.zip is never written, so it stands for a path without a file.
    for (const char* name : {"cut.zip", "text.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        ZipReader reader;
        EXPECT_FALSE(reader.open(dir.file(name)));
        EXPECT_NE(reader.error_text().find(name), std::string::npos) << reader.error_text();
    }
}

TEST(ZipArchive, TaskUnpacksOnItsOwnThread) {
    test::TempFolder dir;
    write_raw_zip(dir.file("p.zip"), {{"one.txt", "1"}, {"two/three.txt", "3"}});
    ZipReader reader;
    ASSERT_TRUE(reader.open(dir.file("p.zip")));
    // Declared after the reader and therefore destroyed before it; keep this order, since the task
    // works on the reader from another thread.
    UnpackTask task;
    ASSERT_TRUE(task.start(reader, dir.file("out")));
    // Nothing here polls: the test relies on result() to wait for the end of the work, so it has
    // to come before the checks of finished() and percent_done().
    const ZipResult& r = task.result();
    EXPECT_TRUE(task.finished());
    ASSERT_TRUE(r.ok) << r.error_text;
    EXPECT_EQ(task.percent_done(), 100);
    EXPECT_EQ(test::read_text(dir.file("out/two/three.txt")), "3");
}

}  // namespace
}  // namespace vorna
