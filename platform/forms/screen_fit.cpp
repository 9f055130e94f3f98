// Fitting windows to the free area of their screen.
#include "platform/forms/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vorna {

namespace {

// Keeps top-level windows inside the free area of their screen. An application-wide event filter
// notices a window being shown, moved or resized and hands it to fit_to_screen, which picks the
// screen, adds the frame, lets fit_into compute the new rectangle and applies it only when it
// differs. fit_into is plain arithmetic and touches no widget. Applying a rectangle raises new
// move and resize events, so the filter holds a flag that makes it ignore events arriving while a
// fit is under way.
constexpr char kFitFilterName[] = "vorna_screen_fit";

bool fitted_kind(const QWidget* w) {
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
        case Qt::SubWindow:
        case Qt::ForeignWindow:
            return false;
        default:
            break;
    }
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QScreen* screen_of(const QWidget* w) {
    // A window whose centre lies on no screen, such as a place saved on a monitor since unplugged,
    // falls back to its owner's screen, then to the one Qt assigns it, then to the primary. The
    // result can still be null.
    if (QScreen* s = QGuiApplication::screenAt(w->geometry().center())) return s;
    if (const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (QScreen* s = QGuiApplication::screenAt(owner->geometry().center())) return s;
    return w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

class ScreenFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || fitting_) return false;
        auto* w = static_cast<QWidget*>(watched);
        // Shown, or moved or resized by the program while shown; never what the operator does with
        // the window (the window manager's events).
        const bool placed = (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                            !event->spontaneous() && w->isVisible();
        if ((event->type() == QEvent::Show || placed) && w->isWindow()) {
            fitting_ = true;
            fit_to_screen(w);
            fitting_ = false;
        }
        // The event is only observed: false lets the window handle it as usual.
        return false;
    }

private:
    bool fitting_ = false;
};

}  // namespace

QRect fit_into(const QRect& inside, const QMargins& frame, const QRect& free_area, const QSize& minimum) {
    const int room_w = std::max(1, free_area.width() - frame.left() - frame.right());
    const int room_h = std::max(1, free_area.height() - frame.top() - frame.bottom());
    // The minimum is capped at the room as well, so w never exceeds room_w: a width of 200 with a
    // minimum of 300 becomes 300, but only 90 where the room is 90.
    const int w = std::max(std::min(inside.width(), room_w), std::min(minimum.width(), room_w));
    const int h = std::max(std::min(inside.height(), room_h), std::min(minimum.height(), room_h));
    const int left_most = free_area.left() + frame.left();
    const int top_most = free_area.top() + frame.top();
    // right() is the last pixel inside, hence the + 1. In a free area 1920 wide from 0, with
    // 4-pixel edges, a 400-pixel inside at x 1800 moves to 1919 + 1 - 4 - 400 = 1516. The inner
    // max matters when the area is narrower than the frame: std::clamp needs an upper bound that
    // is not below the lower one.
    const int x = std::clamp(inside.x(), left_most, std::max(left_most, free_area.right() + 1 - frame.right() - w));
    const int y = std::clamp(inside.y(), top_most, std::max(top_most, free_area.bottom() + 1 - frame.bottom() - h));
    return QRect(x, y, w, h);
}

QMargins window_frame(const QWidget* window) {
    if (!window || (window->windowFlags() & Qt::FramelessWindowHint) || window->windowType() == Qt::Popup ||
        window->windowType() == Qt::ToolTip)
        return {};
    QMargins m;
    if (const QWindow* handle = window->windowHandle()) m = handle->frameMargins();
    // Each side takes the larger value, so margins that are still zero become the assumed ones,
    // while a reported top of 37 stays 37.
    return QMargins(std::max(m.left(), kAssumedFrame.left()), std::max(m.top(), kAssumedFrame.top()),
                    std::max(m.right(), kAssumedFrame.right()), std::max(m.bottom(), kAssumedFrame.bottom()));
}

void fit_to_screen(QWidget* window) {
    if (!window || !fitted_kind(window)) return;
    QScreen* screen = screen_of(window);
    if (!screen) return;
    const QRect free_area = screen->availableGeometry();
    const QMargins frame = window_frame(window);
    const QSize room(free_area.width() - frame.left() - frame.right(),
                     free_area.height() - frame.top() - frame.bottom());
    // A window that cannot be as small as the screen: its own minimum gives way (its layout's cannot).
    if (window->minimumWidth() > room.width()) window->setMinimumWidth(std::max(1, room.width()));
    // Lowered before the new size is applied, because Qt does not let setGeometry or resize go
    // below the minimum.
    if (window->minimumHeight() > room.height()) window->setMinimumHeight(std::max(1, room.height()));
    const QRect now = window->geometry();
    const QRect fitted = fit_into(now, frame, free_area, window->minimumSize());
    if (fitted == now) return;
    // A window that was never placed is placed by the window manager, which keeps it on the screen
    // once it is small enough.
    if (window->testAttribute(Qt::WA_Moved))
        window->setGeometry(fitted);
    else if (fitted.size() != now.size())
        window->resize(fitted.size());
}

void install_screen_fit() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The object name marks an installed filter, so a second call does nothing. The application
    // owns the filter.
    if (!app || app->findChild<QObject*>(kFitFilterName, Qt::FindDirectChildrenOnly)) return;
    auto* fit = new ScreenFit(app);
    fit->setObjectName(kFitFilterName);
    app->installEventFilter(fit);
}

}  // namespace vorna
