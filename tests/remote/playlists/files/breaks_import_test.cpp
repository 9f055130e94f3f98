// The import of customers, commercial breaks and liner sets, and the lookups on breaks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files_fixture.h"
#include "platform/core/app_folder.h"
#include "platform/core/messages.h"
#include "platform/records/byte_io.h"
#include "platform/text/fixed_field.h"

using namespace vorna;

namespace {

// Keeps just the numbers of the posted messages, in posting order. A test that installs a local
// sink has to take it out again before the sink goes out of scope, or a later message would reach
// a dead object.
class RecordingSink : public MessageSink {
public:
    void post(AppMessage message) override { numbers.push_back(message.number); }
    std::vector<std::uint32_t> numbers;
};

using test::data_file;

// A file of that length whose records are all zero, without taking the disk space.
void sparse_file(const std::string& path, float version, std::uintmax_t length) {
    // With an empty record list the file at first holds only the version; growing it then adds
    // zero bytes that read as blank records. As no record is written, the helper serves for the
    // breaks file too. The length must include the 4 bytes of the version.
    test::write_bytes(path, data_file<customer_record>(version, {}));
    std::filesystem::resize_file(path, length);
}

class BreaksImportTest : public test::FilesFixture {
protected:
    void SetUp() override {
        FilesFixture::SetUp();
        sequences_folder = app() + "Download/Sequences/";
        write_field(state->config.studio_settings->studio_data_folder,
                    "\\Studio\\");  // under the program folder
    }
    void copy_fixture(const std::string& name) {
        std::filesystem::create_directories(sequences_folder);
        std::filesystem::copy_file(std::string(VORNA_FIXTURES_DIR) + "/playlists/files/Sequences.dat",
                                   sequences_folder + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string customers_path() { return app() + "Studio/Sequences/Customers.dat"; }
    std::string sequences_folder;
};

// Times of day are in seconds, so 39600 is 11:00 and 3600 is 01:00. The search returns an index
// into the break table, counted from 0, or -1 when no break is found at that time.
TEST_F(BreaksImportTest, SequencesFileGivesTheBreakAtATimeAndItsDuration) {
    copy_fixture("Sequences.dat");
    state->media.agenda_table[7].entry_kind = 13;
    write_field(state->breaks.liner_sets[2].name, "Liners B");
    breaks->load_customers_and_sequences();

    // Three breaks and two free records behind them.
    ASSERT_EQ(state->breaks.sequence_table.size(), 5u);
    EXPECT_EQ(breaks->SequenzaTrovaDaOrario(39600, false), 0);
    EXPECT_EQ(breaks->sequence_duration(0, today_day), 3600.0f);  // 300 + 300 + the wait from 11:10 to 12:00
    // The two 300-second items end at 11:10, and the 50 minutes left until 12:00 are held as the
    // duration of slot 3: 300 + 300 + 3000 = 3600.
    EXPECT_EQ(state->breaks.sequence_table[0].slots[3].duration, 3000.0f);
    EXPECT_EQ(breaks->SequenzaTrovaDaOrario(0, false), -1);

    // Sanitised: the time of day within the day, lengths out of range 0, folders and void items gone.
    EXPECT_EQ(breaks->SequenzaTrovaDaOrario(3600, false), 1);
    const sequence_record& night = state->breaks.sequence_table[1];
    EXPECT_EQ(night.expected_duration, 0.0f);
    EXPECT_EQ(night.maximum_duration, 0.0f);
    EXPECT_EQ(night.slots[1].duration, 0.0f);
    const sequence_record& morning = state->breaks.sequence_table[0];
    EXPECT_EQ(read_field(morning.slots[1].second_text), "");
    EXPECT_EQ(morning.slots[2].element_properties.volume, 1.0f);
    const sequence_record& evening = state->breaks.sequence_table[2];
    EXPECT_EQ(read_field(evening.slots[1].file_name), "spot3.mp3");
    EXPECT_EQ(evening.slots[2].kind, element_kind::empty);

    const std::string log_text = log();
    EXPECT_NE(log_text.find("Allocate array maxfascia: 3"), std::string::npos);
    EXPECT_NE(log_text.find("11:00:00 - Morning break - Jingle A - Liner=Liners B - Forced - "),
              std::string::npos);
    EXPECT_NE(log_text.find("\r\n" + std::string(22, ' ') + "1 spot1.mp3 - "), std::string::npos);
    EXPECT_EQ(breaks->last_expanded_sequence, -1);

    // Cleared so that the comparison sees only the message of this search. Passing true makes a
    // failed search report itself, with the time written out: 1234 seconds is 20 x 60 + 34, hence
    // 00:20:34.
    messages.clear();
    EXPECT_EQ(breaks->SequenzaTrovaDaOrario(1234, true), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"Commercial break|No break at 00:20:34"});
}

// With no file to read, the load logs the failure and leaves the table alone, which the marker
// time 99 shows. Once both files are there the dated one wins: its only break is at 7200, so
// finding that time and missing the 39600 of the fixture tells which file was read.
TEST_F(BreaksImportTest, TodaysCopyIsPreferredAndAMissingFileChangesNothing) {
    state->breaks.sequence_table.assign(1, sequence_record{});
    state->breaks.sequence_table[0].time_of_day = 99;
    breaks->load_customers_and_sequences();
    EXPECT_EQ(state->breaks.sequence_table[0].time_of_day, 99);
    EXPECT_NE(log().find("Cannot import the commercials: "), std::string::npos);

    copy_fixture("Sequences.dat");
    std::vector<sequence_record> dated(1);
    dated[0].time_of_day = 7200;
    test::write_bytes(sequences_folder + "14052026.dat", data_file(8.81f, dated));
    EXPECT_EQ(breaks->sequences_file_path(), sequences_folder + "14052026.dat");
    breaks->load_customers_and_sequences();
    EXPECT_EQ(breaks->SequenzaTrovaDaOrario(7200, false), 0);
    EXPECT_EQ(breaks->SequenzaTrovaDaOrario(39600, false), -1);
}

// Customer files of versions 8.43 and 8.81 are read, while 8.42 and 8.82 are refused and the old
// table stays. The table gets one entry more than the three records of the small file, but is held
// to 5001 entries, numbers 0 to 5000, for the two large ones.
TEST_F(BreaksImportTest, VersionsCountsAndCutRecordsAreHandledBeforeATableIsReplaced) {
    copy_fixture("Sequences.dat");
    std::vector<customer_record> three(3);
    write_field(three[1].name, "Alpha");
    write_field(three[2].name, "Beta");
    struct Case {
        const char* what;
        std::function<void()> write;
        std::size_t customers;  // table size after the load (the old one has 7 entries)
        const char* log_text;
    };
    const std::vector<Case> cases = {
        {"three customers", [&] { test::write_bytes(customers_path(), data_file(8.43f, three)); }, 4,
         "Allocate array maxcliente: 3"},
        {"version 8.42", [&] { test::write_bytes(customers_path(), data_file(8.42f, three)); }, 7, nullptr},
        {"version 8.82", [&] { test::write_bytes(customers_path(), data_file(8.82f, three)); }, 7, nullptr},
        {"5001 customers, entries 0 to 5000",
         [&] { sparse_file(customers_path(), 8.81f, 4 + 5001ull * sizeof(customer_record)); }, 5001,
         "Allocate array maxcliente: 5000"},
        {"5003 customers, the last two left out",
         [&] {
             sparse_file(customers_path(), 8.81f, 4 + 5003ull * sizeof(customer_record));
             customer_record named{};
             const std::pair<std::size_t, const char*> names[] = {
                 {1, "First"}, {5000, "Last kept"}, {5001, "Left out"}};
             for (const auto& [entry, name] : names) {
                 write_field(named.name, name);
                 // Opened for reading and writing together, since std::ios::out alone would
                 // truncate the file and lose its length. The stream closes at the end of each
                 // round, so the names are written out before the load.
                 std::fstream f(customers_path(), std::ios::in | std::ios::out | std::ios::binary);
                 f.seekp(static_cast<std::streamoff>(4 + entry * sizeof(customer_record)));
                 f.write(reinterpret_cast<const char*>(&named), sizeof named);
             }
         },
         5001, "holds 5003 records: only the first 5001 are read, 2 left out"},
        {"cut last record",
         [&] {
             // Cutting 100 bytes leaves two whole records and one of 40424 bytes, which the log
             // reports as ignored. The table still gets 4 entries, as from the uncut file. The cut
             // is made on a separate byte buffer, so the shared records stay intact.
             auto bytes = data_file(8.81f, three);
             bytes.resize(bytes.size() - 100);
             test::write_bytes(customers_path(), bytes);
         },
         4, "ends inside a record: 40424 bytes ignored"},
    };
    for (const Case& c : cases) {
        wrong_versions.clear();
        // None of the accepted files produces a table of seven entries, so a size of 7 after the
        // load means that the table was not replaced. The last check of the loop relies on this to
        // expect exactly one version complaint.
        state->breaks.customer_table.assign(7, customer_record{});
        c.write();
        breaks->load_customers_and_sequences();
        EXPECT_EQ(state->breaks.customer_table.size(), c.customers) << c.what;
        if (c.customers == 4) {
            EXPECT_EQ(read_field(state->breaks.customer_table[1].name), "Alpha") << c.what;
        }
        if (std::string_view(c.what).starts_with("5003")) {
            EXPECT_EQ(read_field(state->breaks.customer_table[1].name), "First");
            EXPECT_EQ(read_field(state->breaks.customer_table[5000].name), "Last kept");
        }
        if (c.log_text) {
            EXPECT_NE(log().find(c.log_text), std::string::npos) << c.what;
        }
        EXPECT_EQ(wrong_versions.size(), c.customers == 7 ? 1u : 0u) << c.what;
    }

    // Breaks: a refused version keeps the table; a count above 5000 reads 5000 + 2 records at most.
    std::vector<sequence_record> one(1);
    one[0].time_of_day = 600;
    test::write_bytes(sequences_folder + "Sequences.dat", data_file(8.42f, one));
    const std::size_t before = state->breaks.sequence_table.size();
    breaks->load_customers_and_sequences();
    EXPECT_EQ(state->breaks.sequence_table.size(), before);
    EXPECT_EQ(breaks->SequenzaTrovaDaOrario(39600, false), 0);

    // The break table has room for two free records behind the breaks, so its limit is 5000 + 2 =
    // 5002 entries and the other 998 of the 6000 records stay unread.
    sparse_file(sequences_folder + "Sequences.dat", 8.81f, 4 + 6000ull * sizeof(sequence_record));
    breaks->load_customers_and_sequences();
    EXPECT_EQ(state->breaks.sequence_table.size(), 5002u);
    EXPECT_NE(log().find("holds 6000 records: only 5002 are read"), std::string::npos);
}

TEST_F(BreaksImportTest, EventAndLinerElementsOfABreak) {
    RecordingSink sink;
    set_message_sink(&sink);
    sequence_record& s = add_break(39600, "Morning break", "Jingle A", {300.0f});
    const std::int32_t index = static_cast<std::int32_t>(state->breaks.sequence_table.size()) - 1;
    s.expected_duration = 330.0f;
    // Slot 0 carries values for the break as a whole: its colour goes to the event and its
    // validity rule to the inserted liner. The event's length comes from the expected 330 seconds,
    // not from the 300 of the item.
    s.slots[0].colour = 0x336699;
    s.slots[0].validity_rule.first_day = 46000;
    // The break's own input bits are 0x2 and those of the liner set's first element 0x5. The event
    // takes 0x5 while the set number is valid and falls back to 0x2 when it is not.
    s.slots[1].element_properties.input_bits = 0x2;
    s.forcing_bits = 0x1;
    s.liner_set = 2;
    liner_set& set = state->breaks.liner_sets[2];
    set.elements[1] = element(element_kind::media_file, "liner1.mp3");
    set.elements[1].element_properties.input_bits = 0x5;
    set.elements[3] = element(element_kind::media_file, "%hour%.mp3");
    set.elements[3].item_flags = 0x4;
    placeholders.expand = [](std::string_view text, double) {
        return std::string(text) == "%hour%.mp3" ? std::string("h12.mp3") : std::string(text);
    };

    playout_element event = element(element_kind::empty, "Commercial break");
    breaks->make_sequence_object(event, index);
    EXPECT_EQ(event.kind, element_kind::event);
    EXPECT_EQ(event.sub_type, event_code::commercial_break);
    EXPECT_EQ(event.break_time, 39600);
    EXPECT_EQ(event.break_index, index);
    EXPECT_EQ(event.duration, 330.0f);
    EXPECT_EQ(event.cue_points.end, 330.0f);
    EXPECT_EQ(event.colour, 0x336699);
    EXPECT_EQ(event.item_flags, item_flag::from_break);
    EXPECT_EQ(event.element_properties.input_bits, 0x5);
    EXPECT_EQ(state->breaks.sequence_working[static_cast<std::size_t>(index)], 39600);
    s.liner_set = 200;  // outside the table: counts as no set
    breaks->make_sequence_object(event, index);
    EXPECT_EQ(event.element_properties.input_bits, 0x2);
    // Each of the two make_sequence_object calls posts one message. The sink is removed before the
    // liner calls, so the list compared below covers the event calls alone.
    set_message_sink(nullptr);
    EXPECT_EQ(sink.numbers, (std::vector<std::uint32_t>{kWmAppSequenceUsed, kWmAppSequenceUsed}));

    s.liner_set = 2;
    playout_element liner = element(element_kind::empty);
    liner.item_flags = 0x1000;
    // Element 3 of set 2 fills the caller's element. Its placeholder name is expanded before the
    // file is opened, the caller's flag 0x1000 survives, and the 0x4 of the set's element is not
    // taken over. The log texts come from the break: its name as title, its second text as
    // comment.
    breaks->inserisci_virgola(index, 3, liner);
    EXPECT_EQ(read_field(liner.file_name), "h12.mp3");
    EXPECT_EQ(opened, std::vector<std::string>{"h12.mp3:0"});
    EXPECT_EQ(liner.item_flags, 0x1000u | 0x80u | 0x200u | 0x80000000u);
    EXPECT_EQ(read_field(liner.element_properties.log_title), "Morning break");
    EXPECT_EQ(read_field(liner.element_properties.log_comment), "Jingle A");
    EXPECT_EQ(liner.break_index, index);
    EXPECT_EQ(liner.break_time, 39600);
    EXPECT_EQ(liner.validity_rule.first_day, 46000);

    // Element 4 of the set was never filled, and index + 1 lies behind the last entry of the break
    // table. Both calls must leave the element as it was, byte for byte.
    const playout_element kept = liner;
    breaks->inserisci_virgola(index, 4, liner);
    breaks->inserisci_virgola(index + 1, 1, liner);
    EXPECT_EQ(std::memcmp(&kept, &liner, sizeof liner), 0);
}

TEST_F(BreaksImportTest, LinerSetsReloadOverWhatTheFileHolds) {
    for (int i = 0; i < kLinerSets; ++i)
        write_field(state->breaks.liner_sets[static_cast<std::size_t>(i)].name, "old");
    // The file holds entries 0 and 1. Loading drops the folder text and flag 0x4000 of its
    // elements, while flag 0x1 stays.
    std::vector<liner_set> sets(2);
    write_field(sets[1].name, "Morning liners");
    sets[1].elements[1] = element(element_kind::media_file, "l1.mp3", "C:\\Liners\\");
    sets[1].elements[1].item_flags = 0x4000 | 0x1;
    const std::string path = app() + "Download/VornaLiners.cfg";
    test::write_bytes(path, data_file(8.81f, sets));
    breaks->aggiornavirgola(path);
    EXPECT_EQ(read_field(state->breaks.liner_sets[1].name), "Morning liners");
    EXPECT_EQ(read_field(state->breaks.liner_sets[1].elements[1].second_text), "");
    EXPECT_EQ(state->breaks.liner_sets[1].elements[1].item_flags, 0x1u);
    // The sets after the file's take their start values: nothing of the earlier load stays.
    state->config.texts.set(142, "Liner set ");
    // Set 2 is the first one behind the file's two. The load is repeated because text 142, which
    // supplies the start name, was set only after the first one. Of the 21 sets 21 - 2 = 19 are
    // emptied, as the log line says.
    write_field(state->breaks.liner_sets[2].name, "old");
    write_field(state->breaks.liner_sets[2].elements[1].file_name, "old.mp3");
    breaks->aggiornavirgola(path);
    EXPECT_EQ(read_field(state->breaks.liner_sets[2].name), "Liner set");
    EXPECT_EQ(read_field(state->breaks.liner_sets[2].elements[1].file_name), "");
    EXPECT_NE(log().find(path + " - 2 of 21 records, the other 19 emptied"), std::string::npos) << log();
    // A file of another version leaves the sets as they were.
    test::write_bytes(path, data_file(2.0f, sets));
    write_field(state->breaks.liner_sets[1].name, "kept");
    breaks->aggiornavirgola(path);
    EXPECT_EQ(read_field(state->breaks.liner_sets[1].name), "kept");
}

}  // namespace
