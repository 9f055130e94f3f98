// The spot program's transfer timers: one row per tick while a connection is free, the rows that do
// not qualify dropped, the transfer kinds, and the overwrite question read as its buttons say.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/fixed_field.h"
#include "spot/settings/spot_upload_timers.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;
using Sent = std::vector<std::pair<std::string, int>>;

class SpotUploadTimersTest : public test::AppFolderFixture,
                             public SpotUploadHooks,
                             public StudioFileRequests,
                             public StudioFileOffers {
protected:
    // The lists, the timer and the question.
    std::vector<SpotTransferRow> selected_rows(SpotTransferTimer) override { return selected; }
    void deselect(SpotTransferTimer, int row) override {
        std::erase_if(selected, [row](const SpotTransferRow& r) { return r.row == row; });
    }
    void enable_list(SpotTransferTimer, bool on) override { list_enabled = on; }
    void set_timer(SpotTransferTimer, bool on) override { timer_on = on; }
    bool timer_running(SpotTransferTimer) const override { return timer_on; }
    bool transfer_slot_free() const override { return slot_free; }
    void ask_with_buttons(const std::string& text, std::function<void(int)> answer) override {
        questions.push_back(text);
        const int a = answers.empty() ? kAnswerStop : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        answer(a);
    }
    // The studio link's transfers.
    void request_file(const std::string& name, int kind) override { requested.emplace_back(name, kind); }
    void request_announcement(int, const std::string&, const std::string&) override {}
    void offer_file(const std::string& path, int kind) override { offered.emplace_back(path, kind); }
    void upload_list_add(const std::string&, int) override {}
    void upload_list_remove(const std::string&) override {}
    void request_media_delete(const std::string&, int, int) override {}

    void SetUp() override {
        AppFolderFixture::SetUp();
        state = std::make_unique<SpotState>();
        state->breaks.customer_table.resize(2);
        state->breaks.sequence_table.resize(2);
        timers = std::make_unique<SpotUploadTimers>(*state, *this, *this, *this, nullptr);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(media, ec);
        AppFolderFixture::TearDown();
    }
    // Customer 1's slots 1..n with audio files f1.mp3.. in the media folder; present ones written.
    void card(std::initializer_list<bool> present) {
        int slot = 1;
        for (bool here : present) {
            playout_element& e = state->breaks.customer_table[1].slots[slot];
            e.kind = element_kind::media_file;
            const std::string name = "f" + std::to_string(slot) + ".mp3";
            write_field(e.file_name, name);
            write_field(e.second_text, media);
            if (here) test::write_text(media + name, "x");
            selected.push_back({slot, 1, slot});
            ++slot;
        }
    }
    // Runs the ticks until the timer stays off.
    void run(SpotTransferTimer t, const std::string& tag) {
        timers->start(t, tag);
        for (int i = 0; timer_on && i < 100; ++i) timers->tick(t);
    }

    std::string media = test::make_short_folder("vut");
    std::unique_ptr<SpotState> state;
    std::unique_ptr<SpotUploadTimers> timers;
    std::vector<SpotTransferRow> selected;
    bool timer_on = false, list_enabled = true, slot_free = true;
    Sent requested, offered;
    std::vector<int> answers;
    std::vector<std::string> questions;
};

TEST_F(SpotUploadTimersTest, OverwriteQuestionIsReadAsItsButtonsSay) {
    struct Case {
        std::vector<int> answers;
        std::size_t questions;
        Sent requested;
    };
    const Case cases[] = {
        // no = this file only: the second present file asks again, the missing one is fetched.
        {{kAnswerSkip, kAnswerFetch}, 2, {{"f2.mp3", 18}, {"f3.mp3", 18}}},
        // yes to all: no further question.
        {{kAnswerFetchAll}, 1, {{"f1.mp3", 18}, {"f2.mp3", 18}, {"f3.mp3", 18}}},
        // yes: asks again for the next present file.
        {{kAnswerFetch, kAnswerFetch}, 2, {{"f1.mp3", 18}, {"f2.mp3", 18}, {"f3.mp3", 18}}},
        // cancel ends the run: nothing fetched, the rows deselected, the list enabled.
        {{kAnswerStop}, 1, {}},
    };
    for (const Case& c : cases) {
        selected.clear();
        requested.clear();
        questions.clear();
        card({true, true, false});
        answers = c.answers;
        run(SpotTransferTimer::trasferiscicliente, "25");
        EXPECT_EQ(questions.size(), c.questions) << c.answers.front();
        EXPECT_EQ(requested, c.requested) << c.answers.front();
        EXPECT_TRUE(selected.empty());
        EXPECT_TRUE(list_enabled);
    }
    ASSERT_FALSE(questions.empty());
    EXPECT_NE(questions[0].find(media + "f1.mp3"), std::string::npos);
}

TEST_F(SpotUploadTimersTest, TheAnswerIsForgottenAtEveryRunOfEveryTimer) {
    card({true});
    answers = {kAnswerFetchAll};
    run(SpotTransferTimer::trasferiscicliente, "25");
    fs::create_directories(app() + "Download/News");
    test::write_text(app() + "Download/News/news.mp3", "x");
    selected = {{7, 0, 0, false, 0, "news.mp3"}};
    questions.clear();
    answers = {kAnswerSkip};
    run(SpotTransferTimer::trasferiscinotizie, "25");
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(requested, (Sent{{"f1.mp3", 18}}));  // the news file was left out
}

TEST_F(SpotUploadTimersTest, BreakContentsSendOneQualifyingRowPerFreeTick) {
    sequence_record& b = state->breaks.sequence_table[1];
    const std::pair<std::uint8_t, std::uint8_t> items[] = {
        {element_kind::media_file, 1}, {element_kind::event, 0}, {element_kind::media_file, 0}};
    for (int i = 0; i < 3; ++i) {
        b.slots[i + 1].kind = items[i].first;
        b.slots[i + 1].element_properties.timer_mode = items[i].second;
        write_field(b.slots[i + 1].file_name, " item" + std::to_string(i + 1) + ".mp3 ");
        selected.push_back({i + 2, 1, i + 1});
    }
    selected.insert(selected.begin(), SpotTransferRow{1, 1, 0, true});  // the break's own row
    selected.push_back({9, 1, 3, false, 100});                          // icon 100: left out
    slot_free = false;
    timers->start(SpotTransferTimer::trasferisciplaylist, "26");
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(timer_on);
    EXPECT_FALSE(list_enabled);
    slot_free = true;
    timers->tick(SpotTransferTimer::trasferisciplaylist);
    EXPECT_EQ(offered, (Sent{{"item1.mp3", 18}}));  // the spot mark: the spot kind
    for (int i = 0; timer_on && i < 10; ++i) timers->tick(SpotTransferTimer::trasferisciplaylist);
    EXPECT_EQ(offered, (Sent{{"item1.mp3", 18}, {"item3.mp3", 4}}));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(list_enabled);
}

}  // namespace
}  // namespace vorna
