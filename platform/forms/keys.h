// Key codes of the event procedures: the platform's virtual-key numbers (the numbers the keyboard
// shortcut table stores), from Qt's key events.
#pragma once

#include <Qt>

class QKeyEvent;

namespace vorna {

// The virtual-key number of a key (0x41 'A', 0x70 F1, 0x2E Delete, 0x60..0x69 the number pad's digits,
// 0x6A..0x6F its operators, 0x10 Shift, ...); 0 for a key that has none.
int virtual_key_of(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
int virtual_key_of(const QKeyEvent& event);

}  // namespace vorna
