// Window placements and monitor placement of windows.
#include "remote/settings/placement_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <vector>

#include "remote/settings/window_placement.h"

namespace vorna {

namespace {

// Converts between Qt's rectangles and the WinRect form in which placements are stored and
// calculated, then applies the results to widgets. Saving and restoring both work on geometry(),
// the area inside the frame, while centring a window or putting it at the cursor works on
// frameGeometry(), because move() positions the frame. A window's work area comes from the screen
// under its centre, with fallbacks when no screen is found there.
WinRect to_win(const QRect& r) {
    // Right and bottom are exclusive here, so they are added up from the size: a rectangle at 100
    // that is 300 wide gets right 400, where QRect::right() gives 399.
    return WinRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
QRect to_q(const WinRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

QScreen* screen_of(const QWidget* w) {
    if (w) {
        if (QScreen* s = QGuiApplication::screenAt(w->frameGeometry().center())) return s;
        if (w->screen()) return w->screen();
    }
    return QGuiApplication::primaryScreen();
}

WinRect work_area_of(const QWidget* w) {
    QScreen* s = screen_of(w);
    return s ? to_win(s->availableGeometry()) : WinRect{0, 0, 1024, 768};
}

void keep_in_front(QWidget* window) {
    // Changing a window flag hides a visible window, so the visibility is read first and the
    // window shown again afterwards, without taking the focus. Testing the flag spares later calls
    // this hiding and showing.
    if (!(window->windowFlags() & Qt::WindowStaysOnTopHint)) {
        const bool visible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        if (visible) window->show();
    }
}

}  // namespace

void save_window_placement(QWidget* window, std::string_view key, std::string_view section,
                           std::string_view value_name) {
    if (!window) return;
    if (window->isMinimized() || window->isMaximized()) return;
    WindowPlacement p;
    p.show_command = window->isVisible() ? SW_SHOWNORMAL : SW_HIDE;
    p.normal = to_win(window->geometry());
    store_placement_value(key, section, value_name, placement_bytes(p));
}

int restore_window_placement(QWidget* window, std::string_view key, std::string_view section,
                             std::string_view value_name) {
    if (!window) return 0;
    const std::vector<std::uint8_t> value = load_placement_value(key, section, value_name);
    if (value.empty()) return 0;
    auto p = placement_from_bytes(value);
    if (!p || p->normal.width() <= 0 || p->normal.height() <= 0) return 0;
    WinRect s = p->normal;
    std::vector<WinRect> monitors;
    for (QScreen* screen : QGuiApplication::screens()) monitors.push_back(to_win(screen->geometry()));
    // The monitor the rectangle was saved on may be gone by now, which would leave the window out
    // of reach.
    if (!lies_on_a_monitor(s, monitors))
        s = fit_saved_rect(s, work_area_of(window), window->width(), window->height());
    window->setGeometry(to_q(s));
    if (p->show_command == SW_SHOWMAXIMIZED && window->isVisible()) window->showMaximized();
    const WinRect r = keep_in_work_area_height(to_win(window->geometry()), work_area_of(window));
    window->setGeometry(to_q(r));
    return 1;
}

void move_to_owner_monitor(QWidget* window, QWidget* reference) {
    if (!window) return;
    QScreen* mine = screen_of(window);
    QScreen* theirs = screen_of(reference ? reference : window);
    // Without a reference both lookups use the window itself and agree, so the code below this
    // branch can rely on having one.
    if (mine == theirs) {
        if (window->isMinimized()) window->showNormal();
        keep_in_front(window);
        return;
    }
    const WinRect placed = centred_in(to_win(window->frameGeometry()), work_area_of(reference));
    keep_in_front(window);
    window->move(placed.left, placed.top);
}

void place_at_cursor(QWidget* form) {
    if (!form) return;
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const WinRect work = screen ? to_win(screen->availableGeometry()) : WinRect{0, 0, 1024, 768};
    const WinRect r = placed_at_cursor(to_win(form->frameGeometry()), cursor.x(), cursor.y(), work);
    form->move(r.left, r.top);
    form->show();
    form->raise();
}

void bring_to_front(QWidget* w) {
    if (!w) return;
    // show() alone would leave a minimised window minimised.
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

void client_size(QWidget* window, int& width, int& height) {
    width = window ? window->width() : 0;
    height = window ? window->height() : 0;
}

void set_dark_title_bar(QWidget*) {}

}  // namespace vorna
