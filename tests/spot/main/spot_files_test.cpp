// The spot program's start values, folders, fonts, file and minilist services, and its main loop's
// idle rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/records/byte_io.h"
#include "platform/records/date_value.h"
#include "platform/text/fixed_field.h"
#include "remote/frame/program_profile.h"
#include "remote/playlists/playlist_files.h"
#include "remote/records/element_ops.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_messages.h"
#include "spot/main/spot_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_main_loop.h"
#include "spot/main/spot_settings.h"
#include "spot/studiolink/link_slot_watch.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The tests call the start-value, folder, font, file and minilist functions directly, on a
// SpotState of their own or on files in a test folder, without starting a SpotProgram. Expected
// values are either fixed numbers or come from the same helpers the code uses, where the result
// depends on the day or the folder. The main loop gets its clock and its actions as lambdas and
// its link slots as a CountedSlots. A test can therefore move time by hand and count what the loop
// did.
TEST(SpotGlobals, TheTablesStartWithTheirDefaults) {
    auto state = std::make_unique<SpotState>();
    // The texts go in before inizializza_globali, which copies them into the tables: 263 becomes
    // the log title of card 25, without its blanks, and 500 the name of liner set 1. Set 2 comes
    // out with text 142.
    state->config.texts.set(263, " Video ");
    state->config.texts.set(500, "Liners A");
    state->config.texts.set(142, "(none)");
    inizializza_globali(*state);

    // The nine holidays of 2004 stand for their day and month in every year.
    const char* expected[] = {"01/01", "06/01", "25/04", "01/05", "02/06",
                              "15/08", "08/12", "25/12", "26/12"};
    for (std::size_t i = 0; i < 9; ++i) {
        const auto d = split_date_value(state->program.holiday_table[i]);
        char text[8];
        std::snprintf(text, sizeof text, "%02d/%02d", d->day, d->month);
        EXPECT_EQ(std::string(text), expected[i]);
        EXPECT_EQ(d->year, 2004);
    }
    // Entries 9 to 15 hold no date, so 0 marks an unused place.
    for (std::size_t i = 9; i < 16; ++i) EXPECT_EQ(state->program.holiday_table[i], 0);

    const playout_element& t = state->spot.element_template[3];
    EXPECT_EQ(t.element_properties.volume, 1.0f);
    EXPECT_EQ(t.element_properties.stop_mode, 5);
    // Nothing is ruled out at the start: 0x7FFFFFFF sets 31 bits, 127 sets 7 and 4095 sets 12.
    EXPECT_EQ(t.validity_rule.hour_mask, 0x7FFFFFFF);
    EXPECT_EQ(t.validity_rule.day_flags, 127);
    EXPECT_EQ(t.validity_rule.month_mask, 4095);
    EXPECT_EQ(t.validity_rule.first_day, today_day_number());
    EXPECT_EQ(t.break_index, -1);
    // The comparison goes over raw bytes, so it also covers the fields not named above. A
    // clipboard entry starts as a copy of the template, not as zeros.
    EXPECT_EQ(std::memcmp(&state->spot.object_clipboard[39], &state->spot.element_template[0], 972), 0);
    EXPECT_EQ(read_field(state->breaks.liner_sets[1].name), "Liners A");
    EXPECT_EQ(read_field(state->breaks.liner_sets[2].name), "(none)");
    EXPECT_EQ(state->breaks.customer_table.size(), 2u);
    EXPECT_EQ(state->breaks.sequence_table.size(), 1u);
    EXPECT_EQ(state->config.folder_texts[0], app_path("Download\\Spot\\"));

    const auto& cards = state->audio.vornacard;
    EXPECT_EQ(cards[5].card_volume(), 1.0f);
    EXPECT_EQ(read_field(cards[25].default_properties.log_title), "Video");
    EXPECT_EQ(cards[25].event_value_904, 15.0f);
    EXPECT_EQ(cards[37].default_properties.video_x, 16);
    EXPECT_EQ(cards[13].default_properties.flags & 0x2000u, 0x2000u);
    // A free slot holds -1 and not 0, because 0 can be a valid socket number. A slot that was only
    // zeroed would look connected.
    EXPECT_EQ(state->link.connection_slots[31].socket, -1);
    EXPECT_EQ(state->link.connection_slots[31].second_handle, -1);
    EXPECT_EQ(state->audio.encoder_preset_table[68].bitrate, 0);

    const settings_record& s = *state->config.settings;
    EXPECT_EQ(s.prelisten_autoplay, 1);
    EXPECT_EQ(s.spot_card_option, 1);
    EXPECT_EQ(s.picture_default_duration, 10);
    EXPECT_EQ(read_field(s.audio_editor_path), "") << "every other field is 0";
}

class SpotFilesTest : public test::AppFolderFixture {};

TEST_F(SpotFilesTest, MakeFoldersCreatesTheSpotProgramsTree) {
    // Temp exists beforehand: make_folders must accept a folder that is already there, still
    // return 0, and add the folders below it.
    fs::create_directories(app() + "Temp");
    EXPECT_EQ(make_folders(app(), spot_remote_profile()), 0);
    for (const char* f : {"Debug", "Download/LogSpot", "Download/News", "Download/Sequences", "Temp/YouTube",
                          "Temp/Jolly0", "CSV", "Plugins"})
        EXPECT_TRUE(fs::is_directory(app() + f)) << f;
    EXPECT_FALSE(fs::exists(app() + "Download/Songs"))
        << "the main program's folders are not the spot program's";
    EXPECT_FALSE(fs::exists(app() + "Download/MidStreamTag"));
    EXPECT_FALSE(on_unusable_drive(app()));
}

TEST_F(SpotFilesTest, TheFontTableItsFileAndTheFontTest) {
    auto state = std::make_unique<SpotState>();
    inizializza_globali(*state);
    // The function fills the table it is handed. load_fonts below takes the same function as an
    // argument, so that it can put the defaults back by itself.
    spot_default_fonts(state->config.font_table.all());
    const auto& fonts = state->config.font_table;
    EXPECT_EQ(read_field(fonts[0].name), "DS-Digital");
    EXPECT_EQ(fonts[3].size, 22.0f);
    EXPECT_EQ(fonts[3].bold, 1);
    EXPECT_EQ(fonts[2].bold, 0);
    EXPECT_EQ(fonts[4].colour, 0x00FFFFFF);

    ShownMessages messages;
    SpotSettings settings(*state, {}, messages, kDefaultTextCipherKey, "VornaSpotRemote");
    // No file: the defaults stay and nothing is logged for the fonts file.
    settings.files().load_fonts(spot_default_fonts);
    EXPECT_FALSE(test::log_mentions("VornaFonts.dat"));

    // The file is the five records without a version (1,380 bytes).
    std::vector<font_record> saved(5);
    write_field(saved[2].name, "DejaVu Sans");
    saved[2].size = 11.0f;
    // The records are written as they lie in memory, 1,380 / 5 = 276 bytes each. Changing the size
    // or field order of font_record would make files already saved unreadable.
    test::write_bytes(app() + "VornaFonts.dat",
                      std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(saved.data()),
                                                reinterpret_cast<std::uint8_t*>(saved.data()) + 1380));
    settings.files().load_fonts(spot_default_fonts);
    EXPECT_EQ(read_field(fonts[2].name), "DejaVu Sans");
    EXPECT_EQ(fonts[2].size, 11.0f);
    EXPECT_TRUE(test::log_mentions("Read " + app() + "VornaFonts.dat"));

    // A file that cannot be read gives the defaults back.
    fs::remove(app() + "VornaFonts.dat");
    // A folder under the file's name exists but cannot be read as a file, whatever rights the test
    // runs with. The real file has to go first, or the folder could not be made.
    fs::create_directories(app() + "VornaFonts.dat");
    settings.files().load_fonts(spot_default_fonts);
    EXPECT_EQ(read_field(fonts[2].name), "Tahoma");
}

TEST_F(SpotFilesTest, FileServicesWithTheSpotProgramsRules) {
    // A rename never replaces a file; a missing file renames nothing.
    test::write_text(app() + "a.txt", "a");
    test::write_text(app() + "b.txt", "b");
    // The result is an empty text for a refused rename, for a missing source and for a rename that
    // was done. Only the files show which of them happened.
    EXPECT_EQ(rename_file(app() + "a.txt", app() + "b.txt", RenameRule::keep_existing), "");
    EXPECT_EQ(test::read_text(app() + "a.txt"), "a");
    EXPECT_EQ(test::read_text(app() + "b.txt"), "b");
    EXPECT_EQ(rename_file(app() + "x.txt", app() + "y.txt", RenameRule::keep_existing), "");
    EXPECT_FALSE(fs::exists(app() + "y.txt"));
    EXPECT_EQ(rename_file(app() + "a.txt", app() + "c.txt", RenameRule::keep_existing), "");
    EXPECT_EQ(test::read_text(app() + "c.txt"), "a");

    // Two names of one folder are one place; two folders are not; no probe file stays behind.
    fs::create_directories(app() + "one");
    fs::create_directories(app() + "two");
    fs::create_directory_symlink(app() + "one", app() + "link");
    // The two paths differ as text and meet only through the symbolic link, so comparing names
    // would give the wrong answer.
    EXPECT_TRUE(same_folder(app() + "link/", app() + "one/"));
    EXPECT_FALSE(same_folder(app() + "two/", app() + "one/"));
    EXPECT_TRUE(fs::is_empty(app() + "one"));

    playout_element e{};
    // The mark stands in the middle of the name, before ".bak". Only the anywhere rule finds it
    // there; the default rule does not accept it.
    write_field(e.file_name, "Spot.VORNAS.bak");
    EXPECT_TRUE(is_vornas_object(e, VornasTest::anywhere));
    EXPECT_FALSE(is_vornas_object(e));
    e.spot_runtime_320 = 7;
    e.stream = 9;
    e.video_card = 22;
    reset_object_handles(e, ElementHandles::spot);
    EXPECT_EQ(e.spot_runtime_320, 0u);
    EXPECT_EQ(e.stream, 0u);
    EXPECT_EQ(e.video_card, 0);
}

TEST_F(SpotFilesTest, AMinilistGivesItsLengthUnlessItHoldsABreak) {
    fs::create_directories(app() + "Download/Playlist");
    LanguageTexts texts;
    texts.set(638, "A minilist may not hold");
    texts.set(639, "a commercial break");
    // Break refusals and wrong versions are kept in separate lists, because read_minilist_file
    // returns -1 for both.
    struct Messages final : OperatorMessages {
        void show_message(const std::string& title, const std::string& text, int) override {
            boxes.push_back(title + "|" + text);
        }
        void report_wrong_file_version(const std::string& path, float) override { wrong.push_back(path); }
        std::vector<std::string> boxes, wrong;
    } services;
    std::vector<std::string>& boxes = services.boxes;
    std::vector<std::string>& wrong = services.wrong;
    playout_element item{}, commercial{};
    item.kind = element_kind::media_file;
    commercial.kind = element_kind::event;
    commercial.sub_type = event_code::commercial_break;
    // Neither element has a duration set, so the 185 read back can only be the length passed here,
    // not a sum over the places.
    const std::vector<playout_element> places = {item, commercial};
    const auto file = playlist_file_bytes("Title", "Sub", 0, 185, places);
    test::write_bytes(app() + "Download/Playlist/mix.mpl", file);

    std::string bare = "mix.mpl";
    EXPECT_EQ(read_minilist_file(bare, false, texts, services), 185);
    EXPECT_EQ(bare, app() + "Download/Playlist/mix.mpl") << "the caller's name becomes the full path";
    // A fresh name is needed, since the first call has overwritten bare with the full path.
    std::string with_check = "mix.mpl";
    EXPECT_EQ(read_minilist_file(with_check, true, texts, services), -1);
    EXPECT_EQ(boxes,
              std::vector<std::string>{"VornaSpotRemote|A minilist may not hold\r\na commercial break"});

    auto old = file;
    // The version is a little-endian float in the first four bytes. Only those change, so the
    // refusal below is due to the version alone, even with the break check off.
    encode_le<float>(old.data(), 8.20f);
    test::write_bytes(app() + "Download/Playlist/old.mpl", old);
    std::string old_name = "old.mpl";
    EXPECT_EQ(read_minilist_file(old_name, false, texts, services), -1);
    EXPECT_EQ(wrong.size(), 1u);
    std::string missing = "none.mpl";
    EXPECT_EQ(read_minilist_file(missing, false, texts, services), -1);
}

// The studio link's slots as the loop watches them: the time-outs counted, a transfer running or not.
class CountedSlots final : public LinkSlotWatch {
public:
    void close_idle_slots() override { ++timeouts; }
    bool transfers_busy() const override { return busy; }
    int timeouts = 0;
    // It starts busy, so the loop must hold back the end until the test clears it.
    bool busy = true;
};

// The idle rule on a clock the test moves.
TEST(SpotMainLoop, TheIdleRuleSavesAndSendsThenWaitsForTransfersThenEnds) {
    double now = 100.0;
    bool modified = true, connected = false;
    int sends = 0, ends = 0;
    CountedSlots watch;
    int& timeouts = watch.timeouts;
    bool& busy = watch.busy;
    // The loop is given, in order, the question whether changes are unsaved, the save and send,
    // the end of the program, and the clock in seconds.
    SpotMainLoop loop({[&] { return modified; },
                       [&] {
                           ++sends;
                           if (connected) modified = false;  // 304 saves only with a connection
                       },
                       [&] { ++ends; }},
                      [&] { return now; });
    // The loop gets only a pointer. watch is declared before it and so outlives it.
    loop.join(&watch);
    const auto second = [&] {
        now += 1.0;
        loop.turn();
    };
    loop.turn();
    EXPECT_EQ(timeouts, 0) << "the second's work waits a whole second";
    second();
    EXPECT_EQ(timeouts, 1);

    now += 1700.0;
    // The clock stands at 101 + 1,700 = 1,801 here. Adding 1,798 and one second gives 3,600, which
    // is 1,799 s idle; the next second reaches 1,800 and sends. Counted from the start at 100, the
    // limit would have passed long before.
    loop.activity();  // a mouse movement
    now += 1798.0;
    second();
    EXPECT_EQ(sends, 0) << "1,799 s without movement";
    second();
    EXPECT_EQ(sends, 1);
    second();
    EXPECT_EQ(sends, 2) << "without a connection nothing changes and the rule fires every second";
    EXPECT_EQ(ends, 0);

    connected = true;
    // This pass sends and clears modified but does not end the program. The end is considered a
    // second later, when nothing is left to save.
    second();
    EXPECT_EQ(sends, 3);
    second();
    EXPECT_EQ(ends, 0) << "a transfer still runs";
    busy = false;
    second();
    EXPECT_EQ(ends, 1);
    // Seven calls of second() give seven time-out checks. The jumps of 1,700 and 1,798 s add none,
    // because the work runs once per turn and not once per second gone by.
    EXPECT_EQ(timeouts, 7);
}

}  // namespace
}  // namespace vorna
