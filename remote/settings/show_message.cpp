// show_message and report_wrong_file_version: the model side of the message window `allerta`
// (message_window.h).
#include "remote/settings/message_window.h"

#include <atomic>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/hub/message_hub.h"
#include "platform/records/vb_format.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/shell_context.h"

namespace vorna {

namespace {
// Takes a message from any thread to the message window, and logs errors on the way. show_message
// and show_notice both go through present_message; off the user-interface thread it posts the
// text, and show_posted_message later feeds it back in on the receiving side. The window is
// reached only through the installed presenter, which also supplies the style. Until one is
// installed, errors are logged and nothing is shown.
std::atomic<MessagePresenter*> installed_presenter{nullptr};

// An empty search text is found in every string, so a language text that is not loaded would match
// each title without the first test.
bool contains_text(std::string_view where, std::string_view what) {
    return !what.empty() && where.find(what) != std::string_view::npos;
}

// Every CR LF of the text becomes one blank, for the one-line log entry.
std::string one_line(std::string_view text) {
    std::string out(text);
    return filtraqualcosa(std::move(out), "\r\n", " ", kReplaceAll);
}

// The log is chosen by the words in the title when the style asks for it. The title already
// carries the error prefix here, hence a search inside it and not a comparison.
void log_error_message(const std::string& title, std::string_view text, const MessageStyle& style) {
    const LanguageTexts& texts = ui_texts();
    const std::string line = title + " - " + one_line(text);
    if (!style.logs_by_subject) {
        write_debug_log(line);
    } else if (contains_text(title, texts.text(475))) {
        write_download_log(line);
    } else if (contains_text(title, texts.text(628))) {
        write_socket_log(-1, line);
    } else {
        write_debug_log(line);
    }
}
}  // namespace

void set_message_presenter(MessagePresenter* presenter) { installed_presenter.store(presenter); }

// Clears the slot only if it still holds this presenter, so one that is removed late does not
// unregister its successor.
void remove_message_presenter(MessagePresenter* presenter) {
    MessagePresenter* expected = presenter;
    installed_presenter.compare_exchange_strong(expected, nullptr);
}

// The receiving end of the post in present_message. False means the number belongs to someone else
// and the text was not touched.
bool show_posted_message(std::uint32_t number, const std::string& text) {
    if (number != WM_APP_SHOW_INFO && number != WM_APP_SHOW_ERROR) return false;
    auto [title, message] = split_text_pair(text);
    // Only two message numbers exist, so an information message from a worker comes back as
    // kMessageConfirmation.
    show_message(title, message, number == WM_APP_SHOW_ERROR ? kMessageError : kMessageConfirmation);
    return true;
}

const char* message_picture(int kind, const MessageStyle& style) {
    if (kind == kMessageError) return ":error";
    if (kind == kMessageInformation && style.information_look) return ":about";
    return ":check";
}

std::uint32_t message_text_colour(int kind, const MessageStyle& style) {
    return kind == kMessageError || (kind == kMessageInformation && style.information_look) ? 0xFFFFFFu
                                                                                            : 0x00FF00u;
}

// With the title the lines are date, title, blank, text; without it they are date, blank, text.
std::string message_label_text(double now, std::string_view title, std::string_view text,
                               const MessageStyle& style) {
    std::string out = vb_format_date(now, "dd/mm/yy hh:nn");
    out += "\r\n";
    if (style.title_in_label) {
        out += title;
        out += "\r\n";
    }
    out += "\r\n";
    out += text;
    return out;
}

namespace {

// The title is taken by reference because an error puts its prefix into the caller's string.
void present_message(std::string& title, std::string_view text, int kind, bool yields_to_error) {
    try {
        if (text.empty()) return;
        if (!on_ui_thread()) {
            // The title is posted without the error prefix; it is added when the message is shown
            // on the other side, and adding it here too would double it.
            post_message(kind == kMessageError ? WM_APP_SHOW_ERROR : WM_APP_SHOW_INFO, 0, 0,
                         text_pair(title, text));
            return;
        }
        MessagePresenter* presenter = installed_presenter.load();
        const MessageStyle style = presenter ? presenter->style() : MessageStyle{};
        if (kind == kMessageError) {
            const LanguageTexts& texts = ui_texts();
            title = texts.text(401) + " " + title;
            // Logged also before the message window exists, so that no error of the start-up is lost.
            log_error_message(title, text, style);
        }
        // Must stay behind the logging, which also has to happen without a window.
        if (!presenter) return;
        ShownMessage m;
        m.kind = kind;
        m.caption = title;
        m.label = message_label_text(app_clock().now(), title, text, style);
        m.picture = message_picture(kind, style);
        m.text_colour = message_text_colour(kind, style);
        m.yields_to_error = yields_to_error;
        presenter->present(m);
    } catch (...) {
        // A failure inside the message window ends it silently: the caller goes on.
    }
}

}  // namespace

void show_message(std::string& title, std::string_view text, int kind) {
    present_message(title, text, kind, false);
}

// Works on a copy, so the caller's title stays as it is, and marks the message as one that yields
// to an error.
void show_notice(std::string_view title, std::string_view text) {
    std::string t(title);
    present_message(t, text, kMessageInformation, true);
}

void report_wrong_file_version(std::string_view path, float version) {
    const LanguageTexts& texts = ui_texts();
    std::string text;
    if (version > 6.0f) {
        text = texts.text(394) + "\r\n" + std::string(path) + " (" + vb_cstr_single(version) + "). \r\n" +
               texts.text(1448);
    } else {
        text = std::string(path) + "\r\n" + texts.text(395);
    }
    // A named string is needed because show_message may write the error prefix into it.
    std::string title = path_file_name(path);
    show_message(title, text, kMessageError);
}

}  // namespace vorna
