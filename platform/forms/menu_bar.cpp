// A menu bar from a menu table.
#include "platform/forms/menu_bar.h"

#include <QMenu>
#include <QMenuBar>

#include "platform/core/errors.h"
#include "platform/text/menu_syntax.h"
#include "platform/text/qt_text.h"

namespace vorna {

// Turns a menu table into a QMenuBar: menus_of parses the table, and its menus and entries become
// menus, separators and actions in the order it returns them. A triggered action hands its id to
// menu_event inside the guard.
QMenuBar* build_menu_bar(QWidget* parent, std::span<const std::string> table,
                         std::function<void(int id)> menu_event) {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName("Win_1_menu");
    bar->setNativeMenuBar(false);
    for (const Menu& m : menus_of(table)) {
        QMenu* menu = bar->addMenu(to_qstring(m.title));
        for (const MenuEntry& e : m.entries) {
            if (e.kind == MenuEntry::Kind::separator) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(to_qstring(e.caption));
            a->setObjectName(QString::number(e.id));
            const int id = e.id;
            // The lambda holds its own copies of menu_event and id, since it runs after this
            // function has returned.
            QObject::connect(a, &QAction::triggered, bar,
                             [menu_event, id] { guarded("Win_1_MenuEvent", [&] { menu_event(id); }); });
        }
    }
    return bar;
}

}  // namespace vorna
