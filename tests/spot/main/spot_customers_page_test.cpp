// The customers tab and the customer card's data page in the spot program's window, driven through
// their controls: the state filter and the search choose the rows (the page's caption counts them),
// button 27 shows and clears what is chosen, Enter in an empty search box clears it too, the CSV
// export writes the shown rows through the column chooser; on the card, typed digits set the mask, a rename
// through the input box may change only the letter case, the genre is applied when it is committed, and the
// browse buttons walk the list; the duration button of the break contents page measures the listed items, and
// a load keeps the folder of a spot whose file is there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "platform/audio/audio_test_support.h"
#include "platform/core/clock.h"
#include "platform/core/messages.h"
#include "platform/forms/command_button.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/records/window_messages.h"
#include "remote/songs/csv_export_window.h"
#include "spot/customers/customer_card_window.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_reports_window.h"
#include "spot/placement/placement_windows.h"
#include "spot/schedule_ui/schedule_item_popups.h"
#include "support/qt_test_support.h"
#include "support/spot_window_fakes.h"
#include "support/test_support.h"
#include "tests/spot/main/spot_program_fixture.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

namespace fs = std::filesystem;

// The placement windows and the schedule's pop-ups as the card reaches them, recorded: a page that
// provides them, as the placement and schedule pages do.
struct CardWindowsPage final : SpotSubsystem {
    CardWindowsPage(SpotPlacementWindows& placement, SpotItemPopups& popups)
        : placement(placement), popups(popups) {}
    void attach(SpotProgram& program) override {
        program.ports().provide<SpotPlacementWindows>(placement);
        program.ports().provide<SpotItemPopups>(popups);
    }
    SpotPlacementWindows& placement;
    SpotItemPopups& popups;
};

class SpotCustomersPageTest : public test::SpotProgramFixture {
protected:
    SpotSubsystems pages() override {
        SpotSubsystems pages;
        pages.add(std::make_unique<CardWindowsPage>(placement, popups));
        return pages;
    }
    void SetUp() override {
        test::SpotProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        SpotState& state = program->state();
        state.breaks.customer_table.resize(4);
        state.breaks.sequence_table.resize(2);
        const std::int32_t today = today_day_number();
        const char* names[] = {"", "Alpha", "Beta", "Gamma"};
        for (int c = 1; c <= 3; ++c) {
            customer_record& r = state.breaks.customer_table[static_cast<std::size_t>(c)];
            write_field(r.name, names[c]);
            write_field(r.genre, c == 3 ? "Cars" : "Food");
            r.customer_mask = 1;
            r.slots[1].kind = element_kind::media_file;
            r.slots[1].object_id = 10 + c;
            r.slots[1].validity_rule = {0x7FFFFFFF, 0x7F, 0x0FFF, today - 10,
                                        c == 2 ? today - 1 : today + 10};
        }
        sequence_record& s = state.breaks.sequence_table[1];
        s.time_of_day = 3600;
        for (int c = 1; c <= 2; ++c) {
            s.slots[c] = state.breaks.customer_table[static_cast<std::size_t>(c)].slots[1];
            s.slots[c].customer_index = c;
            write_field(s.slots[c].label, "Food");
        }
        main = program->main_window();
        main->maintab()->setEnabled(true);
        main->maintab()->setCurrentIndex(2);
        main->maintab_Change();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        ListView& l = *main->list(2);
        for (int r = 0; r < l.rows().row_count(); ++r) out.push_back(from_qstring(l.rows().text(r, 0)));
        return out;
    }
    SpotMainWindow* main = nullptr;
    // Outlive the program, which the fixture ends before its members go.
    test::FakePlacementWindows placement;
    test::FakeItemPopups popups;
};

TEST_F(SpotCustomersPageTest, FilterSearchClearAndExport) {
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(from_qstring(main->maintab()->tabText(2)).find("(3)") != std::string::npos, true);
    QComboBox& filter = *main->filter_combo(2);
    ASSERT_EQ(filter.count(), 3);
    filter.setCurrentIndex(1);  // an item valid today in a break
    main->maintab_Change();
    EXPECT_EQ(names(), std::vector<std::string>{"Alpha"});
    EXPECT_TRUE(main->command_button(27)->toggled());
    filter.setCurrentIndex(2);  // Beta's item has expired; Gamma has none in a break
    main->maintab_Change();
    EXPECT_EQ(names(), (std::vector<std::string>{"Beta", "Gamma"}));
    main->cmdmain_MouseDown(27, 1, 0, 0, 0);
    EXPECT_EQ(filter.currentIndex(), 0);
    EXPECT_FALSE(main->command_button(27)->toggled());

    // The search looks in every field, letter case ignored: the genre here.
    QLineEdit& search = *main->search_box(2);
    search.setText("CARS");
    QTest::keyClick(&search, Qt::Key_Return);
    EXPECT_EQ(names(), std::vector<std::string>{"Gamma"});
    EXPECT_EQ(from_qstring(main->maintab()->tabText(2)).find("(1)") != std::string::npos, true);
    // Enter in the emptied box clears the search and the filter.
    filter.setCurrentIndex(1);
    search.clear();
    QTest::keyClick(&search, Qt::Key_Return);
    ASSERT_TRUE(test::pump_until([&] { return names().size() == 3; }));
    EXPECT_EQ(filter.currentIndex(), 0);

    // Select all, then the CSV export of the shown rows.
    main->cmdmain_MouseDown(24, 1, 0, 0, 0);
    EXPECT_EQ(main->list(2)->selected_rows().size(), 3u);
    main->list(2)->clear_selected();
    // The export button opens the column chooser of the list; its export writes the file.
    CsvExportWindow& chooser = program->reports()->csv();
    std::vector<std::string> opened;
    program->reports()->set_shell_opener([&](const std::string& path) { opened.push_back(path); });
    main->cmdmain_MouseDown(25, 1, 0, 0, 0);
    ASSERT_NE(chooser.focsvcolonne(), nullptr);
    EXPECT_EQ(chooser.list(), 2);
    chooser.cmdstampacolonna_Click();
    chooser.cmdcsvcolonne_Click();
    ASSERT_TRUE(test::pump_until([&] { return !opened.empty(); }));
    const std::string csv = test::read_text(opened[0]);
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.find("Gamma;Cars"), std::string::npos);
}

TEST_F(SpotCustomersPageTest, TheCardsDataPageWritesTheCustomer) {
    SpotState& state = program->state();
    SpotCustomers& customers = *program->customers();
    main->list(2)->select_only(1);
    customers.page().show_customer(2);
    CustomerCardWindow& card = customers.card_window();
    ASSERT_TRUE(card.form()->isVisible());
    EXPECT_EQ(from_qstring(card.lbnomecliente()->text()), "Beta");
    customer_record& beta = state.breaks.customer_table[2];

    auto* mask = qobject_cast<QLineEdit*>(card.tbinfocliente(4));
    ASSERT_NE(mask, nullptr);
    mask->clear();
    QTest::keyClicks(mask, "0-2---");
    EXPECT_EQ(beta.customer_mask, 0b101);
    QTest::keyClicks(mask, "7");
    EXPECT_EQ(beta.customer_mask, 0b101 | 1 << 7);

    // The genre reaches the customer's break item when it is committed.
    QComboBox& genre = *card.cbinfocliente();
    genre.setCurrentText("Toys");
    EXPECT_EQ(read_field(beta.genre), "Food");
    genre.lineEdit()->editingFinished();
    EXPECT_EQ(read_field(beta.genre), "Toys");
    EXPECT_EQ(read_field(state.breaks.sequence_table[1].slots[2].label), "Toys");
    EXPECT_EQ(read_field(state.breaks.sequence_table[1].slots[1].label), "Food");  // Alpha's

    // A rename that changes only the letter case.
    card.cmdnomecliente()->click();
    QInputDialog* box = nullptr;
    ASSERT_TRUE(test::pump_until([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QInputDialog*>(w); d && d->isVisible()) box = d;
        return box != nullptr;
    }));
    EXPECT_EQ(from_qstring(box->textValue()), "Beta");
    box->setTextValue("BETA");
    box->accept();
    EXPECT_EQ(read_field(beta.name), "BETA");
    EXPECT_EQ(from_qstring(card.lbnomecliente()->text()), "BETA");

    // Browsing: down to Gamma, up to BETA and again up to Alpha; up on the first row stays there.
    card.sfoglia(false)->click();
    EXPECT_EQ(card.customer(), 3);
    card.sfoglia(true)->click();
    card.sfoglia(true)->click();
    EXPECT_EQ(card.customer(), 1);
    card.sfoglia(true)->click();
    EXPECT_EQ(card.customer(), 1);
    card.cmdcartellaclientechiudi()->click();
    EXPECT_FALSE(card.form()->isVisible());
}

TEST_F(SpotCustomersPageTest, TheCardsListsHandTheirRowsOn) {
    SpotState& state = program->state();
    SpotCustomers& customers = *program->customers();
    customers.page().show_customer(1);
    CustomerCardWindow& card = customers.card_window();
    card.tabcartellacliente()->setCurrentIndex(1);
    ListView& objects = *card.listaoggetticliente();
    ASSERT_EQ(objects.rows().row_count(), 1);  // the spot; slot 0 is the first free one, which is not offered
    objects.select_only(0);
    card.listaoggetticliente_ItemClick(0);
    EXPECT_FALSE(card.lblistaoggetticliente()->text().isEmpty());
    // A double click on the day columns asks for the calendar, elsewhere for the insertion pop-up.
    card.listaoggetticliente_DblClick(400);
    EXPECT_EQ(placement.calls, std::vector<std::string>{"customer 1 1"});
    EXPECT_EQ(state.spot.current_customer, 1);
    EXPECT_EQ(state.spot.current_break, -1);
    EXPECT_EQ(state.spot.current_slot, 1);
    EXPECT_TRUE(popups.modes.empty());
    card.listaoggetticliente_DblClick(100);
    EXPECT_EQ(popups.modes.size(), 1u);
    EXPECT_EQ(placement.calls.size(), 1u);

    // The airings page: the row's removal arrives as WM_APP_CUSTOMER_ITEMS_COMMAND through the hub.
    card.tabcartellacliente()->setCurrentIndex(2);
    ListView& airings = *card.listaoraricliente();
    ASSERT_EQ(airings.rows().row_count(), 1);
    airings.select_only(0);
    post_message(WM_APP_CUSTOMER_ITEMS_COMMAND, 6, 0);
    ASSERT_TRUE(test::pump_until([&] { return state.breaks.sequence_table[1].slots[2].kind == 0; }));
    EXPECT_EQ(state.breaks.sequence_table[1].slots[1].customer_index, 2);  // Beta's item moved up
    EXPECT_EQ(airings.rows().row_count(), 0);
}

TEST_F(SpotCustomersPageTest, TheDurationButtonMeasuresTheListedItems) {
    SpotState& state = program->state();
    sequence_record& s = state.breaks.sequence_table[1];
    s.slots[1].duration = 5;
    // The measure reads the file's length and its cue points through the program's audio engine; the
    // break's estimate takes the real play length from the cue points.
    audio::test::write_wav(app() + "Download/Spot/measured.wav",
                           audio::test::sine(440.0, 20.0, 44100, 2, 0.5f));
    write_field(s.slots[1].file_name, "measured.wav");
    write_field(s.slots[1].second_text, "\\Download\\Spot\\");
    ListView& contents = *main->list(1);
    ListRow row;
    row.tag = "1";
    row.texts = {" 1", "spot"};
    contents.rows().set_rows({row});
    state.spot.sequences_modified = 0;
    main->cmdaggiornaduratasequenza()->click();
    EXPECT_EQ(s.slots[1].duration, 20.0f);
    EXPECT_EQ(s.slots[2].duration, 0.0f);  // not listed
    EXPECT_GE(s.expected_duration, 20.0f);
    EXPECT_EQ(state.spot.sequences_modified, 0);
}

// A load measures each customer's media through the program's audio engine: a spot whose file is in
// its folder keeps the folder; one whose file is gone from a folder that is there loses it, and that
// is a change to send.
TEST_F(SpotCustomersPageTest, ALoadKeepsTheFolderOfASpotWhoseFileIsThere) {
    // A folder whose path fits the record's field (128 bytes).
    const std::string folder = test::make_short_folder("vsk");
    audio::test::write_wav(folder + "kept.wav", audio::test::sine(440.0, 2.0, 44100, 2, 0.5f));
    struct Case {
        const char* file;
        bool kept;
    };
    for (const Case& c : {Case{"kept.wav", true}, Case{"gone.wav", false}}) {
        std::vector<customer_record> customers(2);
        write_field(customers[1].name, "Alpha");
        playout_element& e = customers[1].slots[1];
        e.kind = element_kind::media_file;
        e.object_id = 11;
        write_field(e.file_name, c.file);
        write_field(e.second_text, folder);
        std::filesystem::create_directories(app() + "Download/Sequences");
        test::write_bytes(SpotDataFiles::customers_file(), test::data_file(kSpotDataVersion, customers));
        SpotState& state = program->state();
        state.spot.customers_modified = 0;
        program->data().load_customers_file();
        const playout_element& loaded = state.breaks.customer_table[1].slots[1];
        EXPECT_EQ(read_field(loaded.second_text), c.kept ? folder : "") << c.file;
        EXPECT_EQ(state.spot.customers_modified != 0, !c.kept) << c.file;
        if (c.kept) EXPECT_NEAR(loaded.duration, 2.0f, 0.05f);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vorna
