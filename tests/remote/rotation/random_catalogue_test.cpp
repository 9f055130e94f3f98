// The random-file catalogue: VornaRandom.dat byte-exact, refused files, the studio's records with the
// coalesced list refresh, sending a category back, and the category codes.
#include "remote/rotation/random_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/rotation/rotation_fixture.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

class RandomCatalogueTest : public test::RotationFixture {
protected:
    std::vector<std::string> sent;
    std::vector<std::string> titles;
    // One inner vector per refresh call, so a test can tell a single refresh of many rows from
    // many refreshes of one row.
    std::vector<std::vector<std::int32_t>> refreshes;
    int displays = 0, timer_starts = 0;
    bool timer_running = false;
    // The message window, the studio link, the random-files list and the refresh timer.
    std::vector<std::pair<std::int32_t, int>> added_rows;
    // One object plays all five ports, which is why SetUp passes the same address five times.
    // Calls that matter to the tests are recorded in the fixture; the rest do nothing or return
    // empty values.
    struct Program final : OperatorMessages,
                           StudioSender,
                           RandomFilesList,
                           RefreshTimer,
                           RandomFilesSelection {
        RandomCatalogueTest& t;
        explicit Program(RandomCatalogueTest& test) : t(test) {}
        void show_message(const std::string& title, const std::string&, int) override {
            t.titles.push_back(title);
        }
        void report_wrong_file_version(const std::string&, float) override {}
        void send_to_studio(std::string p) override { t.sent.push_back(std::move(p)); }
        void casuali_display(bool) override { ++t.displays; }
        void refresh_categories(std::span<const std::int32_t> rows) override {
            t.refreshes.emplace_back(rows.begin(), rows.end());
        }
        std::vector<std::int32_t> selected_entries() const override { return {}; }
        std::string shown_name(std::int32_t) const override { return {}; }
        void select_all() override {}
        void clear_selection() override {}
        void add_selected_row(std::int32_t index, int icon) override {
            t.added_rows.emplace_back(index, icon);
        }
        void remove_row(std::int32_t) override {}
        void show_row(std::int32_t) override {}
        // Answers from the flag that start_refresh sets, so after the first start the catalogue
        // sees a running timer until fire_timer clears it.
        bool refresh_running() const override { return t.timer_running; }
        void start_refresh() override {
            ++t.timer_starts;
            t.timer_running = true;
        }
    } program{*this};
    // Built in SetUp because it takes references into state the base fixture prepares first. Being
    // declared after program, it is destroyed before the ports it points to.
    std::unique_ptr<RandomCatalogue> catalogue;

    void SetUp() override {
        RotationFixture::SetUp();
        catalogue = std::make_unique<RandomCatalogue>(
            state.random, state.config.texts, app(),
            RandomCataloguePorts{&program, &program, &program, &program, &program});
    }
    void fire_timer() {
        // Cleared before the callback, as for a timer that has run out; otherwise the next record
        // would find it still running and no new refresh could be started.
        timer_running = false;
        catalogue->aggiornalistacasuali_Timer();
    }

    // A whole file: every byte set (reserved bytes and padding too), version 8.5.
    static std::vector<std::uint8_t> catalogue_file() {
        std::vector<std::uint8_t> bytes(kRandomFileSize);
        // 251 is prime, so the pattern repeats only after 251 bytes: byte 0 is 3, byte 1 is 10,
        // byte 36 is 4. A field that is dropped, shifted or zeroed on the way through therefore
        // shows up in the comparison.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
        const auto v = version_bytes(8.5f);
        std::copy(v.begin(), v.end(), bytes.begin());
        random_category_record r{};
        for (int i : {1, 2, 5000}) {
            // Records start at offset 4, after the version, and slot 0 is present in the file, so
            // entry i begins at 4 + i * kRandomRecordBytes. The record is copied out and back
            // rather than cast in place, which avoids unaligned access and keeps the pattern in
            // the fields not set here.
            std::memcpy(&r, bytes.data() + 4 + kRandomRecordBytes * static_cast<std::size_t>(i), sizeof r);
            r.entry_kind = 4;
            write_field(r.entry_name, "jingle" + std::to_string(i) + ".mp3");
            write_field(r.category_codes[0], "JIN");
            r.entry_state = 0;
            std::memcpy(bytes.data() + 4 + kRandomRecordBytes * static_cast<std::size_t>(i), &r, sizeof r);
        }
        return bytes;
    }

    static std::string record_bytes(std::int32_t index, std::uint8_t kind, const std::string& name) {
        random_category_record r{};
        r.entry_kind = kind;
        write_field(r.entry_name, name);
        r.own_index = index;
        // A nonzero mark in the reserved area, so that a copy which carries only the named fields
        // fails the byte comparisons.
        r.reserved_232[100] = 0xAB;
        return std::string(reinterpret_cast<const char*>(&r), sizeof r);
    }
};

TEST_F(RandomCatalogueTest, TheFileLoadsAndIsWrittenBackByteExact) {
    const std::vector<std::uint8_t> bytes = catalogue_file();
    fs::create_directories(app() + "Download");
    test::write_bytes(app() + "Download/VornaRandom.dat", bytes);
    catalogue->load_random_files();
    EXPECT_EQ(displays, 1) << "the list is refilled";
    EXPECT_EQ(catalogue->file_version(), 8.5f);
    EXPECT_EQ(read_field(state.random.random_table[5000].entry_name), "jingle5000.mp3");
    double last_play_1 = 0;
    // The last-play times follow the 5001 records as 8-byte doubles, also starting with a slot 0.
    // Skipping 8 more bytes reaches the time of entry 1.
    std::memcpy(&last_play_1, bytes.data() + 4 + 5001 * kRandomRecordBytes + 8, 8);
    EXPECT_EQ(state.random.random_last_play[1], last_play_1);

    ASSERT_TRUE(catalogue->save_random_files(app() + "copy.dat"));
    EXPECT_EQ(test::read_bytes(app() + "copy.dat"), bytes);
}

TEST_F(RandomCatalogueTest, AFileOfTheWrongSizeOrAMissingOneChangesNothing) {
    // Entry 3 and its play time are seeded so that even a partly applied file would be noticed.
    write_field(state.random.random_table[3].entry_name, "kept.mp3");
    state.random.random_last_play[3] = 47000.5;
    fs::create_directories(app() + "Download");
    const std::string path = app() + "Download/VornaRandom.dat";
    // An empty file, one with room for the version only, and one byte too few or too many: the
    // size has to match exactly.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{4}, kRandomFileSize - 1, kRandomFileSize + 1}) {
        std::vector<std::uint8_t> bytes(size, 0x11);
        test::write_bytes(path, bytes);
        titles.clear();
        EXPECT_EQ(catalogue->load_random_files_from(path), RandomFileLoad::refused) << size;
        ASSERT_EQ(titles.size(), 1u) << size;
        EXPECT_EQ(titles[0], "Random files");
        EXPECT_EQ(read_field(state.random.random_table[3].entry_name), "kept.mp3") << size;
        EXPECT_EQ(state.random.random_last_play[3], 47000.5);
        EXPECT_EQ(test::read_bytes(path).size(), size) << "the file is left alone";
    }
    EXPECT_TRUE(logged("Random files not loaded"));
    fs::remove(path);
    titles.clear();
    // A missing file has its own result and, unlike a refused one, shows no message.
    EXPECT_EQ(catalogue->load_random_files_from(path), RandomFileLoad::missing);
    EXPECT_TRUE(titles.empty());
    // Counted over all the loads above: neither a refused nor a missing file redraws the list.
    EXPECT_EQ(displays, 0);
}

TEST_F(RandomCatalogueTest, TheStudiosRecordsAreTakenWholeAndShownInOneRefresh) {
    // Dropped: no bytes, a short record, an index outside 1..5000.
    catalogue->handle_random_category("");
    catalogue->handle_random_category(record_bytes(7, 4, "short.mp3").substr(0, 1000));
    catalogue->handle_random_category(record_bytes(0, 4, "zero.mp3"));
    catalogue->handle_random_category(record_bytes(5001, 4, "past.mp3"));
    EXPECT_EQ(timer_starts, 0);
    // Checks the whole table, so a rejected record that landed under some other index would be
    // found too.
    for (std::size_t i = 1; i <= 5000; ++i) ASSERT_EQ(state.random.random_table[i].entry_kind, 0) << i;

    // A burst: stored byte-exact at once, shown in one refresh of the rows it touched.
    for (std::int32_t i = 5000; i >= 1; --i) catalogue->handle_random_category(record_bytes(i, 4, "f.mp3"));
    // Row 12 arrives a second time before the timer fires. The later record replaces the earlier
    // one, but the row is still listed once, which keeps the refresh at 5000 rows.
    catalogue->handle_random_category(record_bytes(12, 2, "twice.mpl"));
    EXPECT_EQ(timer_starts, 1) << "the timer is started once and not pushed back";
    EXPECT_EQ(std::memcmp(&state.random.random_table[12], record_bytes(12, 2, "twice.mpl").data(),
                          kRandomRecordBytes),
              0);
    EXPECT_TRUE(refreshes.empty());
    fire_timer();
    ASSERT_EQ(refreshes.size(), 1u);
    ASSERT_EQ(refreshes[0].size(), 5000u) << "each row once";
    EXPECT_TRUE(std::is_sorted(refreshes[0].begin(), refreshes[0].end()));
    fire_timer();
    EXPECT_EQ(refreshes.size(), 1u) << "nothing new, nothing shown";

    // A record of kind 0 empties its entry.
    catalogue->handle_random_category(record_bytes(12, 0, ""));
    EXPECT_EQ(state.random.random_table[12].entry_kind, 0);
    // An emptied entry is pending like any other change, since its row on display has to be
    // updated as well.
    EXPECT_EQ(catalogue->pending_rows(), std::vector<std::int32_t>{12});
}

TEST_F(RandomCatalogueTest, ACategorySentBackCarriesItsIndexAndTheReservedBytesAsReceived) {
    catalogue->handle_random_category(record_bytes(42, 4, "ad.mp3"));
    // The stored index is made wrong on purpose. The payload must still carry 42, so the index
    // sent comes from the argument and not from the table.
    state.random.random_table[42].own_index = 999;
    catalogue->send_category(42);
    ASSERT_EQ(sent.size(), 1u);
    const std::string& p = sent[0];
    // Two command bytes come first, then the whole record.
    ASSERT_EQ(p.size(), 2 + kRandomRecordBytes);
    EXPECT_EQ(static_cast<std::uint8_t>(p[0]), CMD_COMMAND);
    EXPECT_EQ(static_cast<std::uint8_t>(p[1]), CMD_RANDOM_CATEGORY);
    EXPECT_EQ(p.substr(2), record_bytes(42, 4, "ad.mp3"));
    // 0 and 5001 lie just outside the valid range 1 to 5000, and nothing is sent for them.
    catalogue->send_category(0);
    catalogue->send_category(5001);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(RandomCatalogueTest, TheCodeListIsDistinctCaseSensitiveSortedAndCappedAt512) {
    auto entry = [&](std::size_t i, std::vector<std::string> codes, std::int32_t state_value = 0,
                     const char* name = "x.mp3") {
        random_category_record& r = state.random.random_table[i];
        // Resets the whole entry, so the second round below does not inherit codes, a missing name
        // or the withheld state from the first.
        r = random_category_record{};
        r.entry_kind = 4;
        write_field(r.entry_name, name);
        for (std::size_t c = 0; c < codes.size(); ++c) write_field(r.category_codes[c], codes[c]);
        r.entry_state = state_value;
    };
    entry(1, {"Jingle", "news", "Jingle"});
    entry(2, {"jingle", "  ID  "});
    entry(3, {"Withheld"}, -1);
    entry(4, {"NoName"}, 0, "");
    // Six codes are met in entries 1 and 2; the repeated "Jingle" leaves five, and entries 3 and 4
    // add none because of state -1 and the empty name.
    EXPECT_EQ(catalogue->CasualeContaGeneri(), 4);
    const auto& codes = state.random.random_category_codes;
    // Codes are trimmed, so "  ID  " is stored as "ID", and sorted by character code, which puts
    // capitals before small letters.
    EXPECT_EQ(codes[0], "ID");
    EXPECT_EQ(codes[1], "Jingle");
    EXPECT_EQ(codes[2], "jingle");
    EXPECT_EQ(codes[3], "news");
    EXPECT_EQ(codes[4], "");

    // 300 entries with two codes each give 600 distinct codes, c1002 to c1601. Entry 256 brings
    // c1512 and c1513, which are the 511th and 512th, so the cap falls there.
    for (std::size_t i = 1; i <= 300; ++i)
        entry(i, {"c" + std::to_string(1000 + 2 * i), "c" + std::to_string(1001 + 2 * i)});
    EXPECT_EQ(catalogue->CasualeContaGeneri(), 512);
    EXPECT_EQ(codes[0], "c1002");
    EXPECT_EQ(codes[511], "c1513") << "the first 512 met, sorted";
    // The slot after the last permitted code exists and stays empty, which marks the end of a full
    // list.
    EXPECT_EQ(codes[512], "");
}

TEST_F(RandomCatalogueTest, AFileAddedFromElsewhereTakesTheFirstFreeCategoryWithItsKindAndPicture) {
    struct Case {
        std::string name;
        std::uint8_t kind;
        int icon;
    };
    // Entry 1 is taken, so the three files must land in entries 2, 3 and 4, which is the k + 2
    // below.
    state.random.random_table[1].entry_kind = 4;
    write_field(state.random.random_table[1].entry_name, "first.mp3");
    // The capital letters in "Morning.MPL" show that the extension is matched without regard to
    // case. Both media files get kind 4 and differ only in the picture.
    const std::vector<Case> cases{{"Morning.MPL", 2, 10}, {"clip.mp4", 4, 50}, {"song.flac", 4, 1}};
    playout_element e{};
    e.cue_points.start = 1.5f;
    e.cue_points.end = 31.5f;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto index = static_cast<std::int32_t>(k + 2);
        catalogue->add_random_category(e, cases[k].name);
        const random_category_record& r = state.random.random_table[static_cast<std::size_t>(index)];
        EXPECT_EQ(r.entry_kind, cases[k].kind) << cases[k].name;
        EXPECT_EQ(read_field(r.entry_name), cases[k].name);
        // The duration is the distance between the cue points, 31.5 - 1.5 = 30, and not the end
        // cue itself.
        EXPECT_EQ(r.entry_duration, 30.0f);
        // 127 has the seven lowest bits set and the month mask 4095 the twelve lowest, so a new
        // entry starts with every day and month switched on.
        EXPECT_EQ(r.entry_rule.day_flags, 127);
        EXPECT_EQ(r.entry_rule.month_mask, 4095);
        ASSERT_EQ(added_rows.size(), k + 1);
        EXPECT_EQ(added_rows.back(), std::make_pair(index, cases[k].icon)) << cases[k].name;
        ASSERT_EQ(sent.size(), k + 1);
        EXPECT_EQ(static_cast<std::uint8_t>(sent.back()[1]), CMD_RANDOM_CATEGORY);
        random_category_record on_wire{};
        // Skips the two command bytes and copies the record out, as the payload gives no alignment
        // for it.
        std::memcpy(&on_wire, sent.back().data() + 2, sizeof on_wire);
        EXPECT_EQ(on_wire.own_index, index);
    }
    EXPECT_EQ(displays, 3);
    EXPECT_TRUE(titles.empty());

    // A full table adds nothing and says so.
    for (std::size_t i = 1; i <= kRandomCategories; ++i)
        if (state.random.random_table[i].entry_kind == 0) state.random.random_table[i].entry_state = -1;
    catalogue->add_random_category(e, "late.mp3");
    EXPECT_EQ(added_rows.size(), cases.size());
    EXPECT_EQ(sent.size(), cases.size());
    EXPECT_EQ(titles, std::vector<std::string>{state.config.texts.text(5)});
}

}  // namespace
}  // namespace vorna
