// What an operator would find cut off in a window: texts wider or higher than the room their control
// gives them, texts covered by a control drawn over them, and windows that reach past the screen's
// free area. Shared by the window tests of both programs.
//
// User-interface thread only.
#pragma once

#include <QRect>
#include <QString>

#include <set>
#include <string>
#include <vector>

class QWidget;

namespace vorna::test {

// One text that does not fit: the window, the control's path of names, what is wrong.
struct Misfit {
    std::string window;
    std::string control;
    std::string problem;
};
std::string to_string(const Misfit& m);

// Every visible caption, label, button, check box, text box, combo box, tab, group title, column
// header and menu entry of the window, on each page of its tab strips in turn (each strip is put
// back on its page afterwards). A text wider than its room is accepted only where the control keeps
// its size and elides the text (platform/forms/text_fit.h), and only when its tooltip then shows the
// whole text. Every visible button takes the focus from the Tab key and offers screen readers a
// press action; command buttons and tiles also a name. With shots, a picture of the window on each
// page it visits goes to files named from it.
std::vector<Misfit> control_misfits(QWidget* window, const std::string& shots = {});

// The window's frame within the screen's free area.
std::vector<Misfit> placement_misfits(QWidget* window, const QRect& free_area);

// The control and placement misfits of the window, added to out.
void audit_window(QWidget* window, const QRect& free_area, std::vector<Misfit>& out);

// Every form of the program built but not shown now and not in audited, shown as when next opened,
// audited and hidden again; each goes into audited.
void audit_hidden_forms(std::set<QWidget*>& audited, const QRect& free_area, std::vector<Misfit>& out);

// The misfits one a line.
std::string lines_of(const std::vector<Misfit>& misfits);

// The visible top-level windows of the program but for pop-up menus and tooltips.
std::vector<QWidget*> visible_windows();

// Whether the audit looks at the window: not the platform's own file, font and colour dialogs.
bool audited_window(const QWidget* window);

// A readable name of a control: its object name (with its index), else its class.
std::string control_path(const QWidget* control, const QWidget* window);

}  // namespace vorna::test
