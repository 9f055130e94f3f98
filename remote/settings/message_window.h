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
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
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

// A message another thread posted (WM_APP_SHOW_INFO or WM_APP_SHOW_ERROR with its text pair) shown on
// the user-interface thread; false for any other message number.
bool show_posted_message(std::uint32_t number, const std::string& text);

// The picture and text colour of a kind.
const char* message_picture(int kind);
std::uint32_t message_text_colour(int kind);

// The label text: the date and time as "dd/mm/yy hh:nn", CR LF, the title, CR LF, CR LF, the text.
std::string message_label_text(double now, std::string_view title, std::string_view text);

// The error for a data file whose f32 version is not accepted: above 6 the long form (UI text 394,
// the path and version, UI text 1448), else the short one (the path, UI text 395); titled with the
// file name.
void report_wrong_file_version(std::string_view path, float version);

}  // namespace vorna
