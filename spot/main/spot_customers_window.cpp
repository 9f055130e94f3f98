// The spot program's customers, put together.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/main/spot_customers_window.h"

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
    // The box lives on the heap because open() returns at once, while the user is still typing.
    // WA_DeleteOnClose frees it when it closes, so nobody else may delete it.
    auto* box = new QInputDialog(owner);
    box->setObjectName("inputbox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(to_qstring(title));
    box->setLabelText(to_qstring(prompt));
    box->setTextValue(to_qstring(proposed));
    // The callback is moved into the connection because this function has returned by the time the
    // box finishes. An empty text that is confirmed reaches it exactly like a cancelled box, so
    // callers cannot tell the two apart. With the box as context object, the connection ends
    // together with it.
    QObject::connect(box, &QInputDialog::finished, box, [box, then = std::move(then)](int result) {
        const std::string text = result == QDialog::Accepted ? from_qstring(box->textValue()) : std::string();
        guarded("InputBox", [&] { then(text); });
    });
    box->open();
}

// A placement request of the card's choices: the manual chooser's and the grid's (automatic false) or
// the automatic placement's.
PlacementRequest placement_request(const CardSelection& sel, bool automatic) {
    // The card holds two sets of choices, and band, position and override flag are taken from one
    // or the other. Customer and slot are common to both.
    PlacementRequest r;
    r.customer = sel.customer;
    r.slot = sel.object_combo_slot;
    r.band = automatic ? sel.plan_band : sel.band_text;
    r.position = automatic ? sel.plan_position : sel.position;
    r.override_rules = automatic ? sel.plan_override_rules : sel.override_rules;
    // A manual request ends here: caption, quantity and break range keep the defaults of
    // PlacementRequest, and the card's plan fields do not reach it.
    if (!automatic) return r;
    r.override_caption = sel.plan_override_caption;
    r.quantity = sel.plan_quantity;
    r.first_break = sel.plan_first_break;
    r.last_break = sel.plan_last_break;
    return r;
}

// The card's placement commands on the placement's windows.
void run_placement_command(SpotPlacementWindows& w, int code, const CardSelection& sel) {
    // The codes are part of the customer card's range 40 to 59. Codes 51 and 57 open the same
    // template editor, and any code without a case is ignored.
    switch (code) {
        case 48:
            // The grid and the chooser get the position twice, inside the request and as an
            // argument of its own. Both come from the same selection and have to agree.
            w.open_grid(placement_request(sel, false), sel.position);
            return;
        case 49:
            w.open_chooser(placement_request(sel, false), sel.position);
            return;
        case 50:
            w.generate_plan(placement_request(sel, true));
            return;
        case 51:
        case 57:
            w.edit_placement_template();
            return;
        case 52:
            w.apply_generated_plan();
            return;
        case 58:
            w.apply_chosen_sequences();
            return;
        case 59:
            w.apply_calendar_choice();
            return;
        default:
            return;
    }
}

}  // namespace

// The card's object list draws its row pictures small: its "N." column (800 twips) then has room
// for the slot number beside the picture.
SpotCustomers::SpotCustomers() : images_(make_spot_iml(16)) {}

// Names the ports this part reports as needed. The item pop-ups, the placement windows and the
// print periods are not among them, so code using those has to cope with their absence.
void SpotCustomers::require(PortNeeds& needs) const {
    constexpr std::string_view who = "Spot customers";
    needs.need<StudioSender>(who);
    needs.need<SpotElementWindows>(who);
    needs.need<PrelistenWindow>(who);
    needs.need<SongCovers>(who);
    needs.need<SpotReportWindows>(who);
    needs.need<CsvExports>(who);
}

// Looks the port up at each call instead of keeping a pointer, so a part that provides its port
// after wire() is still found. The result can be null and is tested at each use in this file.
template <class Port>
Port* SpotCustomers::port() const {
    return program_->ports().find<Port>();
}

// Provides the two ports before the card window exists. Until wire() has made it, their members
// find card_window_ null and do nothing or answer none.
void SpotCustomers::attach(SpotProgram& program) {
    program_ = &program;
    program.ports().provide<CustomerCardSelection>(*this);
    program.ports().provide<OpenCustomerCard>(*this);
}

// The ports are withdrawn while the members still exist, so the registry does not keep a pointer
// to a destroyed object. The program must still be alive here. Without an earlier attach(),
// program_ is null and there is nothing to withdraw.
SpotCustomers::~SpotCustomers() {
    if (program_) program_->ports().withdraw<CustomerCardSelection>(*this);
    if (program_) program_->ports().withdraw<OpenCustomerCard>(*this);
}

// The customers' objects are made once every part has provided its ports.
void SpotCustomers::wire(SpotProgram& program) {
    // Needs attach() to have run, because the make_ members reach the main window through
    // program_, and that window must exist too. The order below is fixed: the commands take the
    // card, the window takes the card and the commands, and the page and the main window's targets
    // call the window.
    PortRegistry& ports = program.ports();
    StudioSender* studio = ports.find<StudioSender>();
    CsvExports* csv = ports.find<CsvExports>();
    PrelistenWindow* prelisten = ports.find<PrelistenWindow>();
    SongCovers* covers = ports.find<SongCovers>();
    schedule_ = program.schedule();
    // Leaves card_, card_window_ and page_ unset and registers no command target or message
    // handler, so the handlers may use these members without testing them.
    if (!studio || !csv || !prelisten || !covers || !schedule_) return;  // require() names what is missing

    card_ = std::make_unique<CustomerCard>(program.data(), program.state().breaks, program.state().spot,
                                           program.state().config.texts, *studio, *schedule_, &hour_mask_text);
    make_card_commands(*studio);
    make_card_window(*prelisten, *covers);
    make_page(*studio, *csv);
    join_main_window();
    // Receives what the card window's post_airing_command hook posts, with the mode in the first
    // parameter. It is registered after the card window has been made, because the handler uses it
    // directly.
    program.messages().on(WM_APP_CUSTOMER_ITEMS_COMMAND,
                          [this](std::intptr_t w, std::intptr_t, const std::string&) {
                              card_window_->customer_airing_command(static_cast<int>(w));
                          });
}

void SpotCustomers::ask_with_buttons(const std::string& question, const std::string& buttons,
                                     std::function<void(int)> then) {
    // Does not return the answer: then is handed on and gets the number of the chosen button. Text
    // 44 is the title of the question.
    spot_ask_with_buttons(program_->state().config.texts.text(44), question, buttons,
                          program_->main_window()->form(), std::move(then));
}

// Shared by the commands and the card window as their insert hook. Without the pop-ups the call
// does nothing.
void SpotCustomers::insert_popup(int mode) {
    // The schedule's insert and edit pop-ups serve the card's element list too.
    if (auto* p = port<SpotItemPopups>()) p->open_customer_popup(mode);
}

// Fills the hooks through which the card's commands reach the windows and the other parts. main
// and texts are references to objects of the program, so the lambdas that capture them by
// reference stay valid after this function has returned.
void SpotCustomers::make_card_commands(StudioSender& studio) {
    SpotMainWindow& main = *program_->main_window();
    const LanguageTexts& texts = program_->state().config.texts;
    CardCommandHooks cc;
    cc.ask_with_buttons = [this](const std::string& q, const std::string& b, std::function<void(int)> then) {
        ask_with_buttons(q, b, std::move(then));
    };
    cc.show_error = [](const std::string& title, const std::string& text) {
        show_message(title, text, kMessageError);
    };
    // Same error message as show_error, but under the fixed title of text 44.
    cc.message_box = [&texts](const std::string& text) { show_message(texts.text(44), text, kMessageError); };
    cc.popup_menu = [&main](const std::vector<std::string>& entries, std::function<void(int)> then) {
        main.popup_menu(entries, std::move(then));
    };
    cc.insert_popup = [this](int mode) { insert_popup(mode); };
    cc.replace_entry = [this] {
        if (auto* p = port<SpotItemPopups>()) p->run_customer_command(17);
    };
    // The card has set current_customer, current_break and current_slot: a spot of the customer (with
    // its hours) or an airing's break item.
    cc.open_calendar = [this](const std::string& title, playout_element&, int hours) {
        // The element argument is left unused: the calendar windows are told the customer or break
        // and the slot by number. These are read when the hook is called, so the card must set
        // them before it calls.
        const SpotDataTables& spot = program_->state().spot;
        const std::int32_t c = spot.current_customer, b = spot.current_break, k = spot.current_slot;
        SpotPlacementWindows* w = port<SpotPlacementWindows>();
        if (!w) return;
        // Only -1 stands for a customer's spot. A break index of 0 or more opens the break
        // calendar, and any other negative value opens nothing.
        if (b == -1) {
            w->open_customer_calendar(title, c, k);
        } else if (b >= 0) {
            // The last argument is false only for slot 0 while a customer is set. With break 12
            // and customer 5, slot 0 gives false and slot 3 gives true. With customer -1 it is
            // true for slot 0 as well.
            w->open_break_calendar(title, hours != 0, b, k, k > 0 || c == -1);
        }
    };
    cc.open_properties = [this](const std::string& title, playout_element& e) { open_properties(title, e); };
    cc.open_tails = [this](std::int32_t c, int slot) {
        if (auto* w = port<SpotElementWindows>()) w->open_tails_window(c, slot);
    };
    // The schedule page asks the period; a program without it prints nothing.
    cc.ask_period = [this](std::int32_t from, std::int32_t to,
                           std::function<void(std::optional<CustomerCard::Period>)> then) {
        PrintPeriods* periods = port<PrintPeriods>();
        if (!periods) return;
        // Translates the pair of days into the card's own Period type, the first day to the first
        // member. An absent answer is passed on as nullopt, so the card's callback still runs.
        periods->ask_print_period(from, to,
                                  [then](std::optional<std::pair<std::int32_t, std::int32_t>> days) {
                                      if (days) {
                                          then(CustomerCard::Period{days->first, days->second});
                                      } else {
                                          then(std::nullopt);
                                      }
                                  });
    };
    cc.print_report = [this](std::int32_t c, int slot, std::int32_t from, std::int32_t to,
                             const std::string& file) {
        if (auto* r = port<SpotReportWindows>()) r->stampacliente(c, slot, from, to, file);
    };
    // The selection arrives with the command, so the placement works with the choices as the
    // card's command saw them.
    cc.placement = [this](int code, const CardSelection& sel) {
        if (auto* w = port<SpotPlacementWindows>()) run_placement_command(*w, code, sel);
    };
    cc.show_airing = [this](std::int32_t brk, int slot) {
        if (auto* p = port<SpotItemPopups>()) p->show_airing(brk, slot);
    };
    // The new break selected in the break list, its properties window open on it.
    cc.show_new_break = [this, &main](std::int32_t b) {
        // Changing the tab has no effect in Qt when page 0 is already current, so the refresh is
        // called explicitly. It comes before the search, as the new break needs its row in the
        // list first.
        main.maintab()->setCurrentIndex(0);
        main.maintab_Change();
        if (ListView* list = main.list(0))
            if (const int row = list->rows().find_tag(std::to_string(b)); row >= 0) list->select_only(row);
        // The properties window opens even when no row carries the break's number as its tag. In
        // that case only the selection is left out.
        const std::int32_t breaks[] = {b};
        if (auto* w = port<SpotElementWindows>()) w->open_break_properties(breaks);
    };
    // card_window_ is made after the commands, so the hook captures this and reads the pointer
    // when it is called. A reference taken here would refer to a window that does not exist yet.
    cc.refresh_card = [this] { card_window_->show_customer_card(); };
    cc.refresh_main = [&main] { main.maintab_Change(); };
    // The hooks are moved in, so cc must not be used after this.
    commands_ =
        std::make_unique<CustomerCardCommands>(*card_, program_->state().spot, texts, studio, std::move(cc));
}

// Fills the hooks of the card window and then makes the window. The widgets themselves are built
// later, by build_customer_card_window, so form() and the lists can still be null after this.
void SpotCustomers::make_card_window(PrelistenWindow& prelisten, SongCovers& covers) {
    SpotMainWindow& main = *program_->main_window();
    CustomerCardWindowHooks ws;
    ws.main_form = [&main]() -> QWidget* { return main.form(); };
    ws.add_command_button = [&main](CommandButton* b) { main.add_command_button(b); };
    ws.maintab_Change = [&main] { main.maintab_Change(); };
    ws.customers_list = [&main] { return main.list(kCustomersPage); };
    // Sets the index only when another page is on show.
    ws.show_customers_page = [&main] {
        if (main.current_page() != kCustomersPage) main.maintab()->setCurrentIndex(kCustomersPage);
    };
    ws.ask_text = [&main](const std::string& prompt, const std::string& title, const std::string& proposed,
                          std::function<void(std::string)> then) {
        ask_text_box(main.form(), prompt, title, proposed, std::move(then));
    };
    ws.show_error = [](const std::string& title, const std::string& text) {
        show_message(title, text, kMessageError);
    };
    ws.insert_remove_popup = [this](int mode) { insert_popup(mode); };
    // Reads the card's choices afresh and hands them to the placement windows as a manual request,
    // the same form that commands 48 and 49 send.
    ws.placement_choices_changed = [this] {
        if (auto* w = port<SpotPlacementWindows>()) {
            const CardSelection sel = card_window_->selection();
            w->card_choices_changed(placement_request(sel, false), sel.position);
        }
    };
    ws.hide_placement_windows = [this] {
        if (auto* w = port<SpotPlacementWindows>()) w->hide_placement_windows();
    };
    // Answers -1 when there are no placement windows, so a caller has to treat a negative value as
    // no break.
    ws.chooser_first_break = [this]() -> std::int32_t {
        SpotPlacementWindows* w = port<SpotPlacementWindows>();
        return w ? w->chooser_first_break() : -1;
    };
    // Posted rather than called directly, so the airing command runs later from the message
    // handler registered in wire() and not inside the card window's own event.
    ws.post_airing_command = [](int mode) { post_message(WM_APP_CUSTOMER_ITEMS_COMMAND, mode, 0); };
    // Buttons 7 and 8: the customer's picture, named after the card's caption (the customer's name).
    ws.picture_button = [this](int index) {
        // Both tests are needed: the window object exists before its widgets, and the picture is
        // only there once the card has been built.
        CustomerCardWindow* card = card_window_.get();
        if (!card || !card->immaginecliente()) return;
        const std::string name = card->form() ? from_qstring(card->form()->windowTitle()) : std::string();
        if (auto* w = port<SpotElementWindows>())
            w->customer_picture_command(index, card->immaginecliente(), name);
    };
    // card_ and commands_ are dereferenced here, so both must have been made before. The image
    // list goes in by address and remains a member of this object.
    card_window_ = std::make_unique<CustomerCardWindow>(*card_, *commands_, program_->state().spot,
                                                        program_->state().config.texts, &images_, prelisten,
                                                        covers, std::move(ws));
}

// Collects the main window's widgets for the customers page into the view and its actions into the
// hooks. The page's widgets have to exist already, because they are looked up once and handed
// over.
void SpotCustomers::make_page(StudioSender& studio, CsvExports& csv) {
    SpotMainWindow& main = *program_->main_window();
    SpotState& state = program_->state();
    CustomersPageView pv;
    pv.list = main.list(kCustomersPage);
    pv.search = main.search_box(kCustomersPage);
    pv.filter = main.filter_combo(kCustomersPage);
    pv.tabs = main.maintab();
    // The numbers are those of the customers page's table in spot_commands.cpp: 21 is its remove
    // button and 27 the one that shows everything again.
    pv.remove = main.command_button(21);
    pv.clear = main.command_button(27);
    pv.titolo_finestra = [&main](const std::string& text) { main.titolo_finestra(text); };
    pv.attivacmdmain = [&main](int b) { main.attivacmdmain(b); };
    pv.maintab_Change = [&main] { main.maintab_Change(); };
    CustomersPageHooks ps;
    // Adapts the page's string views to the strings that the input box takes. The box starts with
    // an empty proposal.
    ps.commands.ask_text = [&main](std::string_view prompt, std::string_view title,
                                   std::function<void(std::string)> then) {
        ask_text_box(main.form(), std::string(prompt), std::string(title), "", std::move(then));
    };
    ps.commands.ask_with_buttons = [this](const std::string& q, const std::string& b,
                                          std::function<void(int)> then) {
        ask_with_buttons(q, b, std::move(then));
    };
    // The order matters: the widgets are built first because the tab control is used right after.
    // Then the customer is set and the first tab chosen, so that the card opens on both.
    ps.show_card = [this](std::int32_t c) {
        card_window_->build_customer_card_window();
        card_window_->set_customer(c);
        card_window_->tabcartellacliente()->setCurrentIndex(0);
        card_window_->open_customer_card();
    };
    ps.hide_card = [this] { card_window_->hide(); };
    // Differs from show_card only in leaving the tab alone, so the user stays on the tab that was
    // open when another customer is loaded.
    ps.load_card = [this](std::int32_t c) {
        card_window_->build_customer_card_window();
        card_window_->set_customer(c);
        card_window_->open_customer_card();
    };
    // The form is null until the card window has been built, which counts as not visible.
    ps.card_visible = [this] { return card_window_->form() && card_window_->form()->isVisible(); };
    page_ = std::make_unique<CustomersPage>(program_->data(), state.breaks, state.spot, state.config.texts,
                                            studio, *schedule_, csv, std::move(pv), std::move(ps));
}

// The page's refresh and commands, the card's reload and commands, and the break contents page's
// duration button.
void SpotCustomers::join_main_window() {
    // From here on the main window calls into page_ and card_window_ without a test, which is why
    // wire() runs this after both have been made.
    SpotMainWindow& main = *program_->main_window();
    main.set_page_refresh(kCustomersPage, [this] { page_->aggiorna_lista_clienti(); });
    // A hidden card is not refilled. show_card and load_card set the customer and open the card
    // anew anyway.
    main.set_card_reload([this] {
        if (card_window_->form() && card_window_->form()->isVisible()) card_window_->show_customer_card();
    });
    // The main window receives a target per owner, so codes 20 to 27 go to the page and 40 to 59
    // to the card window, as spot_command_owner divides them.
    main.set_command_target(SpotCommandOwner::customers,
                            [this](int code) { page_->pulsanticliente_Click(code); });
    main.set_command_target(SpotCommandOwner::customer_card,
                            [this](int code) { card_window_->customer_card_command(code); });
    // The button belongs to the break contents page and may be missing, in which case there is
    // nothing to connect. With the button as context object, the connection ends when the button
    // is destroyed.
    if (QToolButton* b = main.cmdaggiornaduratasequenza())
        QObject::connect(b, &QToolButton::clicked, b, [this] {
            guarded("cmdaggiornaduratasequenza_Click", [&] { cmdaggiornaduratasequenza_Click(); });
        });
}

// Reading the selection also clears it, so a second call returns nothing until rows are selected
// again. A caller that needs the slots twice has to keep the result.
std::vector<int> SpotCustomers::take_selected_slots() {
    std::vector<int> taken;
    ListView* list = card_window_ ? card_window_->listaoggetticliente() : nullptr;
    if (!list) return taken;
    for (int row : list->selected_rows()) {
        // The row number is turned into the slot number, because the callers work on the
        // customer's slots and not on the rows of the list.
        taken.push_back(card_window_->row_slot(row));
        list->set_selected(row, false);
    }
    return taken;
}

// Port entry for the schedule's pop-ups. It takes the same codes as the card's own buttons and
// ends in the same member of the card window.
void SpotCustomers::customer_card_command(int code) {
    if (card_window_) card_window_->customer_card_command(code);
}

void SpotCustomers::refresh_customer_card() {
    if (card_window_) card_window_->tabcartellacliente_Change();
}

// The visibility test spares a picture nobody sees. It comes after the test of form(), which is
// null before the card is built.
void SpotCustomers::refresh_customer_picture() {
    if (card_window_ && card_window_->form() && card_window_->form()->isVisible())
        card_window_->show_customer_picture();
}

// The list belongs to the card window. The result may be null both before wire() and before the
// window has built its widgets, so callers must test it each time.
ListView* SpotCustomers::customer_card_list() {
    return card_window_ ? card_window_->listaoggetticliente() : nullptr;
}

// build_customer_card_window (start-up step 19).
void SpotCustomers::startup(StartupStep step) {
    // Reacts to the shown step alone and ignores the others. If wire() gave up for want of a port,
    // there is no card window and the step passes without effect.
    if (step == StartupStep::shown && card_window_) card_window_->build_customer_card_window();
}

namespace {

// The slot of `slots` that is `element`, or -1.
template <std::size_t N>
int slot_of(const playout_element (&items)[N], const playout_element& element) {
    // Compares addresses and not contents, since two slots may hold equal elements. The element
    // must therefore be a reference into the table itself: a copy is never found, even when every
    // field agrees.
    for (std::size_t k = 0; k < N; ++k)
        if (&items[k] == &element) return static_cast<int>(k);
    return -1;
}

}  // namespace

void SpotCustomers::open_properties(const std::string& /*title*/, playout_element& element) {
    // The element window acts on the item the spot slice names: a customer's spot or a break's item.
    SpotState& state = program_->state();
    // Finds out where the element lives, customers first and then breaks, and points the shared
    // current fields at it. If the element is slot 3 of customer 7, current_break becomes -1,
    // current_customer 7 and current_slot 3, and the row is {7, 3, 0}.
    SpotDataTables& spot = state.spot;
    std::optional<SelectedItemRow> row;
    // The test of row ends the search at the first hit and also skips the loop over the breaks.
    for (std::size_t c = 0; c < state.breaks.customer_table.size() && !row; ++c)
        if (const int k = slot_of(state.breaks.customer_table[c].slots, element); k >= 0) {
            spot.current_break = -1;
            spot.current_customer = static_cast<std::int32_t>(c);
            spot.current_slot = k;
            row = SelectedItemRow{static_cast<std::int32_t>(c), k, 0};
        }
    for (std::size_t b = 0; b < state.breaks.sequence_table.size() && !row; ++b)
        if (const int k = slot_of(state.breaks.sequence_table[b].slots, element); k >= 0) {
            // current_customer keeps its value here. A break index of 0 or more is what marks the
            // item as a break's.
            spot.current_break = static_cast<std::int32_t>(b);
            spot.current_slot = k;
            row = SelectedItemRow{static_cast<std::int32_t>(b), k, 0};
        }
    // The current fields have not been touched at this point, so a failed search leaves the
    // selection as it was.
    if (!row) {
        write_debug_log("Error on open_properties the element is in no customer and no break");
        return;
    }
    // The window takes a list of rows. Here it gets a span of one, laid over the local row.
    if (auto* w = port<SpotElementWindows>()) w->open_properties_window({&*row, 1});
}

// Works on the rows now in the list of page 1, not on a whole break read from the tables, so an
// item without a row is not passed on.
void SpotCustomers::cmdaggiornaduratasequenza_Click() {
    SpotState& state = program_->state();
    SpotMainWindow& main = *program_->main_window();
    ListView* list = main.list(1);
    if (!list) return;
    std::vector<BreakContentsRow> rows;
    // The tag gives the first number and the text of column 0 the second, so a row with tag "12"
    // and text "3" becomes {12, 3}. atoi gives 0 for a text that does not start with a number.
    for (int r = 0; r < list->rows().row_count(); ++r)
        rows.push_back({std::atoi(list->rows().tag(r).c_str()),
                        std::atoi(from_qstring(list->rows().text(r, 0)).c_str())});
    ShownMessages messages;
    // A result of 0 ends the click here, without a new calculation of the schedule or a redraw of
    // the page.
    if (update_break_durations(state.breaks, rows, state.config.texts, program_->data(), messages) == 0) return;
    // The breaks' expected durations follow their items' new lengths.
    if (schedule_) schedule_->refresh_expected_durations(today_day_number());
    // Comes last so that the page is drawn again after the durations have been worked out.
    main.maintab_Change();
}

}  // namespace vorna
