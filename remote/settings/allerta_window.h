// The message window `allerta`: one non-modal window owned by the main window that shows the last
// message of show_message (message_window.h). A notice (show_notice) that comes while an error is
// shown waits until the operator closes the error (the last one waiting is shown).
//
// User-interface thread only. Built once at start-up; closing it only hides it.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "platform/forms/form.h"
#include "platform/text/language_texts.h"
#include "remote/settings/message_window.h"
#include "remote/settings/message_window_hiding.h"

class QLabel;
class QPushButton;
class QWidget;

namespace vorna {

class MessageWindow final : public MessagePresenter, public MessageWindowHiding {
public:
    // place_on_monitor moves the window onto the monitor of the active window (or of the owner) and
    // keeps it in front; it runs before each message while the owner is visible.
    MessageWindow(QWidget* owner, const LanguageTexts& texts, std::function<void(QWidget*)> place_on_monitor,
                  MessageStyle style = {});
    ~MessageWindow() override;
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    void present(const ShownMessage& message) override;
    MessageStyle style() const override { return style_; }

    Form* form() const;
    QLabel* label() const { return label_; }

    // allerta_Close and cmdallerta_Click: empty the tag and hide the window.
    void hide_window() override;

private:
    void fit_to_words();
    QPointer<QWidget> owner_;
    QPointer<Form> form_;  // a child of the owner, or top-level without one; deleted with this object
    QLabel* picture_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* button_ = nullptr;
    std::function<void(QWidget*)> place_;
    MessageStyle style_;
    bool showing_error_ = false;
    std::optional<ShownMessage> waiting_;  // a notice that waits for the shown error to close
};

// The error box before a program ends at start-up (it waits for the operator, before the main loop
// runs), and the one that reports a missing font (it does not wait).
void fatal_message_box(const std::string& caption, const std::string& text);
void open_error_box(const std::string& caption, const std::string& text);

// build_message_window: creates the window and its three controls and installs it as the presenter
// of show_message. The caller keeps the object for the whole run.
std::unique_ptr<MessageWindow> build_message_window(QWidget* owner, const LanguageTexts& texts,
                                                    std::function<void(QWidget*)> place_on_monitor = {},
                                                    MessageStyle style = {});

}  // namespace vorna
