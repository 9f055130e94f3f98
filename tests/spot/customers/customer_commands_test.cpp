// The customers page's add and remove commands over a program's tables, with the questions answered
// by the test: a name is added once (letter case ignored) and sent to the studio once, and the
// removal follows the answers (yes, yes to all, no, cancel) taking the customers' break items along.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/customers/customer_commands.h"
#include "spot/customers/customer_list.h"
#include "spot/main/spot_globals.h"
#include "spot/main/spot_state.h"
#include "spot/schedule/break_schedule.h"
#include "support/playlist_fakes.h"

namespace vorna {
namespace {

class CustomerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        questions.clear();
        sent.clear();
        cards.clear();
        refreshes = 0;
        hidden = 0;
        state = std::make_unique<SpotState>();
        inizializza_globali(*state);
        files = std::make_unique<SpotDataFiles>(SpotDataView::of(*state),
                                                SpotDataPorts{.messages = data_messages});
        CustomerCommandHooks s;
        s.ask_text = [this](std::string_view, std::string_view, std::function<void(std::string)> then) {
            then(typed);
        };
        s.refresh_page = [this] { ++refreshes; };
        s.show_card = [this](std::int32_t c) { cards.push_back(c); };
        s.hide_card = [this] { ++hidden; };
        asked.buttons = [this](const std::string& q, const std::string&, std::function<void(int)> then) {
            questions.push_back(q);
            const int a = answers.empty() ? 0 : answers.front();
            if (!answers.empty()) answers.pop_front();
            then(a);
        };
        schedule = std::make_unique<BreakSchedule>(ScheduleView::of(*state));
        commands = std::make_unique<CustomerCommands>(*files, state->breaks, state->spot, state->config.texts,
                                                      studio, *schedule, asked, std::move(s));
    }
    std::int32_t add(const std::string& name) {
        typed = name;
        commands->add_customer();
        return cards.empty() ? 0 : cards.back();
    }
    // A customer with one spot placed in break 1 at the next free slot.
    std::int32_t customer_on_air(const std::string& name) {
        const std::int32_t c = add(name);
        customer_record& rec = state->breaks.customer_table[static_cast<std::size_t>(c)];
        rec.slots[1] = rec.slots[0];
        rec.slots[1].object_id = files->new_object_id();
        if (state->breaks.sequence_table.size() < 2) state->breaks.sequence_table.resize(2);
        sequence_record& s = state->breaks.sequence_table[1];
        s.time_of_day = 7200;
        int k = 1;
        while (s.slots[k].kind != 0) ++k;
        s.slots[k] = rec.slots[1];
        s.slots[k].customer_index = c;
        return c;
    }
    int items_in_break() const {
        int n = 0;
        for (int k = 1; k <= kLastSpotSlot; ++k) n += state->breaks.sequence_table[1].slots[k].kind != 0;
        return n;
    }
    std::unique_ptr<SpotState> state;
    test::FakeMessages data_messages;  // the data files' message window
    std::unique_ptr<SpotDataFiles> files;
    std::unique_ptr<BreakSchedule> schedule;
    std::unique_ptr<CustomerCommands> commands;
    std::string typed;
    std::deque<int> answers;
    std::vector<std::string> questions;
    test::FakeQuestions asked;                               // answered from answers, 0 when they are used up
    std::vector<std::pair<std::uint8_t, std::string>> sent;  // (code, payload)
    struct Studio final : StudioSender {
        std::vector<std::pair<std::uint8_t, std::string>>& sent;
        explicit Studio(std::vector<std::pair<std::uint8_t, std::string>>& to) : sent(to) {}
        void send_to_studio(std::string payload) override {
            sent.push_back({static_cast<std::uint8_t>(payload.at(1)), payload});
        }
    } studio{sent};
    ManualClock clock{46001.25};
    ScopedClock scoped_clock{clock};
    std::vector<std::int32_t> cards;
    int refreshes = 0;
    int hidden = 0;
};

TEST_F(CustomerCommandsTest, AddingCleansTheNameAndFindsAnExistingOne) {
    const std::int32_t c = add(" A/B ");
    ASSERT_GT(c, 0);
    EXPECT_EQ(read_field(state->breaks.customer_table[static_cast<std::size_t>(c)].name), "AB");
    EXPECT_EQ(state->spot.customers_modified, kModified);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, CMD_CUSTOMER_NAME);
    EXPECT_EQ(sent[0].second, std::string("\xF8\xFF"
                                          "AB;AB"));  // the frame adds the zero byte
    EXPECT_EQ(add("ab"), c);                          // opens the one there is: nothing new, nothing sent
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(find_customer_by_name(state->breaks, "AB"), c);
    EXPECT_EQ(refreshes, 1);
    cards.clear();
    EXPECT_EQ(add(" :| "), 0);  // nothing left after cleaning
    EXPECT_TRUE(cards.empty());
}

TEST_F(CustomerCommandsTest, RemovalFollowsTheAnswers) {
    struct Case {
        std::deque<int> answers;
        std::vector<bool> removed;
        std::size_t questions;
    };
    const std::vector<Case> cases = {
        {{kAnswerYesToAll}, {true, true, true}, 1},
        {{kAnswerYes, kAnswerCancel}, {true, false, false}, 2},
        {{kAnswerNo, kAnswerYes, 0}, {false, true, false}, 3},
    };
    for (const Case& k : cases) {
        SetUp();
        std::vector<std::int32_t> cs = {customer_on_air("One"), customer_on_air("Two"),
                                        customer_on_air("Three")};
        state->spot.customers_modified = 0;
        answers = k.answers;
        commands->remove_customers(cs, "Remove");
        EXPECT_EQ(questions.size(), k.questions);
        int left = 0;
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const bool gone =
                read_field(state->breaks.customer_table[static_cast<std::size_t>(cs[i])].name).empty();
            EXPECT_EQ(gone, k.removed[i]) << "customer " << i;
            left += !gone;
        }
        EXPECT_EQ(items_in_break(), left);  // each customer's item went with it, the rest moved up
        if (left < 3) {
            EXPECT_EQ(hidden, 1);
        }
    }
    EXPECT_EQ(questions.back().substr(0, 8), "Remove\r\n");
}

// The questions do not wait: when the customers' table changes while one is open (a load of the
// studio's data puts them at other places), the customer the operator said yes to is the one removed,
// wherever it is now, and one that is gone is skipped.
TEST_F(CustomerCommandsTest, RemovalTakesTheCustomerAskedAboutAfterTheTableChanged) {
    const std::int32_t one = customer_on_air("One");
    const std::int32_t two = customer_on_air("Two");
    const std::int32_t three = customer_on_air("Three");
    auto name_at = [this](std::int32_t c) {
        return read_field(state->breaks.customer_table[static_cast<std::size_t>(c)].name);
    };
    asked.buttons = [&](const std::string& q, const std::string&, std::function<void(int)> then) {
        questions.push_back(q);
        if (questions.size() == 1) {
            // While "One" is asked about: One and Two change places, Three is gone.
            std::swap(state->breaks.customer_table[static_cast<std::size_t>(one)],
                      state->breaks.customer_table[static_cast<std::size_t>(two)]);
            state->breaks.customer_table[static_cast<std::size_t>(three)] = customer_record{};
        }
        then(kAnswerYes);
    };
    commands->remove_customers({one, three}, "Remove");
    EXPECT_EQ(questions.size(), 1u);  // Three is not asked about: it is gone
    EXPECT_EQ(name_at(one), "Two");
    EXPECT_EQ(name_at(two), "");
    EXPECT_EQ(find_customer_by_name(state->breaks, "One"), 0);
}

}  // namespace
}  // namespace vorna
