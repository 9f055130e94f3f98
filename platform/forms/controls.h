// The forms runtime: controls made and found by name, control tags, window handles, clicks from code,
// colours, mouse codes, and the program's "tag 1" convention for values it sets itself.
//
// User-interface thread only, except post_click/post_mouse_down/post_mouse_up, which only post events
// and may be called from any thread (the click runs later on the user-interface thread).
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/forms/colours.h"

class QAbstractButton;
class QToolButton;

namespace vorna {

// The index of a control that is not an element of a control array.
inline constexpr int no_index = INT_MIN;

// Names a control: objectName = name, and its index in the control array of that name.
void name_control(QObject* control, std::string_view name, int index = no_index);
std::string control_name(const QObject* control);
int control_index(const QObject* control);  // no_index for a single control

// Creates a W with the given constructor arguments followed by the parent, and names it.
template <class W, class... Args>
W* make_control(QWidget* parent, std::string_view name, Args&&... args) {
    W* w = new W(std::forward<Args>(args)..., parent);
    name_control(w, name);
    return w;
}
// The same as element index of the control array of that name.
template <class W, class... Args>
W* make_control_at(QWidget* parent, std::string_view name, int index, Args&&... args) {
    W* w = new W(std::forward<Args>(args)..., parent);
    name_control(w, name, index);
    return w;
}

// A window that fills a page of a tab strip (the page's layout holds only it, without margins).
void fill_page(QWidget* page, QWidget* window);

// The control of that name (and index) below root, nullptr when none; the first match wins.
QObject* find_control_object(const QObject* root, std::string_view name, int index = no_index);
template <class W = QWidget>
W* find_control(const QObject* root, std::string_view name, int index = no_index) {
    return qobject_cast<W*>(find_control_object(root, name, index));
}

// The Tag text of a control (bytes, as the program stores them; "" when never set).
std::string tag(const QObject* control);
void set_tag(QObject* control, std::string_view text);

// The program's "value set by the program" convention. set_by_program gives the control the tag "1"
// while the setter runs, so that its change handler, which starts with changed_by_program(), only
// empties the tag instead of treating the change as the operator's. Afterwards the tag is emptied in
// any case: a setter that changed nothing (and so raised no change event) leaves no stale "1" that
// would swallow the operator's next change.
bool changed_by_program(QObject* control);
template <class F>
void set_by_program(QObject* control, F&& setter) {
    set_tag(control, "1");
    std::forward<F>(setter)();
    if (control && tag(control) == "1") set_tag(control, "");
}

// Window handles: a number that names a widget in window messages (for example the control that
// asked a chooser, WM_APP+99). widget_from_handle answers nullptr for a handle of no live widget.
std::intptr_t window_handle(const QWidget* widget);
QWidget* widget_from_handle(std::intptr_t handle);

// A mouse click from code: a left button press and release at the middle of the widget, posted, so
// the widget runs its click handling later from the event queue, exactly as after a real click
// (a disabled widget ignores it, as it would a real one). Any thread.
void post_mouse_down(QWidget* widget);
void post_mouse_up(QWidget* widget);
void post_click(QWidget* widget);

// Background and text colour of a control (labels, text boxes, buttons, frames, list views).
void set_colours(QWidget* widget, colorref back, colorref text);
void set_back_colour(QWidget* widget, colorref back);
void set_text_colour(QWidget* widget, colorref text);
colorref back_colour(const QWidget* widget);
colorref text_colour(const QWidget* widget);

// The font size in points (the other font fields stay).
void set_font_size(QWidget* widget, double points);

// The mouse codes of the event procedures: button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl,
// 4 Alt.
int mouse_button_code(Qt::MouseButton button);
int mouse_buttons_code(Qt::MouseButtons buttons);
int shift_code(Qt::KeyboardModifiers modifiers);

// A button's picture from the named pictures (":font", ":zoom_in"), size x size pixels.
void set_picture(QAbstractButton* button, std::string_view picture_name, int size = 32);
// A label that shows a named picture (an image control).
void set_picture(QLabel* label, std::string_view picture_name, int size = 32);

// A label that answers the mouse: the event procedures Click, DblClick, MouseDown, MouseUp, MouseMove.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();
    void double_clicked();
    void mouse_down(int button, int shift, int x, int y);
    void mouse_up(int button, int shift, int x, int y);
    void mouse_move(int button, int shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    bool pressed_ = false;
};

// Spin buttons: an up-down pair with the events UpClick and DownClick (horizontal: right is up).
class SpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit SpinButtons(Qt::Orientation orientation, QWidget* parent = nullptr);
    explicit SpinButtons(QWidget* parent = nullptr) : SpinButtons(Qt::Vertical, parent) {}
    QToolButton* up_button() const { return up_; }
    QToolButton* down_button() const { return down_; }

signals:
    void up_click();
    void down_click();

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace vorna
