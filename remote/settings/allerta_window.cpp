// The message window `allerta`.
#include "remote/settings/allerta_window.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

#include <utility>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/pictures.h"
#include "platform/text/qt_text.h"

namespace vorna {

namespace {
// Shows the program's messages in a single reused window, built hidden and refilled for each
// message. A message that yields to errors is held in a one-place slot while an error is visible,
// and hiding the window releases it. The window registers as the message presenter when made by
// the builder function and withdraws in its destructor. Two free functions show standard message
// boxes that need none of this state.
constexpr colorref kMessageBack = rgb(37, 37, 37);
}

MessageWindow::MessageWindow(QWidget* owner, const LanguageTexts& texts,
                             std::function<void(QWidget*)> place_on_monitor, MessageStyle style)
    : owner_(owner), place_(std::move(place_on_monitor)), style_(style) {
    form_ = new Form("allerta", owner);
    form_->setFixedSize(430, 210);
    form_->setWindowTitle(to_qstring(texts.text(401)));
    set_back_colour(form_, kMessageBack);
    set_font_size(form_, 10);
    // Cancelling the close keeps the form for the next message, and going through hide_window
    // releases a waiting notice just as the button does.
    form_->set_close_handler([this](bool& cancel) {
        cancel = true;
        hide_window();
    });

    picture_ = make_control<QLabel>(form_, "imgallerta");
    picture_->setGeometry(8, 8, 48, 48);
    set_back_colour(picture_, kMessageBack);

    label_ = make_control<QLabel>(form_, "labelallerta");
    label_->setGeometry(picture_->x() + picture_->width() + 4, picture_->y(), 352, 138);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setWordWrap(true);
    set_colours(label_, kMessageBack, colour_white);
    set_font_size(label_, 10);

    button_ = make_control<QPushButton>(form_, "cmdallerta", to_qstring(texts.text(2)));
    button_->setGeometry(175, 150, 80, 24);
    QObject::connect(button_, &QPushButton::clicked, form_, [this] { hide_window(); });
}

// The presenter is withdrawn first, so no message can be sent to a window being destroyed. If the
// owner has already deleted the form, the pointer is null and the delete does nothing.
MessageWindow::~MessageWindow() {
    remove_message_presenter(this);
    delete form_.data();
}

Form* MessageWindow::form() const { return form_; }

void MessageWindow::hide_window() {
    if (!form_) return;
    set_tag(form_, "");
    form_->hide();
    showing_error_ = false;
    // The slot is emptied before presenting, otherwise the same notice would return at each
    // closing. The error mark is cleared above for the same reason of order: the notice must not
    // find an error still showing.
    if (waiting_) present(*std::exchange(waiting_, std::nullopt));
}

void MessageWindow::present(const ShownMessage& m) {
    if (!form_) return;
    // A notice does not cover an error the operator has not closed yet: it is shown then.
    if (m.yields_to_error && showing_error_ && form_->isVisible()) {
        // The slot holds one message, so with an error open and notices B then C arriving, C is
        // the one shown after closing.
        waiting_ = m;
        return;
    }
    showing_error_ = m.kind == kMessageError;
    const bool owner_visible = owner_ && owner_->isVisible();
    if (owner_visible && place_) place_(form_);
    set_text_colour(label_, m.text_colour);
    set_picture(picture_, m.picture, 48);
    form_->setWindowTitle(to_qstring(m.caption));
    label_->setText(to_qstring(m.label).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Runs after the text is set, since it measures the label's words, and before showing, so the
    // window appears at its final size.
    fit_to_words();
    const bool owner_minimised = owner_ && owner_->isMinimized();
    // With the owner minimised the contents are set but the window is not brought up; without an
    // owner it is always shown.
    if (!owner_minimised) {
        form_->show();
        form_->raise();
        // Paints at once instead of at the next turn of the event loop, so the text is visible
        // even if the caller keeps the thread busy.
        form_->repaint();
    }
}

// Sizes start from the constants, which must match the constructor's geometry, so a short message
// shrinks the window again. A 500 wide word gives 148 extra: window 578, label 500, button at 249,
// still centred.
void MessageWindow::fit_to_words() {
    // A word the label cannot wrap (a path) wider than the label widens the window by what it lacks,
    // as far as the screen has room; the button stays in the middle.
    constexpr int kWidth = 430, kLabelWidth = 352, kButtonLeft = 175;
    const QFontMetrics fm = label_->fontMetrics();
    int widest = 0;
    for (const QString& word : label_->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    const QScreen* screen = form_->screen();
    const int room = screen ? screen->availableGeometry().width() - 40 - kWidth : 0;
    // A screen narrower than 470 makes the room negative; raising it to 0 keeps the clamp's upper
    // bound from falling below its lower one, which would be undefined.
    const int extra = std::clamp(widest - kLabelWidth, 0, std::max(0, room));
    form_->setFixedSize(kWidth + extra, form_->height());
    label_->resize(kLabelWidth + extra, label_->height());
    button_->move(kButtonLeft + extra / 2, button_->y());
}

// Blocks the caller until the box is closed, so the box can live on the stack.
void fatal_message_box(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, to_qstring(caption), to_qstring(text));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

// Returns at once while the box stays open, so it lives on the heap and deletes itself on closing.
void open_error_box(const std::string& caption, const std::string& text) {
    auto* box = new QMessageBox(QMessageBox::Critical, to_qstring(caption), to_qstring(text));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->open();
}

// The caller owns the window; the presenter registration gets only a plain pointer, which the
// destructor withdraws.
std::unique_ptr<MessageWindow> build_message_window(QWidget* owner, const LanguageTexts& texts,
                                                    std::function<void(QWidget*)> place_on_monitor,
                                                    MessageStyle style) {
    auto window = std::make_unique<MessageWindow>(owner, texts, std::move(place_on_monitor), style);
    set_message_presenter(window.get());
    return window;
}

}  // namespace vorna
