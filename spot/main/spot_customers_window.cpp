// The spot program's customers, put together.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/main/spot_customers_window.h"

#include <QComboBox>
#include <QInputDialog>
#include <QTabWidget>
#include <QToolButton>

#include <vector>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/list_view.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/window_messages.h"
#include "remote/settings/message_window.h"
#include "remote/songs/csv_exports.h"
#include "remote/songs/song_covers.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/customers/break_durations.h"
#include "spot/elements/element_windows.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/placement/placement_windows.h"
#include "spot/reports/spot_report_windows.h"
#include "spot/schedule/break_schedule.h"
#include "spot/schedule/spot_validity.h"
#include "spot/schedule_ui/print_periods.h"
#include "spot/schedule_ui/schedule_item_popups.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {

namespace {

// The input box, without waiting: then gets the text, or "" when it was cancelled.
void ask_text_box(QWidget* owner, const std::string& prompt, const std::string& title,
                  const std::string& proposed, std::function<void(std::string)> then) {
    auto* box = new QInputDialog(owner);
    box->setObjectName("inputbox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(to_qstring(title));
    box->setLabelText(to_qstring(prompt));
    box->setTextValue(to_qstring(proposed));
    QObject::connect(box, &QInputDialog::finished, box, [box, then = std::move(then)](int result) {
        const std::string text = result == QDialog::Accepted ? from_qstring(box->textValue()) : std::string();
        guarded("InputBox", [&] { then(text); });
    });
    box->open();
}

}  // namespace

// The card's object list draws its row pictures small: its "N." column (800 twips) then has room
// for the slot number beside the picture.
SpotCustomers::SpotCustomers() : images_(make_spot_iml(16)) {}

void SpotCustomers::require(PortNeeds& needs) const {
    constexpr std::string_view who = "Spot customers";
    needs.need<StudioSender>(who);
    needs.need<SpotElementWindows>(who);
    needs.need<PrelistenWindow>(who);
    needs.need<SongCovers>(who);
    needs.need<SpotReportWindows>(who);
    needs.need<CsvExports>(who);
}

void SpotCustomers::attach(SpotProgram& program) {
    program_ = &program;
    program.ports().provide<CustomerCardSelection>(*this);
    program.ports().provide<OpenCustomerCard>(*this);
}

SpotCustomers::~SpotCustomers() {
    if (program_) program_->ports().withdraw<CustomerCardSelection>(*this);
    if (program_) program_->ports().withdraw<OpenCustomerCard>(*this);
}

// The customers' objects are made once every part has provided its ports.
void SpotCustomers::wire(SpotProgram& program) {
    PortRegistry& ports = program.ports();
    StudioSender* studio = ports.find<StudioSender>();
    CsvExports* csv = ports.find<CsvExports>();
    PrelistenWindow* prelisten = ports.find<PrelistenWindow>();
    SongCovers* covers = ports.find<SongCovers>();
    schedule_ = program.schedule();
    if (!studio || !csv || !prelisten || !covers || !schedule_ || !ports.find<SpotElementWindows>() ||
        !ports.find<SpotReportWindows>())
        return;  // require() names what is missing
    questions_ = std::make_unique<SpotQuestions>(program.state().config.texts, program.main_window()->form());

    card_ =
        std::make_unique<CustomerCard>(program.data(), program.state().breaks, program.state().spot,
                                       program.state().config.texts, *studio, *schedule_, &hour_mask_text);
    make_card(*studio, *prelisten, *covers, ports);
    make_page(*studio, *csv);
    join_main_window();
    program.messages().on(WM_APP_CUSTOMER_ITEMS_COMMAND,
                          [this](std::intptr_t w, std::intptr_t, const std::string&) {
                              card_window_->customer_airing_command(static_cast<int>(w));
                          });
}

// The new break selected in the break list.
void SpotCustomers::show_new_break(std::int32_t b) {
    SpotMainWindow& main = *program_->main_window();
    main.maintab()->setCurrentIndex(0);
    main.maintab_Change();
    if (ListView* list = main.list(0))
        if (const int row = list->rows().find_tag(std::to_string(b)); row >= 0) list->select_only(row);
}

void SpotCustomers::make_card(StudioSender& studio, PrelistenWindow& prelisten, SongCovers& covers,
                              PortRegistry& ports) {
    SpotMainWindow& main = *program_->main_window();
    SpotState& state = program_->state();
    const CustomerCardPorts cp{.questions = *questions_,
                               .messages = messages_,
                               .window = main,
                               .buttons = main,
                               .elements = *ports.find<SpotElementWindows>(),
                               .reports = *ports.find<SpotReportWindows>(),
                               .popups = ports.find<SpotItemPopups>(),
                               .placement = ports.find<SpotPlacementWindows>(),
                               .periods = ports.find<PrintPeriods>()};
    CardCommandHooks cc;
    cc.refresh_card = [this] { card_window_->show_customer_card(); };
    cc.refresh_main = [&main] { main.maintab_Change(); };
    cc.show_new_break = [this](std::int32_t b) { show_new_break(b); };
    commands_ = std::make_unique<CustomerCardCommands>(*card_, state.spot, state.config.texts, studio, cp,
                                                       std::move(cc));
    CustomerCardWindowHooks ws;
    ws.ask_text = [&main](const std::string& prompt, const std::string& title, const std::string& proposed,
                          std::function<void(std::string)> then) {
        ask_text_box(main.form(), prompt, title, proposed, std::move(then));
    };
    ws.maintab_Change = [&main] { main.maintab_Change(); };
    ws.customers_list = [&main] {
        if (main.current_page() != kCustomersPage) main.maintab()->setCurrentIndex(kCustomersPage);
        return main.list(kCustomersPage);
    };
    card_window_ = std::make_unique<CustomerCardWindow>(*card_, *commands_, state.spot, state.config.texts,
                                                        &images_, prelisten, covers, cp, std::move(ws));
}

void SpotCustomers::make_page(StudioSender& studio, CsvExports& csv) {
    SpotMainWindow& main = *program_->main_window();
    SpotState& state = program_->state();
    CustomersPageView pv;
    pv.list = main.list(kCustomersPage);
    pv.search = main.search_box(kCustomersPage);
    pv.filter = main.filter_combo(kCustomersPage);
    pv.tabs = main.maintab();
    pv.remove = main.command_button(21);
    pv.clear = main.command_button(27);
    pv.titolo_finestra = [&main](const std::string& text) { main.titolo_finestra(text); };
    pv.attivacmdmain = [&main](int b) { main.attivacmdmain(b); };
    pv.maintab_Change = [&main] { main.maintab_Change(); };
    CustomersPageHooks ps;
    ps.ask_text = [&main](std::string_view prompt, std::string_view title,
                          std::function<void(std::string)> then) {
        ask_text_box(main.form(), std::string(prompt), std::string(title), "", std::move(then));
    };
    page_ = std::make_unique<CustomersPage>(program_->data(), state.breaks, state.spot, state.config.texts,
                                            studio, *schedule_, *questions_, csv, *card_window_,
                                            std::move(pv), std::move(ps));
}

// The page's refresh and commands, the card's reload and commands, and the break contents page's
// duration button.
void SpotCustomers::join_main_window() {
    SpotMainWindow& main = *program_->main_window();
    main.set_page_refresh(kCustomersPage, [this] { page_->aggiorna_lista_clienti(); });
    main.set_card_reload([this] {
        if (card_window_->shown()) card_window_->show_customer_card();
    });
    main.set_command_target(SpotCommandOwner::customers,
                            [this](int code) { page_->pulsanticliente_Click(code); });
    main.set_command_target(SpotCommandOwner::customer_card,
                            [this](int code) { card_window_->customer_card_command(code); });
    if (QToolButton* b = main.cmdaggiornaduratasequenza())
        QObject::connect(b, &QToolButton::clicked, b, [this] {
            guarded("cmdaggiornaduratasequenza_Click", [&] { cmdaggiornaduratasequenza_Click(); });
        });
}

std::vector<int> SpotCustomers::take_selected_slots() {
    return card_window_ ? card_window_->take_selected_slots() : std::vector<int>{};
}

void SpotCustomers::customer_card_command(int code) {
    if (card_window_) card_window_->customer_card_command(code);
}

void SpotCustomers::refresh_customer_card() {
    if (card_window_) card_window_->tabcartellacliente_Change();
}

void SpotCustomers::refresh_customer_picture() {
    if (card_window_ && card_window_->shown()) card_window_->show_customer_picture();
}

ListView* SpotCustomers::customer_card_list() {
    return card_window_ ? card_window_->listaoggetticliente() : nullptr;
}

void SpotCustomers::enable_customer_card_spots(bool on) {
    if (card_window_ && card_window_->cboggettocliente()) card_window_->cboggettocliente()->setEnabled(on);
}

// build_customer_card_window (start-up step 19).
void SpotCustomers::startup(StartupStep step) {
    if (step == StartupStep::shown && card_window_) card_window_->build_customer_card_window();
}

void SpotCustomers::cmdaggiornaduratasequenza_Click() {
    SpotState& state = program_->state();
    SpotMainWindow& main = *program_->main_window();
    ListView* list = main.list(1);
    if (!list) return;
    std::vector<BreakContentsRow> rows;
    for (int r = 0; r < list->rows().row_count(); ++r)
        rows.push_back({std::atoi(list->rows().tag(r).c_str()),
                        std::atoi(from_qstring(list->rows().text(r, 0)).c_str())});
    if (update_break_durations(state.breaks, rows, state.config.texts, program_->data(), messages_) == 0)
        return;
    // The breaks' expected durations follow their items' new lengths.
    if (schedule_) schedule_->refresh_expected_durations(today_day_number());
    main.maintab_Change();
}

}  // namespace vorna
