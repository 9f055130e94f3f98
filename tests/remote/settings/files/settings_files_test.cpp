// The settings files: byte-exact round trips, short and damaged files, range checks, device remapping,
// the font check, the list-column state and the files that must not be overwritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/settings_files.h"
#include "settings_test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::write_bytes;

using Tables = test::SettingsTableSet;  // the program's tables, as the state object holds them

using test::random_bytes;
using test::with_version;

// Tests fill the tables in t or write files by hand, let a SettingsFiles object load or save, and
// then compare the tables or the bytes on disk.
class SettingsFilesTest : public test::ShellFixture {
protected:
    // Each call builds a new object over the same tables, so loaded values last from one call to
    // the next, but what an object remembers about unreadable files does not. A test that needs
    // this memory keeps one object. Ports left empty mean no sound devices, font check or column
    // widths.
    SettingsFiles files(SettingsPorts ports = {}, ConnectionPanelValues* panel = nullptr) {
        SettingsFiles f(app(), t.view(), ports, kDefaultTextCipherKey, "VornaStudioRemote 1.0");
        f.set_connection_panel(panel);
        return f;
    }
    // t.view() hands these tables to the object, so a load changes them directly and they must
    // outlive it.
    Tables t;
};

TEST_F(SettingsFilesTest, EverySettingsFileLoadsAndSavesBackByteIdentical) {
    // A settings record whose checked fields are in range, everything else random.
    auto cfg = random_bytes(sizeof(settings_record), 1);
    // Random values here would probably be corrected at load and the saved file would differ. 3600
    // is the longest duration accepted, and any mask but 0 is kept.
    encode_le<std::int32_t>(cfg.data() + offsetof(settings_record, picture_default_duration), 3600);
    encode_le<std::int32_t>(cfg.data() + offsetof(settings_record, lookup_field_mask), -7);
    auto devices = random_bytes(sizeof(card_record) * kCardCount, 2);
    // i % 3 - 2 gives -2, -1, 0 in turn, codes that the load leaves alone.
    for (std::size_t i = 0; i < kCardCount; ++i)  // device codes in -2..0 (no remapping)
        encode_le<std::int32_t>(devices.data() + i * sizeof(card_record),
                                static_cast<std::int32_t>(i % 3) - 2);
    const auto keyboard = random_bytes(sizeof(shortcut_entry) * kShortcutCount, 3);
    const auto cfg_file = with_version(cfg), devices_file = with_version(devices),
               keyboard_file = with_version(keyboard);
    // Four bytes of version and a record of 19,936: a change to the record's layout that alters
    // its size fails here first.
    ASSERT_EQ(cfg_file.size(), 19'940u);
    write_bytes(app() + "VornaRemote.cfg", cfg_file);
    write_bytes(app() + "VornaRemoteDevices.cfg", devices_file);
    write_bytes(app() + "VornaRemoteKeyboard.cfg", keyboard_file);
    // The font file has no version in front. It is read from VornaFonts.dat, but save_settings
    // writes the table to VornaRemoteFonts.dat.
    auto fonts = random_bytes(sizeof(font_record) * kFontCount, 4);
    write_bytes(app() + "VornaFonts.dat", fonts);

    SettingsFiles f = files();
    f.load_fonts();
    f.load_settings();
    // Removed so that the comparison below sees a file made by save_settings and not the one the
    // test wrote.
    std::filesystem::remove(app() + "VornaRemote.cfg");
    f.save_settings();

    EXPECT_EQ(read_bytes(app() + "VornaRemote.cfg"), cfg_file);
    EXPECT_EQ(read_bytes(app() + "VornaRemoteDevices.cfg"), devices_file);
    EXPECT_EQ(read_bytes(app() + "VornaRemoteKeyboard.cfg"), keyboard_file);
    EXPECT_EQ(read_bytes(app() + "VornaRemoteFonts.dat"), fonts);  // the font table, without version
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_TRUE(test::log_mentions("Read " + app() + "VornaRemote.cfg - "));
    EXPECT_TRUE(test::logged("File closed 1"));
}

TEST_F(SettingsFilesTest, ShortFileFillsOnlyTheBeginningAndLongFileIsCut) {
    // Set before the load to show that fields beyond the end of a short file keep the values they
    // had, and are not zeroed.
    t.settings.picture_default_duration = 10;
    write_field(t.settings.studio_name, "kept");
    auto body = random_bytes(96, 5);
    write_bytes(app() + "VornaRemote.cfg", with_version(body));  // 100 bytes: offsets 0..95
    files().load_settings();
    EXPECT_EQ(std::memcmp(&t.settings, body.data(), 96), 0);
    EXPECT_EQ(read_field(t.settings.studio_name), "kept");
    EXPECT_EQ(t.settings.picture_default_duration, 10);

    // The 500 extra bytes must be dropped; copied along, they would run past the end of the
    // shortcut table.
    auto keys = random_bytes(sizeof(shortcut_entry) * kShortcutCount + 500, 6);  // a newer, longer table
    write_bytes(app() + "VornaRemoteKeyboard.cfg", with_version(keys));
    files().load_settings();
    EXPECT_EQ(std::memcmp(t.shortcuts.data(), keys.data(), sizeof t.shortcuts), 0);
}

TEST_F(SettingsFilesTest, RangeChecksOfTheRecordAndTheStudioBlock) {
    struct Case {
        std::int32_t duration, mask, expected_duration, expected_mask;
    };
    // A duration outside 1 to 3600 becomes 10: 0 and 3601 are replaced, 1 and 3600 stay. A mask of
    // 0 becomes 1726, while -1 and 5 stay, so negative masks are valid.
    for (const Case c :
         {Case{0, 0, 10, 1726}, Case{3601, -1, 10, -1}, Case{3600, 5, 3600, 5}, Case{1, 1726, 1, 1726}}) {
        settings_record s{};
        s.picture_default_duration = c.duration;
        s.lookup_field_mask = c.mask;
        write_bytes(app() + "VornaRemote.cfg",
                    with_version(std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&s),
                                                           reinterpret_cast<std::uint8_t*>(&s) + sizeof s)));
        // These belong to the studio block, not to the file, yet load_settings corrects them too:
        // a scheme of 2 falls back to 0, a scheme of 1 stays, and 0 months become 2. They are set
        // again in each round because the load changes them in place.
        t.studio.list_colour_scheme = 2;
        t.studio.song_list_colour_scheme = 1;
        t.studio.hit_end_months = 0;
        files().load_settings();
        EXPECT_EQ(t.settings.picture_default_duration, c.expected_duration) << c.duration;
        EXPECT_EQ(t.settings.lookup_field_mask, c.expected_mask) << c.mask;
        EXPECT_EQ(t.studio.list_colour_scheme, 0);
        EXPECT_EQ(t.studio.song_list_colour_scheme, 1);
        EXPECT_EQ(t.studio.hit_end_months, 2);
    }
}

TEST_F(SettingsFilesTest, ConnectionPanelGetsTheDecipheredPassword) {
    // The record is filled in the table and then copied into a file, so the load reads exactly
    // these values.
    write_field(t.settings.studio_name, "Studio A");
    write_field(t.settings.studio_address, "10.0.0.5");
    t.settings.studio_port = 2911;
    // The file holds the password enciphered with the same key that files() passes on. The panel
    // must receive it as plain text, and the log must not contain it.
    write_field(t.settings.studio_password, encipher_text("s3cret", kDefaultTextCipherKey));
    std::vector<std::uint8_t> body(reinterpret_cast<std::uint8_t*>(&t.settings),
                                   reinterpret_cast<std::uint8_t*>(&t.settings) + sizeof t.settings);
    write_bytes(app() + "VornaRemote.cfg", with_version(body));
    test::FakeConnectionPanel panel;
    test::FakeSoundDevices devices;
    devices.default_code = 7;
    SettingsPorts s;
    s.devices = &devices;
    files(s, &panel).load_settings();
    // The order is name, address, port, password, and the port arrives as text.
    EXPECT_EQ(panel.values, (std::vector<std::string>{"Studio A", "10.0.0.5", "2911", "s3cret"}));
    EXPECT_FALSE(test::log_mentions("s3cret"));
    // The fake's default device, 7, must not replace a choice that came from a file, even if that
    // choice is 0.
    EXPECT_EQ(t.cards[card_index::prelisten_output].card_device_code, 0) << "only without a settings file";

    // Without the file the load takes it for a first start and gives the prelisten output the
    // default device.
    fs::remove(app() + "VornaRemote.cfg");
    files(s, &panel).load_settings();
    EXPECT_EQ(t.cards[card_index::prelisten_output].card_device_code, 7);
}

// At load, or later when the program asks (the device list is made meanwhile): the same cards result.
TEST_F(SettingsFilesTest, DeviceCodesAreCheckedAndMovedDevicesFoundByName) {
    // Both ways must end in the same codes. With later, the test also looks at the state between
    // the load and find_moved_devices().
    for (const CardDeviceLookup lookup : {CardDeviceLookup::at_load, CardDeviceLookup::later}) {
        SCOPED_TRACE(lookup == CardDeviceLookup::at_load ? "at load" : "later");
        // The log keeps growing over both rounds, so the lines are counted before and after
        // instead of expecting one in total. The message speaks of indexes, which are one lower
        // than the stored codes.
        const auto moved_lines = [] {
            const std::vector<std::string> lines = test::main_log_lines();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                return l.ends_with("Device index change: Headphones from index 3 to index 5");
            });
        };
        const auto moved_before = moved_lines();
        // Fills the two fields the check uses. A code above 0 stands for device index code - 1;
        // the id is the name the device had when it was chosen.
        auto card = [&](int i, std::int32_t code, const char* name) {
            t.cards[static_cast<std::size_t>(i)].card_device_code = code;
            write_field(t.cards[static_cast<std::size_t>(i)].card_device_id, name);
        };
        card(0, 501, "");
        card(1, -3, "");
        card(2, -2, "");
        card(3, -1, "");
        card(4, 4, "Headphones");  // device index 3 moved to index 5
        card(5, 2, "Line out");    // still at index 1
        card(6, 9, "");            // no name: never remapped
        card(7, 3, "Twin");        // two devices carry the name: the lower index wins
        card(8, 3, "Gone");        // no device of that name: unchanged
        // The cards go through the devices file because the codes are checked as part of loading
        // it.
        std::vector<std::uint8_t> body(reinterpret_cast<std::uint8_t*>(t.cards.data()),
                                       reinterpret_cast<std::uint8_t*>(t.cards.data()) + sizeof t.cards);
        write_bytes(app() + "VornaRemoteDevices.cfg", with_version(body));
        // Index 1 has blanks around its name and must still match "Line out". Indexes 3, 4, 6 and
        // 8 are missing, so the search has to go on past gaps.
        const std::map<int, std::string> devices = {{0, "Speakers"},   {1, " Line out "}, {2, "Other"},
                                                    {5, "Headphones"}, {7, "Twin"},       {9, "Twin"}};
        test::FakeSoundDevices sound;
        // A reference to the fake's counter, so it shows the current number of questions at each
        // check.
        const int& asked = sound.asked;
        sound.names = [&](int index) -> std::optional<std::string> {
            auto it = devices.find(index);
            if (it == devices.end()) return std::nullopt;
            return it->second;
        };
        SettingsPorts s;
        s.devices = &sound;
        SettingsFiles f = files(s);
        f.load_settings(lookup);
        if (lookup == CardDeviceLookup::later) {
            // The codes are checked at load; the device list is not asked for yet.
            EXPECT_EQ(asked, 0);
            // After the load alone, 501 and -3 have become 0 as out of range, while -2 and -1
            // stay. Headphones still has its old code 4 and Twin its 3, since finding them needs
            // the device names.
            const std::int32_t checked[] = {0, 0, -2, -1, 4, 2, 9, 3, 3};
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(t.cards[static_cast<std::size_t>(i)].card_device_code, checked[i]) << i;
            f.find_moved_devices();
        }
        // Card 4 had code 4, index 3, where no device is now; Headphones is at index 5, so the
        // code becomes 6. Card 7 had index 2, now "Other"; Twin is found at 7 and 9, and the lower
        // gives code 8. Line out is still at index 1 and keeps code 2.
        const std::int32_t expected[] = {0, 0, -2, -1, 6, 2, 9, 8, 3};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(t.cards[static_cast<std::size_t>(i)].card_device_code, expected[i]) << i;
        EXPECT_EQ(moved_lines(), moved_before + 1);
    }
}

TEST_F(SettingsFilesTest, OnlyTheFirstMissingFontIsReported) {
    // No font file is written, so load_settings checks the fonts put into the table here.
    default_fonts(std::span<font_record, kFontCount>(t.fonts));
    write_field(t.fonts[3].name, "Missing One");
    write_field(t.fonts[9].name, "Missing Two");
    test::FakeFontCheck fonts;
    // Just the names that start with "Missing" count as not installed, so the default names cannot
    // add reports on a machine without those fonts.
    fonts.installed = [](const std::string& n) { return n.rfind("Missing", 0) != 0; };
    SettingsPorts s;
    s.fonts = &fonts;
    files(s).load_settings();
    const std::vector<std::string>& reports = fonts.reports;
    ASSERT_EQ(reports.size(), 1u);
    // The part before the bar is the program title that files() passed to the constructor.
    EXPECT_EQ(reports[0], "VornaStudioRemote 1.0|This font is not installed:\r\nMissing One\r\nNot found.");
}

TEST_F(SettingsFilesTest, SessionStateRoundTripAndOtherVersionsKeepTheDefaults) {
    // Widths in steps of 7 are all different, so a value saved in the wrong place shows. The
    // choices are single bytes and start again at 0 after 255.
    for (std::size_t i = 0; i < t.widths.size(); ++i) t.widths[i] = static_cast<std::int32_t>(i * 7);
    for (std::size_t i = 0; i < t.choices.size(); ++i) t.choices[i] = static_cast<std::uint8_t>(i);
    test::FakeColumnWidths columns;
    // Values for list 1 on both sides of the limit, two of them with fractions to show the
    // rounding.
    columns.lists[1] = {20.0, 2025.4, 32.0, 7605.6};
    SettingsPorts s;
    s.columns = &columns;
    files(s).save_session_state();
    const auto bytes = read_bytes(app() + "VornaTemp.dat");
    // Version, one number, 3,131 widths of four bytes (31 lists by 101 columns) and 1,536 choices
    // of one byte.
    ASSERT_EQ(bytes.size(), 4u + 4u + 12'524u + 1'536u);
    EXPECT_EQ(decode_le<float>(bytes.data()), 1.81f);
    EXPECT_EQ(decode_le<std::int32_t>(bytes.data() + 4), 0);
    auto width_at = [&](std::size_t list, std::size_t column) {
        // Widths are stored column by column, with 31 lists in each. List 1, column 3 is entry 1 +
        // 93 = 94, which starts at byte 8 + 376 = 384.
        return decode_le<std::int32_t>(bytes.data() + 8 + 4 * (list + 31 * column));
    };
    // The screen says 20, so the stored width of entry 1 stays, which is 7. Column 2 is exactly 32
    // and keeps entry 63, which is 441. Columns 1 and 3 are taken from the screen and rounded:
    // 2025.4 to 2025 and 7605.6 to 7606.
    EXPECT_EQ(width_at(1, 0), static_cast<std::int32_t>(1 * 7));  // 32 or less keeps the stored value
    EXPECT_EQ(width_at(1, 1), 2025);
    EXPECT_EQ(width_at(1, 2), static_cast<std::int32_t>((1 + 62) * 7));
    EXPECT_EQ(width_at(1, 3), 7606);
    EXPECT_EQ(bytes[8 + 12'524 + 100], 100);

    // A second set of tables, so that the values can come only from the file.
    Tables loaded;
    SettingsFiles(app(), loaded.view(), {}, kDefaultTextCipherKey, "").load_session_state();
    EXPECT_EQ(std::memcmp(loaded.widths.data(), bytes.data() + 8, 12'524), 0);
    EXPECT_EQ(std::memcmp(loaded.choices.data(), bytes.data() + 8 + 12'524, 1'536), 0);

    auto old = bytes;
    // Only the version is changed and the length stays right, so a refusal can have no other
    // cause. The new tables then keep their zeros.
    encode_le<float>(old.data(), 1.80f);
    write_bytes(app() + "VornaTemp.dat", old);
    Tables fresh;
    SettingsFiles(app(), fresh.view(), {}, kDefaultTextCipherKey, "").load_session_state();
    EXPECT_TRUE(std::all_of(fresh.widths.begin(), fresh.widths.end(), [](std::int32_t w) { return w == 0; }));
}

TEST_F(SettingsFilesTest, AFileThatCouldNotBeReadIsNeitherUsedNorOverwritten) {
    fs::create_directories(app() + "VornaRemote.cfg");  // exists, but reading it fails
    // One object for load and save, because it has to remember which file failed. A new one would
    // not know, and could write over settings that were merely unreadable at start.
    SettingsFiles f = files();
    f.load_settings();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Error Settings");
    EXPECT_NE(presenter.shown[0].label.find(app() + "VornaRemote.cfg\r\n"), std::string::npos);
    EXPECT_TRUE(f.unreadable("VornaRemote.cfg"));
    f.save_settings();
    EXPECT_TRUE(fs::is_directory(app() + "VornaRemote.cfg"));
    EXPECT_TRUE(test::logged("Not saved: " + app() + "VornaRemote.cfg could not be read at start"));
    // The refusal holds for one file at a time, and it is logged without a second message to the
    // operator.
    EXPECT_TRUE(fs::exists(app() + "VornaRemoteDevices.cfg")) << "the other files are still saved";
    EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST_F(SettingsFilesTest, AFailedWriteReportsAndLeavesNoPartFile) {
    // Writing fails because the folder does not exist, and the save must not create it.
    const std::string missing_folder = app() + "not-there/";
    SettingsFiles f(missing_folder, t.view(), {}, kDefaultTextCipherKey, "");
    f.save_settings();
    ASSERT_FALSE(presenter.shown.empty());
    EXPECT_EQ(presenter.shown[0].caption, "Error Settings");
    EXPECT_NE(presenter.shown[0].label.find("Unable to write the file:\r\n" + missing_folder +
                                            "VornaRemote.cfg\r\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(missing_folder));
    // The session state at the end of a run writes no message; its failure is in the log.
    f.save_session_state();
    EXPECT_TRUE(test::log_mentions("Error writing " + missing_folder + "VornaTemp.dat - "));
}

TEST_F(SettingsFilesTest, VersionReaderAndRawBlocks) {
    // Six bytes after the version, which is a float in the first four bytes of the file.
    write_bytes(app() + "a.dat", with_version({1, 2, 3, 4, 5, 6}, 8.81f));
    EXPECT_EQ(vornadatversion(app() + "a.dat"), 8.81f);
    EXPECT_TRUE(test::logged("Version is 8.81"));
    EXPECT_EQ(vornadatversion(app() + "none.dat"), 0.0f);
    // Two bytes are too few for a version; the answer is 0, as for a missing file.
    write_bytes(app() + "short.dat", {0x14, 0xAE});
    EXPECT_EQ(vornadatversion(app() + "short.dat"), 0.0f);

    // Filled with 9 to show which bytes the read leaves alone. The six bytes of the file fill b1
    // and half of b2, whose last two stay 9.
    std::array<std::uint8_t, 4> b1{9, 9, 9, 9};
    std::array<std::uint8_t, 4> b2{9, 9, 9, 9};
    EXPECT_TRUE(read_array_file(app() + "a.dat", b1, b2, 8.81f));
    EXPECT_EQ(b1, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(b2, (std::array<std::uint8_t, 4>{5, 6, 9, 9}));
    EXPECT_FALSE(read_array_file(app() + "none.dat", b1, {}, 0));

    // With version 0 nothing is written in front: the file is the eight bytes of the two blocks
    // and no more.
    ASSERT_TRUE(write_array_file(app() + "b.dat", b1, b2, 0));
    EXPECT_EQ(read_bytes(app() + "b.dat"), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 9, 9}));
}

// The studio's table files (banners, liner sets, agenda) are checked as the customers and the breaks
// are: a refused file leaves the table as it was, with a message; an accepted one leaves nothing of
// the earlier load in it. Each case has its log line.
TEST_F(SettingsFilesTest, TableFilesAreCheckedByVersionAndMeasuredInWholeRecords) {
    constexpr std::size_t kRecord = 8, kEntries = 5;
    const auto file = [](float version, std::size_t bytes) {
        std::vector<std::uint8_t> body(bytes);
        // Each byte holds its record's number plus one: the first record is all 1, the fifth all
        // 5. No valid byte is 0, so emptied records stand out from read ones.
        for (std::size_t i = 0; i < bytes; ++i) body[i] = static_cast<std::uint8_t>(1 + i / kRecord);
        return with_version(body, version);
    };
    std::vector<std::uint8_t> random_file = random_bytes(3000, 7);
    // The fourth byte is the highest of a little-endian float. With 0x7F there the value is
    // enormous or not a number, whatever the random bytes below it are.
    random_file[3] = 0x7F;  // a version far outside 8.43..8.81
    // One file and what reading it must give. Length is measured in whole records: "cut in half"
    // has 2 * 8 + 3 = 19 bytes, which makes two records and three bytes ignored. A file may be too
    // short or too long and still be read; a version above 8.81, or one that cannot be read in
    // full, refuses it.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        TableFileRead::Status status;
        std::size_t records;
        const char* logged;
    } cases[] = {
        {"whole", file(8.81f, kRecord * kEntries), TableFileRead::Status::read, 5, "5 of 5 records"},
        {"oldest version", file(8.43f, kRecord * kEntries), TableFileRead::Status::read, 5, "5 of 5 records"},
        {"cut in half", file(8.81f, kRecord * 2 + 3), TableFileRead::Status::read, 2,
         "2 of 5 records, the other 3 emptied; it ends inside a record: 3 bytes ignored"},
        {"far too long", file(8.81f, kRecord * kEntries + 3'000'000), TableFileRead::Status::read, 5,
         "5 of 5 records; it is longer than the table: 3000000 bytes ignored"},
        {"only the version", file(8.81f, 0), TableFileRead::Status::read, 0, "0 of 5 records, the other 5 emptied"},
        {"random bytes", random_file, TableFileRead::Status::wrong_version, 0, "the table stays as it was"},
        {"newer version", file(8.82f, kRecord * kEntries), TableFileRead::Status::wrong_version, 0,
         "has the version 8.82: the table stays as it was"},
        {"shorter than its version", {0xC3, 0xF5}, TableFileRead::Status::unreadable, 0,
         "could not be read: the table stays as it was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(app() + "Table.dat", c.bytes);
        // 0xEE occurs in none of the valid records, so any byte an earlier load left behind can be
        // recognised.
        std::vector<std::uint8_t> table(kRecord * kEntries, 0xEE);  // what an earlier load left
        // The presenter collects messages over the whole test, so it is emptied to count those of
        // this case alone.
        presenter.shown.clear();
        const TableFileRead r = read_table_file(app() + "Table.dat", table, kRecord);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(test::log_mentions(c.logged));
        // A refused file must leave all forty bytes untouched, so the comparison with records
        // further down does not apply.
        if (c.status != TableFileRead::Status::read) {
            EXPECT_EQ(table, std::vector<std::uint8_t>(kRecord * kEntries, 0xEE));
            EXPECT_EQ(presenter.shown.size(), 1u) << "the operator is told";
            continue;
        }
        EXPECT_TRUE(presenter.shown.empty());
        EXPECT_EQ(r.records, c.records);
        // Bytes of records that were read hold the record's number plus one, the others 0. With
        // two records read, bytes 0 to 7 are 1, bytes 8 to 15 are 2, and 16 to 39 are 0.
        for (std::size_t i = 0; i < table.size(); ++i)
            ASSERT_EQ(table[i], i / kRecord < c.records ? 1 + i / kRecord : 0) << "byte " << i;
    }
    // A missing file has a status of its own, apart from unreadable, and leaves the table alone as
    // well. It stands outside the cases because each of those writes a file first.
    std::vector<std::uint8_t> table(kRecord, 0xEE);
    EXPECT_EQ(read_table_file(app() + "none.dat", table, kRecord).status, TableFileRead::Status::missing);
    EXPECT_EQ(table, std::vector<std::uint8_t>(kRecord, 0xEE));
}

}  // namespace
}  // namespace vorna
