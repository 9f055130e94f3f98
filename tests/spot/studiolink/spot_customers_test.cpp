// The customers tab and the customer card of the spot program, logged in to the studio simulator: the
// operator adds a customer (its name reaches the studio), gives it two spots, one of which is placed in
// a break, sees the airing count on the card's objects page and the airing on its airings page,
// applies a property change that reaches exactly the spot and its break item, removes the customer
// with its break item, and save-and-send delivers data files without it to the studio. Screenshots of
// the tab and of the card's three pages are saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/clock.h"
#include "platform/forms/grab.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_cipher.h"
#include "platform/zip/zip_archive.h"
#include "remote/records/command_codes.h"
#include "spot/customers/customer_card_window.h"
#include "spot/elements/spot_element_windows_window.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot_sim_fixture.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"
#include "tools/studiosim/spot_package.h"
#include "tools/studiosim/studio_sim.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {
namespace {

bool run_until(const std::function<bool()>& done) { return test::pump_until(done, 10000); }

template <class W>
W* open_dialog() {
    W* found = nullptr;
    run_until([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<W*>(w); d && d->isVisible()) found = d;
        return found != nullptr;
    });
    return found;
}

using SpotCustomersTest = test::SpotSimFixture;

TEST_F(SpotCustomersTest, ACustomerFromAddingToRemovalReachesTheStudio) {
    auto program = start_program(studiosim::spot_package_files(3, 4));
    ASSERT_TRUE(run_until([] { return test::log_mentions("Spot data loaded: 3 customers, 4 breaks"); }));
    SpotState& state = program->state();
    SpotMainWindow& main = *program->main_window();
    SpotCustomers& customers = *program->customers();

    // The customers tab lists the package's customers.
    main.maintab()->setCurrentIndex(2);
    main.maintab_Change();
    ListView& list = *main.list(2);
    EXPECT_EQ(list.rows().row_count(), 3);

    // Command 20: the typed name, cleaned, becomes a new customer; the studio hears of it.
    main.cmdmain_MouseDown(20, 1, 0, 0, 0);
    QInputDialog* box = open_dialog<QInputDialog>();
    ASSERT_NE(box, nullptr);
    box->setTextValue("Acme/Spots");
    box->accept();
    const auto named = sim->wait_for_code(CMD_CUSTOMER_NAME);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->parameters, "AcmeSpots;AcmeSpots");
    ASSERT_TRUE(run_until([&] { return list.rows().row_count() == 4; }));
    CustomerCardWindow& card = customers.card_window();
    const std::int32_t c = card.customer();
    ASSERT_GT(c, 0);
    EXPECT_EQ(read_field(state.breaks.customer_table[static_cast<std::size_t>(c)].name), "AcmeSpots");
    EXPECT_TRUE(card.form()->isVisible());
    EXPECT_EQ(from_qstring(card.lbnomecliente()->text()), "AcmeSpots");
    EXPECT_TRUE(grab_to_png(main.form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/customers_tab.png"));
    EXPECT_TRUE(grab_to_png(card.form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/customer_card_data.png"));

    // Two spots, as the insertion pop-up makes them, and the first placed in a break for three days.
    customer_record& rec = state.breaks.customer_table[static_cast<std::size_t>(c)];
    const std::int32_t today = today_day_number();
    for (int s = 1; s <= 2; ++s) {
        playout_element& e = rec.slots[s];
        e = state.spot.element_template[0];
        e.kind = element_kind::media_file;
        write_field(e.file_name, "acme" + std::to_string(s) + ".mp3");
        e.object_id = program->data().new_object_id();
        e.customer_index = c;
        e.element_properties.volume = 1.0f;
    }
    std::int32_t b = -1;
    for (std::size_t i = 0; i < state.breaks.sequence_table.size() && b < 0; ++i)
        if (state.breaks.sequence_table[i].time_of_day > 0) b = static_cast<std::int32_t>(i);
    ASSERT_GE(b, 0);
    sequence_record& brk = state.breaks.sequence_table[static_cast<std::size_t>(b)];
    const validity_rule every_day{0x7FFFFFFF, 0x7F, 0x0FFF, 0, 0};
    brk.slots[0].validity_rule = every_day;
    brk.disabled = 0;
    int k = 1;
    while (k <= 39 && brk.slots[k].kind != 0) ++k;
    ASSERT_LE(k, 39);
    rec.slots[1].validity_rule = every_day;
    brk.slots[k] = rec.slots[1];
    brk.slots[k].validity_rule.first_day = today;
    brk.slots[k].validity_rule.last_day = today + 2;
    const std::size_t other_items = [&] {
        std::size_t n = 0;
        for (const sequence_record& s : state.breaks.sequence_table)
            for (int j = 1; j <= 39; ++j) n += s.slots[j].kind != 0;
        return n;
    }();

    // The objects page: the customer's own element, the two spots (three airings, none), the free slot.
    card.tabcartellacliente()->setCurrentIndex(1);
    ListView& objects = *card.listaoggetticliente();
    ASSERT_EQ(objects.rows().row_count(), 4);
    EXPECT_EQ(from_qstring(objects.rows().text(1, 1)), "acme1.mp3");
    EXPECT_EQ(from_qstring(objects.rows().text(1, 4)), "3");
    EXPECT_EQ(from_qstring(objects.rows().text(2, 4)), "");
    EXPECT_EQ(from_qstring(objects.rows().text(3, 0)).find('3') != std::string::npos, true);
    EXPECT_TRUE(grab_to_png(card.form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/customer_card_objects.png"));

    // The airings page for the first spot: its break.
    card.tabcartellacliente()->setCurrentIndex(2);
    QComboBox& object_combo = *card.cboggettocliente();
    ASSERT_EQ(object_combo.count(), 4);  // all objects, slot 0, the two spots
    object_combo.setCurrentIndex(2);
    card.cboggettocliente_Click();
    ListView& airings = *card.listaoraricliente();
    ASSERT_EQ(airings.rows().row_count(), 1);
    EXPECT_EQ(airings.rows().tag(0), std::to_string(b));
    EXPECT_EQ(airings.rows().text(0, 0).toInt(), k);
    EXPECT_TRUE(grab_to_png(card.form(), std::string(VORNA_TEST_OUTPUT_DIR) + "/customer_card_airings.png"));

    // Properties (44) of the first spot, applied to the same spots: the spot and its break item, no
    // other.
    card.tabcartellacliente()->setCurrentIndex(1);
    objects.select_only(1);
    card.customer_card_command(44);
    EXPECT_EQ(state.spot.current_break, -1);
    EXPECT_EQ(state.spot.current_slot, 1);
    auto* windows = dynamic_cast<SpotElementWindowSet*>(program->ports().find<SpotElementWindows>());
    ASSERT_NE(windows, nullptr);
    Form* properties = windows->properties().proprieta();
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(properties->isVisible());
    properties->findChild<QCheckBox*>("propripetizione")->setChecked(true);
    windows->properties().optapplicaproprieta(0)->click();
    windows->properties().propok()->click();
    QMessageBox* question = open_dialog<QMessageBox>();
    ASSERT_NE(question, nullptr);
    question->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(run_until([&] { return !properties->isVisible(); }));
    int changed = 0;
    for (const sequence_record& s : state.breaks.sequence_table)
        for (int j = 1; j <= 39; ++j)
            changed += s.slots[j].kind != 0 && s.slots[j].element_properties.repeat == 1;
    for (const customer_record& r : state.breaks.customer_table)
        for (int j = 1; j <= 39; ++j)
            changed += r.slots[j].kind != 0 && r.slots[j].element_properties.repeat == 1;
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(rec.slots[1].element_properties.repeat, 1);
    EXPECT_EQ(brk.slots[k].element_properties.repeat, 1);
    EXPECT_EQ(rec.slots[2].element_properties.repeat, 0);

    // Command 21 on the customer's row: one question, and the customer goes with its break item.
    main.maintab()->setCurrentIndex(2);
    main.maintab_Change();
    const int row = list.rows().find_tag(std::to_string(c));
    ASSERT_GE(row, 0);
    list.select_only(row);
    main.cmdmain_MouseDown(21, 1, 0, 0, 0);
    QMessageBox* remove = open_dialog<QMessageBox>();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->objectName(), "ask_with_buttons");
    QAbstractButton* yes = nullptr;
    for (QAbstractButton* button : remove->buttons())
        if (button->text() == to_qstring(state.config.texts.text(544))) yes = button;
    ASSERT_NE(yes, nullptr);
    yes->click();
    ASSERT_TRUE(run_until([&] { return read_field(rec.name).empty(); }));
    EXPECT_FALSE(card.form()->isVisible());
    EXPECT_EQ(list.rows().row_count(), 3);
    std::size_t items_now = 0;
    for (const sequence_record& s : state.breaks.sequence_table)
        for (int j = 1; j <= 39; ++j) items_now += s.slots[j].kind != 0;
    EXPECT_EQ(items_now, other_items - 1);

    // Save-and-send: the studio receives data files without the customer.
    program->save_and_send();
    std::optional<studiosim::ReceivedFrame> offer;
    ASSERT_TRUE(run_until([&] {
        return (offer = sim->wait_for_code(CMD_FILE_OFFER, std::chrono::milliseconds(1))).has_value();
    }));
    const std::string name = offer->parameters.substr(0, offer->parameters.find(';'));
    std::optional<std::string> zip;
    ASSERT_TRUE(run_until([&] { return (zip = sim->upload(name)).has_value(); }));
    const std::string zip_path = app() + "received.zip";
    std::ofstream(zip_path, std::ios::binary) << *zip;
    ZipReader reader;
    ASSERT_TRUE(reader.open(zip_path));
    ASSERT_TRUE(reader.unpack(app() + "received").ok);
    std::string customers_file, sequences_file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(app() + "received")) {
        if (entry.path().filename() == "Customers.dat")
            customers_file = test::read_text(entry.path().string());
        if (entry.path().filename() == "Sequences.dat")
            sequences_file = test::read_text(entry.path().string());
    }
    ASSERT_FALSE(customers_file.empty());
    EXPECT_EQ(customers_file.find("AcmeSpots"), std::string::npos);
    EXPECT_EQ(customers_file.find("acme1.mp3"), std::string::npos);
    ASSERT_FALSE(sequences_file.empty());
    EXPECT_EQ(sequences_file.find("acme1.mp3"), std::string::npos);
    program->finish();
}

}  // namespace
}  // namespace vorna
