// The URL table: VornaCacheUrl.dat byte-exact in both layouts, the version gate, refused files that
// leave the table alone, free entries, the studio's records and the URL dialog's saving.
#include "remote/media/url_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/records/byte_io.h"
#include "platform/records/record_file.h"
#include "platform/text/fixed_field.h"
#include "remote/media/url_dialog.h"
#include "support/settings_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Runs UrlTable against real files in a folder of its own per test. The refreshes of the list are
// counted and the messages collected, so a test can tell a load that was refused with a message
// from one that quietly found nothing.
class UrlTableTest : public ::testing::Test {
protected:
    MediaTables tables;
    LanguageTexts texts;
    // The URL list the table refreshes.
    struct CountedDisplays final : UrlListDisplay {
        void display_url() override { ++count; }
        int count = 0;
    } displays;
    test::RecordingPresenter messages;
    std::unique_ptr<UrlTable> table;
    fs::path dir;

    void SetUp() override {
        dir =
            fs::path(VORNA_TEST_OUTPUT_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A file left from an earlier run would otherwise be found by a load.
        fs::remove_all(dir);
        fs::create_directories(dir / "Download");
        // Text 363 is the title under which the short file is reported; the version message uses
        // the file's name instead, so errors_titled can tell the two apart.
        texts.set(363, "Error");
        set_message_presenter(&messages);
        table = std::make_unique<UrlTable>(tables, texts, dir.string() + "/", &displays);
    }
    // The presenter is registered outside the fixture, so it has to be taken out before messages
    // is destroyed with this test.
    void TearDown() override { remove_message_presenter(&messages); }

    // The errors shown whose caption (the title with the error prefix) ends with the title.
    std::size_t errors_titled(const std::string& title) const {
        std::size_t n = 0;
        for (const ShownMessage& m : messages.shown)
            if (m.kind == kMessageError && m.caption.ends_with(title)) ++n;
        return n;
    }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir / name).string();
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path is returned to the loader.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The version takes the first four bytes; all entries behind it are zero, which makes a valid
    // file of empty entries.
    static std::vector<std::uint8_t> with_version(float version, std::size_t size) {
        std::vector<std::uint8_t> bytes(size, 0);
        const auto v = version_bytes(version);
        std::memcpy(bytes.data(), v.data(), 4);
        return bytes;
    }
    // A current-layout file whose every byte after the version is a pattern, so any lost or moved
    // byte shows.
    static std::vector<std::uint8_t> patterned(float version) {
        std::vector<std::uint8_t> bytes = with_version(version, kUrlFileSize);
        // For example byte 4 gets 31 and byte 5 gets 38. The values repeat every 251 bytes, and a
        // record of 1620 bytes is no multiple of that, so neighbouring records differ and a shift
        // by a whole record would show too.
        for (std::size_t i = 4; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
        return bytes;
    }
};

TEST_F(UrlTableTest, CurrentLayoutRoundTripsByteExact) {
    const std::vector<std::uint8_t> original = patterned(8.5f);
    const std::string in = write("in.dat", original);
    ASSERT_EQ(table->load_url_table_from(in), UrlFileLoad::loaded);
    const std::string out = (dir / "out.dat").string();
    ASSERT_TRUE(table->save_url_table(out));
    // The comparison includes the four version bytes, so the saved file has to begin with 8.5 as
    // well.
    EXPECT_EQ(read_file_bytes(out).value(), original);
}

TEST_F(UrlTableTest, TheProgramFolderFileIsLoadedAfterAPackage) {
    std::vector<std::uint8_t> bytes = with_version(8.6f, kUrlFileSize);
    url_entry e{};
    write_field(e.name, "Radio One");
    write_field(e.address, "http://radio.example/one");
    // The records follow the version and start with entry 0, so entry 3 begins at 4 + 3 * 1620 =
    // 4864.
    std::memcpy(bytes.data() + 4 + 3 * kUrlRecordBytes, &e, sizeof e);
    write("Download/VornaCacheUrl.dat", bytes);
    // Called without a path, it takes Download/VornaCacheUrl.dat below the folder given to the
    // constructor.
    table->load_url_table();
    EXPECT_EQ(read_field(tables.url_table[3].name), "Radio One");
    EXPECT_EQ(read_field(tables.url_table[3].address), "http://radio.example/one");
}

TEST_F(UrlTableTest, OlderLayoutIsCarriedOverFieldByField) {
    // The file's size tells the layouts apart: the version 8.5 is valid for both.
    std::vector<std::uint8_t> bytes = with_version(8.5f, kUrlOldFileSize);
    url_entry_v1 old{};
    write_field(old.name, "Old video");
    std::memset(old.address, 'a', sizeof old.address);  // the whole 128 bytes, no zero
    old.channel_type = 0x10005;
    old.bitrate = 128;
    write_field(old.user_name, "user");
    write_field(old.password, "secret");
    old.kind = 1;
    old.own_index = 5;
    write_field(old.info_texts[1], "description");
    std::memset(old.genre, 'g', sizeof old.genre);  // 124 bytes: the first 120 are kept
    // Stored in a single byte. Read as signed it would become -1 and turn an ordinary entry into a
    // temporary one.
    old.temporary_mark = 255;
    old.live_flag = 1;
    std::memcpy(bytes.data() + 4 + 5 * sizeof(url_entry_v1), &old, sizeof old);
    // Fields the older layout lacks keep their values.
    tables.url_table[5].meta_start_timeout = 17;
    write_field(tables.url_table[5].player_options, "hwdec=no");
    ASSERT_EQ(table->load_url_table_from(write("old.dat", bytes)), UrlFileLoad::loaded);
    const url_entry& e = tables.url_table[5];
    EXPECT_EQ(read_field(e.name), "Old video");
    EXPECT_EQ(read_field(e.address), std::string(128, 'a'));
    // The new address field is 512 bytes wide; the 384 bytes behind the old text must be cleared,
    // or the address would run on into leftovers.
    EXPECT_TRUE(std::all_of(e.address + 128, e.address + 512, [](char c) { return c == 0; }));
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.channel_type, 0x10005);
    EXPECT_EQ(e.bitrate, 128);
    EXPECT_EQ(read_field(e.password), "secret");
    EXPECT_EQ(e.own_index, 5);
    EXPECT_EQ(read_field(e.info_texts[1]), "description");
    EXPECT_EQ(std::string(e.genre, 120), std::string(120, 'g'));
    EXPECT_EQ(e.temporary_mark, 255);  // widened without sign: not a temporary entry
    EXPECT_EQ(e.live_flag, 1);
    EXPECT_EQ(e.meta_start_timeout, 17);
    EXPECT_EQ(read_field(e.player_options), "hwdec=no");
}

// For the current size 8.35 and 8.81 still pass, while 8.34 and 8.82 do not. The older size goes
// through the same gate: 8.5 is taken, 9.0 refused.
TEST_F(UrlTableTest, VersionGate) {
    const struct {
        float version;
        std::size_t size;
        bool accepted;
    } cases[] = {{8.35f, kUrlFileSize, true},  {8.81f, kUrlFileSize, true},    {8.82f, kUrlFileSize, false},
                 {8.34f, kUrlFileSize, false}, {9.0f, kUrlOldFileSize, false}, {8.5f, kUrlOldFileSize, true}};
    for (const auto& c : cases) {
        // Set up anew in each round, because an accepted file has emptied entry 1.
        tables.url_table[1] = url_entry{};
        write_field(tables.url_table[1].name, "kept");
        std::vector<std::uint8_t> bytes = with_version(c.version, c.size);
        messages.shown.clear();
        const UrlFileLoad r = table->load_url_table_from(write("v.dat", bytes));
        EXPECT_EQ(r == UrlFileLoad::loaded, c.accepted) << c.version << " " << c.size;
        // The wrong-version message names the file.
        EXPECT_EQ(messages.shown.size(), c.accepted ? 0u : 1u) << c.version;
        EXPECT_EQ(errors_titled("v.dat"), c.accepted ? 0u : 1u) << c.version;
        // The files hold zero entries, so an accepted one wipes the name, while a refused one must
        // leave "kept" standing.
        EXPECT_EQ(read_field(tables.url_table[1].name), c.accepted ? "" : "kept") << c.version;
    }
}

TEST_F(UrlTableTest, AShortFileIsReportedAndChangesNothing) {
    write_field(tables.url_table[2].name, "kept");
    std::vector<std::uint8_t> bytes = patterned(8.5f);
    // The version is valid and the first 100 records are whole, but the size fits neither layout.
    // Entry 2 lies within those records, so its unchanged name shows that nothing was loaded in
    // part.
    bytes.resize(4 + 100 * kUrlRecordBytes);
    EXPECT_EQ(table->load_url_table_from(write("short.dat", bytes)), UrlFileLoad::refused);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(errors_titled("Error"), 1u);
    EXPECT_EQ(read_field(tables.url_table[2].name), "kept");
    // A file that does not exist is reported by the return value alone; the number of messages
    // stays at one.
    EXPECT_EQ(table->load_url_table_from((dir / "none.dat").string()), UrlFileLoad::missing);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(UrlTableTest, FreeEntriesNeverUsedFirstThenTemporary) {
    // Entry 0 is left empty on purpose: the 0 expected next means that nothing is free, not that
    // entry 0 is offered.
    for (std::size_t i = 1; i <= 255; ++i)
        write_field(tables.url_table[i].address, "http://x/" + std::to_string(i));
    EXPECT_EQ(table->find_url_slot(), 0);
    tables.url_table[7].temporary_mark = kUrlTemporaryMark;
    write_field(tables.url_table[7].name, "temp");
    tables.url_table[9].temporary_mark = kUrlTemporaryMark;
    tables.url_table[9].address[0] = 0;  // empty and temporary: found by the second pass only
    tables.url_table[200].address[0] = 0;
    // An empty entry without a mark wins over temporary ones with lower numbers, so 200 comes
    // before 7 and 9.
    EXPECT_EQ(table->find_url_slot(), 200);
    EXPECT_EQ(table->find_url_slot(), 200);  // still empty, not marked
    write_field(tables.url_table[200].address, "http://taken");
    // With no such entry left, the first temporary one is taken, and it is wiped before it is
    // handed out: name, address and mark are gone.
    EXPECT_EQ(table->find_url_slot(), 7);
    const url_entry zero{};
    EXPECT_EQ(std::memcmp(&tables.url_table[7], &zero, sizeof zero), 0);
}

TEST_F(UrlTableTest, StudioRecordsReplaceOnlyEntriesOneTo255) {
    // The index inside the record picks the entry. 0, 256 and -1 must be dropped without a
    // refresh, which leaves two refreshes, for 1 and 255.
    for (const std::int32_t index : {0, 256, -1, 1, 255}) {
        url_entry e{};
        write_field(e.name, "from studio " + std::to_string(index));
        e.own_index = index;
        table->handle_url_entry(std::string_view(reinterpret_cast<const char*>(&e), sizeof e));
    }
    EXPECT_EQ(displays.count, 2);
    EXPECT_EQ(read_field(tables.url_table[1].name), "from studio 1");
    EXPECT_EQ(read_field(tables.url_table[255].name), "from studio 255");
    EXPECT_EQ(read_field(tables.url_table[0].name), "");
    url_entry half{};
    half.own_index = 3;
    // A record cut to 800 bytes is dropped whole, although its index 3 would be in range.
    table->handle_url_entry(std::string_view(reinterpret_cast<const char*>(&half), 800));
    EXPECT_EQ(displays.count, 2);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// The URL dialog's OK: "http://" put in front, duplicates refused (temporary entries too), rights, and
// the saved entry round-trips through VornaCacheUrl.dat.
TEST_F(UrlTableTest, DialogEntryIsCheckedAndRoundTripsThroughTheFile) {
    // A file of zero entries also shows that saving works on a table that came from a load.
    ASSERT_EQ(table->load_url_table_from(write("empty.dat", with_version(8.5f, kUrlFileSize))),
              UrlFileLoad::loaded);
    auto& urls = tables.url_table;
    // Differs from the address typed below in the case of its scheme and is marked temporary; it
    // must count as a duplicate all the same.
    write_field(urls[9].address, "HTTP://radio.example/live");
    write_field(urls[9].name, "Temp radio");
    urls[9].temporary_mark = -1;

    UrlDialogFields f;
    f.address = " radio.example/live ";
    f.name = "  ";
    f.user_name = "me";
    f.password = "pw";
    f.meta_start_timeout = 12;
    f.live = true;
    f.kind = 2;
    // The 4 is the entry to save into and the 1 the operator's level; the same call with level 0
    // ends in no_rights.
    const UrlSaveResult dup = save_url_entry(urls.all(), 4, f, 1, "Unnamed");
    EXPECT_EQ(dup.outcome, UrlSave::duplicate);
    EXPECT_EQ(dup.other_name, "Temp radio");
    // A refused save must not leave the typed address in the entry.
    EXPECT_TRUE(read_field(urls[4].address).empty());

    f.address = "radio.example/other";
    EXPECT_EQ(save_url_entry(urls.all(), 4, f, 0, "Unnamed").outcome, UrlSave::no_rights);
    f.address = "   ";
    EXPECT_EQ(save_url_entry(urls.all(), 4, f, 1, "Unnamed").outcome, UrlSave::no_address);
    f.address = "radio.example/other";
    ASSERT_EQ(save_url_entry(urls.all(), 4, f, 1, "Unnamed").outcome, UrlSave::saved);
    EXPECT_EQ(read_field(urls[4].address), "http://radio.example/other");
    // The typed name was two spaces, which counts as empty, so the name passed as the last
    // argument takes its place.
    EXPECT_EQ(read_field(urls[4].name), "Unnamed");
    EXPECT_EQ(urls[4].own_index, 4);

    const std::string path = (dir / "Download" / "VornaCacheUrl.dat").string();
    ASSERT_TRUE(table->save_url_table(path));
    // Separate tables, so that what is compared can only have come from the file.
    MediaTables again;
    UrlTable reread(again, texts, dir.string() + "/");
    ASSERT_EQ(reread.load_url_table_from(path), UrlFileLoad::loaded);
    EXPECT_EQ(std::memcmp(&again.url_table[4], &urls[4], sizeof(url_entry)), 0);
    EXPECT_EQ(again.url_table[4].live_flag, 1);
    EXPECT_EQ(again.url_table[4].kind, 2);
    EXPECT_EQ(read_field(again.url_table[4].password), "pw");

    texts.set(1107, "Bitrate");
    texts.set(35, "Genre");
    // The first text repeats the entry's name and does not appear in the result. The others are
    // joined by " - ", with the labels from texts 1107 and 35 in front of the bitrate and the
    // genre.
    write_field(urls[4].info_texts[0], "Unnamed");
    write_field(urls[4].info_texts[1], "Stereo");
    write_field(urls[4].info_texts[2], "128");
    write_field(urls[4].genre, "Jazz");
    EXPECT_EQ(url_info_text(urls[4], texts), "Stereo - Bitrate: 128 - Genre: Jazz");
}

}  // namespace
}  // namespace vorna
