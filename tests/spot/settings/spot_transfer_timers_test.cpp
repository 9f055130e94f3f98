// The spot program's three transfer timers against the studio simulator: the break contents and the
// customer card's elements are offered one row per tick (a spot with kind 18, another audio item with
// kind 4, break rows left out), and a news fetch whose file is here asks first, the answer No leaving
// out that file only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "remote/records/command_codes.h"
#include "spot/main/spot_program_window.h"
#include "spot/settings/spot_shell_window.h"
#include "spot/settings/spot_upload_timers.h"
#include "support/qt_test_support.h"
#include "support/spot_demo_program.h"
#include "support/test_support.h"
#include "tools/studiosim/spot_package.h"
#include "tools/studiosim/studio_sim.h"

#undef slots  // the records' field, not Qt's keyword

namespace vorna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program's event loop until done() holds (at most 10 s).
bool run_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    return test::pump_until(done, timeout_ms);
}

void add_row(ListView& list, const std::string& tag, const std::string& first_column, int icon) {
    ListRow row;
    row.texts = {to_qstring(first_column)};
    row.tag = tag;
    row.icon = icon;
    list.rows().add_row(std::move(row));
}

class SpotTransferTimersTest : public test::AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        studiosim::SimOptions so;
        so.package_extras = studiosim::spot_package_files(3, 4);
        sim = test::start_demo_studio(so);
        program = std::make_unique<SpotProgram>(test::demo_program_options(app(), sim->port()));
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(run_until([] { return test::main_log_has("Spot data loaded: 3 customers, 4 breaks"); }));
        starts = program->ports().find<SpotTransferStart>();
        ASSERT_NE(starts, nullptr);
    }
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        sim.reset();
        AppFolderFixture::TearDown();
    }
    // The frames of a code that came after the sequence number, waiting until count of them are there.
    std::vector<studiosim::ReceivedFrame> frames(std::uint8_t code, std::size_t count, std::uint64_t after) {
        std::vector<studiosim::ReceivedFrame> got;
        run_until([&] {
            got.clear();
            std::uint64_t from = after;
            while (auto f = sim->wait_for_frame(
                       [code](const studiosim::ReceivedFrame& r) {
                           return r.type == CMD_COMMAND && r.code == code;
                       },
                       0ms, from)) {
                got.push_back(*f);
                from = f->sequence;
            }
            return got.size() >= count;
        });
        return got;
    }
    std::uint64_t last_sequence() {
        std::uint64_t last = 0;
        while (auto f = sim->wait_for_frame([](const studiosim::ReceivedFrame&) { return true; }, 0ms, last))
            last = f->sequence;
        return last;
    }

    std::unique_ptr<studiosim::StudioSim> sim;
    std::unique_ptr<SpotProgram> program;
    SpotTransferStart* starts = nullptr;
};

TEST_F(SpotTransferTimersTest, BreakContentsAreOfferedOneRowPerTickAsSpotsOrAudioFiles) {
    SpotState& s = program->state();
    for (const char* f : {"Download/Spot/spot_1_1.mp3", "Download/AudioFiles/jingle.mp3"})
        test::write_text(app() + f, "audio bytes");
    sequence_record& b = s.breaks.sequence_table[0];
    b.slots[1] = s.breaks.customer_table[1].slots[1];
    b.slots[1].element_properties.timer_mode = 1;  // a customer's spot placed in the break
    b.slots[2] = s.spot.element_template[0];
    b.slots[2].kind = element_kind::media_file;
    write_field(b.slots[2].file_name, "jingle.mp3");
    write_field(b.slots[2].second_text, "\\Download\\AudioFiles\\");
    ListView* contents = program->main_window()->list(1);
    add_row(*contents, "0", "", 18);  // the break's own row
    add_row(*contents, "0", "1", 1);
    add_row(*contents, "0", "2", 1);
    contents->select_all_rows();

    const std::uint64_t before = last_sequence();
    starts->start_transfer(SpotTransferTimer::trasferisciplaylist, "26");
    // The first tick ran at once: the break's row was left out, the first item handed on; the second
    // waits for the next tick.
    EXPECT_FALSE(contents->isEnabled());
    EXPECT_EQ(contents->selected_rows(), std::vector<int>{2});
    EXPECT_TRUE(starts->transfer_running(SpotTransferTimer::trasferisciplaylist));
    const auto offers = frames(CMD_FILE_OFFER, 2, before);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_TRUE(offers[0].parameters.starts_with("spot_1_1.mp3;18;")) << offers[0].parameters;
    EXPECT_TRUE(offers[1].parameters.starts_with("jingle.mp3;4;")) << offers[1].parameters;
    ASSERT_TRUE(run_until([&] { return contents->isEnabled(); }));
    EXPECT_TRUE(contents->selected_rows().empty());
}

// The customer card's elements are all spots. (Each test has a program of its own: a slot that sent a
// file stays open until the studio or the idle time-out closes it, and only slots 1 to 4 count.)
TEST_F(SpotTransferTimersTest, TheCustomerCardsElementsAreOfferedAsSpots) {
    for (const char* f : {"Download/Spot/spot_2_1.mp3", "Download/Spot/spot_2_2.mp3"})
        test::write_text(app() + f, "audio bytes");
    ListView card;
    card.set_columns({{"Slot", 600}});
    add_row(card, "2", "1", 1);
    add_row(card, "2", "2", 1);
    card.select_all_rows();
    program->shell()->set_customer_card_list([&card] { return &card; });
    const std::uint64_t second = last_sequence();
    starts->start_transfer(SpotTransferTimer::trasferiscicliente, "26");
    const auto spots = frames(CMD_FILE_OFFER, 2, second);

    ASSERT_EQ(spots.size(), 2u);
    EXPECT_TRUE(spots[0].parameters.starts_with("spot_2_1.mp3;18;")) << spots[0].parameters;
    EXPECT_TRUE(spots[1].parameters.starts_with("spot_2_2.mp3;18;")) << spots[1].parameters;
    ASSERT_TRUE(run_until([&] { return card.isEnabled() && card.selected_rows().empty(); }));
    program->shell()->set_customer_card_list({});
}

TEST_F(SpotTransferTimersTest, ANewsFileThatIsHereAsksAndNoLeavesOutThatFileOnly) {
    test::write_text(app() + "Download/News/here.mp3", "news");
    ListView* news = program->main_window()->list(3);
    news->rows().clear_rows();
    add_row(*news, "", "here.mp3", 1);
    add_row(*news, "", "missing.mp3", 1);
    news->select_all_rows();
    const std::uint64_t before = last_sequence();
    starts->start_transfer(SpotTransferTimer::trasferiscinotizie, "25");
    const QString no = to_qstring(program->state().config.texts.text(547));
    QPushButton* answer = nullptr;
    ASSERT_TRUE(run_until([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QPushButton* b : top->findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == no) answer = b;
        return answer != nullptr;
    }));
    answer->click();
    const auto requests = frames(CMD_FILE_REQUEST, 1, before);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameters, "missing.mp3;23");
}

}  // namespace
}  // namespace vorna
