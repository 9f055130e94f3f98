// The customer card's placement commands in the running spot program, logged in to the studio
// simulator: the manual chooser, the 60-day grid and the automatic plan open for the card's spot, the
// chooser's and the plan's apply put the spot into the breaks, the template's calendar opens without
// hours, and the chooser's new break opens in the break properties window. The calendar of three
// selected spots, answered Yes, gives each spot the rule with its own log line and its copies in the
// breaks too. The card shows the customer's picture from the cover folder and pre-listens a spot.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/prelisten/prelisten_window.h"
#include "spot/customers/customer_card_window.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/placement/placement_part_window.h"
#include "spot/schedule_ui/schedule_lists.h"
#include "spot/schedule_ui/schedule_part_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tests/spot/studiolink/spot_sim_fixture.h"
#include "tools/studiosim/spot_package.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

constexpr int kBreaks = 6;

bool run_until(const std::function<bool()>& done) { return test::pump_until(done, 10000); }

// The customer's card on its placement page, with the spot of the slot chosen.
void open_placement_page(CustomerCardWindow& c, int customer, int slot) {
    c.build_customer_card_window();
    c.set_customer(customer);
    c.show_customer_card();
    c.tabcartellacliente()->setCurrentIndex(2);
    QComboBox* spots = c.cboggettocliente();
    const int entry = spots->findData(slot);
    ASSERT_GE(entry, 1);
    spots->setCurrentIndex(entry);
    c.cboggettocliente_Click();
}

Form* shown_form(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<Form*>(top); f && f->name() == name && f->isVisible()) return f;
    return nullptr;
}

QMessageBox* shown_question() {
    QMessageBox* found = nullptr;
    run_until([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible() && b->button(QMessageBox::Yes))
                found = b;
        return found != nullptr;
    });
    return found;
}

// The schedule's and the placement's pages.
SpotSubsystems schedule_and_placement() {
    SpotSubsystems pages;
    pages.add(std::make_unique<SchedulePart>());
    pages.add(std::make_unique<PlacementPart>());
    return pages;
}

class PlacementCardTest : public test::SpotSimFixture {
protected:
    void SetUp() override {
        SpotSimFixture::SetUp();
        program = start_program(studiosim::spot_package_files(3, 4), schedule_and_placement());
        ASSERT_TRUE(run_until([] { return test::log_mentions("Spot data loaded: 3 customers, 4 breaks"); }));
        make_schedule();
    }
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        SpotSimFixture::TearDown();
    }

    // Customer 1 with three spots valid every day at every hour, six breaks of band "Day" on the hour
    // from 08:00, empty, and a free break record.
    void make_schedule() {
        SpotState& state = program->state();
        const validity_rule every_day{0xFFFFFF, 0x7F, 0x0FFF, 0, 0};
        customer_record& rec = state.breaks.customer_table[1];
        for (int s = 1; s <= 3; ++s) {
            playout_element& e = rec.slots[s];
            e = state.spot.element_template[0];
            e.kind = element_kind::media_file;
            write_field(e.file_name, "acme" + std::to_string(s) + ".mp3");
            e.object_id = program->data().new_object_id();
            e.customer_index = 1;
            e.duration = 20;
            e.validity_rule = every_day;
        }
        for (int s = 4; s <= 39; ++s) rec.slots[s] = {};
        state.breaks.sequence_table.assign(kBreaks + 1, sequence_record{});
        for (int b = 0; b < kBreaks; ++b) {
            sequence_record& s = state.breaks.sequence_table[static_cast<std::size_t>(b)];
            s.time_of_day = (8 + b) * 3600;
            s.slots[0].kind = element_kind::media_file;
            write_field(s.slots[0].file_name, "band.mp3");
            write_field(s.slots[0].element_properties.log_title, "Day");
            s.slots[0].validity_rule = every_day;
        }
    }

    CustomerCardWindow& card() { return program->customers()->card_window(); }
    void command(int code) { program->main_window()->cmdmain_MouseDown(code, 1, 0, 0, 0); }

    // The card on customer 1's page 3 with its first spot chosen, the band "Day" in both frames, the
    // automatic window from the first to the last break and a quantity of 2.
    void open_card_on_first_spot() {
        CustomerCardWindow& c = card();
        ASSERT_NO_FATAL_FAILURE(open_placement_page(c, 1, 1));
        for (int i = 0; i < 2; ++i) {
            QComboBox* band = c.cblistasequenze(i);
            ASSERT_EQ(from_qstring(band->currentText()), "Day");
        }
        c.cblistasequenze_Click(1);
        auto* first = c.form()->control<QComboBox>("cblistaorario", 1);
        auto* last = c.form()->control<QComboBox>("cblistaorario", 2);
        ASSERT_EQ(first->count(), kBreaks);
        // Chosen as the operator chooses (activated): the card keeps the choices when it reloads.
        auto* quantity = c.form()->control<QComboBox>("cblistaquantita");
        for (auto [combo, index] :
             {std::pair{first, 0}, std::pair{last, kBreaks - 1}, std::pair{quantity, 1}}) {
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        }
    }

    // The breaks whose items include the spot file.
    int breaks_holding(const std::string& file) const {
        int n = 0;
        for (const sequence_record& s : program->state().breaks.sequence_table) {
            bool holds = false;
            for (int k = 1; k <= 39; ++k)
                holds = holds || (s.slots[k].kind != 0 && read_field(s.slots[k].file_name) == file);
            n += holds;
        }
        return n;
    }

    std::unique_ptr<SpotProgram> program;
};

TEST_F(PlacementCardTest, TheCardsCommandsOpenThePlacementWindowsAndTheirApplyPlacesTheSpot) {
    open_card_on_first_spot();
    SpotState& state = program->state();
    state.spot.sequences_modified = 0;

    // 49: the chooser lists the six breaks; two ticked and applied (58) take the spot.
    command(49);
    Form* chooser = shown_form("scegliorari");
    ASSERT_NE(chooser, nullptr);
    auto* rows = chooser->control<QTreeWidget>("listascegliorari");
    ASSERT_EQ(rows->topLevelItemCount(), kBreaks);
    EXPECT_EQ(from_qstring(rows->topLevelItem(0)->text(0)), "08:00:00");
    rows->topLevelItem(0)->setCheckState(0, Qt::Checked);
    rows->topLevelItem(2)->setCheckState(0, Qt::Checked);
    command(58);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(breaks_holding("acme1.mp3"), 2);
    EXPECT_EQ(read_field(state.breaks.sequence_table[0].slots[1].file_name), "acme1.mp3");
    EXPECT_EQ(read_field(state.breaks.sequence_table[2].slots[1].file_name), "acme1.mp3");
    EXPECT_EQ(state.spot.sequences_modified, kModified);
    EXPECT_TRUE(test::log_mentions("Added acme1.mp3 at 10:00:00 - 1 - acme1.mp3"));

    // Opened again, the chooser leaves out the two breaks that hold the spot, while the card's spot
    // list waits; the override box on the card lists them again.
    command(49);
    ASSERT_TRUE(chooser->isVisible());
    EXPECT_EQ(rows->topLevelItemCount(), kBreaks - 2);
    EXPECT_FALSE(card().cboggettocliente()->isEnabled());
    card().form()->control<QCheckBox>("chkgeneraorari", 0)->setChecked(true);
    EXPECT_EQ(rows->topLevelItemCount(), kBreaks);
    card().form()->control<QCheckBox>("chkgeneraorari", 0)->setChecked(false);

    // 48: the 60-day grid of the spot; nothing chosen, its apply (59) changes nothing.
    command(48);
    Form* grid = shown_form("calendarioorari");
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(grid->windowTitle().indexOf("acme1.mp3"), -1);
    command(59);
    EXPECT_EQ(breaks_holding("acme1.mp3"), 2);

    // 50: the automatic plan of two airings among the four breaks without the spot; 52 applies it.
    command(50);
    Form* plan = shown_form("pianifica");
    ASSERT_NE(plan, nullptr);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(plan->control<QListWidget>("listapianifica")->count(), 2);
    EXPECT_TRUE(test::log_mentions("cmdgeneraorari acme1.mp3"));
    EXPECT_TRUE(grab_to_png(plan, std::string(VORNA_TEST_OUTPUT_DIR) + "/spot_placement_plan.png"));
    command(52);
    EXPECT_FALSE(plan->isVisible());
    EXPECT_EQ(breaks_holding("acme1.mp3"), 4);

    // 51: the placement template's calendar, without its hours.
    command(51);
    Form* calendar = shown_form("wincalendario");
    ASSERT_NE(calendar, nullptr);
    EXPECT_FALSE(calendar->control<QTabWidget>("tabeditacalendario")->isTabVisible(1));
    calendar->hide();

    // Closing the card hides the placement windows and gives the spot list back.
    command(50);
    ASSERT_TRUE(plan->isVisible());
    bool cancel = false;
    card().cartellacliente_Close(cancel);
    EXPECT_FALSE(plan->isVisible());
    EXPECT_TRUE(card().cboggettocliente()->isEnabled());
    card().show_customer_card();

    // 56 from the chooser: a new break like its first row's break.
    command(49);
    const std::size_t before = [&] {
        std::size_t n = 0;
        for (const sequence_record& s : state.breaks.sequence_table) n += s.time_of_day > 0;
        return n;
    }();
    command(56);
    std::size_t after = 0;
    for (const sequence_record& s : state.breaks.sequence_table) after += s.time_of_day > 0;
    EXPECT_EQ(after, before + 1);
    Form* properties = shown_form("frlistasequenze");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(state.spot.current_break, kBreaks);
    EXPECT_EQ(program->main_window()->list(0)->selected_rows().size(), 1u);
}

// The card's chooser places a spot in the first break while the customers page is shown: the break's
// stored duration (the breaks file keeps it, the studio reads it) follows at once, and the break list
// shows it when its page comes.
TEST_F(PlacementCardTest, ASpotPlacedFromTheCardIsInTheScheduleTabsDurationsAtOnce) {
    SpotState& state = program->state();
    // The spot plays 20 s (the estimate counts an item's real play length, from its cue points).
    state.breaks.customer_table[1].slots[1].cue_points.end = 20;
    state.breaks.customer_table[1].slots[1].cue_points.original_length = 20;
    SpotMainWindow& main = *program->main_window();
    constexpr int kCustomersPage = 2;
    constexpr int kDurationColumn = 6;
    main.maintab()->setCurrentIndex(0);
    main.maintab_Change();
    ListView* list = main.list(0);
    ASSERT_EQ(list->rows().row_count(), kBreaks);
    const std::string empty = from_qstring(list->rows().text(0, kDurationColumn));
    main.maintab()->setCurrentIndex(kCustomersPage);
    open_card_on_first_spot();

    command(49);
    Form* chooser = shown_form("scegliorari");
    ASSERT_NE(chooser, nullptr);
    auto* rows = chooser->control<QTreeWidget>("listascegliorari");
    ASSERT_EQ(rows->topLevelItemCount(), kBreaks);
    rows->topLevelItem(0)->setCheckState(0, Qt::Checked);
    command(58);
    ASSERT_EQ(read_field(state.breaks.sequence_table[0].slots[1].file_name), "acme1.mp3");
    ASSERT_EQ(main.maintab()->currentIndex(), kCustomersPage);
    EXPECT_FLOAT_EQ(state.breaks.sequence_table[0].expected_duration, 20) << "stored at once";
    EXPECT_FLOAT_EQ(state.breaks.sequence_table[1].expected_duration, 0);

    main.maintab()->setCurrentIndex(0);
    main.maintab_Change();
    EXPECT_EQ(from_qstring(list->rows().text(0, kDurationColumn)), nascondizeri(sectotime(20), true));
    EXPECT_EQ(from_qstring(list->rows().text(1, kDurationColumn)), empty) << "the other breaks are as they were";
}

TEST_F(PlacementCardTest, ThreeSpotsSelectedAndYesTakeTheRuleEachWithItsLogLineAndTheirCopies) {
    SpotState& state = program->state();
    CustomerCardWindow& c = card();
    c.build_customer_card_window();
    c.set_customer(1);
    c.show_customer_card();
    c.tabcartellacliente()->setCurrentIndex(1);
    // The first spot airs in two breaks (as the card's page wrote it: under the customer's name).
    for (int b : {1, 4})
        state.breaks.sequence_table[static_cast<std::size_t>(b)].slots[1] =
            state.breaks.customer_table[1].slots[1];
    const std::string name = read_field(state.breaks.customer_table[1].name);
    ListView& objects = *c.listaoggetticliente();
    objects.clear_selected();
    for (int r = 0; r < objects.rows().row_count(); ++r) {
        const std::string slot(trim_blanks(from_qstring(objects.rows().text(r, 0))));
        if (slot == "1" || slot == "2" || slot == "3") objects.set_selected(r, true);
    }
    ASSERT_EQ(objects.selected_rows().size(), 3u);
    state.spot.customers_modified = 0;
    state.spot.sequences_modified = 0;

    command(43);
    Form* calendar = shown_form("wincalendario");
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->control<QTabWidget>("tabeditacalendario")->isTabVisible(1));
    EXPECT_EQ(state.spot.current_break, -1);
    EXPECT_EQ(state.spot.current_slot, 1);
    calendar->control<QCheckBox>("frfascecheckmese", 0)->setChecked(false);    // not in January
    calendar->control<QCheckBox>("chkfascecalendario", 5)->setChecked(false);  // nor at 05:00
    calendar->control<QPushButton>("calendariook")->click();
    QMessageBox* question = shown_question();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question->text().indexOf(" 3 "), -1);
    question->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(run_until([&] { return !calendar->isVisible(); }));

    const customer_record& rec = state.breaks.customer_table[1];
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(rec.slots[s].validity_rule.month_mask, 0xFFE) << s;
        EXPECT_EQ(rec.slots[s].validity_rule.hour_mask, 0xFFFFFF & ~(1 << 5)) << s;
        EXPECT_TRUE(test::log_mentions("Set calendar at " + std::to_string(s) + " " + name + " - ")) << s;
    }
    for (int b : {1, 4}) {
        const playout_element& item = state.breaks.sequence_table[static_cast<std::size_t>(b)].slots[1];
        EXPECT_EQ(item.validity_rule.month_mask & 1, 0) << b;
        EXPECT_EQ(item.validity_rule.hour_mask & (1 << 5), 0) << b;
    }
    EXPECT_TRUE(test::log_mentions("09:00:00 Set calendar at 1 " + name + " - "));
    EXPECT_TRUE(test::log_mentions("12:00:00 Set calendar at 1 " + name + " - "));
    // The other spots' descriptions are the same, but their ids are not those of the items.
    EXPECT_EQ(state.breaks.sequence_table[0].slots[1].kind, 0);
    EXPECT_EQ(state.spot.customers_modified, kModified);
    EXPECT_EQ(state.spot.sequences_modified, kModified);
}

TEST_F(PlacementCardTest, AnAiringsCalendarForEveryMatchingItemReachesTheOtherCopiesAndTheCustomersSpot) {
    SpotState& state = program->state();
    CustomerCardWindow& c = card();
    c.build_customer_card_window();
    c.set_customer(1);
    c.show_customer_card();
    c.tabcartellacliente()->setCurrentIndex(1);  // the page writes the customer's name into its spots
    for (int b : {1, 4})
        state.breaks.sequence_table[static_cast<std::size_t>(b)].slots[1] =
            state.breaks.customer_table[1].slots[1];
    const std::string name = read_field(state.breaks.customer_table[1].name);
    c.tabcartellacliente()->setCurrentIndex(2);
    QComboBox* spots = c.cboggettocliente();
    spots->setCurrentIndex(spots->findData(1));
    c.cboggettocliente_Click();
    ListView& airings = *c.listaoraricliente();
    ASSERT_EQ(airings.rows().row_count(), 2);
    airings.select_only(0);
    state.spot.customers_modified = 0;

    // Mode 2: the break item's calendar without hours, in the break contents context.
    c.customer_airing_command(2);
    EXPECT_EQ(state.spot.current_customer, 0);
    EXPECT_EQ(state.spot.current_break, 1);
    Form* calendar = shown_form("wincalendario");
    ASSERT_NE(calendar, nullptr);
    EXPECT_FALSE(calendar->control<QTabWidget>("tabeditacalendario")->isTabVisible(1));
    calendar->control<QCheckBox>("frfascecheckmese", 6)->setChecked(false);  // not in July
    calendar->control<QCheckBox>("optapplicacalendario", 0)->setChecked(true);
    calendar->control<QPushButton>("calendariook")->click();
    QMessageBox* question = shown_question();
    ASSERT_NE(question, nullptr);
    question->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(run_until([&] { return !calendar->isVisible(); }));
    for (int b : {1, 4})
        EXPECT_EQ(state.breaks.sequence_table[static_cast<std::size_t>(b)].slots[1].validity_rule.month_mask &
                      (1 << 6),
                  0)
            << b;
    EXPECT_EQ(state.breaks.customer_table[1].slots[1].validity_rule.month_mask & (1 << 6), 0);
    EXPECT_NE(state.breaks.customer_table[1].slots[2].validity_rule.month_mask & (1 << 6), 0);
    EXPECT_TRUE(test::log_mentions("Set calendar at all " + name + " - 1 - "));
    EXPECT_EQ(state.spot.customers_modified, kModified);
}

TEST_F(PlacementCardTest, TheCardShowsTheCustomersPictureAndPrelistensASpotFromItsNumber) {
    const std::string name = read_field(program->state().breaks.customer_table[1].name);
    const std::string folder = app() + "Download/Pictures/";
    std::filesystem::create_directories(folder);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(to_qstring(folder + name + ".png")));
    CustomerCardWindow& c = card();
    c.build_customer_card_window();
    c.set_customer(1);
    c.show_customer_card();
    auto* shown = c.form()->control<QLabel>("immaginecliente");
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->pixmap().isNull());

    // Button 8 asks, then deletes the picture and clears the box.
    find_control<QPushButton>(c.form(), "cmdimmagine", 8)->click();
    QMessageBox* question = shown_question();
    ASSERT_NE(question, nullptr);
    question->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(run_until([&] { return shown->pixmap().isNull(); }));
    EXPECT_FALSE(std::filesystem::exists(folder + name + ".png"));
    EXPECT_FALSE(test::log_mentions("cmdimmagine_Click 8 is not built yet"));

    // A click in the "N." column of a spot's row opens it in the pre-listen window.
    c.tabcartellacliente()->setCurrentIndex(1);
    ListView& objects = *c.listaoggetticliente();
    int row = -1;
    for (int r = 0; r < objects.rows().row_count(); ++r)
        if (std::string(trim_blanks(from_qstring(objects.rows().text(r, 0)))) == "2") row = r;
    ASSERT_GE(row, 0);
    objects.select_only(row);
    c.listaoggetticliente_Click(10);
    auto* prelisten = program->ports().find<PrelistenWindow>();
    ASSERT_NE(prelisten, nullptr);
    ASSERT_NE(prelisten->window(), nullptr);
    EXPECT_TRUE(prelisten->window()->isVisible());
    EXPECT_FALSE(test::log_mentions("apri_preascolto is not built yet"));
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// The spot program on the demo studio's package, as studiosim --spot sends it.
class DemoPackagePlacementTest : public test::SpotSimFixture {
protected:
    void TearDown() override {
        if (program) program->finish();
        program.reset();
        SpotSimFixture::TearDown();
    }
    std::unique_ptr<SpotProgram> program;
};

// Whatever day it is, every break of the demo shows as valid with its three customers' items valid
// too, and the automatic plan of a customer's spot finds breaks of its band to place it in.
TEST_F(DemoPackagePlacementTest, TheDemoBreaksAreValidTodayWithTheirItemsAndTakeACustomersSpot) {
    program = start_program(studiosim::spot_package_files(studiosim::kDemoCustomers, studiosim::kDemoBreaks),
                            schedule_and_placement());
    ASSERT_TRUE(run_until([] { return test::log_mentions("Spot data loaded: 12 customers, 24 breaks"); }));
    SpotMainWindow& w = *program->main_window();
    w.maintab()->setCurrentIndex(0);
    w.maintab_Change();
    const ListModel& rows = w.list(0)->rows();
    ASSERT_EQ(rows.row_count(), studiosim::kDemoBreaks);
    for (int r = 0; r < rows.row_count(); ++r) {
        SCOPED_TRACE(from_qstring(rows.text(r, 0)));
        EXPECT_EQ(rows.icon(r), kBreakIcon);
        EXPECT_EQ(from_qstring(rows.text(r, 7)), " 3   (3)");
    }
    EXPECT_EQ(from_qstring(rows.text(0, 0)), "06:00:00");

    // Customer 1's first spot, the band of the first break, the whole day, one airing: the plan.
    CustomerCardWindow& c = program->customers()->card_window();
    ASSERT_NO_FATAL_FAILURE(open_placement_page(c, 1, 1));
    QComboBox* band = c.cblistasequenze(1);
    ASSERT_GE(band->findText("Morning"), 0);
    band->setCurrentIndex(band->findText("Morning"));
    c.cblistasequenze_Click(1);
    auto* first = c.form()->control<QComboBox>("cblistaorario", 1);
    auto* last = c.form()->control<QComboBox>("cblistaorario", 2);
    ASSERT_GT(first->count(), 0);
    first->setCurrentIndex(0);
    last->setCurrentIndex(last->count() - 1);
    c.form()->control<QComboBox>("cblistaquantita")->setCurrentIndex(1);
    program->main_window()->cmdmain_MouseDown(50, 1, 0, 0, 0);
    Form* plan = shown_form("pianifica");
    ASSERT_NE(plan, nullptr);
    EXPECT_GE(plan->control<QListWidget>("listapianifica")->count(), 1);
    EXPECT_FALSE(test::log_mentions("Please make a choice first."));
}

}  // namespace
}  // namespace vorna
