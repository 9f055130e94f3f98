// The forms runtime's named controls, tags, handles, posted clicks and colours.
#include "platform/forms/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QByteArray>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <vector>

#include "platform/forms/pictures.h"

namespace vorna {

namespace {
// A control's index and tag live on the control itself as dynamic properties, so any QObject can
// carry them and they vanish with it. name_control writes the index that control_index and
// find_control_object read; tag and set_tag share the other.
constexpr char index_property[] = "vorna_index";
constexpr char tag_property[] = "vorna_tag";

// Sends a left button press or release to the middle of the widget, on the widget's own thread.
void send_button_event(QWidget* widget, QEvent::Type type) {
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    // The held buttons describe the state after the event, as Qt does for real input: left is down
    // after a press and no longer among them after a release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, local, widget->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier,
                  QPointingDevice::primaryPointingDevice());
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack.
    QCoreApplication::sendEvent(widget, &e);
}

// Queues the event on the widget's thread; the widget's size is read there, when the event runs, and
// a widget destroyed meanwhile gets nothing.
void post_button_events(QWidget* widget, std::initializer_list<QEvent::Type> types) {
    if (!widget) return;
    std::vector<QEvent::Type> list(types);
    QMetaObject::invokeMethod(
        widget,
        [widget, list] {
            // A handler of the press may delete the widget; the guard then turns null and the
            // release is skipped.
            QPointer<QWidget> guard(widget);
            for (QEvent::Type t : list)
                if (guard) send_button_event(guard, t);
        },
        Qt::QueuedConnection);
}
}  // namespace

void name_control(QObject* control, std::string_view name, int index) {
    if (!control) return;
    control->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // An invalid QVariant removes the property, so a control renamed without an index loses its
    // old one and control_index answers no_index again.
    if (index != no_index)
        control->setProperty(index_property, index);
    else
        control->setProperty(index_property, QVariant());
}

std::string control_name(const QObject* control) {
    return control ? control->objectName().toStdString() : std::string();
}

int control_index(const QObject* control) {
    if (!control) return no_index;
    const QVariant v = control->property(index_property);
    // Validity is tested first because toInt gives 0 for a missing property, and 0 is a usable
    // index.
    return v.isValid() ? v.toInt() : no_index;
}

void fill_page(QWidget* page, QWidget* window) {
    if (!page || !window) return;
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    if (!layout) layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes page the parent of window. A page that already has a vertical layout keeps
    // it, so a further window goes below the earlier ones.
    layout->addWidget(window);
}

QObject* find_control_object(const QObject* root, std::string_view name, int index) {
    if (!root) return nullptr;
    const QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // The search covers all descendants but not root itself, and the first match wins. Passing
    // no_index matches only controls that carry no index.
    for (QObject* o : root->findChildren<QObject*>(n))
        if (control_index(o) == index) return o;
    return nullptr;
}

std::string tag(const QObject* control) {
    if (!control) return {};
    // A tag that was never set reads as empty, the same as one set to "".
    const QByteArray b = control->property(tag_property).toByteArray();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

void set_tag(QObject* control, std::string_view text) {
    if (!control) return;
    control->setProperty(tag_property, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// A one-shot test: the first call after the tag became "1" answers true and empties it, the next
// answers false. The tag is the control's only one, so any other use of it, such as the toggle
// state in a command button's caption, would be cleared too.
bool changed_by_program(QObject* control) {
    if (tag(control) != "1") return false;
    set_tag(control, "");
    return true;
}

std::intptr_t window_handle(const QWidget* widget) { return reinterpret_cast<std::intptr_t>(widget); }

// The number is only compared with the addresses of existing widgets and not dereferenced, so the
// handle of a destroyed widget does not lead to freed memory.
QWidget* widget_from_handle(std::intptr_t handle) {
    if (handle == 0) return nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (reinterpret_cast<std::intptr_t>(w) == handle) return w;
    return nullptr;
}

void post_mouse_down(QWidget* widget) { post_button_events(widget, {QEvent::MouseButtonPress}); }
void post_mouse_up(QWidget* widget) { post_button_events(widget, {QEvent::MouseButtonRelease}); }
// Press and release travel in one queued call and run back to back; separate post_mouse_down and
// post_mouse_up calls let other queued events run between them.
void post_click(QWidget* widget) {
    post_button_events(widget, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
}

void set_back_colour(QWidget* widget, colorref back) {
    if (!widget) return;
    // Working on a copy of the present palette keeps the other roles, so back and text colour can
    // be set in either order.
    QPalette p = widget->palette();
    const QColor c = to_qcolor(back);
    for (QPalette::ColorRole r :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        p.setColor(r, c);
    widget->setPalette(p);
    // Without this a plain child widget would not paint its Window colour and its parent would
    // show through.
    widget->setAutoFillBackground(true);
}

void set_text_colour(QWidget* widget, colorref text) {
    if (!widget) return;
    QPalette p = widget->palette();
    const QColor c = to_qcolor(text);
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(r, c);
    widget->setPalette(p);
}

void set_colours(QWidget* widget, colorref back, colorref text) {
    set_back_colour(widget, back);
    set_text_colour(widget, text);
}

colorref back_colour(const QWidget* widget) {
    return widget ? to_colorref(widget->palette().color(QPalette::Window)) : 0;
}

colorref text_colour(const QWidget* widget) {
    return widget ? to_colorref(widget->palette().color(QPalette::WindowText)) : 0;
}

void set_font_size(QWidget* widget, double points) {
    if (!widget || points <= 0) return;
    QFont f = widget->font();
    f.setPointSizeF(points);
    widget->setFont(f);
}

int mouse_button_code(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

int mouse_buttons_code(Qt::MouseButtons buttons) {
    // The codes are bits and add up: left and right held together give 1 + 2 = 3.
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

int shift_code(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

void set_picture(QAbstractButton* button, std::string_view picture_name, int size) {
    if (!button) return;
    button->setIcon(picture_icon(picture_name, size));
    // A button draws its icon no larger than its icon size, so a bigger picture would be shrunk
    // without this.
    button->setIconSize(QSize(size, size));
}

void set_picture(QLabel* label, std::string_view picture_name, int size) {
    if (label) label->setPixmap(picture(picture_name, size));
}

Label::Label(QWidget* parent) : QLabel(parent) {}
Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void Label::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) pressed_ = true;
    emit mouse_down(mouse_button_code(e->button()), shift_code(e->modifiers()), qRound(e->position().x()),
                    qRound(e->position().y()));
    e->accept();
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    const bool was_pressed = pressed_ && e->button() == Qt::LeftButton;
    if (e->button() == Qt::LeftButton) pressed_ = false;
    // A handler of mouse_up or clicked may delete the label, so self is checked before members are
    // used again. A release outside the label still emits mouse_up but not clicked: on a 70 x 42
    // label, one at x = 75.
    QPointer<Label> self(this);
    emit mouse_up(mouse_button_code(e->button()), shift_code(e->modifiers()), qRound(e->position().x()),
                  qRound(e->position().y()));
    if (self && was_pressed && rect().contains(e->position().toPoint())) emit clicked();
    if (self) e->accept();
}

void Label::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends this event in place of the second press, so a double click emits mouse_down only
    // once but mouse_up and clicked twice.
    if (e->button() == Qt::LeftButton) pressed_ = true;  // the release that follows is a click too
    emit double_clicked();
    e->accept();
}

void Label::mouseMoveEvent(QMouseEvent* e) {
    // A move has no single button of its own, so the mask of held buttons is reported instead.
    emit mouse_move(mouse_buttons_code(e->buttons()), shift_code(e->modifiers()), qRound(e->position().x()),
                    qRound(e->position().y()));
}

SpinButtons::SpinButtons(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    // The up button is added first, which puts it on the right in a RightToLeft row and on top in
    // a column, matching its arrow.
    auto* layout = new QBoxLayout(
        orientation == Qt::Horizontal ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(orientation == Qt::Horizontal ? Qt::RightArrow : Qt::UpArrow);
    down_->setArrowType(orientation == Qt::Horizontal ? Qt::LeftArrow : Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // While a button is held down, auto-repeat keeps emitting clicked, and so up_click or
        // down_click.
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, &SpinButtons::up_click);
    connect(down_, &QToolButton::clicked, this, &SpinButtons::down_click);
}

}  // namespace vorna
