// The question dialog of both programs.
#include "remote/settings/question_dialog_window.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/core/errors.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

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
    void done(int result) override {
        finished_ = true;
        QMessageBox::done(result);
    }
    void hideEvent(QHideEvent* e) override {
        QMessageBox::hideEvent(e);
        if (!then_ || e->spontaneous()) return;  // a minimised owner hides it for a while only
        if (finished_) {
            answer();
            return;
        }
        // Hidden by the program, not by a button or Escape: a change of the window's flags (kept in
        // front of its owner) re-creates the window, which hides it and shows it again at once. Only
        // a dialog still hidden at the next turn of the event loop counts as dismissed.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) answer();
        });
    }

private:
    void answer() {
        if (!then_) return;
        int answer = 2;
        for (std::size_t i = 0; i < answers.size(); ++i)
            if (clickedButton() == answers[i]) answer = 11 + static_cast<int>(i);
        const std::function<void(int)> then = std::move(then_);
        then_ = nullptr;
        deleteLater();
        guarded("ask_with_buttons", [&] { then(answer); });
    }

    std::function<void(int)> then_;
    bool finished_ = false;
};

}  // namespace

QuestionText question_text(const std::string& question, const std::string& buttons) {
    QuestionText q;
    q.text = filtraqualcosa(question, "|", "\n", kReplaceAll);
    split_on_chars(buttons, "|", q.buttons);
    return q;
}

QMessageBox* show_question_dialog(QWidget* parent, const std::string& title, const QuestionText& question,
                                  std::function<void(int answer)> then,
                                  const std::function<void(QMessageBox*)>& before_show) {
    auto* box = new QuestionDialog(parent, std::move(then));
    box->setObjectName("ask_with_buttons");
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(to_qstring(title));
    box->setText(to_qstring(question.text));
    for (const std::string& caption : question.buttons)
        box->answers.push_back(box->addButton(to_qstring(caption), QMessageBox::ActionRole));
    box->setWindowModality(Qt::ApplicationModal);
    if (before_show) before_show(box);
    box->show();
    return box;
}

}  // namespace vorna
