// The main program's studio link on its main window.
#include "remote/studiolink/link_panel_window.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstdlib>

#include "platform/forms/list_view.h"
#include "platform/forms/named_timer.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "remote/records/list_numbers.h"
#include "remote/settings/list_views.h"
#include "remote/settings/program_window.h"
#include "remote/settings/settings_state.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna {

// Connects the link to the main window's widgets: button clicks go to the upload queue, box
// changes to the connection panel, and the link's state comes back as captions, visibility and a
// blink timer. The window class keeps a copy of the control pointers but does not own the widgets.
// Beside it, two free functions convert address-book rows to and from a list view, and two
// adapters give the upload queue its ticked rows and its file chooser.
LinkPanelWindow::LinkPanelWindow(const LinkPanelControls& controls, ConnectionPanel& panel,
                                 UploadQueue& queue)
    : controls_(controls) {
    // The click handlers keep this pointer, so the queue must live as long as the buttons can be
    // clicked. Each connection has its button as context and ends with it.
    UploadQueue* q = &queue;
    if (QPushButton* add = controls_.cmdaggiungi)
        QObject::connect(add, &QPushButton::clicked, add, [q] { q->cmdaggiungi_Click(); });
    if (QPushButton* send_now = controls_.cmdtermina)
        QObject::connect(send_now, &QPushButton::clicked, send_now, [q] { q->cmdtermina_Click(); });
    connect_connection_boxes(controls_.boxes, panel);
}

// The remaining controls may be null, and the methods below test each of them before use.
bool LinkPanelWindow::complete(const LinkPanelControls& c) {
    return c.boxes.name && c.boxes.address && c.boxes.port && c.boxes.password && c.cmdaggiungi &&
           c.cmdtermina;
}

// cmdtermina is not shown here, although show_closed_state hides it; only its blink timer is
// started.
void LinkPanelWindow::show_connected_state(const std::string& disconnect_caption) {
    if (QPushButton* button = controls_.cmdconnetto) button->setText(to_qstring(disconnect_caption));
    if (QPushButton* button = controls_.cmdaggiungi) button->show();
    if (controls_.maintab) controls_.maintab->show();
    if (NamedTimer* blink = controls_.lampeggiatermina) blink->set_enabled(true);
}

// Undoes show_connected_state and also clears the login label, hides cmdtermina and resets the
// window's caption. Repeating the call does no harm, since every step sets a fixed state.
void LinkPanelWindow::show_closed_state(const std::string& connect_caption,
                                        const std::string& window_caption) {
    if (QLabel* label = controls_.lbnomeutente) label->clear();
    if (NamedTimer* blink = controls_.lampeggiatermina) blink->set_enabled(false);
    if (QPushButton* button = controls_.cmdconnetto) button->setText(to_qstring(connect_caption));
    for (QPushButton* button : {controls_.cmdaggiungi, controls_.cmdtermina})
        if (button) button->hide();
    if (controls_.maintab) controls_.maintab->hide();
    if (controls_.form) controls_.form->setWindowTitle(to_qstring(window_caption));
}

void LinkPanelWindow::set_login_label(const std::string& text) {
    if (controls_.lbnomeutente) controls_.lbnomeutente->setText(to_qstring(text));
}

void LinkPanelWindow::focus_control(const std::string& name) {
    if (QLineEdit* box = connection_box(controls_.boxes, name)) box->setFocus();
}

void LinkPanelWindow::set_panel_texts(const AddressBookRow& row) {
    show_connection_values(controls_.boxes, row.name, row.address, row.port);
}

void LinkPanelWindow::type_demo_connection(std::uint16_t port) {
    // The qualifier is needed: inside the class the plain name finds this member and not the free
    // function that takes the boxes.
    vorna::type_demo_connection(controls_.boxes, port);
}

// Replaces the whole list, so rows from an earlier call do not remain.
void fill_address_book(ListView* view, const std::vector<AddressBookRow>& rows, int icon) {
    if (!view) return;
    std::vector<ListRow> list;
    list.reserve(rows.size());
    for (const AddressBookRow& r : rows) {
        ListRow row;
        // The column order is a contract with selected_address_book_row, which reads columns 0 to
        // 3 back as name, address, port and password.
        row.texts = {to_qstring(r.name), to_qstring(r.address), to_qstring(r.port), to_qstring(r.password)};
        row.icon = icon;
        list.push_back(std::move(row));
    }
    view->rows().set_rows(std::move(list));
}

std::optional<AddressBookRow> selected_address_book_row(ListView* view) {
    if (!view) return std::nullopt;
    const int row = view->selected_row();
    // A negative row means that nothing is selected.
    if (row < 0) return std::nullopt;
    const ListModel& m = view->rows();
    return AddressBookRow{from_qstring(m.text(row, 0)), from_qstring(m.text(row, 1)),
                          from_qstring(m.text(row, 2)), from_qstring(m.text(row, 3))};
}

// Ticks go before the selection: with two rows ticked and five selected, the two ticked keys are
// returned. The result follows the row order for ticks.
std::vector<std::int32_t> ListViewUploadRows::ticked_keys(int list) {
    std::vector<std::int32_t> keys;
    ListView* view = views_.list_view(list);
    if (!view) return keys;
    const ListModel& m = view->rows();
    for (int r = 0; r < m.row_count(); ++r) {
        // A tag that does not start with a number gives key 0, as atoi reports no error.
        if (m.checked(r)) keys.push_back(static_cast<std::int32_t>(std::atoi(m.tag(r).c_str())));
    }
    // Only when no row is ticked do the selected rows count.
    if (keys.empty()) {
        for (int r : view->selected_rows())
            keys.push_back(static_cast<std::int32_t>(std::atoi(m.tag(r).c_str())));
    }
    return keys;
}

// Goes on after a match, so several rows with the same key are all cleared. Tags are compared as
// text: key 7 matches "7" but not "07".
void ListViewUploadRows::untick(int list, std::int32_t key) {
    ListView* view = views_.list_view(list);
    if (!view) return;
    const std::string tag = std::to_string(key);
    for (int r = 0; r < view->rows().row_count(); ++r) {
        if (view->rows().tag(r) != tag) continue;
        if (view->rows().checked(r)) view->rows().set_checked(r, false);
        // The selection has to go too, or ticked_keys would return the row again through its
        // fallback once no tick is left.
        view->set_selected(r, false);
    }
}

bool ListViewUploadRows::song_search_list_visible() {
    ListView* view = views_.list_view(list_number::song_search);
    return view && view->isVisible();
}

// Returns at once, before the operator has chosen; the files arrive later through chosen.
// Cancelling the dialog calls nothing.
void UploadFilesDialog::choose_upload_files(std::function<void(std::vector<std::string> files)> chosen) {
    // Qt separates the filters by ";;" and takes the patterns from the parentheses. "*.mp*" covers
    // mp3 and mp4 alike.
    const std::string filter =
        "AUDIO/VIDEO (*.mp* *.m4* *.wav *.wma *.o* *.vornas *.aac *.flac *.aif *.wmv *.avi "
        "*.mkv *.mov *.web* *.jpg *.png);;MidStreamTag (*.txt);;" +
        host_.text(1201) + " (*.jp* *.png)";
    auto* dialog = new QFileDialog(window_.owner_window(), to_qstring(host_.text(134)),
                                   to_qstring(local_path(read_field(config_.settings->last_folder[0]))),
                                   to_qstring(filter));
    // The dialog outlives this call, so it deletes itself when closed; its parent window deletes
    // it if that goes first.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // chosen is moved into the handler because the caller's copy may be gone when the dialog ends.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [chosen = std::move(chosen)](const QStringList& names) {
                         std::vector<std::string> files;
                         for (const QString& f : names) files.push_back(from_qstring(f));
                         chosen(std::move(files));
                     });
    dialog->open();
}

}  // namespace vorna
