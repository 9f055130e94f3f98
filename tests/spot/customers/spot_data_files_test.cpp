// The spot program's data files: the fixtures load and save back byte for byte, the damaged ones are
// repaired and put in order, bad files leave the tables and the disk as they were, and the records'
// services (links, ids, free records, genres) work over the loaded tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/shell_context.h"
#include "spot/customers/spot_data_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"
#include "support/playlist_fakes.h"
#include "support/settings_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The trailing slash matters, since tests append names such as "clean/Customers.dat" directly.
const std::string kFixtures = std::string(VORNA_FIXTURES_DIR) + "/spot/";

using test::data_file;

// Reads a saved file back without going through the loader: a 4-byte version, then raw records of
// type R. The file must hold at least those 4 bytes, because the size is unsigned and the
// subtraction would wrap round. R must be trivially copyable for the memcpy.
template <class R>
std::vector<R> records_of(const std::vector<std::uint8_t>& file) {
    // The integer division drops a cut last record: 4 + 2.5 records gives 2.
    std::vector<R> out((file.size() - 4) / sizeof(R));
    std::memcpy(out.data(), file.data() + 4, out.size() * sizeof(R));
    return out;
}

// Each test gets its own app folder, tables and fakes. Tests put a file in the folder, call the
// loader or saver on `files`, then look at the tables in `state`, the bytes on disk and the
// recorded messages. Both objects work on the same tables, so a test can also change a record in
// `state` and have the next save pick it up.
class SpotDataFilesTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        state = std::make_unique<SpotState>();
        // This text turns up as the log title in slot 0 of the 21:00 break, which the damaged-file
        // test checks after saving.
        state->config.texts.set(109, "Commercials");
        inizializza_globali(*state);
        // Ordinary messages and refused versions go to separate lists, so a test can tell which of
        // the two ways a bad file was reported.
        messages_port.shown = [this](const std::string& title, const std::string& text, int) {
            messages.push_back(title + "|" + text);
        };
        messages_port.wrong_version = [this](const std::string& path, float) { wrong_versions.push_back(path); };
        // Built last, since it takes its view of the tables from the state object and pointers to
        // the fakes, which must all exist by then.
        files = std::make_unique<SpotDataFiles>(
            SpotDataView::of(*state), SpotDataPorts{.messages = messages_port, .media = &media, .lengths = &lengths});
        folder = app() + "Download/Sequences/";
        fs::create_directories(folder);
    }
    // Puts a fixture under the name the loader expects. Overwriting is allowed because copy_file
    // otherwise fails when the target exists.
    void copy(const std::string& fixture, const std::string& name) {
        fs::copy_file(kFixtures + fixture, folder + name, fs::copy_options::overwrite_existing);
    }
    // Customers go first so that their table is filled when the breaks arrive: the damaged-file
    // test expects break items to be linked to customers as soon as both loads are done.
    void load_all() {
        files->load_customers_file();
        files->load_sequences_file();
    }
    // The reference points into the live vector, so it must be fetched again after anything that
    // reloads, reorders or grows the table.
    const customer_record& customer(std::size_t c) const { return state->breaks.customer_table[c]; }
    const sequence_record& break_at(std::size_t j) const { return state->breaks.sequence_table[j]; }

    test::FakeMessages messages_port;
    test::FakeElementMedia media;
    test::FakeRealLengths lengths;
    std::unique_ptr<SpotState> state;
    // Declared after the state and the fakes, so it is destroyed before them.
    std::unique_ptr<SpotDataFiles> files;
    std::string folder;
    std::vector<std::string> messages, wrong_versions;
};

TEST_F(SpotDataFilesTest, TheFixturesLoadAndSaveBackByteForByte) {
    copy("clean/Customers.dat", "Customers.dat");
    copy("clean/Sequences.dat", "Sequences.dat");
    load_all();
    // Three customers after the empty record 0 and three breaks, each table with 21 empty records behind.
    EXPECT_EQ(state->breaks.customer_table.size(), 4u + 21u);
    // Breaks have no reserved record: index 0 is a real break, whereas customers count from 1.
    EXPECT_EQ(state->breaks.sequence_table.size(), 3u + 21u);
    EXPECT_EQ(read_field(customer(1).name), "Alpha Cars");
    EXPECT_EQ(break_at(2).time_of_day, 64800);
    // A load that had to repair something would set this flag; the clean file needs no repair.
    EXPECT_EQ(state->spot.customers_modified, 0);

    // Raised by hand, so that the zeros after the saves prove that saving clears them.
    state->spot.customers_modified = kModified;
    state->spot.sequences_modified = kModified;
    ASSERT_TRUE(files->save_customers_file());
    ASSERT_TRUE(files->save_sequences_file());
    // Equal bytes also show that the 21 spare records in memory are not written.
    EXPECT_EQ(test::read_bytes(folder + "Customers.dat"),
              test::read_bytes(kFixtures + "clean/Customers.dat"));
    EXPECT_EQ(test::read_bytes(folder + "Sequences.dat"),
              test::read_bytes(kFixtures + "clean/Sequences.dat"));
    EXPECT_EQ(state->spot.customers_modified, 0);
    EXPECT_EQ(state->spot.sequences_modified, 0);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(SpotDataFilesTest, DamagedFilesAreRepairedOnLoadAndPutInOrderOnSave) {
    copy("damaged/Customers.dat", "Customers.dat");
    copy("damaged/Sequences.dat", "Sequences.dat");
    load_all();

    // The customers: the cut fourth record is not read; names lose "/" and ";"; ids are unique again.
    EXPECT_EQ(state->breaks.customer_table.size(), 4u + 21u);
    EXPECT_TRUE(test::log_mentions("ends inside a record: 1000 bytes ignored"));
    EXPECT_EQ(read_field(customer(3).name), "Beta Foods");
    std::set<std::int32_t> ids;
    for (std::size_t c = 1; c <= 3; ++c) {
        for (const playout_element& e : customer(c).slots) {
            if (e.kind == element_kind::empty) continue;
            // insert() reports false for an id already in the set, so one check covers both the
            // range and the uniqueness across all three customers.
            EXPECT_TRUE(e.object_id > 0 && ids.insert(e.object_id).second);
        }
    }
    EXPECT_EQ(customer(3).slots[1].object_id, 2002) << "the first of two equal ids is renewed";
    // Compared with "not 2002" because the replacement id is drawn at load time and has no fixed
    // value.
    EXPECT_NE(customer(2).slots[1].object_id, 2002);
    EXPECT_EQ(customer(1).slots[1].validity_rule.hour_mask, 0x7FFFFFFF);
    // The element carries the index of the customer record that holds it.
    EXPECT_EQ(customer(1).slots[1].customer_index, 1);

    // The breaks as the loader leaves them (file order: 21:00, 12:00, free, 08:00).
    const sequence_record& evening = break_at(0);
    // Loading does not sort, so 08:00 is still at index 3 here; it becomes the first record only
    // on saving. Both references are used before the saves, which reorder the table.
    const sequence_record& morning = break_at(3);
    EXPECT_EQ(evening.slots[2].element_properties.volume, 1.0f);
    EXPECT_EQ(morning.maximum_duration, 0.0f);
    EXPECT_EQ(read_field(morning.slots[1].second_text), "") << "media items find their folder again";
    EXPECT_EQ(morning.slots[1].duration, 0.0f);
    EXPECT_EQ(read_field(morning.slots[3].second_text), "old") << "random-file items keep their second text";
    EXPECT_EQ(morning.slots[2].kind, element_kind::random_file);
    EXPECT_EQ(read_field(morning.slots[3].code_a1), "POP");
    EXPECT_EQ(read_field(morning.slots[3].code_a2), "ROCK");
    EXPECT_EQ(morning.slots[3].codes_moved, 1);
    // The empty name is why this item shows up as "3 " in the saved list further down: it still
    // occupies its slot because its kind is not empty.
    EXPECT_EQ(read_field(morning.slots[3].file_name), "");
    EXPECT_EQ(read_field(morning.slots[4].title), "Alpha Cars") << "the spot is linked to its customer";
    EXPECT_EQ(morning.slots[4].customer_index, 2);
    // The link takes the customer element's id as it stands after the renewal, so it is compared
    // with the live value and not with 2002.
    EXPECT_EQ(morning.slots[4].object_id, customer(2).slots[1].object_id);
    // Index 0 means no customer, which works because customer record 0 is kept empty.
    EXPECT_EQ(morning.slots[5].customer_index, 0) << "customer 1 has another name";
    // Bit 0 is set on the customer that a break item was linked to and stays clear on customer 1,
    // whose link was refused.
    EXPECT_EQ(customer(2).customer_mask & 1, 1);
    EXPECT_EQ(customer(1).customer_mask & 1, 0);

    ASSERT_TRUE(files->save_customers_file());
    ASSERT_TRUE(files->save_sequences_file());
    const auto saved_customers = records_of<customer_record>(test::read_bytes(folder + "Customers.dat"));
    ASSERT_EQ(saved_customers.size(), 4u);
    // Saving sorts the customers by name behind record 0: Beta Foods was at index 3 after the load
    // and is written at 2.
    EXPECT_EQ(read_field(saved_customers[1].name), "Alpha Cars");
    EXPECT_EQ(read_field(saved_customers[2].name), "Beta Foods");
    EXPECT_EQ(read_field(saved_customers[3].name), "Gamma Bank");

    const auto saved = records_of<sequence_record>(test::read_bytes(folder + "Sequences.dat"));
    ASSERT_EQ(saved.size(), 3u) << "the free break is not written";
    // The breaks are written by time: 28800 is 08:00, 43200 is 12:00 and 75600 is 21:00, although
    // the file had 21:00 first.
    EXPECT_EQ(saved[0].time_of_day, 28800);
    EXPECT_EQ(saved[1].time_of_day, 43200);
    EXPECT_EQ(saved[2].time_of_day, 75600);
    // Lists the used slots as "number name", so a gap would show up as a missing number. Slot 0 is
    // left out because it carries the break's own data, such as its log title, and not an item.
    const auto names = [](const sequence_record& s) {
        std::vector<std::string> out;
        for (int k = 1; k <= kLastSpotSlot; ++k)
            if (s.slots[k].kind != element_kind::empty)
                out.push_back(std::to_string(k) + " " + read_field(s.slots[k].file_name));
        return out;
    };
    EXPECT_EQ(names(saved[0]), (std::vector<std::string>{"1 first.mp3", "2 Random request", "3 ",
                                                         "4 alpha30.mp3", "5 Promo", "6 jingle.mp3"}))
        << "a first-position item goes to slot 1";
    EXPECT_EQ(names(saved[1]), (std::vector<std::string>{"1 Event A", "2 Event B", "3 Event C"}))
        << "no gaps";
    EXPECT_EQ(names(saved[2]), (std::vector<std::string>{"1 News", "2 Weather", "3 Traffic", "4 beta15.mp3"}))
        << "a last-position item moves behind the unruled ones";
    EXPECT_EQ(read_field(saved[2].slots[0].element_properties.log_title), "Commercials");
}

TEST_F(SpotDataFilesTest, AFileOfAnotherVersionOrShapeLeavesTheTableAsItWas) {
    // Record 0 stays blank, as in a real customers file, so the names start at 1.
    std::vector<customer_record> three(3);
    write_field(three[1].name, "Alpha");
    write_field(three[2].name, "Beta");
    struct Case {
        float version;
        bool accepted;
    };
    // The values lie on both sides of each limit: 8.43 and 8.81 are themselves accepted, 8.42 and
    // 8.82 are not.
    for (const Case c : {Case{8.42f, false}, Case{8.82f, false}, Case{8.43f, true}, Case{8.81f, true}}) {
        // Seven records is a size that no load of this file gives, so a table left alone can be
        // told from a reloaded one.
        state->breaks.customer_table.assign(7, customer_record{});
        write_field(state->breaks.customer_table[1].name, "Old");
        wrong_versions.clear();
        test::write_bytes(folder + "Customers.dat", data_file(c.version, three));
        files->load_customers_file();
        EXPECT_EQ(wrong_versions.size(), c.accepted ? 0u : 1u) << c.version;
        // 4 + 3 x 40,524 bytes give the upper bound 23: customers 1 and 2 from the file, 3..23 empty.
        EXPECT_EQ(state->breaks.customer_table.size(), c.accepted ? 24u : 7u) << c.version;
        EXPECT_EQ(read_field(customer(1).name), c.accepted ? "Alpha" : "Old") << c.version;
    }

    // Cut short before its version, or not a file: a message, and the table stays.
    test::write_bytes(folder + "Sequences.dat", {0x41, 0x0C});
    // The mark at 00:10 and the size of 2 would both change if the loader cleared the table before
    // checking the file.
    state->breaks.sequence_table.assign(2, sequence_record{});
    state->breaks.sequence_table[1].time_of_day = 600;
    files->load_sequences_file();
    EXPECT_EQ(state->breaks.sequence_table.size(), 2u);
    EXPECT_EQ(break_at(1).time_of_day, 600);
    ASSERT_EQ(messages.size(), 1u);

    // Banners.dat is checked as they are: a version outside 8.43..8.81 is told and leaves the banners.
    test::RecordingPresenter presenter;
    // The banners' message is counted at the program-wide presenter and not at the fixture's
    // message port. The test thread is therefore noted as the UI thread before the presenter is
    // set.
    forget_ui_thread();
    note_ui_thread();
    set_message_presenter(&presenter);
    std::vector<playout_element> banners(kBannerEntries);
    write_field(banners[7].file_name, "banner.mp4");
    // Entry 900 lies in the second half of the table, so the halved file below cannot reach it and
    // any leftover from this load would be seen.
    write_field(banners[900].file_name, "late.mp4");
    test::write_bytes(folder + "Banners.dat", data_file(8.81f, banners));
    files->load_banners_file();
    EXPECT_EQ(read_field(state->spot.banner_table[7].file_name), "banner.mp4");
    write_field(banners[7].file_name, "other.mp4");
    test::write_bytes(folder + "Banners.dat", data_file(1.0f, banners));
    files->load_banners_file();
    EXPECT_EQ(read_field(state->spot.banner_table[7].file_name), "banner.mp4");
    // The one message belongs to the file with version 1.0; the accepted load before it showed
    // none.
    EXPECT_EQ(presenter.shown.size(), 1u);
    // A file cut in half fills its banners, and none of the earlier load stays behind them: the next
    // save writes the table whole, with the rest empty.
    std::vector<std::uint8_t> half = data_file(8.81f, banners);
    // Version, 500 whole records (0 to 499) and 100 bytes of the next: 4 + 500 x 972 + 100 =
    // 486,104 bytes.
    half.resize(4 + 500 * sizeof(playout_element) + 100);
    test::write_bytes(folder + "Banners.dat", half);
    files->load_banners_file();
    EXPECT_EQ(read_field(state->spot.banner_table[7].file_name), "other.mp4");
    EXPECT_EQ(read_field(state->spot.banner_table[900].file_name), "") << "the earlier load's banner is gone";
    EXPECT_TRUE(test::log_mentions("500 of 1001 records, the other 501 emptied; it ends inside a record: 100 bytes ignored"));
    ASSERT_TRUE(files->save_banners_file());
    const std::vector<std::uint8_t> saved = test::read_bytes(folder + "Banners.dat");
    // 4 + 1001 x 972 bytes: the full table, although the file loaded last held only 500 records.
    ASSERT_EQ(saved.size(), 972'976u);
    EXPECT_TRUE(std::all_of(saved.begin() + 4 + 500 * 972, saved.end(), [](std::uint8_t b) { return b == 0; }));
    // The presenter is a local object, so it must be unregistered before it goes out of scope; the
    // thread mark is cleared for the tests that follow.
    remove_message_presenter(&presenter);
    forget_ui_thread();
}

TEST_F(SpotDataFilesTest, EmptyTablesAreSavedAsEmptyFilesAndClearTheirFlags) {
    copy("clean/Customers.dat", "Customers.dat");
    copy("clean/Sequences.dat", "Sequences.dat");
    load_all();
    // The operator removes the last customer and the last break.
    for (customer_record& c : state->breaks.customer_table) write_field(c.name, "");
    for (sequence_record& s : state->breaks.sequence_table) s.time_of_day = 0;
    state->spot.customers_modified = state->spot.sequences_modified = kModified;

    ASSERT_TRUE(files->save_customers_file());
    ASSERT_TRUE(files->save_sequences_file());
    std::vector<std::uint8_t> customers = data_file(8.81f, std::vector<customer_record>(1));
    EXPECT_EQ(test::read_bytes(folder + "Customers.dat"), customers) << "version and the empty record 0";
    // Breaks have no reserved record, so an empty table leaves just the 4 bytes of the version.
    EXPECT_EQ(test::read_bytes(folder + "Sequences.dat"), data_file(8.81f, std::vector<sequence_record>{}));
    EXPECT_EQ(state->spot.customers_modified, 0);
    EXPECT_EQ(state->spot.sequences_modified, 0);
}

TEST_F(SpotDataFilesTest, AMediaFolderThatCannotBeReachedIsKeptAndNotSaved) {
    const std::string reachable = test::make_short_folder("spots");
    std::vector<customer_record> table(2);
    write_field(table[1].name, "Alpha");
    table[1].slots[0].kind = element_kind::random_file;
    table[1].slots[0].object_id = 5;
    for (int k = 1; k <= 2; ++k) {
        playout_element& e = table[1].slots[k];
        e.kind = element_kind::media_file;
        e.object_id = 5 + k;
        // The ids 5, 6 and 7 and this mask need no repair, so the modified flag checked below can
        // come only from the folders.
        e.validity_rule.hour_mask = 0x7FFFFFFF;
        write_field(e.file_name, "gone.mp3");
    }
    write_field(table[1].slots[1].second_text, "Q:\\Unplugged\\Spots\\");  // a drive that is not there
    test::write_bytes(folder + "Customers.dat", data_file(8.81f, table));

    files->load_customers_file();
    EXPECT_EQ(read_field(customer(1).slots[1].second_text), "Q:\\Unplugged\\Spots\\");
    // The flag must stay clear here: a save would otherwise be due just because a drive was
    // unplugged for a while.
    EXPECT_EQ(state->spot.customers_modified, 0);
    EXPECT_TRUE(test::log_mentions("cannot be reached, its folder is kept"));

    // A folder that is there but no longer holds the file loses it, and the change is saved.
    write_field(table[1].slots[2].second_text, reachable);
    test::write_bytes(folder + "Customers.dat", data_file(8.81f, table));
    files->load_customers_file();
    EXPECT_EQ(read_field(customer(1).slots[2].second_text), "");
    EXPECT_EQ(state->spot.customers_modified, kModified);
    fs::remove_all(reachable);
}

TEST_F(SpotDataFilesTest, AFailedSaveKeepsTheOldFileAndTheFlag) {
    copy("clean/Customers.dat", "Customers.dat");
    copy("clean/Sequences.dat", "Sequences.dat");
    load_all();
    // The breaks file's place is taken by a folder, which no rename can replace.
    fs::remove(folder + "Sequences.dat");
    // The inner folder keeps the obstacle from being empty, and the check below shows that the
    // failed save did not remove it.
    fs::create_directories(folder + "Sequences.dat/kept");
    state->spot.sequences_modified = kModified;
    EXPECT_FALSE(files->save_sequences_file());
    // The flag stays up, so the breaks still count as unsaved after the failure.
    EXPECT_EQ(state->spot.sequences_modified, kModified);
    EXPECT_TRUE(fs::is_directory(folder + "Sequences.dat/kept"));
    ASSERT_EQ(messages.size(), 1u);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "no temporary file stays";
}

TEST_F(SpotDataFilesTest, ClosingTheGapsLeavesTheSelectionAlone) {
    copy("damaged/Sequences.dat", "Sequences.dat");
    files->load_sequences_file();
    // The three values differ from each other and the break index is not a valid one, so a save
    // that moved the selection along with the records or items, or tidied it up, would be noticed.
    state->spot.current_customer = 5;
    state->spot.current_break = -1;
    state->spot.current_slot = 7;
    ASSERT_TRUE(files->save_sequences_file());
    EXPECT_EQ(state->spot.current_customer, 5);
    EXPECT_EQ(state->spot.current_break, -1);
    EXPECT_EQ(state->spot.current_slot, 7);
}

TEST_F(SpotDataFilesTest, IdenticalItemsAreMeasuredOnceAndTheLaterOnesTakeTheLength) {
    std::map<std::string, int> measured;
    // Only calls with option value 13 count as measuring here. Other calls return 0 and leave the
    // element as it was, so a length of 42 can come only from a measurement or from a copy of one.
    media.open = [&](playout_element& e, std::uint32_t options, bool) {
        if (options != 13) return 0;
        ++measured[read_field(e.file_name)];
        e.duration = 42.0f;
        e.cue_points.end = 42.0f;
        return 1;
    };
    std::vector<sequence_record> breaks(3);
    for (std::size_t j = 0; j < breaks.size(); ++j) {
        // The + 1 keeps the first break off time 0, which would mark it as free.
        breaks[j].time_of_day = static_cast<std::int32_t>(3600 * (j + 1));
        for (int k = 1; k <= 2; ++k) {
            breaks[j].slots[k].kind = element_kind::media_file;
            breaks[j].slots[k].element_properties.volume = 1.0f;
            write_field(breaks[j].slots[k].file_name,
                        k == 1 ? "same.mp3" : "own" + std::to_string(j) + ".mp3");
        }
    }
    breaks[0].slots[3] = breaks[0].slots[1];  // the same item twice in one break: each is measured
    test::write_bytes(folder + "Sequences.dat", data_file(8.81f, breaks));
    files->load_sequences_file();
    // Four items carry this name: two in break 0, one each in breaks 1 and 2. The two in break 0
    // are measured; the later breaks take over the result.
    EXPECT_EQ(measured["same.mp3"], 2);
    EXPECT_EQ(measured["own2.mp3"], 1);
    // This item was not opened for measuring itself, so both the duration and the cue end must
    // have been copied from the earlier break.
    EXPECT_EQ(break_at(2).slots[1].duration, 42.0f);
    EXPECT_EQ(break_at(2).slots[1].cue_points.end, 42.0f);
}

TEST_F(SpotDataFilesTest, LinksIdsFreeRecordsAndGenres) {
    copy("clean/Customers.dat", "Customers.dat");
    copy("clean/Sequences.dat", "Sequences.dat");
    load_all();

    // A customer item in other letter case is linked and takes the customer's spot duration.
    sequence_record& noon = state->breaks.sequence_table[1];
    write_field(noon.slots[3].file_name, "BETA FOODS");
    write_field(noon.slots[3].title, "beta foods");
    noon.slots[3].kind = element_kind::random_file;
    // The name is matched without regard to case, and the title is then rewritten in the
    // customer's own spelling.
    files->check_customer_links();
    EXPECT_EQ(noon.slots[3].customer_index, 2);
    EXPECT_EQ(read_field(noon.slots[3].title), "Beta Foods");
    EXPECT_EQ(noon.slots[3].duration, 15.0f);
    EXPECT_EQ(noon.slots[3].cue_points.original_length, 15.0f);

    // New ids avoid every id a customer element carries.
    std::vector<std::int32_t> draws = {1001, 2002, 3001, 77};
    // A second object over the same tables, with its own source of ids in place of the default
    // one. It gets no media or length port, which this call does not need.
    SpotDataFiles drawing(SpotDataView::of(*state), SpotDataPorts{.messages = messages_port}, [&] {
        const std::int32_t id = draws.front();
        draws.erase(draws.begin());
        return id;
    });
    EXPECT_EQ(drawing.new_object_id(), 77);
    EXPECT_FALSE(files->id_oggetto_duplicato(1, 1));
    // Copying the whole element brings its id along, so customer 1's element now has a twin in
    // customer 3.
    state->breaks.customer_table[3].slots[5] = customer(1).slots[1];
    EXPECT_TRUE(files->id_oggetto_duplicato(1, 1));

    // Free records: the first empty one, or 21 new ones.
    EXPECT_EQ(files->free_customer_slot(), 4);
    for (std::size_t c = 4; c < state->breaks.customer_table.size(); ++c)
        write_field(state->breaks.customer_table[c].name, "x");
    // Records 4 to 24 are now taken, so the table of 25 grows by 21 to 46 and the first new index
    // is returned.
    EXPECT_EQ(files->free_customer_slot(), 25);
    EXPECT_EQ(state->breaks.customer_table.size(), 46u);
    // With breaks at 0 to 2, index 3 is the first one at time 0.
    EXPECT_EQ(files->free_sequence_slot(), 3);

    std::string genre = "unchanged";
    EXPECT_EQ(files->customer_genre_by_name(genre, "gamma bank"), "Finance");
    // Set again so that the second check does not depend on what the first call did to the string.
    // An unknown name gives back the text passed in.
    genre = "unchanged";
    EXPECT_EQ(files->customer_genre_by_name(genre, "Nobody"), "unchanged");
}

TEST_F(SpotDataFilesTest, TheLinerSetsAreReadAndTheirMediaMeasured) {
    // Fewer sets than the table holds, so the sets from 3 on are out of the file's reach.
    std::vector<liner_set> sets(3);
    write_field(sets[1].name, "Morning liners");
    sets[1].elements[1].kind = element_kind::media_file;
    write_field(sets[1].elements[1].file_name, "liner.mp3");
    write_field(sets[1].elements[1].second_text, "C:\\Liners\\");
    sets[1].elements[2].kind = element_kind::media_file;
    write_field(sets[1].elements[2].file_name, "liner%dd%.mp3");
    std::vector<std::string> opened;
    media.open = [&](playout_element& e, std::uint32_t options, bool) {
        opened.push_back(read_field(e.file_name) + " " + std::to_string(options));
        return 1;
    };
    int real_lengths = 0;
    // Counts the calls only; one is expected for the single element whose media was opened.
    lengths.set = [&](playout_element&, playout_element&, const playout_element&, bool, bool) { ++real_lengths; };
    // Stands for what an earlier load left behind; set 5 is beyond the three sets in the file.
    write_field(state->breaks.liner_sets[5].name, "from an earlier package");
    test::write_bytes(app() + "Download/VornaLiners.cfg", data_file(2.0f, sets));
    files->aggiornavirgola(SpotDataFiles::liners_file());
    EXPECT_EQ(read_field(state->breaks.liner_sets[1].name), "") << "a version outside 8.43..8.81 is refused";
    EXPECT_TRUE(opened.empty());
    test::write_bytes(app() + "Download/VornaLiners.cfg", data_file(8.81f, sets));
    files->aggiornavirgola(SpotDataFiles::liners_file());
    EXPECT_EQ(read_field(state->breaks.liner_sets[1].name), "Morning liners");
    // Set 6 was never touched by the test, so it serves as the model of a start value without
    // naming that value here.
    EXPECT_EQ(read_field(state->breaks.liner_sets[5].name), read_field(state->breaks.liner_sets[6].name))
        << "sets the short file does not reach take their start values";
    EXPECT_NE(read_field(state->breaks.liner_sets[5].name), "from an earlier package");
    // The stored folder is dropped on loading, as it is for the media items of the breaks.
    EXPECT_EQ(read_field(state->breaks.liner_sets[1].elements[1].second_text), "");
    EXPECT_EQ(opened, std::vector<std::string>{"liner.mp3 3"}) << "a name with a placeholder is not opened";
    EXPECT_EQ(real_lengths, 1);
}

}  // namespace
}  // namespace vorna
