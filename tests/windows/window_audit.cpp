// The texts of a window that an operator would find cut off or covered, and windows off the screen.
#include "window_audit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QPointer>
#include <QToolTip>

#include <iostream>
#include <set>
#include <utility>

#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/forms/screen_fit.h"
#include "platform/forms/text_fit.h"
#include "support/qt_test_support.h"

namespace vorna::test {

namespace {

std::string name_of(const QObject* o) {
    std::string n = o->objectName().toStdString();
    const QVariant index = o->property("vorna_index");
    if (!n.empty() && index.isValid()) n += "(" + std::to_string(index.toInt()) + ")";
    if (n.empty()) n = o->metaObject()->className();
    return n;
}

std::string quoted(const QString& t) { return "\"" + t.toStdString() + "\""; }

// Whether the widget shows nothing of its own over what lies beneath it: a container, or a label
// without text or picture (the faces and shadows of the command buttons).
bool is_backdrop(const QWidget* w) {
    const QMetaObject* m = w->metaObject();
    if (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
        m == &QGroupBox::staticMetaObject || m == &QTabWidget::staticMetaObject ||
        m == &QStackedWidget::staticMetaObject || m == &QScrollArea::staticMetaObject ||
        m == &QSplitter::staticMetaObject)
        return true;
    if (qstrcmp(m->className(), "vorna::CommandButton") == 0 || qstrcmp(m->className(), "vorna::Form") == 0)
        return true;
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().isEmpty() && l->pixmap().isNull();
    return false;
}

bool inside_scroll_area(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QScrollArea*>(p)) return true;
    return false;
}

// Whether a is drawn above b: the branch of a under their nearest common ancestor comes later among
// that ancestor's children.
bool drawn_above(const QWidget* a, const QWidget* b) {
    std::vector<const QWidget*> chain_a, chain_b;
    for (const QWidget* p = a; p; p = p->parentWidget()) chain_a.push_back(p);
    for (const QWidget* p = b; p; p = p->parentWidget()) chain_b.push_back(p);
    while (chain_a.size() > 1 && chain_b.size() > 1 && chain_a[chain_a.size() - 2] == chain_b[chain_b.size() - 2]) {
        chain_a.pop_back();
        chain_b.pop_back();
    }
    if (chain_a.size() < 2 || chain_b.size() < 2) return false;
    const QWidget* parent = chain_a.back();
    const QObject* branch_a = chain_a[chain_a.size() - 2];
    const QObject* branch_b = chain_b[chain_b.size() - 2];
    const QObjectList& children = parent->children();
    return children.indexOf(branch_a) > children.indexOf(branch_b);
}

bool related(const QWidget* a, const QWidget* b) { return a->isAncestorOf(b) || b->isAncestorOf(a); }

// Whether the widget paints its whole rectangle, hiding what lies beneath it.
bool is_opaque(const QWidget* w) {
    return w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent) ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

// The rectangle of the widget that its ancestors do not clip away, in window coordinates.
QRect visible_rect(const QWidget* w, const QWidget* window) {
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

// What a keyboard operator or a screen reader lacks on a button: the Tab focus, the press (or toggle)
// action, and for command buttons and tiles the name.
std::vector<std::string> keyboard_problems(const QAbstractButton* b) {
    std::vector<std::string> wrong;
    // The tab strips' scroll buttons belong to their strips.
    if (qobject_cast<const QTabBar*>(b->parentWidget())) return wrong;
    // The calendar's own buttons belong to it (it answers the keys itself).
    for (const QWidget* p = b->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QCalendarWidget*>(p)) return {};
    // Of a group of option buttons Tab reaches the chosen one, the arrow keys the others.
    const bool in_option_group = b->isCheckable() && b->autoExclusive() && !b->isChecked();
    // A tool bar's buttons stand for commands the keyboard reaches by their own keys and menus.
    const bool in_tool_bar = qobject_cast<const QToolBar*>(b->parentWidget()) != nullptr;
    if (!(b->focusPolicy() & Qt::TabFocus) && !in_option_group && !in_tool_bar)
        wrong.push_back("takes no focus from Tab");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QAbstractButton*>(b));
    // A check box or a tab toggles; the others are pressed. A disabled button offers no action.
    const QString action =
        b->isCheckable() ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction();
    if (b->isEnabled() && (!a || !a->actionInterface() || !a->actionInterface()->actionNames().contains(action)))
        wrong.push_back("offers no " + action.toStdString() + " action");
    if (qobject_cast<const CommandIcon*>(b) && (!a || a->text(QAccessible::Name).isEmpty()))
        wrong.push_back("has no accessible name");
    return wrong;
}

class Audit {
public:
    Audit(QWidget* window, std::string shots) : window_(window), title_(name_of(window)), shots_(std::move(shots)) {}

    void visit(QWidget* scope) {
        check_controls(scope);
        if (!shots_.empty()) grab_to_png(window_, shots_ + std::to_string(++shot_) + "-" + name_of(scope) + ".png");
        // Each page of each tab strip in turn, nested strips on their own pages.
        for (QTabWidget* tabs : scope->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible() || nearest_tab_widget(tabs, scope) != nullptr) continue;
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == was) continue;
                tabs->setCurrentIndex(i);
                pump();
                visit(tabs->widget(i));
            }
            tabs->setCurrentIndex(was);
            pump();
            visit(tabs->currentWidget());
        }
        // The page stacks of the windows' own tab strips.
        for (QStackedWidget* stack : scope->findChildren<QStackedWidget*>()) {
            if (!stack->isVisible() || qobject_cast<QTabWidget*>(stack->parentWidget()) ||
                nearest_tab_widget(stack, scope) != nullptr || nearest_stack(stack, scope) != nullptr)
                continue;
            const int was = stack->currentIndex();
            for (int i = 0; i < stack->count(); ++i) {
                if (i == was) continue;
                stack->setCurrentIndex(i);
                pump();
                visit(stack->widget(i));
            }
            stack->setCurrentIndex(was);
            pump();
        }
    }

    std::vector<Misfit> take() { return std::move(found_); }

private:
    // The tab widget between w and scope, if any (w's own strip is visited by the scope above it).
    static QTabWidget* nearest_tab_widget(const QWidget* w, const QWidget* scope) {
        for (QWidget* p = w->parentWidget(); p && p != scope; p = p->parentWidget())
            if (auto* t = qobject_cast<QTabWidget*>(p)) return t;
        return nullptr;
    }

    static QStackedWidget* nearest_stack(const QWidget* w, const QWidget* scope) {
        for (QWidget* p = w->parentWidget(); p && p != scope; p = p->parentWidget())
            if (auto* t = qobject_cast<QStackedWidget*>(p)) return t;
        return nullptr;
    }

    void add(const QWidget* control, const std::string& problem) {
        const std::string path = control_path(control, window_);
        if (!seen_.insert(path + problem).second) return;
        found_.push_back({title_, path, problem});
    }

    void check_controls(QWidget* scope) {
        const QList<QWidget*> window_children = window_->findChildren<QWidget*>();
        std::vector<QWidget*> all;
        for (QWidget* w : window_children) {
            if (w->isVisible() && w->window() == window_ && !visible_rect(w, window_).isEmpty() &&
                !hidden(w, window_children))
                all.push_back(w);
        }
        for (QWidget* w : all)
            if (w == scope || scope->isAncestorOf(w)) {
                for (const ShownText& s : shown_texts(w)) check_text(w, s, all);
                if (auto* b = qobject_cast<QAbstractButton*>(w))
                    for (const std::string& problem : keyboard_problems(b)) add(w, problem);
            }
    }

    // Whether an opaque control drawn above the widget hides the whole of it (the main window's tab
    // strip covers the address book while it is shown).
    bool hidden(const QWidget* w, const QList<QWidget*>& candidates) {
        const QRect r = visible_rect(w, window_);
        for (const QWidget* above : candidates) {
            if (above == w || related(w, above) || !above->isVisible() || !is_opaque(above)) continue;
            if (visible_rect(above, window_).contains(r) && drawn_above(above, w)) return true;
        }
        return false;
    }

    void check_text(QWidget* w, const ShownText& s, const std::vector<QWidget*>& all) {
        const QRect seen = visible_rect(w, window_);
        const QRect clip(w->mapFrom(window_, seen.topLeft()), seen.size());
        int room_width = s.room_width, room_height = s.room_height;
        // What the control's ancestors cut off its text (in a scroll area the operator scrolls to it).
        // A header's sections scroll with the list.
        const bool scrolls = inside_scroll_area(w, window_) || qobject_cast<const QHeaderView*>(w);
        if (!scrolls && !qobject_cast<const QMenu*>(w) && !clip.isEmpty()) {
            const QRect shown = s.rect.intersected(clip);
            if (shown.width() < s.rect.width()) room_width -= s.rect.width() - shown.width();
            if (shown.height() < s.rect.height()) room_height -= s.rect.height() - shown.height();
        }
        if (s.need_width > room_width || s.need_height > room_height) {
            if (elides_text(w)) {
                check_tooltip(w, s);
            } else {
                add(w, quoted(s.text) + " needs " + std::to_string(s.need_width) + "x" +
                           std::to_string(s.need_height) + " px, has " + std::to_string(room_width) + "x" +
                           std::to_string(room_height));
            }
        }
        check_covered(w, s, clip, all);
    }

    // An elided text shows whole in the tooltip at its place.
    void check_tooltip(QWidget* w, const ShownText& s) {
        QWidget* target = w;
        QPoint at = s.rect.center();
        if (auto* h = qobject_cast<QAbstractScrollArea*>(w)) {
            target = h->viewport();
            at = target->mapFrom(w, at);
        }
        QHelpEvent e(QEvent::ToolTip, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &e);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        if (shown != s.text)
            add(w, quoted(s.text) + " is elided and its tooltip says " + quoted(shown));
    }

    // A text that another control covers, or that is drawn over another control.
    void check_covered(QWidget* w, const ShownText& s, const QRect& clip, const std::vector<QWidget*>& all) {
        const QRect shown = s.rect & clip;
        if (qobject_cast<const QMenu*>(w) || shown.isEmpty()) return;
        const QRect text(w->mapTo(window_, shown.topLeft()), shown.size());
        for (QWidget* other : all) {
            if (other == w || !other->isVisible() || other->window() != window_ || related(w, other)) continue;
            if (is_backdrop(other)) continue;
            QRect r = visible_rect(other, window_);
            // A label without a background of its own shows only its text.
            if (qobject_cast<const QLabel*>(other) && !other->autoFillBackground()) {
                QRect drawn;
                for (const ShownText& t : shown_texts(other)) drawn |= t.rect;
                r &= QRect(other->mapTo(window_, drawn.topLeft()), drawn.size());
            }
            const QRect both = r.intersected(text);
            if (both.width() < 2 || both.height() < 2) continue;
            const bool above = drawn_above(other, w);
            add(w, quoted(s.text) + (above ? " is covered by " : " is drawn over ") + control_path(other, window_));
        }
    }

    QWidget* window_;
    std::string title_;
    std::string shots_;
    int shot_ = 0;
    std::vector<Misfit> found_;
    std::set<std::string> seen_;
};

}  // namespace

std::string to_string(const Misfit& m) { return m.window + " / " + m.control + ": " + m.problem; }

std::string control_path(const QWidget* control, const QWidget* window) {
    std::string path = name_of(control);
    for (const QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            path = name_of(p) + "/" + path;
    return path;
}

std::vector<Misfit> control_misfits(QWidget* window, const std::string& shots) {
    Audit audit(window, shots);
    audit.visit(window);
    return audit.take();
}

std::vector<Misfit> placement_misfits(QWidget* window, const QRect& free_area) {
    std::vector<Misfit> out;
    QRect frame = window->geometry().marginsAdded(window_frame(window));
    // The window manager places a window the program never placed (the offscreen screen leaves it at
    // the top left): only its size counts then.
    if (!window->testAttribute(Qt::WA_Moved)) frame.moveTopLeft(free_area.topLeft());
    if (!free_area.contains(frame)) {
        out.push_back({name_of(window), "",
                       "frame " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
                           std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                           " is not within the screen's " + std::to_string(free_area.width()) + "x" +
                           std::to_string(free_area.height())});
    }
    return out;
}

void audit_window(QWidget* window, const QRect& free_area, std::vector<Misfit>& out) {
    QPointer<QWidget> alive(window);
    for (const Misfit& m : control_misfits(window)) out.push_back(m);
    // A window may go while another is shown or hidden (a dialog that deletes itself).
    if (!alive) return;
    for (const Misfit& m : placement_misfits(window, free_area)) out.push_back(m);
}

void audit_hidden_forms(std::set<QWidget*>& audited, const QRect& free_area, std::vector<Misfit>& out) {
    std::vector<QPointer<QWidget>> built;
    for (QWidget* window : QApplication::topLevelWidgets()) built.emplace_back(window);
    for (const QPointer<QWidget>& window : built) {
        if (!window || !qobject_cast<Form*>(window) || window->isVisible() || !audited_window(window) ||
            !audited.insert(window).second)
            continue;
        std::cerr << "hidden window " << window->objectName().toStdString() << "\n";
        window->show();
        pump();
        if (!window) continue;
        audit_window(window, free_area, out);
        if (window) window->hide();
    }
}

std::string lines_of(const std::vector<Misfit>& misfits) {
    std::string lines;
    for (const Misfit& m : misfits) lines += to_string(m) + "\n";
    return lines;
}

bool audited_window(const QWidget* window) {
    return !qobject_cast<const QFileDialog*>(window) && !qobject_cast<const QFontDialog*>(window) &&
           !qobject_cast<const QColorDialog*>(window) && !qobject_cast<const QMenu*>(window) &&
           window->windowType() != Qt::ToolTip && !window->inherits("QComboBoxPrivateContainer");
}

std::vector<QWidget*> visible_windows() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::ToolTip || qobject_cast<QMenu*>(w)) continue;
        if (w->inherits("QTipLabel")) continue;
        out.push_back(w);
    }
    return out;
}

}  // namespace vorna::test
