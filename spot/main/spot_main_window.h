// The spot program's main window Win_1 as far as it is built: its caption, an empty page area and the
// status bar, the close procedure (Win_1_Close, which never closes the window by itself) and the mouse
// movement that the idle rule counts (Win_1_MouseMove, over the window and every control on it).
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

#include "platform/forms/form.h"

class QStatusBar;

namespace vorna {

class SpotMainWindow final : public QObject {
public:
    // close: Win_1_Close (it sets cancel); activity: Win_1_MouseMove.
    SpotMainWindow(std::string caption, std::function<void(bool& cancel)> close,
                   std::function<void()> activity);
    ~SpotMainWindow() override;

    Form* form() const { return form_; }
    QStatusBar* status_bar() const { return status_; }
    // A panel of the status bar (1..4).
    void set_status_text(int panel, const std::string& text);
    std::string status_text(int panel) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<Form> form_;
    QStatusBar* status_ = nullptr;
    std::function<void()> activity_;
};

}  // namespace vorna
