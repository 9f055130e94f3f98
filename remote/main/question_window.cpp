// The question dialog and its placement on the owner's monitor.
#include "remote/main/question_window.h"

#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/named_timer.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/placement_window.h"

namespace vorna {

namespace {

std::function<int(const QuestionRequest&)>& answerer() {
    static std::function<int(const QuestionRequest&)> a;  // set by tests only
    return a;
}

// The question's dialog. Escape and the close box cancel it (the answer 2). Whatever hides it - a
// button, a cancel, the end procedure closing every window - answers once, and it goes away after.
class QuestionBox final : public QMessageBox {
public:
    QuestionBox(QWidget* parent, RemoteProgram& program, std::function<void(int)> then)
        : QMessageBox(parent), program_(program), then_(std::move(then)) {}
    std::vector<QPushButton*> pressed;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void hideEvent(QHideEvent* e) override {
        QMessageBox::hideEvent(e);
        if (!then_ || e->spontaneous()) return;  // a minimised owner hides it for a while only
        int answer = 2;
        for (std::size_t i = 0; i < pressed.size(); ++i)
            if (clickedButton() == pressed[i]) answer = 11 + static_cast<int>(i);
        program_.question_dialog_open = 0;
        const std::function<void(int)> then = std::move(then_);
        then_ = nullptr;
        deleteLater();
        guarded("ask_with_buttons", [&] { then(answer); });
    }

private:
    RemoteProgram& program_;
    std::function<void(int)> then_;
};

// Reports the dialog's first activation to the main window (WM_APP+231), as the dialog's hook does.
class FirstActivation final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!done_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)) {
            done_ = true;
            post_message(WM_APP_DIALOG_ACTIVATED, window_handle(static_cast<QWidget*>(o)), 0);
        }
        return false;
    }

private:
    bool done_ = false;
};

}  // namespace

void set_question_answerer(std::function<int(const QuestionRequest&)> a) { answerer() = std::move(a); }

void ask_with_buttons(RemoteProgram& program, const std::string& text, const std::string& buttons,
                      QWidget* owner, std::function<void(int answer)> then) {
    QuestionRequest request;
    request.text = filtraqualcosa(text, "|", "\n", kReplaceAll);
    split_on_chars(buttons, "|", request.buttons);
    request.owner = owner;
    program.question_dialog_owner = owner;
    if (answerer()) {
        const int answer = answerer()(request);
        if (then) then(answer);
        return;
    }
    try {
        // The owner (else the main window) holds the dialog: it goes when they go.
        QWidget* parent = owner;
        if (!parent && program.main_window()) parent = program.main_window()->form();
        auto* box = new QuestionBox(parent, program, std::move(then));
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle(to_qstring(program.texts().text(44)));
        box->setText(to_qstring(request.text));
        for (const std::string& caption : request.buttons)
            box->pressed.push_back(box->addButton(to_qstring(caption), QMessageBox::ActionRole));
        box->installEventFilter(new FirstActivation(box));
        box->setWindowModality(Qt::ApplicationModal);
        program.question_dialog_open = -1;
        box->show();
    } catch (...) {
        program.question_dialog_open = 0;
        log_procedure_error("ask_with_buttons");
        if (then) then(0);
    }
}

void tmaggiornadialog_Timer(RemoteProgram& program) {
    NamedTimer* timer = program.tmaggiornadialog();
    if (!timer) return;
    QWidget* dialog = widget_from_handle(std::strtoll(tag(timer).c_str(), nullptr, 10));
    if (!dialog) {
        timer->set_enabled(false);
        return;
    }
    if (dialog->isVisible()) {
        timer->set_enabled(false);
        move_to_owner_monitor(dialog, program.question_dialog_owner);
    }
}

}  // namespace vorna
