// The spot program's question dialog.
#include "spot/main/spot_question_window.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Whatever hides the dialog (a button, Escape, the close box, the program's end) answers once.
class QuestionDialog final : public QMessageBox {
public:
    QuestionDialog(QWidget* parent, std::function<void(int)> then)
        : QMessageBox(parent), then_(std::move(then)) {}
    std::vector<QPushButton*> answers;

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
        if (!then_ || e->spontaneous()) return;
        int answer = 2;
        for (std::size_t i = 0; i < answers.size(); ++i)
            if (clickedButton() == answers[i]) answer = 11 + static_cast<int>(i);
        const std::function<void(int)> then = std::move(then_);
        then_ = nullptr;
        deleteLater();
        guarded("ask_with_buttons", [&] { then(answer); });
    }

private:
    std::function<void(int)> then_;
};

}  // namespace

SpotQuestion spot_question(const std::string& question, const std::string& buttons) {
    SpotQuestion q;
    q.text = filtraqualcosa(question, "|", "\n", kReplaceAll);
    split_on_chars(buttons, "|", q.buttons);
    return q;
}

void spot_ask_with_buttons(const std::string& title, const std::string& question, const std::string& buttons,
                           QWidget* parent, std::function<void(int answer)> then) {
    try {
        const SpotQuestion q = spot_question(question, buttons);
        auto* box = new QuestionDialog(parent, std::move(then));
        box->setObjectName("ask_with_buttons");
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle(to_qstring(title));
        box->setText(to_qstring(q.text));
        for (const std::string& caption : q.buttons)
            box->answers.push_back(box->addButton(to_qstring(caption), QMessageBox::ActionRole));
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    } catch (...) {
        log_procedure_error("ask_with_buttons");
        if (then) then(0);
    }
}

}  // namespace vorna
