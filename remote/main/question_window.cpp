// The question dialog and its placement on the owner's monitor.
#include "remote/main/question_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/named_timer.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/placement_window.h"

namespace vorna {

namespace {

std::function<int(const QuestionRequest&)>& answerer() {
    static std::function<int(const QuestionRequest&)> a;  // set by tests only
    return a;
}

// Escape and the close box cancel the question (the answer 2).
class QuestionBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
};

// Reports the dialog's first activation to the main window (WM_APP+231), as the dialog's hook does.
class FirstActivation final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!done_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)) {
            done_ = true;
            post_message(WM_APP + 231, window_handle(static_cast<QWidget*>(o)), 0);
        }
        return false;
    }

private:
    bool done_ = false;
};

}  // namespace

void set_question_answerer(std::function<int(const QuestionRequest&)> a) { answerer() = std::move(a); }

int ask_with_buttons(RemoteProgram& program, const std::string& text, const std::string& buttons,
                     QWidget* owner) {
    QuestionRequest request;
    request.text = filtraqualcosa(text, "|", "\n", kReplaceAll);
    split_on_chars(buttons, "|", request.buttons);
    request.owner = owner;
    program.question_dialog_owner = owner;
    if (answerer()) return answerer()(request);
    try {
        QuestionBox box;
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(to_qstring(program.texts().text(44)));
        box.setText(to_qstring(request.text));
        std::vector<QPushButton*> pressed;
        for (const std::string& caption : request.buttons)
            pressed.push_back(box.addButton(to_qstring(caption), QMessageBox::ActionRole));
        FirstActivation hook;
        box.installEventFilter(&hook);
        program.question_dialog_open = -1;
        box.exec();
        program.question_dialog_open = 0;
        for (std::size_t i = 0; i < pressed.size(); ++i)
            if (box.clickedButton() == pressed[i]) return 11 + static_cast<int>(i);
        return 2;
    } catch (...) {
        program.question_dialog_open = 0;
        log_procedure_error("ask_with_buttons");
        return 0;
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
