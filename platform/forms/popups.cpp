// Pop-up menus and question boxes with call-backs.
#include "platform/forms/popups.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <memory>

#include "platform/core/errors.h"
#include "platform/text/qt_text.h"

namespace vorna {

// Opens a menu or a question box without blocking: both functions build a widget on the heap,
// connect the call-back and return once it is shown. The menu answers in two steps, since
// triggered stores the index in a shared value that a queued call reads later, while the box
// answers straight from its finished signal. Each widget is disposed of once it has closed.
void popup_menu_at_cursor(QWidget* owner, const std::vector<std::string>& entries,
                          std::function<void(int chosen)> then) {
    auto* menu = new QMenu(owner);
    auto chosen = std::make_shared<int>(-1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == "-") {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(to_qstring(entries[i]));
        // i counts the separators too: with the entries "Open", "-", "Delete", choosing Delete
        // gives 2.
        QObject::connect(action, &QAction::triggered, menu, [chosen, i] { *chosen = static_cast<int>(i); });
    }
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, chosen, then = std::move(then)] {
        // Qt triggers the chosen action after the menu has begun to hide: the answer goes from the
        // event loop, after it, and the menu goes with it.
        QMetaObject::invokeMethod(
            qApp,
            [menu = QPointer<QMenu>(menu), chosen, then] {
                if (!menu) return;  // gone with its window: nobody to answer
                menu->deleteLater();
                if (then) guarded("popup_menu", [&] { then(*chosen); });
            },
            Qt::QueuedConnection);
    });
    menu->popup(QCursor::pos());
}

void ask_message_box(QWidget* owner, const std::string& caption, const std::string& text, int flags,
                     std::function<void(int answer)> then) {
    // The low four bits pick the buttons: 0x23 leaves 3 and adds Cancel, 0x24 leaves 4 and gives
    // Yes and No alone.
    const bool with_cancel = (flags & 0x0F) == 0x03;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (with_cancel) buttons |= QMessageBox::Cancel;
    auto* box = new QMessageBox(QMessageBox::Question, to_qstring(caption), to_qstring(text), buttons, owner);
    box->setEscapeButton(with_cancel ? QMessageBox::Cancel : QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [then = std::move(then)](int button) {
        // A result that is neither Yes nor No is answered as cancel.
        const int answer = button == QMessageBox::Yes ? 6 : button == QMessageBox::No ? 7 : 2;
        if (then) guarded("ask_message_box", [&] { then(answer); });
    });
    box->show();
}

}  // namespace vorna
