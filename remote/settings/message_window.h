// Messages to the operator that need no answer: show_message, callable from any thread, and the
// standard text for a data file of a version that is not accepted.
//
// On the user-interface thread show_message builds the message window's caption and text, logs an
// error, and hands the result to the installed presenter (the window `allerta`). On any other thread
// it posts WM_APP+78 (errors) or WM_APP+77 (other kinds) with the title and the text as one text pair
// (platform/hub text_pair); the main window's message procedure calls show_message again on its own
// thread, with kind 0 or -1.
//
// Threading contract: show_message and report_wrong_file_version may be called on any thread.
// set_message_presenter is called on the user-interface thread; the presenter runs only there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/messages.h"
#include "remote/records/window_messages.h"
#include "remote/settings/operator_messages.h"

namespace vorna {

inline constexpr int kMessageError = 0;
inline constexpr int kMessageInformation = 2;
inline constexpr int kMessageConfirmation = -1;  // any kind but 0 and 2

// What the message window shows for one message.
struct ShownMessage {
    int kind = kMessageError;
    std::string caption;  // the window's caption (the title, with the error prefix for kind 0)
    std::string label;    // "dd/mm/yy hh:nn" CR LF title CR LF CR LF text
    std::string picture;  // ":error", ":about" or ":check"
    std::uint32_t text_colour = 0xFFFFFF;  // 0x00BBGGRR: white, or green for confirmations
    bool yields_to_error = false;          // a notice: waits while an error is shown (show_notice)
};

// How a program's messages read. The main program puts the title into the label, logs an error by
// the subject its title names (downloads, sockets, else the main log) and gives information (kind 2)
// a look of its own; the spot program's label holds the date and the text only, every error goes to
// the main log, and every kind but 0 has the confirmation look.
struct MessageStyle {
    bool title_in_label = true;
    bool logs_by_subject = true;
    bool information_look = true;
};
inline constexpr MessageStyle kSpotMessageStyle{false, false, false};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual MessageStyle style() const { return {}; }
    // User-interface thread: shows the message (the window decides placement and visibility).
    virtual void present(const ShownMessage& message) = 0;
};

// Installs the message window (nullptr removes it). Until one is installed, messages are not shown;
// errors are still logged.
void set_message_presenter(MessagePresenter* presenter);
// Removes the presenter only when it is the one installed.
void remove_message_presenter(MessagePresenter* presenter);

// Shows a message (kind 0 error, 2 information, any other value confirmation). An empty text does
// nothing. For kind 0 on the user-interface thread the title receives the prefix UI text 401 + " ".
void show_message(std::string& title, std::string_view text, int kind);
inline void show_message(std::string_view title, std::string_view text, int kind) {
    std::string t(title);
    show_message(t, text, kind);
}

// An information that does not cover an error the operator has not closed yet: the message window
// shows it once that error is closed (a start-up notice after a start-up error). Off the
// user-interface thread it is posted as any information.
void show_notice(std::string_view title, std::string_view text);

// A message another thread posted (WM_APP_SHOW_INFO or WM_APP_SHOW_ERROR with its text pair) shown on
// the user-interface thread; false for any other message number.
bool show_posted_message(std::uint32_t number, const std::string& text);

// The picture and text colour of a kind.
const char* message_picture(int kind, const MessageStyle& style = {});
std::uint32_t message_text_colour(int kind, const MessageStyle& style = {});

// The label text: the date and time as "dd/mm/yy hh:nn", CR LF, the title and CR LF (when the style
// has it), CR LF, the text.
std::string message_label_text(double now, std::string_view title, std::string_view text,
                               const MessageStyle& style = {});

// The error for a data file whose f32 version is not accepted: above 6 the long form (UI text 394,
// the path and version, UI text 1448), else the short one (the path, UI text 395); titled with the
// file name.
void report_wrong_file_version(std::string_view path, float version);

// The two above as the OperatorMessages port, for the parts that take it (any thread).
class ShownMessages final : public OperatorMessages {
public:
    void show_message(const std::string& title, const std::string& text, int kind) override {
        vorna::show_message(title, text, kind);
    }
    void report_wrong_file_version(const std::string& path, float version) override {
        vorna::report_wrong_file_version(path, version);
    }
};

}  // namespace vorna
