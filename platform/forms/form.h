// A window of the program: a named top-level form with its Close and ReSize event procedures.
//
// User-interface thread only. Windows used more than once are built once and only hidden afterwards:
// with hide_on_close the close request hides the form instead of destroying it. The close handler can
// cancel a close (the operator's close box, Alt+F4 or close()).
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/controls.h"

namespace vorna {

class Form : public QWidget {
    Q_OBJECT
public:
    // A top-level window named name, owned by owner (kept in front of it), or free when owner is null.
    explicit Form(std::string_view name, QWidget* owner = nullptr);

    const std::string& name() const { return name_; }

    // <name>_Close: the handler may set cancel to keep the window.
    void set_close_handler(std::function<void(bool& cancel)> handler) { close_handler_ = std::move(handler); }
    // Closing only hides the form (it stays built for the next use).
    void set_hide_on_close(bool hide) { hide_on_close_ = hide; }
    // <name>_ReSize: after every change of the window's size.
    void set_resize_handler(std::function<void()> handler) { resize_handler_ = std::move(handler); }

    // A control of this window by name (and index).
    template <class W = QWidget>
    W* control(std::string_view control_name, int index = no_index) const {
        return find_control<W>(this, control_name, index);
    }

    // The client area's size in pixels.
    int client_width() const { return width(); }
    int client_height() const { return height(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::string name_;
    bool hide_on_close_ = false;
    std::function<void(bool&)> close_handler_;
    std::function<void()> resize_handler_;
};

// Moves the window over the middle of owner (when there is one), shows it and brings it to the front.
void show_centred_over(QWidget* window, const QWidget* owner);

}  // namespace vorna
