// Page 3 of the configuration window: the keyboard shortcuts with their key box and clash warning.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/list_view.h"
#include "platform/records/vb_format.h"
#include "platform/text/qt_text.h"
#include "remote/settings/configuration_pages_window.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/message_window.h"

namespace vorna {

namespace {

// The key box: a key press shows the key's name instead of typing it; the key's release is the
// KeyUp event. Tab and Shift+Tab still move the focus.
class KeyBox final : public QLineEdit {
public:
    explicit KeyBox(QWidget* parent) : QLineEdit(parent) {}
    // Called once for each physical key release with the key's virtual code and the shift code.
    // build_page_3 binds it to tbshortkey_KeyUp; while it is empty, releases are accepted and have
    // no effect.
    std::function<void(int key, int shift)> key_up;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        // Accepting the event without calling QLineEdit keeps the pressed character out of the
        // box. The visible text is set later by tbshortkey_KeyUp, after the release.
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        e->accept();
        // A held key makes Qt send repeated release events marked as auto-repeat. Dropping them
        // leaves one key_up call, at the real release.
        if (e->isAutoRepeat() || !key_up) return;
        const int key = virtual_key_of(*e);
        // A code of 0 or below is not passed on, so the handler works with positive codes.
        if (key > 0) key_up(key, shift_code(e->modifiers()));
    }
};

QString number_text(int n) { return QString::number(n); }

}  // namespace

// Creates the controls of the shortcut page and binds their events, but leaves the list empty.
// build() fills it through listatastieraaggiorna once the pages exist, because that method needs
// listashortkey_.
QWidget* ConfigurationWindow::build_page_3(QWidget* parent) {
    QGroupBox* page = make_page_frame(parent, "configshortkey", texts().text(438));
    auto* grid = new QGridLayout(page);

    listashortkey_ = make_control<ListView>(page, "listashortkey");
    // The column order is relied on elsewhere: 0 is the shortcut's name, 1 the key's name, 2 the
    // key code and 3 the input bit. listatastieraaggiorna fills the cells in this order and
    // cmdshortkey_Click overwrites cells 1 to 3 by number.
    listashortkey_->set_columns({{to_qstring(texts().text(494)), 3000},
                                 {to_qstring(texts().text(657)), 1500},
                                 {to_qstring(texts().text(784)), 900, Qt::AlignRight},
                                 {QStringLiteral("Bit"), 600, Qt::AlignRight}});
    style_input(listashortkey_);
    grid->addWidget(listashortkey_, 0, 0, 1, 5);
    QObject::connect(listashortkey_, &ListView::item_click, form_, [this](int row) {
        // Qt does not support exceptions leaving a slot, so a failure in the handler ends here
        // with a log line.
        try {
            listashortkey_ItemClick(row);
        } catch (...) {
            write_debug_log("Error on listashortkey_ItemClick");
        }
    });
    QObject::connect(listashortkey_, &ListView::column_click, form_, [this](int column) {
        guarded("listashortkeyi_ColumnClick", [&] { listashortkey_ColumnClick(column); });
    });

    QLabel* name = lbshortkey_.create(0, page);
    grid->addWidget(name, 1, 0);
    auto* box = new KeyBox(page);
    name_control(box, "tbshortkey");
    tbshortkey_ = box;
    style_input(tbshortkey_);
    tbshortkey_->setMaximumWidth(180);
    box->key_up = [this](int key, int shift) {
        guarded("tbshortkey_KeyUp", [&] { tbshortkey_KeyUp(key, shift); });
    };
    grid->addWidget(tbshortkey_, 1, 1);
    // Label 1 is more than decoration: it holds the pending key code as text, and
    // cmdshortkey_Click reads the code back from it.
    QLabel* code = lbshortkey_.create(1, page);
    code->setMinimumWidth(40);
    grid->addWidget(code, 1, 2);
    cbshortkey_ = make_control<QComboBox>(page, "cbshortkey");
    // The items run from 0 to kShortcutBits inclusive, so an item's index equals the bit number it
    // shows. The handlers use currentIndex directly as the bit and depend on this.
    for (int bit = 0; bit <= kShortcutBits; ++bit) cbshortkey_->addItem(number_text(bit));
    style_input(cbshortkey_);
    grid->addWidget(cbshortkey_, 1, 3);
    auto* set = make_control<QPushButton>(page, "cmdshortkey");
    set->setText(to_qstring(texts().text(439)));
    QObject::connect(set, &QPushButton::clicked, form_,
                     [this] { guarded("cmdshortkey_Click", [&] { cmdshortkey_Click(); }); });
    grid->addWidget(set, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    return page;
}

// Rebuilds the rows from the shortcut table. The new list is completed before set_rows replaces
// the old one, so an exception while the rows are being made leaves the shown list as it was and
// is only logged.
void ConfigurationWindow::listatastieraaggiorna() {
    try {
        const std::vector<ShortcutRow> rows =
            shortcut_rows(shortcut_table(), texts(), c_.command_bar_caption);
        std::vector<ListRow> list;
        list.reserve(rows.size());
        for (const ShortcutRow& r : rows) {
            const shortcut_entry& e = c_.shortcuts[static_cast<std::size_t>(r.entry)];
            ListRow row;
            row.texts = {to_qstring(r.name), to_qstring(key_name(e.key_code)), number_text(e.key_code),
                         number_text(e.input_bit)};
            // The tag carries the table entry's index, which can differ from the row number once
            // the list is sorted. The click handlers find the entry through the tag, never through
            // the row's position.
            row.tag = std::to_string(r.entry);
            list.push_back(std::move(row));
        }
        listashortkey_->rows().set_rows(std::move(list));
        shortcut_names_ = rows;
    } catch (...) {
        log_procedure_error("listatastieraaggiorna:");
    }
}

// Copies the clicked row's entry into the edit controls: name, key name, key code and bit. The
// shortcut table is only read here.
void ConfigurationWindow::listashortkey_ItemClick(int row) {
    const ListModel& rows = listashortkey_->rows();
    if (!rows.has_row(row)) return;
    const int entry = static_cast<int>(vb_val(rows.tag(row)));
    // The index comes from text, so it is checked against the table size before it is used on the
    // span, which does no checking of its own.
    if (entry < 0 || entry >= static_cast<int>(kShortcutEntries)) return;
    const shortcut_entry& e = c_.shortcuts[static_cast<std::size_t>(entry)];
    tbshortkey_->setText(to_qstring(key_name(e.key_code)));
    lbshortkey_(0)->setText(rows.text(row, 0));
    lbshortkey_(1)->setText(number_text(e.key_code));
    // A stored bit above kShortcutBits has no item in the combo, so -1 leaves the combo without a
    // selection. If the operator then presses the set button, cmdshortkey_Click turns that -1 into
    // bit 0.
    cbshortkey_->setCurrentIndex(e.input_bit <= kShortcutBits ? e.input_bit : -1);
}

void ConfigurationWindow::listashortkey_ColumnClick(int column) {
    // The event's column number is lowered by one for sort_by, so column 1 sorts by 0. With fewer
    // than two rows there is nothing to order.
    if (listashortkey_->rows().row_count() > 1) listashortkey_->sort_by(column - 1, true);
}

// Changes only the edit controls; the table keeps its old key until cmdshortkey_Click runs.
// Backspace (0x08) empties the key name and code and returns the combo to bit 0, so it cannot be
// picked as a shortcut key here.
void ConfigurationWindow::tbshortkey_KeyUp(int key, int /*shift: a shortcut is a single key*/) {
    if (key == 0x08) {
        tbshortkey_->clear();
        lbshortkey_(1)->clear();
        cbshortkey_->setCurrentIndex(0);
        return;
    }
    tbshortkey_->setText(to_qstring(key_name(key)));
    lbshortkey_(1)->setText(number_text(key));
}

// Writes the pending key and bit into the selected entry, updates its row and then looks for a
// clash. Without a valid selected row nothing is stored and edited stays -1, but the clash check
// still runs with the pending values.
void ConfigurationWindow::cmdshortkey_Click() {
    // The entry stores the code in one byte, and the mask keeps the value used for the table, the
    // row and the clash check the same. A text of 300 would give 44 in all three.
    const int key = static_cast<int>(vb_val(from_qstring(lbshortkey_(1)->text()))) & 0xFF;
    const int bit = std::max(0, cbshortkey_->currentIndex());
    ListModel& rows = listashortkey_->rows();
    int edited = -1;
    const int row = listashortkey_->selected_row();
    if (rows.has_row(row)) {
        edited = static_cast<int>(vb_val(rows.tag(row)));
        if (edited >= 0 && edited < static_cast<int>(kShortcutEntries)) {
            shortcut_entry& e = c_.shortcuts[static_cast<std::size_t>(edited)];
            e.key_code = static_cast<std::uint8_t>(key);
            e.input_bit = static_cast<std::uint8_t>(bit);
            // The three cells are changed in place. Calling listatastieraaggiorna instead would
            // replace every row of the list.
            rows.set_text(row, 1, to_qstring(key_name(key)));
            rows.set_text(row, 2, number_text(key));
            rows.set_text(row, 3, number_text(bit));
        }
    }
    // The clash check goes through the rows in the order the list shows them.
    std::vector<ShortcutRow> in_order;
    for (int r = 0; r < rows.row_count(); ++r)
        in_order.push_back({static_cast<int>(vb_val(rows.tag(r))), from_qstring(rows.text(r, 0))});
    // The entry has already been written at this point, so a clash message informs the operator
    // but does not undo the assignment.
    const std::string clash = shortcut_clash_message(texts(), shortcut_table(), in_order, edited, key, bit);
    if (!clash.empty()) show_message(texts().text(438), clash, kMessageConfirmation);
}

}  // namespace vorna
