// The spot program's element properties and band copy windows offscreen: a property changed in the
// window reaches the items the apply-to choice reaches, and a band copied every 30 minutes from 06:00
// makes the day's breaks and none at midnight; a screenshot of each window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "spot/elements/spot_element_windows_window.h"
#include "spot/elements/spot_element_wiring.h"
#include "spot/main/spot_globals.h"
#include "remote/studiolink/studio_file_offers.h"
#include "tests/support/playlist_fakes.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/test_support.h"

// The records have a member named like Qt's "slots" keyword.
#undef slots

namespace vorna {
namespace {

// put() gives each item this same rule, so the spots in the two breaks do not differ in their
// validity.
constexpr validity_rule kAlways{0xFFFFFF, 0x7F, 0xFFF, 0, 0};

// The studio's upload list and delete requests, recorded.
struct RecordedOffers final : StudioFileOffers {
    void upload_list_add(const std::string& path, int kind) override { uploads.emplace_back(path, kind); }
    void upload_list_remove(const std::string&) override {}
    void offer_file(const std::string&, int) override {}
    // Each request adds one entry to deletes and one to flags, so entry n of both vectors belongs
    // to the same request.
    void request_media_delete(const std::string& name, int kind, int flag) override {
        deletes.emplace_back(name, kind);
        flags.push_back(flag);
    }
    std::vector<std::pair<std::string, int>> uploads, deletes;
    std::vector<int> flags;
};

// Each test gets its own state, with a break at 06:00 and one at 07:00 that hold the same spot,
// and a window set wired to fakes. The fakes answer inside the call, so a click that leads to a
// question has its answer before click() returns.
class SpotElementWindows : public ::testing::Test {
protected:
    SpotElementWindows() {
        // The program's English texts (line n of the file is text n), so that the screenshots read.
        std::ifstream lng(std::string(VORNA_SOURCE_DIR) + "/resources/Languages/English.lng",
                          std::ios::binary);
        std::string line;
        // An empty line is stored as well and still counts, otherwise every later text would move
        // to a wrong number.
        for (int n = 0; std::getline(lng, line); ++n) {
            // The file is opened in binary mode, so a CR LF line end leaves its CR on the line,
            // and it would become part of the text.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            state->config.texts.set(n, line);
        }
        inizializza_globali(*state);
        // Four cleared records, of which only the first two get a time. Records 2 and 3 keep
        // time_of_day 0, the mark of a free break.
        state->breaks.sequence_table.assign(4, sequence_record{});
        // Times of day are seconds since midnight: 6 * 3600 = 21600 is 06:00:00.
        state->breaks.sequence_table[0].time_of_day = 6 * 3600;
        state->breaks.sequence_table[1].time_of_day = 7 * 3600;
        put(0, 1, "acme.mp3");
        put(1, 1, "acme.mp3");
        describer = std::make_unique<SpotElementDescriber>(spot_description_tables(*state));
        schedule = std::make_unique<BreakSchedule>(ScheduleView::of(*state));
        fake_questions.yes_no = [this](const std::string& text, const std::string&, std::function<void(bool)> then) {
            questions.push_back(text);
            then(true);
        };
        // The window set works on the fixture's own state, describer and schedule, so these have
        // to exist before it is made.
        windows = std::make_unique<SpotElementWindowSet>(
            *state, *describer, *schedule, nullptr, std::string(),
            SpotElementWindowPorts{.messages = messages, .questions = fake_questions, .offers = &offers});
    }
    // Fills slot k of break b with the sample spot. The tests place items from slot 1 on, because
    // slot 0 carries the break's own log title.
    void put(int b, int k, const char* file) {
        playout_element& e = state->breaks.sequence_table[static_cast<std::size_t>(b)].slots[k];
        // Resetting the whole element first keeps nothing of what the slot held before.
        e = playout_element{};
        e.kind = element_kind::media_file;
        write_field(e.file_name, file);
        write_field(e.title, "Acme spot");
        e.validity_rule = kAlways;
        e.element_properties.volume = 1.0f;
        e.cue_points.end = 30;
    }
    // Looks the item up afresh on every call, so a test need not keep a reference into the table
    // while a window may change its size.
    playout_element& item(int b, int k) {
        return state->breaks.sequence_table[static_cast<std::size_t>(b)].slots[k];
    }
    // findChild searches the whole tree below the form and gives null when no child has both this
    // type and this name, so the type asked for must fit the control.
    template <class W>
    W* control(QWidget* form, const char* name) {
        return form->findChild<W*>(name);
    }
    // expandedTo takes the larger value of each dimension: a size hint of 600 x 200 becomes 600 x
    // 360.
    static void save(QWidget* w, const char* name) {
        w->resize(w->sizeHint().expandedTo(QSize(480, 360)));
        w->grab().save(QString(VORNA_TEST_OUTPUT_DIR) + "/" + name + ".png");
    }

    test::FakeMessages messages;
    test::FakeQuestions fake_questions;
    RecordedOffers offers;
    // Members are destroyed in reverse order, so the state, the describer and the schedule,
    // declared before the window set, outlive it.
    std::unique_ptr<SpotState> state = std::make_unique<SpotState>();
    std::unique_ptr<SpotElementDescriber> describer;
    std::unique_ptr<BreakSchedule> schedule;
    std::unique_ptr<SpotElementWindowSet> windows;
    std::vector<std::string> questions;
};

TEST_F(SpotElementWindows, APropertyReachesTheItemsTheChoiceReaches) {
    state->spot.current_break = 0;
    state->spot.current_slot = 1;
    // Starts with the same break and slot as current_break and current_slot above.
    const SelectedItemRow row{0, 1, 23};
    windows->open_properties_window({&row, 1});
    Form* form = windows->properties().proprieta();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    auto* repeat = control<QCheckBox>(form, "propripetizione");
    ASSERT_NE(repeat, nullptr);

    // This item only: the break at 07:00 keeps its spot as it was, and nothing is asked. The colour
    // page's "no colour" clears the item's colour.
    item(0, 1).colour = 0x00FF00;
    // The colour was written straight into the record, so the window is opened again to start from
    // it.
    windows->open_properties_window({&row, 1});
    find_control<QPushButton>(form, "cmdcambiacolore", 9)->click();
    windows->properties().optapplicaproprieta(1)->click();
    repeat->setChecked(true);
    save(form, "spot_properties_window");
    windows->properties().propok()->click();
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(item(0, 1).element_properties.repeat, 1);
    EXPECT_EQ(item(0, 1).colour, 0);
    EXPECT_EQ(item(1, 1).element_properties.repeat, 0);
    EXPECT_FALSE(form->isVisible());
    // The apply-to choice outlives the window: OK stores it in entry 7 of the card choices.
    EXPECT_EQ(state->config.settings->spot_card_choices[7], kApplyToCurrentOnly);

    // Every item that is the same spot, after the question.
    windows->open_properties_window({&row, 1});
    windows->properties().optapplicaproprieta(0)->click();
    // The two apply-to options exclude each other, so choosing 0 has to release 1.
    EXPECT_FALSE(windows->properties().optapplicaproprieta(1)->isChecked());
    control<QCheckBox>(form, "propripetizione")->setChecked(false);
    windows->properties().propok()->click();
    ASSERT_EQ(questions.size(), 1u);
    // The question names the spot by its title, the one put() wrote.
    EXPECT_NE(questions[0].find("Acme spot"), std::string::npos);
    EXPECT_EQ(item(0, 1).element_properties.repeat, 0);
    EXPECT_EQ(item(1, 1).element_properties.repeat, 0);
    EXPECT_EQ(state->spot.sequences_modified, kModified);
}

TEST_F(SpotElementWindows, BandCopyEveryHalfHourFromSix) {
    windows->open_band_copy(0);
    Form* form = windows->incollafascia();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "Commercial break 06:00:00");
    windows->chkincolla(1)->setChecked(true);
    windows->cbincolla(4)->setCurrentIndex(30);  // every 00:30:00, until the day's end
    save(form, "spot_band_copy_window");
    std::vector<std::string> clashes;
    // Keeps the text and the button list of each question in one string, so that both can be
    // checked after the run.
    fake_questions.buttons = [&](const std::string& text, const std::string& buttons, std::function<void(int)> then) {
        clashes.push_back(text + " [" + buttons + "]");
        then(13);  // Skip
    };
    // The form hides at once, but the copies are made while the event loop runs, hence the wait
    // below instead of a direct check.
    windows->okincolla()->click();
    EXPECT_FALSE(form->isVisible());
    std::vector<std::int32_t> times;
    ASSERT_TRUE(test::pump_until([&] {
        // The condition runs again on every turn of the loop, so the list must start empty each
        // time.
        times.clear();
        for (const sequence_record& s : state->breaks.sequence_table)
            if (s.time_of_day != 0) times.push_back(s.time_of_day);
        // A day has 48 half-hour marks; without the source at 06:00 that leaves 47, and without
        // 07:00, which is skipped, 46 new breaks. The two that were there bring the total to 48.
        return times.size() == 2 + 46;  // 47 targets, 07:00 taken
    }));
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times.front(), 1);  // the copy for midnight: 00:00:00 marks a free break
    EXPECT_TRUE(
        std::none_of(times.begin(), times.end(), [](std::int32_t t) { return t == 0 || t >= 86400; }));
    // 07:00 was taken: the clash question was asked with its four buttons and answered Skip.
    EXPECT_EQ(std::count(times.begin(), times.end(), 7 * 3600), 1);
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_NE(clashes[0].find("07:00:00"), std::string::npos);
    // The buttons come as one string separated by bars, so three bars mean four buttons.
    EXPECT_EQ(std::count(clashes[0].begin(), clashes[0].end(), '|'), 3);
}

TEST_F(SpotElementWindows, BreakPropertiesKeepTimesUniqueAndLeaveTheLinerSetAlone) {
    state->breaks.sequence_table[0].liner_set = 9;  // a set the list would not offer
    // A break's log title is kept in the element properties of its slot 0, not in the break record
    // itself.
    write_field(state->breaks.sequence_table[1].slots[0].element_properties.log_title, "Noon");
    state->spot.current_break = 0;
    const std::int32_t one[] = {0};
    windows->open_break_properties(one);
    Form* form = windows->frlistasequenze();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(windows->cborariosequenza(0)->isEnabled());
    // The list's index is the hour, so 7 asks for 25200 seconds, which break 1 already has.
    windows->cborariosequenza(0)->setCurrentIndex(7);  // 07:00:00, the other break's time
    windows->tbfasciaregistro()->setText("Morning");
    windows->break_check("chkrotazione")->setChecked(true);
    windows->slidemaxdurata()->setValue(3608);
    save(form, "spot_break_properties_window");
    windows->cmdapplicaproprietasequenza_Click();
    const sequence_record& b = state->breaks.sequence_table[0];
    // Two breaks may not share a time, so the wanted 25200 moves on by one second to 25201,
    // 07:00:01.
    EXPECT_EQ(b.time_of_day, 7 * 3600 + 1);
    // The set is not in the list, so the window has no row to show for it; applying must still
    // keep the 9 instead of writing an empty choice.
    EXPECT_EQ(b.liner_set, 9);
    EXPECT_EQ(b.rotation, 1);
    EXPECT_FLOAT_EQ(b.maximum_duration, 3608);
    EXPECT_EQ(read_field(b.slots[0].element_properties.log_title), "Morning");
    EXPECT_FALSE(form->isVisible());

    // The band's picture from the cover folder, through the picture helpers.
    const std::string covers = test::make_short_folder("cov");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The picture is found by the break's log title plus ".png" in the cover folder, so the name
    // must match the "Morning" applied above.
    ASSERT_TRUE(picture.save(QString::fromStdString(covers + "Morning.png")));
    write_field(state->config.studio_settings->cover_folder, covers);
    // The file and the folder setting are in place before the window is opened again, since it
    // looks for the picture on opening.
    windows->open_break_properties(one);
    QLabel* shown = form->findChild<QLabel*>("immaginesequenza");
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->pixmap().isNull());
    EXPECT_NE(tag(shown).find("Morning"), std::string::npos);
    std::filesystem::remove_all(covers);

    // Two breaks: no time of day to set; opening changes nothing by itself.
    const std::int32_t two[] = {0, 1};
    // Break 1 still has 07:00:00 and "Noon" where break 0 now has 07:00:01 and "Morning", so a
    // value carried over from the first break would show in the comparison.
    const sequence_record before = state->breaks.sequence_table[1];
    windows->open_break_properties(two);
    EXPECT_FALSE(windows->cborariosequenza(0)->isEnabled());
    EXPECT_EQ(std::memcmp(&before, &state->breaks.sequence_table[1], sizeof before), 0);
}

TEST_F(SpotElementWindows, TheBandPictureIsChosenIntoTheCoverFolderAndDeleted) {
    // Separate folders for the source and the covers make it visible that the picture is copied
    // from one to the other.
    const std::string covers = test::make_short_folder("cov"), outside = test::make_short_folder("pic");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(outside + "photo.png")));
    write_field(state->config.studio_settings->cover_folder, covers);
    write_field(state->breaks.sequence_table[0].slots[0].element_properties.log_title, "Evening");
    // Stands in for the file dialog and hands over the path at once, so the click on button 5
    // returns with its work done.
    windows->hooks().choose_file = [&](const std::string&, std::function<void(const std::string&)> then) {
        then(outside + "photo.png");
    };
    state->spot.current_break = 0;
    const std::int32_t one[] = {0};
    windows->open_break_properties(one);
    Form* form = windows->frlistasequenze();
    QLabel* shown = windows->immaginesequenza();
    EXPECT_TRUE(shown->pixmap().isNull()) << "no picture for the band yet";

    // 5: the chosen picture becomes the band's file in the cover folder, shown and sent (kind 19).
    find_control<QPushButton>(form, "cmdimmagine", 5)->click();
    const std::string cover = covers + "Evening.png";
    ASSERT_TRUE(std::filesystem::exists(cover));
    // The picture is copied, not moved: the user's own file stays where it was.
    EXPECT_TRUE(std::filesystem::exists(outside + "photo.png"));
    // The label's tag holds the full path of the picture shown, and is empty when there is none.
    EXPECT_EQ(tag(shown), cover);
    EXPECT_FALSE(shown->pixmap().isNull());
    EXPECT_EQ(offers.uploads, (std::vector<std::pair<std::string, int>>{{cover, 19}}));
    save(form, "spot_break_properties_picture");

    // 6: asked, then the file goes, the box is empty and the studio is asked to delete its copy.
    questions.clear();
    find_control<QPushButton>(form, "cmdimmagine", 6)->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(cover + " ?"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(cover));
    EXPECT_TRUE(shown->pixmap().isNull());
    EXPECT_EQ(tag(shown), "");
    // The delete request carries the bare file name, while the upload above carried the full path;
    // the kind is 19 in both.
    EXPECT_EQ(offers.deletes, (std::vector<std::pair<std::string, int>>{{"Evening.png", 19}}));
    EXPECT_EQ(offers.flags, std::vector<int>{-1});
    std::filesystem::remove_all(covers);
    std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace vorna
