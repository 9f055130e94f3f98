// A window's menu bar from a menu table in the forms runtime's syntax (platform/text/menu_syntax.h):
// each command becomes an action named after its id that calls the window's menu procedure.
//
// User-interface thread only.
#pragma once

#include <functional>
#include <span>
#include <string>

class QMenuBar;
class QWidget;

namespace vorna {

// A new menu bar of parent (never the platform's native one); menu_event runs inside the window's
// error guard "Win_1_MenuEvent". The action of command id n is named "n".
QMenuBar* build_menu_bar(QWidget* parent, std::span<const std::string> table,
                         std::function<void(int id)> menu_event);

}  // namespace vorna
