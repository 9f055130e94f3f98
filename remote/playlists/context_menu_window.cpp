// The right-click menu window: seven picture rows, filled per list type, at the cursor.
#include "remote/playlists/context_menu_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/core/messages.h"
#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/text/language_texts.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/playlist_view.h"

namespace vorna {

namespace {

// Builds one popup of seven rows on first use and keeps it for later calls, refilling pictures and
// captions for the list type each time it is shown. Showing stores the type in the form's tag; a
// left press on a row reads that tag back, hides the popup and posts type and row index to the
// message queue. The filling and the click therefore share no state except the form itself, and
// the type must be stored before a row can be pressed.
constexpr int kRows = 7;
constexpr int kFaceWidth = 192, kFaceHeight = 32, kRowGap = 2, kClientWidth = 200;

}  // namespace

// The position of an entry is the row number that a click posts, so reordering a table changes
// which command a picture sends. Removing from the list is row 4 for songs and random files but
// row 1 for URLs. The null entries only pad the array: callers must stop at count, which is 0 for
// an unlisted type.
std::array<ContextMenuRow, 7> context_menu_rows(int type, int& count) {
    switch (type) {
        case list_number::songs:
        case list_number::song_search:
            count = 7;
            return {{{":proprieta-icona", 136},
                     {":sostituisci32", 576},
                     {":progresso", 1169},
                     {":upload", 1168},
                     {":rimuovidalista", 285},
                     {":cancelladaldisco", 286},
                     {":exit32grigio1", 64}}};
        case list_number::random_files:
            count = 7;
            return {{{":proprieta-icona", 136},
                     {":calendarioinizio-icona", 240},
                     {":sostituisci32", 576},
                     {":selezionatutto-icona", 148},
                     {":rimuovidalista", 285},
                     {":progresso", 1169},
                     {":upload", 1168}}};
        case list_number::urls:
            count = 3;
            return {{{":modifica-icona", 23},
                     {":rimuovidalista", 287},
                     {":exit32grigio1", 64},
                     {nullptr, 0},
                     {nullptr, 0},
                     {nullptr, 0},
                     {nullptr, 0}}};
        default:
            count = 0;
            return {};
    }
}

// Rows are 34 pixels apart (32 plus a gap of 2), so 238 is seven steps and 102 is three. In the
// URL menu the fourth row starts at 4 + 3 * 34 = 106, below the edge, which is why unused rows
// need no hiding. The range test relies on the song and random-file numbers being consecutive.
int context_menu_client_height(int type) {
    if (type >= list_number::songs && type <= list_number::random_files) return 238;
    if (type == list_number::urls) return 102;
    return 0;
}

ContextMenuWindow::ContextMenuWindow(const LanguageTexts& texts, QWidget* main_window)
    : texts_(texts), main_(main_window) {}

// The guarded pointer turns null if the form has already been destroyed elsewhere, and deleting
// null does nothing.
ContextMenuWindow::~ContextMenuWindow() { delete form_.data(); }

void ContextMenuWindow::build() {
    form_ = new Form("frmmenudestro", main_);
    // A pop-up at the cursor, as a menu: no frame of its own, and gone at a click elsewhere or Escape.
    form_->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    form_->setWindowTitle(to_qstring(cut_and_trim(texts_.text(23))));
    set_font_size(form_, 9);
    set_back_colour(form_, colour_black);
    form_->setAutoFillBackground(true);
    form_->resize(kClientWidth, 238);
    form_->set_close_handler([this](bool& cancel) { frmmenudestro_Close(cancel); });
    for (int i = 0; i < kRows; ++i) {
        const int top = 4 + i * (kFaceHeight + kRowGap);
        auto* face = make_control_at<Label>(form_, "lbmenudestrosotto", i);
        face->setGeometry(4, top, kFaceWidth, kFaceHeight);
        set_colours(face, command_face_colour, colour_white);
        face->setAutoFillBackground(true);
        auto* button = make_control_at<CommandIcon>(form_, "cmdmenudestro", i);
        button->setGeometry(4, top, 32, 32);
        button->setStyleSheet("QToolButton { border: none; background-color: #3c323c; }");
        set_tag(button, std::to_string(top));
        auto* caption = make_control_at<Label>(form_, "lbmenudestro", i);
        caption->setGeometry(4 + 32 + 4, top, kFaceWidth - 40, kFaceHeight);
        caption->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        set_colours(caption, command_face_colour, colour_white);
        caption->setAutoFillBackground(true);

        // The form is the connection's context, so the handler, which captures this, is dropped
        // together with the form that the destructor deletes.
        QObject::connect(button, &CommandIcon::mouse_down, form_, [this, i](int b, int shift, int x, int y) {
            guarded("cmdmenudestro_MouseDown", [&] { cmdmenudestro_MouseDown(i, b, shift, x, y); });
        });
        // A press anywhere on the row presses its picture button.
        for (Label* part : {face, caption}) {
            QObject::connect(part, &Label::mouse_down, form_, [button](int b, int, int, int) {
                if (b == 1) post_mouse_down(button);
            });
            QObject::connect(part, &Label::mouse_up, form_, [button](int b, int, int, int) {
                if (b == 1) post_mouse_up(button);
            });
        }
    }
}

void ContextMenuWindow::show_context_menu_window(int type) {
    show_context_menu_window_at(type, QCursor::pos());
}

void ContextMenuWindow::show_context_menu_window_at(int type, QPoint cursor) {
    // The pointer is also null after the form was destroyed, so the next call builds a new one.
    if (!form_) build();
    int count = 0;
    const std::array<ContextMenuRow, 7> rows = context_menu_rows(type, count);
    for (int i = 0; i < count; ++i) {
        if (auto* button = form_->control<CommandIcon>("cmdmenudestro", i))
            set_picture(button, rows[i].picture, 32);
        if (auto* caption = form_->control<Label>("lbmenudestro", i)) {
            caption->setText(to_qstring(cut_and_trim(texts_.text(rows[i].text))));
            // Screen readers name the row's button by its caption.
            if (auto* button = form_->control<CommandIcon>("cmdmenudestro", i)) button->setAccessibleName(caption->text());
        }
    }
    // The rows are as wide as their longest caption needs, at least the face width.
    int face_width = kFaceWidth;
    // 40 is the caption's offset inside the row, after the 32-pixel picture. A caption needing 200
    // pixels gives a face of 40 + 200 + 4 = 244, and the form becomes 200 + 244 - 192 = 252 wide.
    for (int i = 0; i < count; ++i)
        if (auto* caption = form_->control<Label>("lbmenudestro", i))
            face_width = std::max(face_width, 40 + caption->sizeHint().width() + 4);
    // Widths are set on each showing, so a menu widened by a long caption shrinks again for the
    // next type.
    for (int i = 0; i < kRows; ++i) {
        if (auto* face = form_->control<Label>("lbmenudestrosotto", i)) face->resize(face_width, kFaceHeight);
        if (auto* caption = form_->control<Label>("lbmenudestro", i)) caption->resize(face_width - 40, kFaceHeight);
    }
    const int width = kClientWidth + face_width - kFaceWidth;
    if (const int h = context_menu_client_height(type); h > 0) form_->resize(width, h);

    // At the cursor, inside the work area of the cursor's monitor.
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    // No screen is found for a point outside them all; the primary one then sets the limits.
    if (!screen) screen = QGuiApplication::primaryScreen();
    QPoint at = cursor;
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize size = form_->frameGeometry().size();
        // QRect::right() is the last pixel inside, hence the + 1. With an area of 0 to 1919 and a
        // width of 252, a cursor at 1900 moves the menu to 1668. The outer max wins when the menu
        // is larger than the area, keeping its left and top edges visible.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
    }
    form_->move(at);
    set_tag(form_, std::to_string(type));
    form_->show();
    form_->raise();
}

void ContextMenuWindow::cmdmenudestro_MouseDown(int row, int button, int, int, int) {
    if (button != 1 || !form_) return;
    form_->hide();
    if (main_) main_->activateWindow();
    // An empty tag would make stoi throw, so it is read as -1.
    const int type = std::stoi(tag(form_).empty() ? std::string("-1") : tag(form_));
    post_message(WM_APP_LIST_COMMAND, type, row);
}

// Cancelling the close keeps the form and its controls for the next showing.
void ContextMenuWindow::frmmenudestro_Close(bool& cancel) {
    cancel = true;
    if (form_) form_->hide();
    if (main_) main_->activateWindow();
}

}  // namespace vorna
