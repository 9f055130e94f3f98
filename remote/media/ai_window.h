// The AI window myai: the web-view host (libbrowserhost.so) that shows the answer page, the text box
// tbmyai for follow-up questions and the send button cmdinviallai. Built on first use, hidden on close;
// the questions and answers are the AI assistant's (ai_assistant.h).
//
// Where this differs from the original design: showing the window does not wait with the events
// handled; a missing browser only leaves the page unseen (the answers are still collected).
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/media/web_views.h"
#include "remote/settings/operator_messages.h"

class QLineEdit;
class QPushButton;

namespace vorna {

class AiAssistant;
class Form;

class AiWindow final : public QObject {
public:
    // views: the answer page's web view; messages: a view that could not be made.
    AiWindow(const LanguageTexts& texts, AiAssistant& assistant, std::string wait_page, WebViews& views,
             OperatorMessages& messages);
    ~AiWindow() override;

    // build_myai_window: builds the window when it does not exist, and shows it.
    void build_myai_window();
    bool visible() const;
    // NavigateWebView2W with the browser host (nothing without one).
    void navigate(const std::string& address);

    Form* myai() const { return form_; }
    QLineEdit* tbmyai() const { return text_; }
    QPushButton* cmdinviallai() const { return send_; }
    void* browser_host() const { return host_; }

private:
    void myai_ReSize();
    void cmdinviallai_Click();
    bool eventFilter(QObject* watched, QEvent* event) override;

    const LanguageTexts& texts_;
    AiAssistant& assistant_;
    std::string wait_page_;
    WebViews& views_;
    OperatorMessages& messages_;
    QPointer<Form> form_;
    QLineEdit* text_ = nullptr;
    QPushButton* send_ = nullptr;
    void* host_ = nullptr;
};

}  // namespace vorna
