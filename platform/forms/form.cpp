// Forms: close and resize event procedures.
#include "platform/forms/form.h"

#include <QCloseEvent>
#include <QResizeEvent>

#include "platform/core/errors.h"

namespace vorna {

// Runs a window's close and resize procedures through guarded(), under names built from the form's
// own name, and places windows over their owner.
Form::Form(std::string_view name, QWidget* owner) : QWidget(owner, Qt::Window), name_(name) {
    name_control(this, name);
}

void Form::closeEvent(QCloseEvent* e) {
    bool cancel = false;
    // cancel starts false, so a form without a handler closes. A cancel wins over hide-on-close,
    // as it is tested first.
    if (close_handler_) guarded(name_ + "_Close", [&] { close_handler_(cancel); });
    if (cancel) {
        e->ignore();
        return;
    }
    if (hide_on_close_) {
        e->ignore();
        hide();
        return;
    }
    e->accept();
}

void Form::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (resize_handler_) guarded(name_ + "_ReSize", [&] { resize_handler_(); });
}

void show_centred_over(QWidget* window, const QWidget* owner) {
    if (!window) return;
    if (owner) {
        const QRect m = owner->frameGeometry();
        // An owner centred at x 500 puts a 300 wide window at 350.
        window->move(m.center().x() - window->width() / 2, m.center().y() - window->height() / 2);
    }
    window->show();
    window->raise();
}

}  // namespace vorna
