// Whole-file reads, atomic replacement of files and record arrays behind a version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/log.h"
#include "platform/records/record_file.h"
#include "support/test_support.h"

using namespace vorna;
namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<std::uint8_t>;

#pragma pack(push, 1)
struct Entry {  // 12 bytes, like a keyboard shortcut entry
    std::int32_t code;
    std::int16_t key;
    std::int16_t shift;
    float value;
};
#pragma pack(pop)
static_assert(sizeof(Entry) == 12);
static_assert(offsetof(Entry, value) == 8);

// Entries of the folder other than the given file names (left-over temporary files).
std::vector<std::string> other_files(const std::string& folder, const std::vector<std::string>& known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    }
    return out;
}

class RecordFileTest : public test::AppFolderFixture {
protected:
    std::string log() const { return test::read_text(debug_log_path()); }
};
}  // namespace

TEST_F(RecordFileTest, RecordArrayIsTheVersionThenTheRawImages) {
    const std::string path = app() + "VornaRemoteKeyboard.cfg";
    const std::vector<Entry> table = {{1, 0x41, 2, 0.5f}, {-1, 0, 0, 0.0f}, {350, 0x7A, 1, 8.81f}};
    ASSERT_TRUE(write_record_array(path, kSettingsFileVersion, table));

    Bytes expected = {0x14, 0xAE, 0xE7, 0x3F};
    for (const Entry& e : table) {
        const auto b = record_bytes(e);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    EXPECT_EQ(test::read_bytes(path), expected);

    ErrorInfo err;
    const auto back = read_record_array<Entry>(path, VersionHeader::f32, &err);
    ASSERT_TRUE(back.has_value()) << err.description;
    EXPECT_EQ(back->version, 1.81f);
    ASSERT_EQ(back->records.size(), table.size());
    EXPECT_EQ(std::memcmp(back->records.data(), table.data(), sizeof(Entry) * table.size()), 0);
    EXPECT_EQ(back->ignored_bytes, 0u);

    // Without a version (the font files) the images start at byte 0.
    ASSERT_TRUE(write_record_array(app() + "fonts.dat", std::nullopt, table));
    EXPECT_EQ(test::read_bytes(app() + "fonts.dat"), Bytes(expected.begin() + 4, expected.end()));
    const auto raw = read_record_array<Entry>(app() + "fonts.dat", VersionHeader::none);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->records.size(), 3u);
    EXPECT_EQ(raw->records[2].code, 350);
}

TEST_F(RecordFileTest, ACutLastRecordIsLeftOutAndLogged) {
    const std::string path = app() + "cut.dat";
    Bytes bytes = {0xC3, 0xF5, 0x0C, 0x41};
    for (int i = 0; i < 2 * 12 + 5; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    test::write_bytes(path, bytes);
    const auto got = read_record_array<Entry>(path, VersionHeader::f32);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->version, 8.81f);
    EXPECT_EQ(got->records.size(), 2u);
    EXPECT_EQ(got->ignored_bytes, 5u);
    EXPECT_EQ(got->records[1].code, 0x0F0E0D0C);
    EXPECT_NE(log().find("Record file " + path +
                         " ends inside a record: 5 bytes after 2 records of 12 bytes ignored"),
              std::string::npos);
}

TEST_F(RecordFileTest, ShortAndMissingFilesAreErrors) {
    struct Case {
        const char* name;
        Bytes content;  // empty name content = do not create
        bool create;
        std::int32_t number;
    };
    const Case cases[] = {
        {"none.dat", {}, false, 53},
        {"three.dat", {0xC3, 0xF5, 0x0C}, true, 62},
        {"empty.dat", {}, true, 62},
    };
    for (const Case& c : cases) {
        const std::string path = app() + c.name;
        if (c.create) test::write_bytes(path, c.content);
        ErrorInfo err;
        EXPECT_FALSE(read_record_array<Entry>(path, VersionHeader::f32, &err).has_value()) << c.name;
        EXPECT_EQ(err.number, c.number) << c.name;
    }
    EXPECT_NE(log().find("Record file " + app() + "three.dat is shorter than its version (3 bytes)"),
              std::string::npos);
    ErrorInfo err;
    EXPECT_FALSE(read_file_bytes(app() + "nowhere/x.dat", &err).has_value());
    EXPECT_EQ(err.number, 53);
    EXPECT_FALSE(read_file_bytes(app(), &err).has_value());  // a folder is not a file
    EXPECT_EQ(err.number, 75);
}

TEST_F(RecordFileTest, ReadIntoFillsOnlyWhatTheFileHolds) {
    // A 100-byte settings file over a larger table: the rest keeps its defaults.
    const std::string path = app() + "VornaRemote.cfg";
    Bytes file = {0x14, 0xAE, 0xE7, 0x3F};
    for (int i = 0; i < 100; ++i) file.push_back(static_cast<std::uint8_t>(i + 1));
    test::write_bytes(path, file);
    Bytes table(200, 0xDD), extra(16, 0xDD);
    const std::span<std::uint8_t> blocks[] = {table, extra};
    const auto got = read_file_into(path, 4, blocks);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, 100u);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[99], 100);
    EXPECT_EQ(table[100], 0xDD);
    EXPECT_EQ(extra, Bytes(16, 0xDD));

    // Bytes beyond the blocks are ignored; the second block gets what follows the first.
    Bytes a(60, 0), b(30, 0);
    const std::span<std::uint8_t> two[] = {a, b};
    EXPECT_EQ(read_file_into(path, 4, two), 90u);
    EXPECT_EQ(b[0], 61);
    EXPECT_EQ(b[29], 90);
}

TEST_F(RecordFileTest, FailedWritesLeaveTheOldFileAndNoTemporaryFile) {
    const std::string path = app() + "Customers.dat";
    const Bytes old = {0xC3, 0xF5, 0x0C, 0x41, 1, 2, 3};
    test::write_bytes(path, old);

    // 1. The writer gives up half-way (an error while the records were produced).
    {
        AtomicFile f(path);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write(Bytes(5000, 0x77)));
        EXPECT_TRUE(fs::exists(f.temporary_path()));
    }  // destroyed without commit
    EXPECT_EQ(test::read_bytes(path), old);
    EXPECT_TRUE(other_files(app(), {"Customers.dat", "Debug"}).empty());

    // 2. The rename cannot replace the target: a folder of that name is in the way.
    fs::create_directories(app() + "Sequences.dat/inside");
    ErrorInfo err;
    EXPECT_FALSE(write_file_atomic(app() + "Sequences.dat", Bytes(10, 1), &err));
    EXPECT_NE(err.number, 0);
    EXPECT_NE(err.last_os_error, 0u);
    EXPECT_TRUE(fs::is_directory(app() + "Sequences.dat/inside"));
    EXPECT_TRUE(other_files(app(), {"Customers.dat", "Debug", "Sequences.dat"}).empty());

    // 3. The folder does not exist: nothing can be created.
    EXPECT_FALSE(write_file_atomic(app() + "missing/Banners.dat", Bytes(10, 1), &err));
    EXPECT_EQ(err.number, 53);
    EXPECT_FALSE(fs::exists(app() + "missing"));

    // A successful write replaces the whole file at once.
    ASSERT_TRUE(write_file_atomic(path, Bytes{9, 9}, &err));
    EXPECT_EQ(test::read_bytes(path), (Bytes{9, 9}));
    EXPECT_TRUE(other_files(app(), {"Customers.dat", "Debug", "Sequences.dat"}).empty());
}

// A replaced file keeps its permissions and stays behind its symbolic link; a file with a secret is
// never readable by the group or the others.
TEST_F(RecordFileTest, ReplacementsKeepModeAndLinkAndSecretsStayTheOwners) {
    const auto mode_of = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::all; };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    struct Case {
        const char* name;
        FileAccess access;
        std::optional<fs::perms> before;  // the old file's mode; none: a new file
        fs::perms after;
    } cases[] = {
        {"new secret", FileAccess::owner_only, std::nullopt, rw},
        {"secret set 0644 by an older writer", FileAccess::owner_only,
         rw | fs::perms::group_read | fs::perms::others_read, rw},
        {"secret set 0400 by hand", FileAccess::owner_only, fs::perms::owner_read, fs::perms::owner_read},
        {"usual file set 0600 by hand", FileAccess::usual, rw, rw},
        {"usual file 0664", FileAccess::usual,
         rw | fs::perms::group_write | fs::perms::group_read | fs::perms::others_read,
         rw | fs::perms::group_write | fs::perms::group_read | fs::perms::others_read},
    };
    for (const Case& c : cases) {
        const std::string path = app() + c.name;
        if (c.before) {
            test::write_bytes(path, Bytes{1});
            fs::permissions(path, *c.before);
        }
        ASSERT_TRUE(write_file_atomic(path, Bytes{2, 2}, nullptr, c.access)) << c.name;
        EXPECT_EQ(mode_of(path), c.after) << c.name;
        EXPECT_EQ(test::read_bytes(path), (Bytes{2, 2})) << c.name;
    }

    // Through a symbolic link (relative, and a chain of two): the file behind it is replaced.
    fs::create_directories(app() + "real");
    test::write_bytes(app() + "real/VornaRemote.cfg", Bytes{1});
    fs::create_symlink("real/VornaRemote.cfg", app() + "link.cfg");
    fs::create_symlink(app() + "link.cfg", app() + "chain.cfg");
    ASSERT_TRUE(write_file_atomic(app() + "chain.cfg", Bytes{3}, nullptr, FileAccess::owner_only));
    EXPECT_TRUE(fs::is_symlink(app() + "chain.cfg"));
    EXPECT_TRUE(fs::is_symlink(app() + "link.cfg"));
    EXPECT_EQ(test::read_bytes(app() + "real/VornaRemote.cfg"), (Bytes{3}));
    EXPECT_EQ(mode_of(app() + "real/VornaRemote.cfg"), rw);
    EXPECT_TRUE(other_files(app() + "real", {"VornaRemote.cfg"}).empty());
    // A link to a file not made yet makes it there.
    fs::create_symlink("real/new.cfg", app() + "dangling.cfg");
    ASSERT_TRUE(write_file_atomic(app() + "dangling.cfg", Bytes{4}));
    EXPECT_TRUE(fs::is_symlink(app() + "dangling.cfg"));
    EXPECT_EQ(test::read_bytes(app() + "real/new.cfg"), (Bytes{4}));
}
