// Shared pieces of the settings tests: a language table with the texts the messages use, and a test
// with its own <App>, those texts and a recording message window.
#pragma once

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/text/language_texts.h"
#include "remote/settings/message_window.h"
#include "remote/settings/shell_context.h"
#include "support/settings_support.h"
#include "support/test_support.h"

namespace vorna::test {

inline LanguageTexts message_texts() {
    LanguageTexts t;
    t.set(2, "OK");
    t.set(19, "Settings");
    t.set(176, "This font is not installed:");
    t.set(177, "Not found.");
    t.set(188, "Delete");
    t.set(191, "Unable to write the file:");
    t.set(348, "Unable to rename");
    t.set(394, "Newer version:");
    t.set(395, "Old format.");
    t.set(401, "Error");
    t.set(437, "Read error");
    t.set(466, "Unable to move");
    t.set(475, "Download");
    t.set(573, "Unable to delete the file:");
    t.set(628, "Studio connection");
    t.set(818, "Unable to copy");
    t.set(1448, "Please update.");
    return t;
}

// Whether some line of the main log ends with the text (lines start with the time).
inline bool logged(const std::string& text) {
    for (const std::string& l : main_log_lines())
        if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) return true;
    return false;
}

// A test with its own <App>, the texts installed and a recording message window.
class ShellFixture : public AppFolderFixture {
protected:
    void SetUp() override {
        AppFolderFixture::SetUp();
        texts = message_texts();
        set_ui_texts(&texts);
        forget_ui_thread();
        note_ui_thread();
        set_message_presenter(&presenter);
    }
    void TearDown() override {
        remove_message_presenter(&presenter);
        set_ui_texts(nullptr);
        forget_ui_thread();
        AppFolderFixture::TearDown();
    }
    LanguageTexts texts;
    RecordingPresenter presenter;
};

}  // namespace vorna::test
