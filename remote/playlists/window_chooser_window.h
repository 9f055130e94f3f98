// The window chooser frmsceltafinestra: the desktop's top-level windows (never the program's own) in
// a list; OK (cmdtestserver 10, or a double click) hands the chosen window's title to the caller that
// opened it, Cancel (11) only hides it. Built on its first use and afterwards only shown and hidden;
// closing by its frame hides it. The event windows of both programs open it for an event that names a
// window.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/desktop_windows.h"
#include "platform/text/language_texts.h"

class QPushButton;
class QWidget;

namespace vorna {

class Form;
class ListView;

struct WindowChooserHooks {
    std::function<std::vector<DesktopWindow>()> desktop_windows;  // empty: desktop_windows()
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
};

class WindowChooser final : public QObject {
public:
    WindowChooser(const LanguageTexts& texts, QWidget* main_window, WindowChooserHooks hooks = {});
    ~WindowChooser() override;

    // build_window_chooser: builds the chooser on its first call, fills it and shows it in the main
    // window's lower right corner; chosen takes the title of the window the operator confirms.
    void build_window_chooser(std::function<void(const QString& title)> chosen);

    Form* frmsceltafinestra() const;
    void lwlistafinestre_DblClick();
    void cmdtestserver_Click(int index);

private:
    void build();

    const LanguageTexts& texts_;
    QPointer<QWidget> main_;
    WindowChooserHooks hooks_;
    QPointer<Form> form_;
    ListView* windows_ = nullptr;  // lwlistafinestre
    std::array<QPushButton*, 2> buttons_{};
    std::function<void(const QString& title)> chosen_;
};

}  // namespace vorna
