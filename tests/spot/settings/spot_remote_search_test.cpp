// The spot program's remote search: against the studio simulator the typed text goes out trimmed and
// lower-cased, the hits (minilists too) fill the window's list, and the selected hits become the
// customer's spots from the current slot on, with the studio's lengths; on the model, a break's hits
// take its band's properties, slot 39 keeps the current slot, and a refused placement stops the insert.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/records/command_codes.h"
#include "spot/main/spot_files.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_program_window.h"
#include "spot/settings/spot_remote_search.h"
#include "spot/settings/spot_shell_window.h"
#include "support/playlist_fakes.h"
#include "support/qt_test_support.h"
#include "support/spot_demo_program.h"
#include "support/test_support.h"
#include "tools/studiosim/spot_package.h"
#include "tools/studiosim/studio_sim.h"

#undef slots  // the records' field, not Qt's keyword

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The program's event loop until done() holds (at most 10 s).
bool run_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    return test::pump_until(done, timeout_ms);
}

// Runs the program against a simulated studio. The simulator belongs to the fixture while the
// program is local to the test body, so the program is destroyed before TearDown stops its peer.
class SpotRemoteSearchProgramTest : public test::AppFolderFixture {
protected:
    void TearDown() override {
        sim.reset();
        test::AppFolderFixture::TearDown();
    }
    std::unique_ptr<studiosim::StudioSim> sim;
};

// Follows one search from the typed text through the request frame and the result rows to the
// insert into customer 1. The steps that depend on an answer wait in run_until instead of checking
// at once.
TEST_F(SpotRemoteSearchProgramTest, HitsFromTheStudioBecomeTheCustomersSpotsFromTheCurrentSlot) {
    studiosim::SimOptions so;
    so.package_extras = studiosim::spot_package_files(3, 4);
    so.fixtures_folder = VORNA_STUDIOSIM_DEMO_DIR;
    sim = test::start_demo_studio(so);
    SpotProgram program(test::demo_program_options(app(), sim->port()));
    ASSERT_TRUE(program.start());
    // The state is edited after the load has finished, since the customer's name and earlier spots
    // come from the loaded data.
    ASSERT_TRUE(run_until([] { return test::main_log_has("Spot data loaded: 3 customers, 4 breaks"); }));
    SpotState& s = program.state();
    s.spot.current_customer = 1;
    // -1 means no current break, so the hits go to the customer.
    s.spot.current_break = -1;
    s.spot.current_slot = 3;  // the customer's spots are in slots 1 and 2
    s.spot.insert_mode = 0;

    ASSERT_NE(program.shell(), nullptr);
    program.shell()->show_remote_search_window();
    RemoteSearchWindow* w = program.shell()->remote_search_window();
    ASSERT_NE(w, nullptr);
    auto* text = w->frmricercaremota()->control<QLineEdit>("tbricercaremota");
    ASSERT_NE(text, nullptr);
    // Blanks on both sides and capitals make the expected "station" prove the trimming and the
    // lower-casing together.
    text->setText("  STATION ");
    QTest::keyClick(text, Qt::Key_Return);
    // Declared outside the lambda so the frame is still there after the wait. A poll waits just 1
    // ms for the frame, which lets the event loop go on running the program between polls.
    std::optional<studiosim::ReceivedFrame> sent;
    ASSERT_TRUE(run_until([&] {
        return (sent = sim->wait_for_code(CMD_REMOTE_SEARCH, std::chrono::milliseconds(1))).has_value();
    }));
    EXPECT_EQ(sent->parameters, "station");
    ListView* list = w->list();
    ASSERT_TRUE(run_until([&] { return list->rows().row_count() == 3; }));
    EXPECT_FALSE(list->rows().check_boxes());
    // A multiset compares the names without relying on the order of the rows, yet still notices a
    // repeated one.
    std::multiset<std::string> names;
    for (int r = 0; r < 3; ++r) names.insert(list->rows().text(r, 1).toStdString());
    EXPECT_EQ(names,
              (std::multiset<std::string>{"Station break.mpl", "Station id.mp3", "Station sweeper.mp3"}));
    EXPECT_TRUE(grab_to_png(w->frmricercaremota(), test::output_dir() + "spot_frmricercaremota.png"));

    // The list has no check boxes here, so the selected rows are what the insert works on.
    list->select_all_rows();
    program.shell()->remote_search(370, true);
    RemoteSearch& search = program.studio()->link().search();
    // The insert goes on after remote_search() returns, because the lengths come from the studio;
    // the slots are complete once inserting() turns false.
    ASSERT_TRUE(run_until([&] { return !search.inserting(); }));
    const customer_record& c = s.breaks.customer_table[1];
    std::set<std::int32_t> ids;
    // Three hits from slot 3 on fill slots 3, 4 and 5. Which hit lands in which slot is left open,
    // so the expected kind is derived from the name found there.
    for (int slot = 3; slot <= 5; ++slot) {
        const playout_element& e = c.slots[slot];
        const std::string name = read_field(e.file_name);
        SCOPED_TRACE(name);
        EXPECT_EQ(e.kind, name.ends_with(".mpl") ? element_kind::minilist : element_kind::media_file);
        EXPECT_EQ(read_field(e.title), read_field(c.name));
        EXPECT_EQ(read_field(e.label), "Retail");
        EXPECT_EQ(e.element_properties.timer_mode, 1);
        EXPECT_EQ(e.element_properties.flags, 0x2000u);
        EXPECT_EQ(e.validity_rule.hour_mask, 0x7FFFFFFFu);
        EXPECT_EQ(e.validity_rule.first_day, today_day_number());
        EXPECT_NE(e.object_id, 0);
        ids.insert(e.object_id);
        if (name == "Station id.mp3") {
            EXPECT_EQ(e.duration, 6.0f);  // the studio's element answer
        }
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(read_field(c.slots[1].file_name), "spot_1_1.mp3");  // the earlier spots stay
    // A completed insert ends on the last slot filled, 3 + 3 - 1 = 5, not on the free one after
    // it.
    EXPECT_EQ(s.spot.current_slot, 5);
    EXPECT_EQ(s.spot.customers_modified, kModified);
    EXPECT_FALSE(w->frmricercaremota()->isVisible());  // the command bar's insert closes the window
    program.finish();
}

// ---- the placement on the model, without a studio -------------------------------------------------------

class SpotRemoteSearchTest : public test::AppFolderFixture {
protected:
    // The parts are built in the order they depend on each other: the state, the data files over
    // it, the link, the schedule, then the search that takes them. The tables are sized before a
    // view of the state is made.
    void SetUp() override {
        AppFolderFixture::SetUp();
        state = std::make_unique<SpotState>();
        inizializza_globali(*state);
        state->breaks.sequence_table.resize(2);
        state->breaks.customer_table.resize(2);
        for (auto& r : state->breaks.sequence_table) r = *state->spot.empty_sequence;
        data = std::make_unique<SpotDataFiles>(SpotDataView::of(*state), SpotDataPorts{.messages = data_messages});
        link =
            std::make_unique<SpotStudioLink>(SpotLinkTables{state->link, state->config, state->breaks,
                                                            state->spot, state->program.holiday_table.all()},
                                             *data, host);
        schedule = std::make_unique<BreakSchedule>(ScheduleView::of(*state));
        // Every file is here, 12 s long.
        media.open = [](playout_element& e, std::uint32_t, bool) {
            e.duration = 12.0f;
            return std::int32_t{1};
        };
        search = std::make_unique<SpotRemoteSearch>(link->link().search(), *schedule, *data, state->spot,
                                                    state->breaks, state->config.texts, &windows, &media);
        link->link().search().set_result_rows(&rows);
    }
    void TearDown() override {
        // The link was given the address of rows, so that is taken back while the link still
        // exists; search goes before the link whose search it was built on.
        link->link().search().set_result_rows(nullptr);
        search.reset();
        link.reset();
        AppFolderFixture::TearDown();
    }
    void hit(const std::string& name) {
        rows.add_row(kHitIcon, {"C:\\Spots\\", name}, false);
        rows.rows.back().ticked = true;
    }
    // Fills slot 0, the break's band, with distinctive values so a test can tell what a hit
    // inherits. The returned reference stays valid as long as sequence_table is not resized.
    sequence_record& band_break() {
        sequence_record& b = state->breaks.sequence_table[0];
        b.time_of_day = 3600;
        b.slots[0].kind = element_kind::media_file;
        b.slots[0].element_properties.volume = 0.5f;
        b.slots[0].element_properties.flags = 0x40;
        write_field(b.slots[0].element_properties.log_title, "Band log");
        write_field(b.slots[0].element_properties.log_comment, "Band note");
        return b;
    }

    // Every question is answered No; the break contents are refreshed.
    struct Windows final : HitPlacementWindows {
        Windows(std::vector<std::string>& questions, int& refreshes) : questions(questions), refreshes(refreshes) {}
        void ask_placement_question(const std::string&, const std::string& text,
                                    std::function<void(bool)> then) override {
            questions.push_back(text);
            // Answered within the call, so the refusal is known before insert_ticked_hits()
            // returns.
            then(false);
        }
        void refresh_customer_card() override {}
        void refresh_sequence_contents() override { ++refreshes; }
        void focus_main_window() override {}
        std::vector<std::string>& questions;
        int& refreshes;
    };
    // A fixed clock keeps today_day_number() the same at the insert and at the check.
    ManualClock clock{46377.5};
    ScopedClock clock_scope{clock};
    std::unique_ptr<SpotState> state;
    test::FakeMessages data_messages;  // the data files' message window
    std::unique_ptr<SpotDataFiles> data;
    LinkHost host;  // no window: messages to the log, later work at once
    std::unique_ptr<SpotStudioLink> link;
    std::unique_ptr<BreakSchedule> schedule;
    std::unique_ptr<SpotRemoteSearch> search;
    MemoryResultRows rows;
    std::vector<std::string> questions;
    int refreshes = 0;
    Windows windows{questions, refreshes};
    test::FakeElementMedia media;
};

// The hit takes over the flags of the band in slot 0, but its log texts come out empty and its
// volume is 1.0 rather than the band's 0.5.
TEST_F(SpotRemoteSearchTest, ABreaksHitTakesTheBandsPropertiesAndSlot39KeepsTheCurrentSlot) {
    sequence_record& b = band_break();
    // Slots 1 to 38 are filled so that the hit lands in slot 39 with no gap before it.
    for (int slot = 1; slot <= 38; ++slot) {
        b.slots[slot].kind = element_kind::media_file;
        write_field(b.slots[slot].file_name, "item" + std::to_string(slot) + ".mp3");
    }
    state->spot.current_customer = 0;
    state->spot.current_break = 0;
    state->spot.current_slot = 39;
    hit("here.mp3");
    link->link().search().insert_ticked_hits(false);
    const playout_element& e = b.slots[39];
    EXPECT_EQ(read_field(e.file_name), "here.mp3");
    EXPECT_EQ(e.kind, element_kind::media_file);
    EXPECT_EQ(e.duration, 12.0f);
    EXPECT_EQ(e.element_properties.flags, 0x40u);
    EXPECT_EQ(read_field(e.element_properties.log_title), "");
    EXPECT_EQ(read_field(e.element_properties.log_comment), "");
    EXPECT_EQ(e.element_properties.volume, 1.0f);
    EXPECT_EQ(e.validity_rule.hour_mask, 0x7FFFFFFFu);
    EXPECT_EQ(e.validity_rule.first_day, today_day_number());
    EXPECT_EQ(e.object_id, 0);  // only a customer's spot gets an id
    // After a hit in slot 39 the current slot stays, whereas the next test sees it move on from 2
    // to 3.
    EXPECT_EQ(state->spot.current_slot, 39);
    EXPECT_EQ(state->spot.sequences_modified, kModified);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(SpotRemoteSearchTest, ARefusedPlacementStopsTheInsertAtOnce) {
    sequence_record& b = band_break();
    b.slots[1].kind = element_kind::media_file;
    write_field(b.slots[1].file_name, "dup.mp3");
    state->spot.current_break = 0;
    state->spot.current_slot = 2;
    for (const char* name : {"first.mp3", "dup.mp3", "third.mp3"}) hit(name);
    link->link().search().insert_ticked_hits(true);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("dup.mp3"), std::string::npos);
    EXPECT_EQ(read_field(b.slots[2].file_name), "first.mp3");
    EXPECT_EQ(b.slots[3].kind, element_kind::empty);  // neither the refused hit nor the one after it
    EXPECT_EQ(state->spot.current_slot, 3);           // not stepped back
    // A refused insert skips the refresh that closes a completed one, even though first.mp3 was
    // stored.
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(link->link().search().inserting());

    // Without a chosen row nothing happens at all; without a target the rows are processed, nothing
    // is stored.
    rows.clear();
    link->link().search().insert_ticked_hits(true);
    EXPECT_EQ(refreshes, 0);
    // Break -1 and customer 0 together leave no target. The run still reaches its closing refresh,
    // which is why refreshes goes from 0 to 1 while slot 3 stays empty.
    state->spot.current_break = -1;
    state->spot.current_customer = 0;
    hit("nowhere.mp3");
    link->link().search().insert_ticked_hits(true);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(b.slots[3].kind, element_kind::empty);
}

}  // namespace
}  // namespace vorna
