// The customers page of the spot program's main window.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/customers/customers_page_window.h"

#include "spot/customers/customer_card_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/list_view.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/songs/csv_exports.h"

namespace vorna {

namespace {

// Must equal the number of fields customer_row_record writes, since the list's columns are filled
// by position.
constexpr int kColumns = 8;

// The record's fields (each followed by ";").
std::vector<QString> record_fields(const std::string& record) {
    std::vector<QString> out;
    std::size_t from = 0;
    // Stopping at eight fields keeps the ";" that ends the record from producing an empty ninth
    // one.
    while (out.size() < kColumns) {
        const std::size_t to = record.find(';', from);
        out.push_back(
            to_qstring(record.substr(from, to == std::string::npos ? std::string::npos : to - from)));
        if (to == std::string::npos) break;
        from = to + 1;
    }
    // A record with fewer fields is padded with empty texts, so callers can rely on eight entries.
    out.resize(kColumns);
    return out;
}

}  // namespace

CustomersPage::CustomersPage(SpotDataFiles& files, BreakTables& breaks, SpotDataTables& spot,
                             const LanguageTexts& texts, StudioSender& studio, BreakWrites& writes,
                             OperatorQuestions& questions, CsvExports& csv, CustomerCardWindow& card,
                             CustomersPageView view, CustomersPageHooks hooks)
    : files_(files),
      breaks_(breaks),
      texts_(texts),
      csv_(csv),
      card_(card),
      v_(std::move(view)),
      s_(std::move(hooks)) {
    // The commands reach the page only through these hooks. The hooks are read from s_, because
    // the hooks parameter has already been moved from.
    CustomerCommandHooks c;
    c.ask_text = s_.ask_text;
    // The refresh goes through the main window's tab change handler instead of calling
    // aggiorna_lista_clienti directly; without a handler nothing is refreshed.
    c.refresh_page = [this] {
        if (v_.maintab_Change) v_.maintab_Change();
    };
    c.show_card = [this](std::int32_t customer) { show_customer(customer); };
    c.hide_card = [this] { card_.hide(); };
    commands_ = std::make_unique<CustomerCommands>(files, breaks, spot, texts, studio, writes, questions,
                                                   std::move(c));
    // Each widget of the view may be null, and its signals are then left unconnected. The widget
    // is the context object, so Qt drops a connection when the widget goes; the page itself must
    // exist for as long as the signals can fire.
    if (v_.search)
        QObject::connect(v_.search, &QLineEdit::returnPressed, v_.search, [this] {
            guarded("tbricercacliente_KeyPress", [&] { tbricercacliente_KeyPress(13); });
        });
    // activated is sent for a choice made by the user, not for setCurrentIndex, so code that
    // changes the filter has to refill the list itself.
    if (v_.filter)
        QObject::connect(v_.filter, &QComboBox::activated, v_.filter, [this](int) {
            guarded("cbelencooggetti_Click", [&] { aggiorna_lista_clienti(); });
        });
    if (v_.list) {
        QObject::connect(v_.list, &ListView::item_click, v_.list, [this](int row) {
            guarded("playlistview_ItemClick", [&] { playlistview_ItemClick(row); });
        });
        QObject::connect(v_.list, &ListView::double_click, v_.list,
                         [this] { guarded("playlistview_DblClick", [&] { playlistview_DblClick(); }); });
    }
}

CustomersPage::~CustomersPage() = default;

// Refills the list from the tables, then brings the selection, the tab's count, the window title
// and the clear button into line with it. Nothing happens while another tab is in front.
// Exceptions end in the log and do not reach the caller.
void CustomersPage::aggiorna_lista_clienti() {
    try {
        if (!v_.list || !v_.tabs || v_.tabs->currentIndex() != kCustomersPage) return;
        const std::string search = v_.search ? from_qstring(v_.search->text()) : std::string();
        // A combo box without a choice reports -1, which is taken as 0, all customers. The entries
        // must stand in the order of CustomerFilter, as the index is cast straight to it.
        const int filter = v_.filter ? std::max(0, v_.filter->currentIndex()) : 0;
        ListView& list = *v_.list;
        std::string remembered;
        // The tag is remembered, not the row number, because the customer may land on another row
        // after the refill. Only a single selection is restored; a multiple one is dropped.
        if (list.selected_rows().size() == 1) remembered = list.rows().tag(list.selected_rows().front());
        list.begin_update();
        const std::vector<CustomerRow> rows =
            customer_list_rows(breaks_, search, static_cast<CustomerFilter>(filter), today_day_number(),
                               [this](const validity_rule& rule, std::int32_t day) {
                                   return files_.check_calendario_spot(rule, day);
                               });
        std::vector<ListRow> out;
        out.reserve(rows.size());
        for (const CustomerRow& r : rows) {
            ListRow row;
            row.texts = record_fields(r.record);
            row.icon = 42;
            // The tag carries the customer's table index, the only link from a row back to its
            // record. Filtering and unnamed records make rows and indexes differ: customer 7 may
            // stand in row 2 with tag "7".
            row.tag = std::to_string(r.customer);
            out.push_back(std::move(row));
        }
        list.rows().set_rows(std::move(out));
        list.clear_selected();
        if (!remembered.empty()) {
            // The remembered customer may have been filtered out or removed, in which case nothing
            // is selected.
            const int r = list.rows().find_tag(remembered);
            if (r >= 0) list.select_only(r);
        }
        list.end_update();
        if (list.selected_row() >= 0) list.ensure_row_visible(list.selected_row());
        v_.tabs->setTabText(kCustomersPage, to_qstring(texts_.text(643) + " (" +
                                                       std::to_string(list.rows().row_count()) + ")"));
        if (v_.titolo_finestra) {
            // The title describes the selected row, or the first row when none is selected; an
            // empty list gives -1 and an empty title. Columns 0 and 1 are the name and the genre.
            const int r =
                list.selected_row() >= 0 ? list.selected_row() : (list.rows().row_count() > 0 ? 0 : -1);
            v_.titolo_finestra(r < 0 ? std::string()
                                     : texts_.text(685) + ": " +
                                           path_base_name(from_qstring(list.rows().text(r, 0))) + " - " +
                                           from_qstring(list.rows().text(r, 1)));
        }
        if (v_.clear) {
            // The clear button looks pressed as long as a filter or a search text narrows the
            // list.
            v_.clear->set_toggled(filter > 0 || !search.empty());
            if (v_.attivacmdmain) v_.attivacmdmain(27);
        }
    } catch (...) {
        write_debug_log("Error on aggiorna_lista_clienti " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

// Runs the page's buttons by code: 20 adds, 21 removes, 24 selects all rows, 25 exports and 27
// clears the search and filter. Other codes do nothing.
void CustomersPage::pulsanticliente_Click(int code) {
    try {
        ListView* list = v_.list;
        switch (code) {
            case 20:
                commands_->add_customer();
                break;
            case 21: {
                std::vector<std::int32_t> selected;
                // Indexes are collected from the tags before the command starts, since its
                // refreshes can refill the list and move the rows.
                if (list)
                    for (int r : list->selected_rows())
                        selected.push_back(std::atoi(list->rows().tag(r).c_str()));
                if (selected.empty()) {
                    show_message("", texts_.text(714), kMessageError);
                    return;
                }
                commands_->remove_customers(
                    std::move(selected), v_.remove ? from_qstring(v_.remove->caption_text()) : std::string());
                break;
            }
            case 24:
                if (list) list->select_all_rows();
                break;
            case 25:
                // An empty list opens no export window.
                if (list && list->rows().row_count() > 0) csv_.build_csv_export_window(kCustomersPage);
                break;
            case 27:
                if (v_.search) v_.search->clear();
                // Setting the index in code does not send activated, hence the explicit refill on
                // the next line, after both inputs have been reset.
                if (v_.filter) v_.filter->setCurrentIndex(0);
                aggiorna_lista_clienti();
                break;
            default:
                break;
        }
    } catch (...) {
        write_debug_log("Error on pulsanticliente_Click " + std::to_string(code) + " - " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

// Only Enter, code 13, acts. With text in the box the list is searched and scrolled to its top;
// with an empty box everything is reset through button 27.
void CustomersPage::tbricercacliente_KeyPress(int key) {
    if (key != 13 || !v_.search) return;
    if (!v_.search->text().isEmpty()) {
        aggiorna_lista_clienti();
        if (v_.list && v_.list->rows().row_count() > 0) v_.list->ensure_row_visible(0);
        return;
    }
    // An empty box clears the filter too, as a click on button 27 does (after this key's handling).
    QTimer::singleShot(0, v_.search,
                       [this] { guarded("pulsanticliente_Click", [&] { pulsanticliente_Click(27); }); });
}

// Returns 0 for a missing list or row. Listed customers start at 1, so 0 cannot be mistaken for
// one.
std::int32_t CustomersPage::row_customer(int row) const {
    if (!v_.list || !v_.list->rows().has_row(row)) return 0;
    return std::atoi(v_.list->rows().tag(row).c_str());
}

void CustomersPage::playlistview_ItemClick(int row) {
    const std::int32_t c = row_customer(row);
    // The tag dates from the last refill, so the index is checked against the table's present size
    // before use.
    if (c < 1 || static_cast<std::size_t>(c) >= breaks_.customer_table.size()) return;
    // An open card follows the clicks. playlistview_DblClick takes the list's selected row, not
    // the row passed here, so the list must have updated its selection before the click is
    // reported.
    if (card_.shown()) playlistview_DblClick();
    // The title is read from the table, so it shows the record's current name and genre even if
    // the row's texts are older.
    const customer_record& rec = breaks_.customer_table[static_cast<std::size_t>(c)];
    if (v_.titolo_finestra)
        v_.titolo_finestra(std::string(trim_blanks(texts_.text(685))) + ": " + read_field(rec.name) + " - " +
                           read_field(rec.genre));
}

void CustomersPage::playlistview_DblClick() {
    const std::int32_t c = v_.list ? row_customer(v_.list->selected_row()) : 0;
    if (c > 0) card_.open_on(c, false);
}

void CustomersPage::show_customer(std::int32_t customer) {
    if (v_.list) {
        const int r = v_.list->rows().find_tag(std::to_string(customer));
        // An active filter or search can hide the customer; the selection then stays as it was,
        // but the card below still opens.
        if (r >= 0) {
            v_.list->select_only(r);
            v_.list->ensure_row_visible(r);
        }
    }
    card_.open_on(customer, true);
}

}  // namespace vorna
