// The remote folders window frmcartelleremote: drive buttons, base folder with its parent button,
// folder list (playlistview 12), chosen path and accept.
#include "remote/studiolink/remote_search.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <array>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/forms/form.h"
#include "platform/forms/image_list.h"
#include "platform/forms/list_view.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/window_placement.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

// The window is built on first use and then kept: closing or accepting only hides it. Its clicks
// go to RemoteSearch, which holds the base folder and the chosen path, fills the list through the
// rows registered here and calls back through folder_labels_changed to have both labels redrawn.
// The window takes back its registrations when it is destroyed, so the search object must outlive
// it.
struct RemoteFoldersWindow::Parts {
    QPointer<QWidget> main;
    QPointer<Form> form;
    std::array<QPushButton*, 7> drives{};
    Label* base = nullptr;
    QToolButton* up = nullptr;
    ListView* list = nullptr;
    std::unique_ptr<ResultRows> rows;
    Label* path = nullptr;
    QPushButton* accept = nullptr;
    ImageList iml = make_iml();
};

RemoteFoldersWindow::RemoteFoldersWindow(RemoteSearch& search, QWidget* main_window, bool own_row_clicks)
    : search_(search), own_row_clicks_(own_row_clicks), p_(std::make_unique<Parts>()) {
    p_->main = main_window;
    // Registered before any form exists; refresh_labels therefore does nothing until the form is
    // built.
    search_.set_folder_labels(this);
}

RemoteFoldersWindow::~RemoteFoldersWindow() {
    // Rows and labels are withdrawn only if they are still this window's own; another one may have
    // registered since.
    if (search_.folder_rows() == p_->rows.get()) search_.set_folder_rows(nullptr);
    if (search_.folder_labels() == this) search_.set_folder_labels(nullptr);
    // The pointer is null if Qt has already destroyed the form, and deleting null does nothing.
    // The form goes while p_ still exists, because its list uses the image list stored there.
    delete p_->form.data();
}

Form* RemoteFoldersWindow::frmcartelleremote() const { return p_->form; }
ListView* RemoteFoldersWindow::list() const { return p_->list; }

void RemoteFoldersWindow::build_remote_folders_window() {
    Parts& p = *p_;
    // A second call keeps the existing form, with its handlers connected once.
    if (p.form) return;
    LinkHost& host = search_.link().host();
    p.form = new Form("frmcartelleremote", p.main);
    p.form->setWindowTitle(to_qstring(cut_and_trim(host.text(640))));
    set_colours(p.form, colour_dark_back, colour_white);
    p.form->setAutoFillBackground(true);
    p.form->set_close_handler([this](bool& cancel) { frmcartelleremote_Close(cancel); });
    p.form->set_resize_handler([this] { frmcartelleremote_ReSize(); });

    for (int i = 0; i < 7; ++i) {
        // Index 0 gives "C:" and index 6 "I:", the same mapping as in the search's
        // cmdcartellaremota_Click.
        const QString drive = QString(QChar('C' + i)) + ":";
        p.drives[static_cast<std::size_t>(i)] =
            make_control_at<QPushButton>(p.form, "cmdcartellaremota", i, drive);
        // The form is the context object, so the connection ends with it.
        QObject::connect(p.drives[static_cast<std::size_t>(i)], &QPushButton::clicked, p.form, [this, i] {
            guarded("cmdcartellaremota_Click", [&] { search_.cmdcartellaremota_Click(i); });
        });
    }
    p.base = make_control<Label>(p.form, "lbbasecartelleremote");
    set_text_colour(p.base, colour_green);
    p.up = make_control<QToolButton>(p.form, "cmdbasecartelleremote");
    set_picture(p.up, ":navigate_up", 24);
    QObject::connect(p.up, &QToolButton::clicked, p.form, [this] {
        guarded("cmdbasecartelleremote_Click", [&] { search_.cmdbasecartelleremote_Click(); });
    });

    p.list = make_control<ListView>(p.form, "playlistview");
    name_control(p.list, "playlistview", 12);
    p.list->set_columns({{to_qstring(cut_and_trim(host.text(640))), 12000}});
    // The list gets the address of the image list, which is why that lives in Parts beside the
    // form.
    p.list->set_image_list(&p.iml);
    p.list->set_grid_lines(search_.link().settings().remote_list_grid_lines != 0);
    p.rows = make_list_result_rows(p.list);
    search_.set_folder_rows(p.rows.get());
    if (own_row_clicks_) {
        QObject::connect(p.list, &ListView::item_click, p.form, [this](int row) {
            guarded("playlistview_ItemClick", [&] {
                // The base ends in a backslash and the new path must too: "C:\Music\" and the row
                // "Rock" give "C:\Music\Rock\". When that path is listed it becomes the next base.
                search_.set_remote_folder_path(search_.remote_folder_base() +
                                               from_qstring(p_->list->rows().text(row, 0)) + "\\");
            });
        });
        QObject::connect(p.list, &ListView::double_click, p.form, [this] {
            guarded("playlistview_DblClick",
                    [&] { search_.request_folder_listing(search_.remote_folder_path()); });
        });
    }

    p.path = make_control<Label>(p.form, "lbpathcartelleremote");
    set_text_colour(p.path, colour_white);
    p.accept = make_control<QPushButton>(p.form, "cmdaccettacartellaremota",
                                         to_qstring(cut_and_trim(host.text(767))));
    QObject::connect(p.accept, &QPushButton::clicked, p.form, [this] {
        guarded("cmdaccettacartellaremota_Click", [&] { cmdaccettacartellaremota_Click(); });
    });

    p.form->resize(640, 480);
    // The saved placement comes after the default size so that it wins; the layout below then uses
    // the final size.
    restore_window_placement(p.form, kPlacementKey, program_name(), "RemoteFolders");
    frmcartelleremote_ReSize();
    // Label changes made before the form existed were ignored, so the current values are fetched
    // now.
    refresh_labels();
}

void RemoteFoldersWindow::show(int tag) {
    build_remote_folders_window();
    // Set at each opening, since the same form serves several callers and accepting acts on tags 1
    // and 2 only.
    search_.folder_window_tag = tag;
    p_->form->show();
    p_->form->raise();
    p_->form->activateWindow();
}

void RemoteFoldersWindow::refresh_labels() {
    if (!p_->form) return;
    p_->base->setText(to_qstring(search_.remote_folder_base()));
    p_->path->setText(to_qstring(search_.remote_folder_path()));
}

void RemoteFoldersWindow::folder_labels_changed() { refresh_labels(); }

void RemoteFoldersWindow::cmdaccettacartellaremota_Click() {
    search_.cmdaccettacartellaremota_Click();
    // The window hides even when the search ignored the press because no path was chosen.
    if (p_->form) p_->form->hide();
}

// Rows from the top: drives, base folder, list, then path and accept. A client area of 640 by 480
// gives the list 480 - 28 - 76 = 376 pixels of height. The max calls keep a very small window from
// producing negative sizes.
void RemoteFoldersWindow::frmcartelleremote_ReSize() {
    Parts& p = *p_;
    if (!p.form) return;
    const int W = p.form->client_width(), H = p.form->client_height();
    for (int i = 0; i < 7; ++i) p.drives[static_cast<std::size_t>(i)]->setGeometry(4 + i * 34, 4, 30, 30);
    p.base->setGeometry(4, 38, std::max(0, W - 42), 34);
    p.up->setGeometry(W - 36, 38, 34, 34);
    const int list_top = 76;
    p.list->setGeometry(0, list_top, W, std::max(0, H - 28 - list_top));
    p.path->setGeometry(4, H - 24, std::max(0, W - 108), 20);
    p.accept->setGeometry(W - 100, H - 26, 96, 24);
}

void RemoteFoldersWindow::frmcartelleremote_Close(bool& cancel) {
    // Refusing the close keeps the form and its list alive, so replies still have rows to fill.
    cancel = true;
    if (p_->form) p_->form->hide();
}

}  // namespace vorna
