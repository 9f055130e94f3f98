// The question dialog and its placement on the owner's monitor.
#include "remote/main/question_window.h"

#include <QEvent>
#include <QMessageBox>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/named_timer.h"
#include "platform/text/qt_text.h"
#include "remote/main/main_window.h"
#include "remote/main/remote_program_window.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/question_dialog_window.h"

namespace vorna {

namespace {

// Puts a question to the operator, either in a dialog or through an installed answerer that
// replies at once. ask_with_buttons records the owner in the program before showing the dialog,
// and an event filter posts the dialog's handle to the main window when it first appears.
// tmaggiornadialog_Timer finds the dialog from the timer's tag and places it by that recorded
// owner.
std::function<int(const QuestionRequest&)>& answerer() {
    static std::function<int(const QuestionRequest&)> a;  // set by tests only
    return a;
}

// Reports the dialog's first activation to the main window (WM_APP+231), as the dialog's hook does.
class FirstActivation final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        // Show and WindowActivate can both arrive for one dialog; done_ lets whichever comes first
        // post the message and ignores the rest.
        if (!done_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)) {
            done_ = true;
            post_message(WM_APP_DIALOG_ACTIVATED, window_handle(static_cast<QWidget*>(o)), 0);
        }
        // False lets the dialog still handle the event itself.
        return false;
    }

private:
    bool done_ = false;
};

}  // namespace

void set_question_answerer(std::function<int(const QuestionRequest&)> a) { answerer() = std::move(a); }

void ask_with_buttons(RemoteProgram& program, const std::string& text, const std::string& buttons,
                      QWidget* owner, std::function<void(int answer)> then) {
    const QuestionText q = question_text(text, buttons);
    QuestionRequest request{q.text, q.buttons, owner};
    program.question_dialog_owner = owner;
    if (answerer()) {
        // On this path then runs before ask_with_buttons returns, and question_dialog_open is not
        // touched.
        const int answer = answerer()(request);
        if (then) then(answer);
        return;
    }
    try {
        // The owner (else the main window) holds the dialog: it goes when they go.
        QWidget* parent = owner;
        if (!parent && program.main_window()) parent = program.main_window()->form();
        program.question_dialog_open = -1;
        show_question_dialog(
            parent, program.texts().text(44), q,
            [&program, then = std::move(then)](int answer) {
                // Cleared before the call-back: if then asks another question, the -1 set for the
                // new dialog must not be overwritten.
                program.question_dialog_open = 0;
                if (then) then(answer);
            },
            [](QMessageBox* box) { box->installEventFilter(new FirstActivation(box)); });
    } catch (...) {
        program.question_dialog_open = 0;
        log_procedure_error("ask_with_buttons");
        if (then) then(0);
    }
}

void tmaggiornadialog_Timer(RemoteProgram& program) {
    NamedTimer* timer = program.tmaggiornadialog();
    if (!timer) return;
    // The tag carries the window handle as decimal text.
    QWidget* dialog = widget_from_handle(std::strtoll(tag(timer).c_str(), nullptr, 10));
    if (!dialog) {
        timer->set_enabled(false);
        return;
    }
    // While the dialog is still hidden the timer keeps running, so the next tick looks again.
    if (dialog->isVisible()) {
        timer->set_enabled(false);
        move_to_owner_monitor(dialog, program.question_dialog_owner);
    }
}

}  // namespace vorna
