// The start values of the main program's tables, observed on the record images that the settings
// files, element lists and devices file hold.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/main/remote_state.h"
#include "remote/records/element_ops.h"
#include "remote/records/record_bytes.h"

using namespace vorna;

namespace {

// Checks what init_defaults leaves in a RemoteState by comparing whole record images, or bytes at
// known offsets, with images built by hand. hex turns spaced byte pairs into such an image and
// record_bytes gives the real one. The Defaults fixture sets texts and clock before it runs
// init_defaults, because names and dates in the start values come from them. The tests after the
// fixture's own use a bare state for the hooks, a second run and the archive and URL tables.
std::string hex(const std::string& text) {
    std::istringstream in(text);
    std::string out, byte;
    while (in >> byte) out.push_back(static_cast<char>(std::stoi(byte, nullptr, 16)));
    return out;
}

class Defaults : public ::testing::Test {
protected:
    void SetUp() override {
        state_ = std::make_unique<RemoteState>();
        // The tests expect "Liner set" and "Jingles" without the blanks given here, so both texts
        // have to be trimmed on the way into the records.
        state_->config.texts.set(142, " Liner set ");
        state_->config.texts.set(500, "None");
        state_->config.texts.set(263, " Jingles ");
        state_->config.texts.set(929, "Default");
        init_defaults(*state_);
    }
    // clock_ stands before use_clock_, so it exists when the scope takes it over and outlives that
    // scope. Both are built before SetUp runs, so init_defaults sees 31 January 2026 as today.
    ManualClock clock_{ole_from_civil(2026, 1, 31, 9, 0, 0)};
    ScopedClock use_clock_{clock_};
    std::unique_ptr<RemoteState> state_;
};

}  // namespace

TEST_F(Defaults, SettingsRecordBeforeAnySettingsFile) {
    // Starts as 19936 zero bytes, so a byte not named below must be zero. Each replace puts in as
    // many bytes as it takes out; a different length would shift the offsets after it.
    std::string expected(19936, '\0');
    expected[633] = 1;  // pre-listen autoplay
    expected.replace(41, 3, "320");
    expected.replace(420, 4, hex("02 00 00 00"));
    expected.replace(428, 64, std::string(64, '\x01'));
    // +494, the audio editor: none (the launcher takes the one on the path).
    expected.replace(1060, 4, hex("3C 32 3C 00"));  // RGB(60, 50, 60)
    // Entry 0 has its own colour above, so the loop begins at 1. With four bytes an entry, entry
    // 255 starts at 1060 + 4 * 255 = 2080.
    for (int i = 1; i < 256; ++i)
        expected.replace(1060 + 4 * static_cast<std::size_t>(i), 4, hex("11 3C 4D 00"));
    expected.replace(19888, 4, hex("0A 00 00 00"));  // 10 seconds
    // Low byte first: BE 06 00 00 is 0x06BE, that is 6 * 256 + 190 = 1726.
    expected.replace(19908, 4, hex("BE 06 00 00"));  // lookup field mask 1726
    EXPECT_EQ(record_bytes(*state_->config.settings), expected);
    EXPECT_EQ(state_->config.studio_settings->list_option_word, (1u << 9) | (1u << 10));
}

TEST_F(Defaults, ElementListsStartFromTheEmptyElement) {
    playout_element blank{};
    // init_object itself makes the reference image. The loops show that the lists agree with it;
    // the values checked at the end of the test pin what it sets.
    init_object(blank);
    const std::string empty = record_bytes(blank);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(record_bytes(state_->lists.element_template[i]), empty) << i;
    for (std::size_t i = 0; i < kListSlots; ++i) {
        ASSERT_EQ(record_bytes(state_->lists.edit_list[i]), empty) << i;
        ASSERT_EQ(record_bytes(state_->lists.object_clipboard[i]), empty) << i;
        // The player and live lists start as 972 zero bytes, not as the empty element.
        ASSERT_EQ(record_bytes(state_->lists.player_list[i]), std::string(972, '\0')) << i;
        ASSERT_EQ(record_bytes(state_->lists.live_list[i]), std::string(972, '\0')) << i;
    }
    // A new element plays at full volume to its End cue, every hour, weekday and month from today.
    const playout_element& t = state_->lists.element_template[0];
    EXPECT_EQ(t.validity_rule.first_day, ole_day_from_civil(2026, 1, 31));
    EXPECT_EQ(t.validity_rule.last_day, 0);
    EXPECT_EQ(t.element_properties.stop_mode, 5);
    EXPECT_EQ(t.element_properties.volume, 1.0f);
}

TEST_F(Defaults, LinersCustomersBreaksAndCategories) {
    const std::string empty = record_bytes(state_->lists.element_template[0]);
    for (std::size_t i = 0; i < state_->breaks.liner_sets.size(); ++i) {
        const liner_set& set = state_->breaks.liner_sets[i];
        EXPECT_EQ(read_field(set.name), i == 1 ? "None" : "Liner set") << i;
        // Reads nine raw bytes, past the end of the shorter text: "None" has to be followed by
        // five zero bytes, so nothing of a longer name may remain there.
        EXPECT_EQ(std::string(set.name, 9), i == 1 ? std::string("None\0\0\0\0\0", 9) : "Liner set");
        for (const playout_element& e : set.elements) EXPECT_EQ(record_bytes(e), empty);
    }
    const std::string customer = record_bytes(*state_->breaks.customer_work);
    EXPECT_EQ(customer.substr(0, 672), std::string(672, '\0'));
    // The image is a 672-byte head and then elements of 972 bytes, so slot n starts at 672 + n *
    // 972; slot 1 is at 1644.
    for (std::size_t n = 0; n < 40; ++n) EXPECT_EQ(customer.substr(672 + n * 972, 972), empty) << n;
    EXPECT_EQ(customer.substr(672 + 40 * 972), std::string(972, '\0'));  // slot 40 is never used
    const std::string sequence = record_bytes(*state_->breaks.sequence_work);
    EXPECT_EQ(sequence.substr(0, 28), std::string(28, '\0'));
    for (std::size_t n = 0; n < 40; ++n) EXPECT_EQ(sequence.substr(28 + n * 972, 972), empty) << n;
    EXPECT_EQ(state_->breaks.customer_table.size(), 1u);
    EXPECT_EQ(state_->breaks.sequence_table.size(), 1u);
    EXPECT_EQ(record_bytes(state_->random.random_table[5000]), std::string(1208, '\0'));
}

TEST_F(Defaults, CardDefaultsInTheDevicesFileImage) {
    struct Case {
        std::size_t card, offset;
        std::string bytes;
    };
    // Neighbouring cards show where a default stops: card 13 has 00 20 00 00 at 788 and card 12
    // zeros, and cards 41 and 40 differ in the same way at 868. Card 25 takes its name from text
    // 263, with the closing zero.
    const Case cases[] = {
        {0, 784, hex("00 00 80 3F")},
        {46, 784, hex("00 00 80 3F")},
        {13, 788, hex("00 20 00 00")},
        {13, 874, hex("01 01")},
        {12, 788, hex("00 00 00 00")},
        {17, 868, hex("08")},
        {18, 868, hex("08")},
        {32, 868, hex("08")},
        {41, 868, hex("08")},
        {40, 868, hex("00")},
        {19, 869, hex("03")},
        {25, 801, std::string("Jingles\0", 8)},
        {25, 869, hex("01")},
        {25, 904, hex("00 00 70 41")},
        {34, 865, hex("01 01 28 00 00")},
        {37, 865, hex("10 4E 21 00 00")},
        {11, 0, hex("00 00 00 00")},
    };
    for (const Case& c : cases) {
        const std::string card = record_bytes(state_->audio.vornacard[c.card]);
        EXPECT_EQ(card.substr(c.offset, c.bytes.size()), c.bytes) << "card " << c.card << " +" << c.offset;
    }
}

TEST_F(Defaults, ShortcutsAndListColumns) {
    for (std::size_t i = 0; i < state_->config.shortcut_table.size(); ++i) {
        std::uint8_t key = 0;
        if (i == 0) key = 32;
        if (i >= 1 && i <= 5) key = static_cast<std::uint8_t>(111 + i);      // F1..F5
        // Entry 201 gives 97 and entry 209 gives 105. The pad's 0 has the lower code 96 but comes
        // after them, at entry 210.
        if (i >= 201 && i <= 209) key = static_cast<std::uint8_t>(i - 104);  // number pad 1..9
        if (i == 210) key = 96;
        EXPECT_EQ(state_->config.shortcut_table[i].key_code, key) << i;
        EXPECT_EQ(record_bytes(state_->config.shortcut_table[i]).substr(1), std::string(11, '\0')) << i;
    }
    const std::int32_t widths[8] = {0, 2025, 750, 7605, 1000, 1000, 1000, 750};
    for (std::size_t list = 0; list <= 3; ++list) {
        for (std::size_t c = 0; c <= 8; ++c) {
            // The test of c comes before widths[c], since widths has eight entries and the loop
            // goes on to column 8. That column, and the whole of list 3, must be zero.
            const std::int32_t want = list <= 2 && c <= 7 ? widths[c] : 0;
            EXPECT_EQ(state_->config.list_column_widths[SettingsState::column_width_index(list, c)], want)
                << list << "," << c;
        }
    }
}

TEST_F(Defaults, SlotsPresetsAndSmallValues) {
    for (std::size_t i = 0; i < state_->link.connection_slots.size(); ++i) {
        std::string expected(4944, '\0');
        expected.replace(0, 4, hex("FF FF FF FF"));
        expected.replace(4264, 4, hex("FF FF FF FF"));
        EXPECT_EQ(record_bytes(state_->link.connection_slots[i]), expected) << i;
    }
    EXPECT_EQ(state_->lists.transition_style_names[0], "Default");
    EXPECT_EQ(state_->lists.transition_style_names[1], "Soft");
    EXPECT_EQ(state_->lists.transition_style_names[2], "Standard");
    EXPECT_EQ(state_->lists.transition_style_names[3], "Hard");
    EXPECT_FLOAT_EQ(state_->prelisten.prelisten_step, 0.01f);
    EXPECT_GT(state_->program.system_information.processor_count, 0u);
    EXPECT_EQ(state_->audio.level_meter_buffer.size(), 1'536'000u);
    // Without a hook the presets are the audio engine's own.
    EXPECT_EQ(read_field(state_->audio.encoder_preset_table[23].name), "MP3");
    EXPECT_EQ(record_bytes(state_->audio.encoder_preset_table[12]), std::string(72, '\0')) << "an empty row";
}

TEST(DefaultsHooks, EncoderPresetsAndSystemInformationComeFromTheirHooks) {
    auto state = std::make_unique<RemoteState>();
    StartupHooks hooks;
    hooks.fill_encoder_preset = [](encoder_preset& row, int number) {
        write_field(row.name, "P" + std::to_string(number));
        row.bitrate = number;
    };
    hooks.read_system_information = [](RemoteState& s) { s.program.system_information.processor_count = 64; };
    init_defaults(*state, hooks);
    EXPECT_EQ(read_field(state->audio.encoder_preset_table[0].name), "P0");
    EXPECT_EQ(state->audio.encoder_preset_table[67].bitrate, 67);
    // The hook gets the row's index as its number, as rows 0 and 67 show. Row 68 stays zero, so
    // the hook must not fill it.
    EXPECT_EQ(record_bytes(state->audio.encoder_preset_table[68]), std::string(72, '\0'));
    EXPECT_EQ(state->program.system_information.processor_count, 64u);
}

TEST(DefaultsRerun, ASecondRunStartsOverFromZero) {
    auto state = std::make_unique<RemoteState>();
    init_defaults(*state);
    // The three lines spoil different start values: a zero in a list, 1726 in the settings and a
    // zero in a card record. The mask must come back as 1726, so clearing the memory is not
    // enough.
    state->lists.live_list[7].kind = element_kind::song;
    state->config.settings->lookup_field_mask = 0;
    state->audio.vornacard[3].card_device_code = 12;
    init_defaults(*state);
    EXPECT_EQ(state->lists.live_list[7].kind, 0);
    EXPECT_EQ(state->config.settings->lookup_field_mask, 1726);
    EXPECT_EQ(state->audio.vornacard[3].card_device_code, 0);
}

TEST(SongTables, StartUpCreatesTheFullArchiveTable) {
    auto state = std::make_unique<RemoteState>();
    state->archive.songs.resize(3);
    state->archive.song_count = 2;
    state->archive.create();
    // Song indexes run up to 20480, so the table needs 20481 entries, with one at index 0. The
    // sizes set before the call must not survive it.
    EXPECT_EQ(state->archive.songs.size(), 20481u);
    EXPECT_EQ(state->archive.song_count, 20480);
    EXPECT_EQ(record_bytes(state->archive.songs[20480]), std::string(1036, '\0'));
    for (const auto* array : {&state->archive.rotation_candidates, &state->archive.rotation_scores,
                              &state->archive.imported_songs})
        EXPECT_EQ(array->size(), 20481u) << "one entry per song";
}

TEST(FixedTableAccess, OutsideIndexesAreRefused) {
    auto state = std::make_unique<RemoteState>();
    // An index outside the table gives a null pointer rather than an address past the end, so a
    // caller has to test the result. 255 is still accepted.
    EXPECT_EQ(state->media.url_table.entry(256, "URL table"), nullptr);
    EXPECT_EQ(state->media.url_table.entry(255, "URL table"), &state->media.url_table[255]);
}
