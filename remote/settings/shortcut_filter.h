// Port: a window that keeps keys from the program's shortcuts (provided by the configuration window,
// whose keyboard page records keys).
//
// Threading contract: user-interface thread.
#pragma once

class QWidget;

namespace vorna {

class ShortcutFilter {
public:
    virtual ~ShortcutFilter() = default;
    // Whether the window `form` holds the key back from the shortcuts.
    virtual bool holds_back_shortcut(QWidget* form, int key) = 0;
};

}  // namespace vorna
