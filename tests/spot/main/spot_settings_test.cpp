// The spot program's settings files: every file loads and saves back byte for byte, the load rules of
// the settings record, the devices that moved, the folder list's check and registration, the studio's
// configuration block, and files that could not be read are never overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "platform/core/clock.h"
#include "platform/records/byte_io.h"
#include "platform/records/date_value.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/file_helpers.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_settings.h"
#include "support/settings_fakes.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::write_bytes;

using test::random_bytes;
using test::with_version;

// Writes one value into a raw record image at a byte offset, so a test can set a single field of a
// settings file without naming the struct member. There is no bounds check: the offset plus the
// size of T must stay inside the vector. The calls below name T explicitly, because the width
// written must match the stored field.
template <class T>
void put(std::vector<std::uint8_t>& record, std::size_t offset, T value) {
    encode_le<T>(record.data() + offset, value);
}

// The start-up progress window's label.
class Progress final : public OperatorProgress {
public:
    void show_progress(const std::string&, const std::string&, bool) override {}
    // Labels are appended, not replaced, so a test can look at the first one shown after the whole
    // load has run. The other overrides do nothing, and the two queries answer false, so a load
    // never sees a stop request from here.
    void set_progress_label(const std::string& text) override { labels.push_back(text); }
    void set_progress_value(int, int) override {}
    void hide_progress() override {}
    bool progress_shown() const override { return false; }
    bool stop_requested() const override { return false; }
    void clear_stop_request() override {}
    std::vector<std::string> labels;
};

// Stands in for the level meters and keeps the last pair of colours handed over, background first
// and bar second.
class Meters final : public LevelMeterColours {
public:
    void apply_meter_colours(std::int32_t back, std::int32_t bar) override { colours = {back, bar}; }
    std::pair<std::int32_t, std::int32_t> colours{0, 0};
};

// Gives each test a fresh state in the fixture's application folder. The settings object is built
// on demand through settings(), so a test can first write the files it wants loaded and choose
// which ports to connect.
class SpotSettingsTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        state = std::make_unique<SpotState>();
        // The folder check puts this word at the start of its progress labels; the folder list
        // test expects "Folder 1 - ".
        state->config.texts.set(640, "Folder");
        inizializza_globali(*state);
    }
    // Each call replaces the settings object but keeps the same state and message list, so values
    // loaded earlier are still there for the next load. A reference from an earlier call is dead
    // after the next one. Objects that the ports point to belong to the test and have to live as
    // long as the settings object uses them.
    SpotSettings& settings(SpotSettingsPorts s = {}) {
        files = std::make_unique<SpotSettings>(*state, s, messages, kDefaultTextCipherKey, "VornaSpotRemote 1.0");
        return *files;
    }
    const settings_record& record() const { return *state->config.settings; }

    // The message boxes the settings show.
    class Boxes final : public OperatorMessages {
    public:
        // Title and text are joined with a bar into one entry; the kind of message is dropped.
        void show_message(const std::string& title, const std::string& text, int) override {
            shown.push_back(title + "|" + text);
        }
        void report_wrong_file_version(const std::string&, float) override {}
        std::vector<std::string> shown;
    };

    // The settings object is built on the state and the message list, so it is declared after
    // both: members are destroyed in reverse order, and it goes first.
    std::unique_ptr<SpotState> state;
    Boxes messages;
    std::unique_ptr<SpotSettings> files;
};

// Writes five files, loads them, deletes four, saves, and compares the bytes. Random content makes
// a field that is skipped, moved or cut on the way show up as a difference.
TEST_F(SpotSettingsTest, EverySettingsFileLoadsAndSavesBackByteForByte) {
    // A settings record whose ruled fields are in range, everything else random.
    auto cfg = random_bytes(sizeof(settings_record), 1);
    // The load corrects these five fields when they are out of range, and a corrected field would
    // no longer match the file. So they get values the rules accept: month 5 lies in 1 to 12,
    // picture length 3600 is kept, the positions are 3 and 0, and the purge months are not 0.
    put<std::int32_t>(cfg, 19884, 5);
    put<std::int32_t>(cfg, 19888, 3600);
    put<std::int32_t>(cfg, 19248, 3);
    put<std::int32_t>(cfg, 19892, 0);
    put<std::int32_t>(cfg, 19904, 7);
    auto devices = random_bytes(sizeof(card_record) * 47, 2);
    // The codes repeat -2, -1, 0 along the 47 cards. A positive code would be looked up among the
    // sound devices and might be changed.
    for (std::size_t i = 0; i < 47; ++i)  // device codes -2..0: nothing to look up
        put<std::int32_t>(devices, i * sizeof(card_record), static_cast<std::int32_t>(i % 3) - 2);
    const auto columns = random_bytes(3131 * 4 + 320, 3);
    const auto keyboard = random_bytes(351 * 12, 4);
    // The folder list: existing folders in list order, the two registered ones used today.
    const std::string today = std::to_string(today_day_number());
    fs::create_directories(app() + "Music/");
    // The load marks the two Download folders as used today, so their lines must already carry
    // today's day number to come back unchanged. The Music line keeps its older number 45000.
    const std::string folders = "\"" + app() + "Download/AudioFiles/\"," + today + "\r\n\"" + app() +
                                "Download/Spot/\"," + today + "\r\n\"" + app() + "Music/\",45000\r\n";
    // The load drops local folders that do not exist, so the listed ones are made before it runs.
    fs::create_directories(app() + "Download/AudioFiles");
    fs::create_directories(app() + "Download/Spot");
    const auto cfg_file = with_version(cfg), devices_file = with_version(devices),
               columns_file = with_version(columns), keyboard_file = with_version(keyboard);
    // 3131 widths of 4 bytes are 12,524, the 320 flags make 12,844, and the version adds 4.
    ASSERT_EQ(columns_file.size(), 12'848u);
    write_bytes(app() + "VornaRemote.cfg", cfg_file);
    write_bytes(app() + "VornaRemoteDevices.cfg", devices_file);
    write_bytes(app() + "VornaSpotRemoteCsv.cfg", columns_file);
    write_bytes(app() + "VornaRemoteKeyboard.cfg", keyboard_file);
    test::write_text(app() + "VornaRemoteFolders.dat", folders);

    SpotSettings& s = settings();
    s.caricaconfigurazione();
    // (k, c) of the column widths is entry k + 31 c; the CSV choice's (k, c) is k + 5 c.
    EXPECT_EQ(state->config.list_column_widths[2 + 31 * 7],
              decode_le<std::int32_t>(columns.data() + 4 * (2 + 31 * 7)));
    // Choice 4 of column 63 is flag 4 + 5 x 63 = 319, the last of the 320. In the file it is byte
    // 12524 + 319 = 12843, the last one before the end of the data, so a block read one byte short
    // would be noticed.
    EXPECT_EQ(state->program.csv_column_flags[SpotProgramTables::csv_flag_index(4, 63)],
              columns[12524 + 4 + 5 * 63]);
    // With these files gone, the comparison below can only succeed on files the save has written.
    // The keyboard file stays in place, since the save does not produce it.
    for (const char* f :
         {"VornaRemote.cfg", "VornaRemoteDevices.cfg", "VornaSpotRemoteCsv.cfg", "VornaRemoteFolders.dat"})
        fs::remove(app() + f);
    s.salvaconfigurazione();

    EXPECT_EQ(read_bytes(app() + "VornaRemote.cfg"), cfg_file);
    EXPECT_EQ(read_bytes(app() + "VornaRemoteDevices.cfg"), devices_file);
    EXPECT_EQ(read_bytes(app() + "VornaSpotRemoteCsv.cfg"), columns_file);
    EXPECT_EQ(test::read_text(app() + "VornaRemoteFolders.dat"), folders);
    EXPECT_EQ(read_bytes(app() + "VornaRemoteKeyboard.cfg"), keyboard_file) << "read, never written";
}

// Each case stores one value at a byte offset of the record, loads it, and reads the same offset
// back from memory. The file and the record in memory share one layout, so a single offset serves
// both.
TEST_F(SpotSettingsTest, TheRecordsLoadRules) {
    const auto month = split_date_value(today())->month;
    struct Case {
        const char* what;
        std::size_t offset;
        std::int32_t stored, loaded;
    };
    // The rules are tried on both sides of their limits: month 12 against 13, length 3600 against
    // 4000, position 3 against 2. "This month" is taken from the clock, so the expected value is
    // worked out at run time.
    const std::vector<Case> cases = {
        {"purge month 0 becomes this month", 19884, 0, month},
        {"purge month 13 becomes this month", 19884, 13, month},
        {"purge month 12 stays", 19884, 12, 12},
        {"picture length 4000 becomes 10", 19888, 4000, 10},
        {"picture length 0 becomes 10", 19888, 0, 10},
        {"picture length 3600 stays", 19888, 3600, 3600},
        {"first position 2 becomes 0", 19248, 2, 0},
        {"first position 1 becomes 0", 19248, 1, 0},
        {"first position 3 stays", 19248, 3, 3},
        {"second position 2 becomes 0", 19892, 2, 0},
        {"purge months 0 becomes 1", 19904, 0, 1},
        {"purge months 6 stays", 19904, 6, 6},
    };
    for (const Case& c : cases) {
        // The rest of the record is zero, so other ruled fields may be corrected in the same load;
        // only the field of the case is compared.
        std::vector<std::uint8_t> cfg(sizeof(settings_record));
        put<std::int32_t>(cfg, c.offset, c.stored);
        write_bytes(app() + "VornaRemote.cfg", with_version(cfg));
        settings().caricaconfigurazione();
        std::int32_t loaded;
        // Copies the bytes out instead of casting to an integer pointer, which keeps the read
        // valid whatever the alignment of the offset.
        std::memcpy(&loaded, reinterpret_cast<const std::uint8_t*>(&record()) + c.offset, 4);
        EXPECT_EQ(loaded, c.loaded) << c.what;
    }

    // Without the file the start values stay, and the purge months are not raised from 0.
    fs::remove(app() + "VornaRemote.cfg");
    // The loop leaves the record of its last case in the state. The start values are put back
    // first, since a load without a file leaves the record as it finds it.
    spot_default_settings(*state->config.settings);
    settings().caricaconfigurazione();
    EXPECT_EQ(record().spot_purge_months, 0);
    EXPECT_EQ(record().prelisten_autoplay, 1);
    EXPECT_EQ(record().spot_card_option, 1);
    EXPECT_EQ(record().picture_default_duration, 10);
    EXPECT_EQ(record().spot_purge_month, month);
}

// A card stores its device as index plus one: code 4 is index 3. The load compares the stored
// identifier with the device now at that index and, if they differ, searches for the identifier
// elsewhere. Only a match changes the code.
TEST_F(SpotSettingsTest, ACardWhoseDeviceMovedTakesItsNewIndex) {
    std::vector<card_record> cards(47);
    const auto card = [&](int i, std::int32_t code, const char* id) {
        cards[static_cast<std::size_t>(i)].card_device_code = code;
        write_field(cards[static_cast<std::size_t>(i)].card_device_id, id);
        write_field(cards[static_cast<std::size_t>(i)].card_device_name, std::string("Card ") + id);
    };
    card(0, 4, "Desk");  // index 3 moved to index 5
    card(1, 600, "");    // out of range
    card(2, 3, "");      // no identifier: kept
    card(3, 3, "Gone");  // no device of that identifier: kept
    write_bytes(app() + "VornaRemoteDevices.cfg",
                with_version(std::vector<std::uint8_t>(
                    reinterpret_cast<std::uint8_t*>(cards.data()),
                    reinterpret_cast<std::uint8_t*>(cards.data()) + 47 * sizeof(card_record))));
    // Index 3 now belongs to "Other" while "Desk" sits at index 5, so card 0 has to move.
    const std::map<int, std::string> devices = {{0, "Speakers"}, {3, "Other"}, {5, "Desk"}};
    test::FakeSoundDevices sound;
    // An index without a device gives no name, which is different from a device with an empty
    // name.
    sound.names = [&](int index) -> std::optional<std::string> {
        auto it = devices.find(index);
        return it == devices.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    SpotSettingsPorts s;
    s.devices = &sound;
    settings(s).caricaconfigurazione();
    const auto& table = state->audio.vornacard;
    // Index 5 is stored as code 6. The log line checked below speaks of indexes, hence its 3 and
    // 5.
    EXPECT_EQ(table[0].card_device_code, 6);
    EXPECT_EQ(table[1].card_device_code, 0);
    EXPECT_EQ(table[2].card_device_code, 3);
    EXPECT_EQ(table[3].card_device_code, 3);
    EXPECT_TRUE(test::log_mentions("Device index change: Card Desk from index 3 to index 5 - ID=Desk"));
}

// Covers both ways the list changes: the check at load, which drops entries, and the registration
// of a folder, which adds or refreshes one.
TEST_F(SpotSettingsTest, TheFolderListIsCheckedAndFoldersJoinIt) {
    fs::create_directories(app() + "Here/");
    // Three entries, one for each outcome: a local folder that is missing, a local folder that
    // exists, and a network path that is not reachable here.
    test::write_text(app() + "VornaRemoteFolders.dat", "\"" + app() + "Gone/\",45000\r\n\"" + app() +
                                                           "Here/\",45001\r\n" +
                                                           R"("\\server\share\",45002)" + "\r\n");
    Progress progress;
    const std::vector<std::string>& labels = progress.labels;
    SpotSettingsPorts s;
    s.progress = &progress;
    SpotSettings& files = settings(s);
    files.caricaconfigurazione();
    std::vector<std::string> kept;
    // Entries are numbered from 1. The load may add folders of its own, so the test searches the
    // first six and does not rely on a position.
    for (int i = 1; i <= 6; ++i) kept.push_back(files.folders().folder(i));
    EXPECT_NE(std::find(kept.begin(), kept.end(), app() + "Here/"), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), "\\\\server\\share\\"), kept.end())
        << "a network folder is kept";
    EXPECT_EQ(std::find(kept.begin(), kept.end(), app() + "Gone/"), kept.end())
        << "a missing local folder is dropped";
    EXPECT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().rfind("Folder 1 - ", 0), 0u);

    // A path ending in two separators is stored with one; a folder already there is only marked used.
    std::string added = "  " + app() + "New//";
    // The path is passed by reference and comes back cleaned: the leading blanks and the second
    // separator are gone. Callers therefore go on with the stored form.
    files.aggiorna_percorsi(added, false);
    EXPECT_EQ(added, app() + "New/");
    std::string again = app() + "New/";
    files.aggiorna_percorsi(again, false);
    int entries = 0;
    // Adds 1 for each equal entry over places 1 to 512, so a duplicate anywhere in that range
    // would give 2.
    for (int i = 1; i <= 512; ++i) entries += files.folders().folder(i) == app() + "New/";
    EXPECT_EQ(entries, 1);

    // The list file's line: the folder in double quotes, a comma, the day number, CR LF.
    EXPECT_EQ(value_line({std::string("C:\\x\\"), std::int32_t{45000}}, RealForm::quoted_text),
              "\"C:\\x\\\",45000\r\n");
    EXPECT_EQ(value_line({1.5f}, RealForm::quoted_text), "\"1.5\"\r\n") << "reals as their text, quoted";
}

// The block is filled with 0x5A so that any byte taken from the file can be told from the zeros
// and default texts already in memory. It is offered twice, first with a version the load refuses
// and then with the accepted one.
TEST_F(SpotSettingsTest, TheStudioBlockOfAnotherVersionIsRefusedAndTheProgramGoesOn) {
    fs::create_directories(app() + "Download");
    std::vector<std::uint8_t> block(sizeof(studio_settings_block), 0x5A);
    // The meter background colour is at offset 1504 and the bar colour at 1508.
    put<std::int32_t>(block, 1504, 0x112233);
    put<std::int32_t>(block, 1508, 0x445566);
    write_bytes(app() + "Download/VornaStudiocfg.tmp", with_version(block, 8.80f));
    const std::vector<std::string>& boxes = messages.shown;
    Meters meters;
    const std::pair<std::int32_t, std::int32_t>& colours = meters.colours;
    SpotSettingsPorts s;
    s.meters = &meters;
    SpotSettings& files = settings(s);
    EXPECT_FALSE(files.caricaconfigstudio());
    // The refusal shows one message and leaves the defaults untouched: no part of the block is
    // copied before the version has been accepted.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(state->config.studio_settings->meter_back_colour, 0);
    EXPECT_EQ(read_field(state->config.studio_settings->static_video_folder), "\\Download\\VideoStatic\\");
    EXPECT_EQ(read_field(state->config.studio_settings->cover_folder), "\\Download\\Pictures\\");

    // Version 8.81: the first 50,012 bytes are read, the meters take their colours.
    write_bytes(app() + "Download/VornaStudiocfg.tmp", with_version(block, 8.81f));
    EXPECT_TRUE(files.caricaconfigstudio());
    const auto* b = reinterpret_cast<const std::uint8_t*>(&*state->config.studio_settings);
    // Bytes 0 to 50,011 come from the file. Byte 50,012 is 0x5A in the file but stays 0 in memory,
    // which shows where the copy stops. The cover folder also keeps its default.
    EXPECT_EQ(b[50'011], 0x5A);
    EXPECT_EQ(b[50'012], 0);
    EXPECT_EQ(colours, (std::pair<std::int32_t, std::int32_t>{0x112233, 0x445566}));
    EXPECT_EQ(read_field(state->config.studio_settings->cover_folder), "\\Download\\Pictures\\");
}

// Tells two kinds of damage apart. A file that could not be opened is left alone by the save,
// while a short one counts as read and is written again at full length.
TEST_F(SpotSettingsTest, AFileThatCannotBeReadIsNeverOverwritten) {
    fs::create_directories(app() + "VornaSpotRemoteCsv.cfg");  // a folder where the file should be
    const auto cfg = with_version(random_bytes(100, 9));       // a settings file cut short
    write_bytes(app() + "VornaRemote.cfg", cfg);
    SpotSettings& files = settings();
    files.caricaconfigurazione();
    files.salvaconfigurazione();
    EXPECT_TRUE(fs::is_directory(app() + "VornaSpotRemoteCsv.cfg"));
    EXPECT_TRUE(
        test::log_mentions("Not saved: " + app() + "VornaSpotRemoteCsv.cfg could not be read at start"));
    EXPECT_EQ(read_bytes(app() + "VornaRemote.cfg").size(), 19'940u)
        << "a short file is read as far as it goes";
}

}  // namespace
}  // namespace vorna
