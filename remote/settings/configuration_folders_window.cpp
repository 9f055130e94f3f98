// Page 4 of the configuration window: the folder list with its add, clean-up and remove buttons.
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/settings/configuration_pages_window.h"
#include "remote/settings/configuration_window.h"

namespace vorna {

namespace {
// An answer other than these two keeps the folder and goes on to the next question.
constexpr int kAnswerYes = 6, kAnswerCancel = 2;
constexpr int kFolderChooserEntry = 18;  // last_folder entry of the add button
}  // namespace

// Builds the page and hands the list and the buttons back through its reference parameters. It
// connects no clicks: the caller does that, as build_page_4 shows.
QGroupBox* make_folder_page(QWidget* parent, const LanguageTexts& texts, QListWidget*& percorsi,
                            ControlArray<QToolButton>& cmdpercorsi) {
    QGroupBox* page = make_page_frame(parent, "configpercorsi", texts.text(140));
    auto* grid = new QGridLayout(page);
    percorsi = make_control<QListWidget>(page, "percorsi");
    percorsi->setSelectionMode(QAbstractItemView::ExtendedSelection);
    style_input(percorsi);
    grid->addWidget(percorsi, 0, 0, 1, 4);
    // Both tables are indexed by button number, the number cmdpercorsi_Click tests: 0 adds, 1
    // optimises, 2 removes. A change of order here has to be made there too.
    const char* pictures[3] = {":cartella_aggiungi", ":cartella_ottimizza", ":cartella_rimuovi"};
    const int captions[3] = {3, 36, 417};
    for (int b = 0; b < 3; ++b) {
        cmdpercorsi.add(b, make_picture_button(page, "cmdpercorsi", b, pictures[b], 32));
        grid->addWidget(cmdpercorsi(b), 1, b, Qt::AlignHCenter);
        auto* label = make_control_at<QLabel>(page, "lbpercorsi", b);
        label->setText(to_qstring(texts.text(captions[b])));
        label->setAlignment(Qt::AlignHCenter);
        grid->addWidget(label, 2, b);
    }
    // The list spans four columns and the buttons fill the first three; the empty fourth takes the
    // spare width, which keeps the buttons together on the left.
    grid->setColumnStretch(3, 1);
    return page;
}

// Rebuilds the list from the order refresh_order gives, on which the removal relies when it takes
// row i for entry i + 1. Clearing also loses the user's selection.
void show_folder_rows(QListWidget* percorsi, FolderList& folders) {
    percorsi->clear();
    for (const FolderRow& row : folders.refresh_order()) {
        // The item adds itself to the end of the list, which owns it from then on.
        auto* item = new QListWidgetItem(to_qstring(row.folder), percorsi);
        item->setData(Qt::UserRole, row.day);
    }
}

QWidget* ConfigurationWindow::build_page_4(QWidget* parent) {
    QGroupBox* page = make_folder_page(parent, texts(), percorsi_, cmdpercorsi_);
    cmdpercorsi_.bind(&QToolButton::clicked, "cmdpercorsi_Click", [this](int b) { cmdpercorsi_Click(b); });
    return page;
}

// Does nothing until the page is built and a folder list is present.
void ConfigurationWindow::refresh_folder_page() {
    if (percorsi_ && c_.folders) show_folder_rows(percorsi_, *c_.folders);
}

void ConfigurationWindow::cmdpercorsi_Click(int button) {
    if (!c_.folders) return;
    if (button == 1) {
        c_.folders->optimise([this] {
            if (form_) cfgtab_Click();
        });
        return;
    }
    if (button == 0) {
        QToolButton* add = cmdpercorsi_(0);
        if (!add) return;
        if (tag(add).empty()) {
            // The chooser's answer comes back in the button's Tag, and the button is clicked again.
            std::weak_ptr<int> alive = alive_;
            QPointer<QToolButton> asker(add);
            // A cancelled or empty answer leaves the Tag empty, so the next click opens the
            // chooser again. The answer may come after the window or the button is gone; both are
            // tested before the Tag is set.
            c_.choosers.choose_folder(form_, texts().text(153),
                                      read_field(c_.settings->last_folder[kFolderChooserEntry]),
                                      [this, alive, asker](std::optional<std::string> folder) {
                                          if (alive.expired() || !asker || !folder || folder->empty()) return;
                                          set_tag(asker, *folder);
                                          guarded("cmdpercorsi_Click", [&] { cmdpercorsi_Click(0); });
                                      });
            return;
        }
        const std::string folder = tag(add);
        // Cleared before the folder is added, so that the next click asks for a folder again, also
        // when the update below ends in an error.
        set_tag(add, "");
        add->setEnabled(false);
        c_.folders->aggiorna_percorsi(folder, false);
        refresh_folder_page();
        // Kept as the folder handed to the chooser the next time.
        write_field(c_.settings->last_folder[kFolderChooserEntry], folder);
        add->setEnabled(true);
        return;
    }
    if (button == 2) {
        // Row numbers and texts are copied now, because a refresh of the list while the questions
        // run would lose the selection. With no row selected the copy is empty and the page is
        // just refreshed.
        std::vector<std::pair<int, std::string>> selected;
        for (int i = 0; i < percorsi_->count(); ++i) {
            QListWidgetItem* item = percorsi_->item(i);
            if (item->isSelected()) selected.emplace_back(i, from_qstring(item->text()));
        }
        ask_remove_folders(std::move(selected), 0);
    }
}

// One question per selected row, each asked when the one before is answered; Cancel ends them, and
// the page shows the list again at the end.
void ConfigurationWindow::ask_remove_folders(std::vector<std::pair<int, std::string>> rows,
                                             std::size_t next) {
    if (next >= rows.size()) {
        refresh_folder_page();
        return;
    }
    // Copied out first: the call below moves rows into the callback, and the order in which its
    // arguments are evaluated is not fixed, so reading rows there could find it already empty.
    const std::string shown = rows[next].second;
    std::weak_ptr<int> alive = alive_;
    c_.choosers.ask_yes_no_cancel(
        form_, texts().text(44), texts().text(152) + " " + shown + " ?",
        [this, alive, rows = std::move(rows), next](int answer) mutable {
            // The window may be closed or the folder list gone while the question is open.
            if (alive.expired() || !c_.folders) return;
            guarded("cmdpercorsi_Click", [&] {
                if (answer == kAnswerCancel) {
                    refresh_folder_page();
                    return;
                }
                if (answer == kAnswerYes) {
                    // These names refer into rows, so they must not be used once rows is moved
                    // into the next question.
                    const auto& [row, folder] = rows[next];
                    // Row i was entry i + 1 at the last refresh; should the table have moved since, the
                    // entry that holds the row's folder is the one removed, never another folder.
                    int entry = row + 1;
                    // Row 2 is looked for at entry 3 first. If that entry now holds another
                    // folder, entries 1 to kLastFolderEntry are searched by name; if none holds
                    // it, entry stays -1 and nothing is removed.
                    if (c_.folders->folder(entry) != folder) {
                        entry = -1;
                        for (int e = 1; e <= kLastFolderEntry; ++e)
                            if (c_.folders->folder(e) == folder) {
                                entry = e;
                                break;
                            }
                    }
                    if (entry >= 0) {
                        // Logged before the entry is cleared, while the folder's name can still be
                        // read from it.
                        write_debug_log("Folder " + c_.folders->folder(entry) + " removed by user");
                        c_.folders->clear_entry(entry);
                    }
                }
                ask_remove_folders(std::move(rows), next + 1);
            });
        });
}

}  // namespace vorna
