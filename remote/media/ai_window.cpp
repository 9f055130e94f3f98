// The AI window.
#include "remote/media/ai_window.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/pictures.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/media/ai_assistant.h"

namespace vorna {

namespace {

// Builds and runs the AI window: a browser view on top, a text box and send button in the band
// below. build_myai_window creates everything on its first call and afterwards only shows the
// window again, since closing merely hides it. Enter in the text box clicks the send button, whose
// handler passes the text to the assistant; the assistant's pages come back through navigate. A
// null host_ means there is no browser, and the rest works without it.
constexpr int kMessageError = 0;
constexpr int kBarHeight = 40;  // the text box's band below the browser

}  // namespace

AiWindow::AiWindow(const LanguageTexts& texts, AiAssistant& assistant, std::string wait_page,
                   WebViews& views, OperatorMessages& messages)
    : texts_(texts), assistant_(assistant), wait_page_(std::move(wait_page)), views_(views), messages_(messages) {}

AiWindow::~AiWindow() {
    // form_ is a QPointer and turns null if the form was destroyed elsewhere, which prevents a
    // second delete.
    if (form_) delete form_.data();
}

bool AiWindow::visible() const { return form_ && form_->isVisible(); }

void AiWindow::navigate(const std::string& address) {
    if (host_) views_.navigate_view(host_, address);
}

void AiWindow::build_myai_window() {
    if (!form_) {
        auto* form = new Form("myai");
        form_ = form;
        form->setWindowTitle(to_qstring(cut_and_trim(texts_.text(759))));
        form->setWindowIcon(picture_icon(":brain", 32));
        form->resize(640, 480);
        if (const QScreen* screen = QApplication::primaryScreen()) {
            const QRect s = screen->geometry();
            // 320 and 240 are half the window's size set above, so they change with it: on a 1920
            // by 1080 screen the window goes to 640, 300.
            form->move(s.width() / 2 - 320, s.height() / 2 - 240);
        }
        set_back_colour(form, 0x3C323C);
        form->setAutoFillBackground(true);
        form->set_close_handler([this](bool& cancel) {
            // Refuses the close and hides instead, so the controls and the browser view survive
            // for the next showing.
            cancel = true;
            form_->hide();
            assistant_.myai_Close();
        });
        form->set_resize_handler([this] { myai_ReSize(); });

        text_ = make_control<QLineEdit>(form, "tbmyai");
        set_colours(text_, 0x3C323C, 0x00FF00);
        set_font_size(text_, 13);
        // At 640 by 480 the box spans x 0 to 602 at y 442, and the button starts at 604; the
        // browser ends at 440.
        text_->setGeometry(0, form->height() - 38, form->width() - 38, 32);
        text_->installEventFilter(this);
        send_ = make_control<QPushButton>(form, "cmdinviallai");
        set_picture(send_, ":navigate_up", 24);
        send_->setGeometry(text_->x() + text_->width() + 2, text_->y(), 32, 32);
        connect(send_, &QPushButton::clicked, this,
                [this] { guarded("cmdinviallai_Click", [this] { cmdinviallai_Click(); }); });

        // The browser needs the window to exist on the window system.
        form->show();
        try {
            host_ = views_.create_view(static_cast<std::uintptr_t>(form->winId()), 0, 0, form->width(),
                                       form->height() - kBarHeight, wait_page_);
            if (!host_) write_debug_log("AI window: no browser, the answers are not shown");
        } catch (...) {
            // The window stays usable after a failure: navigate and myai_ReSize skip a null host_.
            host_ = nullptr;
            messages_.show_message(cut_and_trim(texts_.text(759)),
                                   error_report_text(error_info_of(std::current_exception())), kMessageError);
        }
        // Resizes during show() came before host_ was set, so the view is fitted to the current
        // size here.
        myai_ReSize();
    }
    form_->show();
    form_->raise();
}

void AiWindow::myai_ReSize() {
    // The resize handler is set before the controls exist. send_ is made last, so testing it
    // covers text_ too.
    if (!form_ || !send_) return;
    const int w = form_->width(), h = form_->height();
    if (host_) views_.resize_view(host_, 0, 0, w, h - kBarHeight);
    text_->setGeometry(text_->x(), h - 38, std::max(0, w - 38), 32);
    send_->move(text_->x() + text_->width() + 2, text_->y());
}

void AiWindow::cmdinviallai_Click() { assistant_.cmdinviallai_Click(text_->text().toStdString()); }

bool AiWindow::eventFilter(QObject* watched, QEvent* event) {
    // tbmyai_KeyPress: Enter clicks the send button.
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt has separate codes for the main key and the keypad's. Returning true keeps the key
        // from the text box.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (send_) send_->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vorna
