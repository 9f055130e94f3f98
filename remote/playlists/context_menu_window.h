// The right-click menu window frmmenudestro of the song, random-file and URL lists: up to seven rows
// of large picture buttons, filled for the list that was clicked and placed at the mouse cursor. A
// click on a row hides the window and posts WM_APP_LIST_COMMAND (list type, row) to the main window,
// whose handler hands the row to the list's owner.
//
// Threading: user-interface thread only; the choice travels as a posted message.
#pragma once

#include <QPoint>
#include <QPointer>

#include <array>
#include <string>

class QWidget;

namespace vorna {

class Form;
class LanguageTexts;

// One row of a menu type: picture and caption text.
struct ContextMenuRow {
    const char* picture;
    int text;
};
// The rows of types 20 and 21 (song lists), 22 (random files) and 23 (URLs: three rows); empty for
// any other type.
std::array<ContextMenuRow, 7> context_menu_rows(int type, int& count);
// The client height a type shows: 238 for types 20-22, 102 for type 23, 0 for any other type.
int context_menu_client_height(int type);

class ContextMenuWindow {
public:
    ContextMenuWindow(const LanguageTexts& texts, QWidget* main_window);
    ~ContextMenuWindow();
    ContextMenuWindow(const ContextMenuWindow&) = delete;
    ContextMenuWindow& operator=(const ContextMenuWindow&) = delete;

    // Builds the window on first use, fills it for the type and shows it at the mouse cursor. Any
    // other type keeps the rows and height of the last one.
    void show_context_menu_window(int type);
    // The same at a given screen point (tests).
    void show_context_menu_window_at(int type, QPoint cursor);

    // Left button only: hides the window, gives the main window the focus and posts the choice.
    void cmdmenudestro_MouseDown(int row, int button, int shift, int x, int y);
    void frmmenudestro_Close(bool& cancel);

    Form* frmmenudestro() const { return form_; }

private:
    void build();

    const LanguageTexts& texts_;
    QPointer<QWidget> main_;
    QPointer<Form> form_;
};

}  // namespace vorna
