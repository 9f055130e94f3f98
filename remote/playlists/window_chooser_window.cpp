// The window chooser.
#include "remote/playlists/window_chooser_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

constexpr int kMessageErrorKind = 0;

QString text_of(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

}  // namespace

WindowChooser::WindowChooser(const LanguageTexts& texts, QWidget* main_window, WindowChooserHooks hooks)
    : texts_(texts), main_(main_window), hooks_(std::move(hooks)) {
    // Only this hook gets a default, so build_window_chooser can call it unchecked; show_message
    // may stay empty and is tested before its call.
    if (!hooks_.desktop_windows) hooks_.desktop_windows = [] { return vorna::desktop_windows(); };
}

WindowChooser::~WindowChooser() {
    // The QPointer turns null if the form has already been destroyed, so the form is never deleted
    // twice.
    if (form_) delete form_.data();
}

Form* WindowChooser::frmsceltafinestra() const { return form_.data(); }

void WindowChooser::build() {
    auto* form = new Form("frmsceltafinestra", main_);
    form_ = form;
    form->set_hide_on_close(true);
    form->setWindowTitle(text_of(texts_, 991));
    form->resize(400, 400);
    auto* layout = new QVBoxLayout(form);
    windows_ = make_control<ListView>(form, "lwlistafinestre");
    windows_->set_columns({{text_of(texts_, 67), 5500}});
    layout->addWidget(windows_, 1);
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* b = make_control_at<QPushButton>(form, "cmdtestserver", 10 + i);
        b->setText(text_of(texts_, i == 0 ? 767 : 64));
        buttons_[static_cast<std::size_t>(i)] = b;
        buttons->addWidget(b);
        // Captured by value in the click handler, because i changes with each pass: buttons_[0]
        // reports 10 (OK), buttons_[1] reports 11 (Cancel).
        const int index = 10 + i;
        connect(b, &QPushButton::clicked, this,
                [this, index] { guarded("cmdtestserver_Click", [&] { cmdtestserver_Click(index); }); });
    }
    layout->addLayout(buttons);
    connect(windows_, &ListView::double_click, this, [this] { lwlistafinestre_DblClick(); });
}

void WindowChooser::build_window_chooser(std::function<void(const QString& title)> chosen) {
    guarded("build_window_chooser", [&] {
        // windows_ and buttons_ point into the form, so a form that is gone is built again before
        // they are used.
        if (!form_) build();
        // Replaces the previous caller's callback, so a confirmation reaches only the latest
        // opener.
        chosen_ = std::move(chosen);
        Form* form = form_;
        if (main_) {
            const QRect m = main_->frameGeometry();
            // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1.
            // With a main window at x 100, 1000 wide, right() is 1099; a form 400 wide gets left
            // 700 and ends at 1099 too.
            int left = m.right() - form->width() + 1, top = m.bottom() - form->height() + 1;
            if (QScreen* screen = main_->screen()) {
                const QRect s = screen->geometry();
                left = std::min(left, s.width() + 2);
                top = std::min(top, s.height() - 40);
            }
            form->move(left, top);
        }
        form->show();
        std::vector<ListRow> rows;
        for (const DesktopWindow& w : hooks_.desktop_windows()) {
            ListRow r;
            r.texts = {utf8_to_qstring(w.title)};
            r.tag = std::to_string(w.id);
            rows.push_back(std::move(r));
        }
        // Never the program's own windows, the chooser included.
        for (QWidget* own : QApplication::topLevelWidgets()) {
            const QString caption = own->windowTitle();
            // Without this skip, one untitled widget of the program would remove every row with an
            // empty title.
            if (caption.isEmpty()) continue;
            // Rows are matched by title, not by window id.
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [&](const ListRow& r) { return r.texts.front() == caption; }),
                       rows.end());
        }
        // Replaces the whole list, so each opening shows the windows of that moment.
        windows_->rows().set_rows(std::move(rows));
    });
}

void WindowChooser::lwlistafinestre_DblClick() {
    // Goes through the OK button, so a double click takes the same guarded path as OK.
    if (buttons_[0]) post_click(buttons_[0]);
}

void WindowChooser::cmdtestserver_Click(int index) {
    // Without a form, windows_ is null or no longer valid.
    if (!form_) return;
    if (index == 11) {
        form_->hide();
        return;
    }
    const int row = windows_->selected_row();
    // With nothing selected the chooser stays open, so the operator can still pick a row or
    // cancel.
    if (row < 0) {
        if (hooks_.show_message) hooks_.show_message(texts_.text(991), texts_.text(603), kMessageErrorKind);
        return;
    }
    // Hiding keeps the rows, so the title can still be read for the callback, which runs with the
    // chooser already out of the way.
    form_->hide();
    if (chosen_) chosen_(windows_->rows().text(row, 0));
}

}  // namespace vorna
