// The customer card's model and commands over a program's tables: the objects page with its airing
// counts and the free slot, the airing list, the rename, the digit mask and the genre, the removal of
// objects and airings with the breaks' items that belong to them (never another customer's item that
// only shares the description), the report periods and a new break like another.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/text/fixed_field.h"
#include "remote/settings/command_button_bars.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/customers/customer_card.h"
#include "spot/customers/customer_card_commands.h"
#include "spot/customers/customer_commands.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"
#include "spot/schedule/break_schedule.h"
#include "support/playlist_fakes.h"
#include "support/spot_window_fakes.h"

namespace vorna {
namespace {

constexpr std::int32_t kToday = 46001;

class CustomerCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<SpotState>();
        inizializza_globali(*state);
        files = std::make_unique<SpotDataFiles>(SpotDataView::of(*state),
                                                SpotDataPorts{.messages = data_messages});
        schedule = std::make_unique<BreakSchedule>(ScheduleView::of(*state));
        schedule->watch(&watch);
        card = std::make_unique<CustomerCard>(*files, state->breaks, state->spot, state->config.texts, studio,
                                              *schedule, nullptr);
        asked.buttons = [this](const std::string& q, const std::string&, std::function<void(int)> then) {
            questions.push_back(q);
            const int a = answers.empty() ? 0 : answers.front();
            if (!answers.empty()) answers.pop_front();
            then(a);
        };
        messages.shown = [this](const std::string& t, const std::string& x, int) {
            errors.push_back(t + "|" + x);
        };
        popups = {};
        elements = {};
        reports = {};
        periods = {};
        placement = {};
        const CustomerCardPorts ports{.questions = asked,
                                      .messages = messages,
                                      .window = window,
                                      .buttons = buttons,
                                      .elements = elements,
                                      .reports = reports,
                                      .popups = &popups,
                                      .placement = &placement,
                                      .periods = &periods};
        commands = std::make_unique<CustomerCardCommands>(*card, state->spot, state->config.texts, studio,
                                                          ports, CardCommandHooks{});
        state->breaks.customer_table.resize(4);
        state->breaks.sequence_table.resize(4);
    }
    customer_record& customer(std::int32_t c) {
        return state->breaks.customer_table[static_cast<std::size_t>(c)];
    }
    sequence_record& brk(std::int32_t b) { return state->breaks.sequence_table[static_cast<std::size_t>(b)]; }
    playout_element spot(const std::string& file, std::int32_t id, std::int32_t owner = 0) {
        playout_element e{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, file);
        e.object_id = id;
        e.customer_index = owner;
        e.validity_rule.hour_mask = 0x7FFFFFFF;
        return e;
    }
    void name(std::int32_t c, const std::string& n) {
        write_field(customer(c).name, n);
        customer(c).slots[0] = spot("", 0);
        customer(c).slots[0].kind = element_kind::random_file;
        write_field(customer(c).slots[0].file_name, n);
    }
    int items(std::int32_t b) {
        int n = 0;
        for (int k = 1; k <= kLastSpotSlot; ++k) n += brk(b).slots[k].kind != 0;
        return n;
    }
    std::unique_ptr<SpotState> state;
    test::FakeMessages data_messages;  // the data files' message window
    std::unique_ptr<SpotDataFiles> files;
    // The schedule the card writes through, and the schedule tab's side of it (how often it was told).
    struct Watch final : BreakWatch {
        void breaks_written() override { ++told; }
        int told = 0;
    } watch;
    std::unique_ptr<BreakSchedule> schedule;
    std::unique_ptr<CustomerCard> card;
    std::unique_ptr<CustomerCardCommands> commands;
    std::vector<std::string> sent, questions, errors;
    // What goes to the studio, into sent.
    struct Studio final : StudioSender {
        std::vector<std::string>& sent;
        explicit Studio(std::vector<std::string>& to) : sent(to) {}
        void send_to_studio(std::string payload) override { sent.push_back(std::move(payload)); }
    } studio{sent};
    ManualClock clock{kToday + 0.5};
    ScopedClock scoped_clock{clock};
    std::deque<int> answers;
    // The ports the commands reach: the questions answered from answers (0 when they are used up), the
    // messages into errors.
    test::FakeQuestions asked;
    test::FakeMessages messages;
    test::FakeProgramWindow window;
    struct : CommandButtonBars {
        void add_command_button(CommandButton*) override {}
    } buttons;
    test::FakeElementWindows elements;
    test::FakeReportWindows reports;
    test::FakeItemPopups popups;
    test::FakePrintPeriods periods;
    test::FakePlacementWindows placement;
};

TEST_F(CustomerCardTest, TheObjectsPageShowsTheSpotsTheirAiringsAndTheFreeSlot) {
    name(1, "Acme");
    write_field(customer(1).genre, "Food");
    // Only the customer's own element: its row and the free slot 1.
    std::vector<CardObjectRow> rows = card->object_rows(1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].slot, 0);
    EXPECT_TRUE(rows[1].free_slot);
    EXPECT_EQ(rows[1].slot, 1);
    EXPECT_EQ(rows[1].number, " 1");
    // A customer with no element at all: no row, element 0 left as it was.
    customer(2).slots[0].duration = 7;
    EXPECT_TRUE(card->object_rows(2).empty());
    EXPECT_EQ(customer(2).slots[0].duration, 7);

    customer(1).slots[1] = spot("acme.mp3", 5, 1);
    customer(1).slots[1].duration = 30;
    customer(1).slots[2] = spot("quiet.mp3", 6, 1);
    brk(0).time_of_day = 3600;
    brk(1).time_of_day = 7200;
    brk(0).slots[1] = spot("acme.mp3", 5, 1);  // counts from today to today + 4: 5 days
    brk(0).slots[1].validity_rule.first_day = kToday;
    brk(0).slots[1].validity_rule.last_day = kToday + 4;
    brk(0).slots[2] = spot("acme.mp3", 7, 1);  // another object's id: not this one
    brk(0).slots[2].validity_rule.first_day = kToday;
    brk(0).slots[2].validity_rule.last_day = kToday + 4;
    brk(1).slots[1] = spot("acme.mp3", 0, 2);  // another customer's item with the description
    brk(1).slots[2] = spot("acme.mp3", 0, 1);  // no days and no id: today only
    brk(1).slots[0].validity_rule.last_day = kToday + 100;
    brk(0).slots[0].validity_rule.last_day = kToday + 2;  // the band ends two days on: 3 of the 5 days
    rows = card->object_rows(1);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].airings, "4");  // 3 days in break 0 and today in break 1
    EXPECT_EQ(rows[2].airings, "");   // no airing: blank, not 0
    EXPECT_TRUE(rows[3].free_slot);
    EXPECT_EQ(rows[3].slot, 3);
    // The object's days were widened over its airings; element 0 has the longest duration.
    EXPECT_EQ(customer(1).slots[1].validity_rule.first_day, kToday);
    EXPECT_EQ(customer(1).slots[1].validity_rule.last_day, kToday + 4);
    EXPECT_EQ(customer(1).slots[0].duration, 30);
    EXPECT_EQ(customer(1).slots[0].validity_rule.last_day, kToday + 4);
    EXPECT_EQ(read_field(customer(1).slots[2].label), "Food");
    EXPECT_EQ(read_field(customer(1).slots[2].title), "Acme");
}

TEST_F(CustomerCardTest, TheAiringListIsSortedByTimeWithItsMarks) {
    name(1, "Acme");
    customer(1).slots[1] = spot("acme.mp3", 5, 1);
    brk(0).time_of_day = 7200;
    brk(1).time_of_day = 3600;
    brk(1).disabled = 1;
    brk(0).slots[3] = spot("acme.mp3", 5, 1);
    brk(0).slots[3].element_properties.live_mode = 2;
    brk(0).slots[3].element_properties.flags = 0x08;
    brk(1).slots[1] = spot("acme.mp3", 5, 1);
    brk(2).time_of_day = 5400;
    brk(2).slots[1] = spot("acme.mp3", 9, 2);  // another customer's
    const std::vector<CardAiringRow> rows = card->airing_rows(1, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].time, "01:00:00");
    EXPECT_EQ(rows[0].text, kCardGrey);  // the disabled break
    EXPECT_EQ(rows[1].time, "02:00:00");
    EXPECT_EQ(rows[1].position, " 3 !! r");
    EXPECT_EQ(rows[1].brk, 0);
    EXPECT_EQ(rows[1].slot, 3);
    EXPECT_EQ(card->airing_rows(1, -1).size(), 2u);  // every object of the customer
}

TEST_F(CustomerCardTest, RenameSendsTheNamesAndRenamesOnlyTheCustomersItems) {
    name(1, "acme");
    name(2, "Other");
    customer(1).slots[1] = spot("acme.mp3", 5, 1);
    brk(0).time_of_day = 3600;
    brk(0).slots[1] = customer(1).slots[0];
    brk(0).slots[1].customer_index = 1;
    brk(0).slots[2] = spot("x.mp3", 0, 2);
    write_field(brk(0).slots[2].title, "acme");  // another customer's item titled like it
    EXPECT_EQ(card->rename(1, "Other"), RenameResult::in_use);
    EXPECT_EQ(card->rename(1, "acme"), RenameResult::unchanged);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(card->rename(1, "Ac/me"), RenameResult::renamed);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::string("\xF8\xFF"
                                   "acme;Acme"));
    EXPECT_EQ(read_field(customer(1).name), "Acme");
    EXPECT_EQ(read_field(brk(0).slots[1].title), "Acme");
    EXPECT_EQ(read_field(brk(0).slots[1].file_name), "Acme");  // kind 6: its file text too
    EXPECT_EQ(read_field(brk(0).slots[2].title), "acme");
    EXPECT_EQ(card->rename(1, "ACME"), RenameResult::renamed);  // letter case of its own name only
}

TEST_F(CustomerCardTest, FieldsMaskAndGenreGoIntoTheRecords) {
    name(1, "Acme");
    name(2, "Other");
    write_field(customer(1).genre, "Food");
    card->set_field(1, 4, "0-2---");
    EXPECT_EQ(customer(1).customer_mask, 0b101);
    card->set_field(1, 4, "7");
    EXPECT_EQ(customer(1).customer_mask, 1 << 7);
    card->set_field(1, 3, "  paid  ");
    EXPECT_EQ(read_field(customer(1).notes), "paid");
    brk(0).time_of_day = 3600;
    brk(0).slots[1] = spot("a.mp3", 0, 1);
    write_field(brk(0).slots[1].label, "Food");
    brk(0).slots[2] = spot("b.mp3", 0, 2);
    write_field(brk(0).slots[2].label, "Food");
    state->spot.sequences_modified = 0;
    card->set_genre(1, "Drinks");
    EXPECT_EQ(read_field(customer(1).genre), "Drinks");
    EXPECT_EQ(read_field(brk(0).slots[1].label), "Drinks");
    EXPECT_EQ(read_field(brk(0).slots[2].label), "Food");  // not this customer's item
    EXPECT_EQ(state->spot.sequences_modified, kModified);
    write_field(customer(2).genre, "drinks");
    EXPECT_EQ(card->customer_genres(), std::vector<std::string>{"Drinks"});
}

TEST_F(CustomerCardTest, RemovingObjectsFollowsTheAnswersAndTakesTheirItemsOnly) {
    struct Case {
        std::deque<int> answers;
        std::vector<std::string> left;  // the customer's objects afterwards
        int items_left;
    };
    const std::vector<Case> cases = {
        {{kAnswerNo, kAnswerYesToAll}, {"a.mp3"}, 2},  // b and c removed, the other customer's kept
        {{kAnswerCancel}, {"a.mp3", "b.mp3", "c.mp3"}, 4},
        {{kAnswerYes, kAnswerYes, kAnswerYes}, {}, 1},
    };
    for (const Case& k : cases) {
        SetUp();
        name(1, "Acme");
        customer(1).slots[1] = spot("a.mp3", 11, 1);
        customer(1).slots[2] = spot("b.mp3", 12, 1);
        customer(1).slots[3] = spot("c.mp3", 13, 1);
        brk(0).time_of_day = 3600;
        brk(0).slots[1] = spot("b.mp3", 12, 1);
        brk(0).slots[2] = spot("b.mp3", 0, 2);  // another customer's item with the description
        brk(0).slots[3] = spot("c.mp3", 13, 1);
        brk(0).slots[4] = spot("a.mp3", 11, 1);
        answers = k.answers;
        CardSelection sel;
        sel.customer = 1;
        sel.object_slots = {1, 2, 3};
        sel.object_texts = {"a", "b", "c"};
        commands->command(42, sel);
        std::vector<std::string> left;
        for (int s = 1; s <= kLastSpotSlot; ++s)
            if (customer(1).slots[s].kind != 0) left.push_back(read_field(customer(1).slots[s].file_name));
        EXPECT_EQ(left, k.left);
        EXPECT_EQ(items(0), k.items_left);
    }
    // The other customer's item is always there.
    bool found = false;
    for (int s = 1; s <= kLastSpotSlot; ++s) found |= brk(0).slots[s].customer_index == 2;
    EXPECT_TRUE(found);
}

// A card's change is in the breaks' stored durations and told to the schedule tab at once: the
// removed spot's airings no longer count, a genre or field change redraws the rows.
TEST_F(CustomerCardTest, ACardEditIsInTheBreaksDurationsAndTheScheduleTabAtOnce) {
    name(1, "Acme");
    playout_element b = spot("b.mp3", 12, 1);
    b.duration = 30;
    customer(1).slots[1] = b;
    brk(0).time_of_day = 3600;
    brk(0).slots[1] = b;
    brk(0).slots[2] = b;
    brk(0).expected_duration = 60;
    ASSERT_TRUE(card->remove_object(1, 1));
    EXPECT_EQ(items(0), 0);
    EXPECT_EQ(brk(0).expected_duration, 0.0f);
    EXPECT_EQ(state->spot.sequences_modified, kModified);
    EXPECT_EQ(state->spot.customers_modified, kModified);
    EXPECT_GE(watch.told, 1);
    const int told = watch.told;
    card->set_genre(1, "Food");
    EXPECT_GT(watch.told, told);
    const int after_genre = watch.told;
    card->set_field(1, 0, "Main street 1");
    EXPECT_GT(watch.told, after_genre);
}

TEST_F(CustomerCardTest, TheAiringMenuAndThePlacementChecks) {
    brk(0).time_of_day = 3600;
    brk(0).slots[1] = spot("s1", 1);
    std::vector<std::string> menu;
    int chosen = 6;
    window.menu = [&](const std::vector<std::string>& entries, std::function<void(int)> then) {
        menu = entries;
        then(chosen);
    };
    CardSelection sel;
    sel.airings = {{0, 1}};
    chosen = 4;  // properties of the break's item
    commands->airing_command(-1, sel);
    ASSERT_EQ(menu.size(), 9u);
    EXPECT_EQ(menu[1], "-");
    EXPECT_EQ(elements.calls, std::vector<std::string>{"properties 0/1"});
    EXPECT_EQ(state->spot.current_customer, 0);
    EXPECT_EQ(state->spot.current_break, 0);
    chosen = 8;  // the last entry does nothing
    commands->airing_command(-1, sel);
    EXPECT_EQ(items(0), 1);
    chosen = 6;
    commands->airing_command(-1, sel);
    EXPECT_EQ(items(0), 0);
    commands->airing_command(6, CardSelection{});  // no row: nothing

    // 48 and 49 want an object and a band.
    sel = CardSelection{};
    commands->command(49, sel);
    sel.object_combo_slot = 1;
    commands->command(48, sel);
    sel.band_index = 0;
    commands->command(49, sel);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(placement.calls, std::vector<std::string>{"chooser"});
}

TEST_F(CustomerCardTest, AiringsOfOneBreakAreRemovedFromTheLastSlot) {
    brk(0).time_of_day = 3600;
    for (int k = 1; k <= 4; ++k) brk(0).slots[k] = spot("s" + std::to_string(k), k);
    CardSelection sel;
    sel.airings = {{0, 1}, {0, 3}};
    commands->airing_command(6, sel);
    EXPECT_EQ(items(0), 2);
    EXPECT_EQ(read_field(brk(0).slots[1].file_name), "s2");
    EXPECT_EQ(read_field(brk(0).slots[2].file_name), "s4");
}

TEST_F(CustomerCardTest, AddTailsReportsAndANewBreak) {
    name(1, "Acme");
    for (int s = 1; s <= kLastSpotSlot; ++s) customer(1).slots[s] = spot("x", s, 1);
    CardSelection sel;
    sel.customer = 1;
    commands->command(40, sel);
    ASSERT_EQ(errors.size(), 1u);  // all 39 in use
    EXPECT_TRUE(popups.modes.empty());
    customer(1).slots[7].kind = 0;
    commands->command(40, sel);
    EXPECT_EQ(popups.modes, std::vector<int>{0});
    EXPECT_EQ(state->spot.current_slot, 7);
    EXPECT_EQ(state->spot.current_break, -1);

    sel.object_slots = {3};
    sel.object_texts = {"x"};
    commands->command(45, sel);
    EXPECT_EQ(sent.back(), std::string("\xF8\x18;1;3"));
    EXPECT_EQ(elements.calls.back(), "tails 1 3");

    // 46: an object whose days are past prints from today to today.
    customer(1).slots[3].validity_rule.first_day = kToday - 30;
    customer(1).slots[3].validity_rule.last_day = kToday - 10;
    commands->command(46, sel);
    EXPECT_EQ(periods.proposed, std::make_pair(kToday, kToday));
    ASSERT_EQ(reports.printed.size(), 1u);
    EXPECT_EQ(reports.printed[0].template_file, "Download/Sequences/PrintItem.rtf");
    // 47: an object starting today proposes two days back and prints up to yesterday at most.
    customer(1).slots[3].validity_rule.first_day = kToday;
    customer(1).slots[3].validity_rule.last_day = kToday + 70000;  // beyond a 16-bit day
    commands->command(47, sel);
    EXPECT_EQ(periods.proposed, std::make_pair(kToday - 2, kToday + 70000));
    ASSERT_EQ(reports.printed.size(), 2u);
    EXPECT_EQ(reports.printed[1].from, kToday - 2);
    EXPECT_EQ(reports.printed[1].to, kToday - 1);

    brk(0).time_of_day = 3600;
    brk(0).slots[1] = spot("b", 1);
    brk(1).time_of_day = 3601;
    sel.chooser_first_break = 0;
    commands->command(56, sel);
    const std::int32_t n = state->spot.current_break;
    ASSERT_GE(n, 2);
    EXPECT_EQ(brk(n).time_of_day, 3602);  // a time of its own, never the free mark
    EXPECT_EQ(items(n), 0);
    EXPECT_EQ(state->spot.sequences_modified, kModified);
    EXPECT_EQ(elements.calls.back(), "break properties " + std::to_string(n));
}

}  // namespace
}  // namespace vorna
