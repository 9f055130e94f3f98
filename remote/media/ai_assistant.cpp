// The AI assistant: questions, answers and the answer page.
#include "remote/media/ai_assistant.h"

#include <exception>
#include <filesystem>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/record_file.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/message_window.h"

namespace vorna {

namespace {

// Holds one conversation at a time with a chat service and shows it as a page in a window. A
// question about an element starts a fresh conversation in the client, launches a task and turns
// the timer on; ticks poll that task and, once it has finished, write the page and send the window
// to it. A non-null task_ means an answer is still to be collected, which holds back follow-up
// questions. parts_ is the conversation as displayed, while the client keeps the messages it
// sends.
std::string file_address(const std::string& path, bool at_end) {
    std::string a = "file://" + std::filesystem::absolute(path).lexically_normal().string();
    if (at_end) a += "#end";
    return a;
}

}  // namespace

AiAssistant::AiAssistant(const studio_settings_block& studio, const LanguageTexts& texts,
                         std::string app_folder, AiServiceAddresses addresses, const SongTables& songs,
                         AiAnswerWindow& window)
    : studio_(studio),
      texts_(texts),
      app_(std::move(app_folder)),
      addresses_(std::move(addresses)),
      songs_(songs),
      window_(window) {}

AiAssistant::~AiAssistant() { stop(); }

void AiAssistant::stop() {
    // Makes a repeated call harmless, such as stop() followed by the destructor.
    if (!task_) return;
    task_->cancel();
    task_.reset();  // waits for the task's thread, which gives up at the cancel
}

void AiAssistant::log(const std::string& line) {
    write_debug_log(client_ ? without_key(line, client_->key()) : line);
}

std::string AiAssistant::ui(int n) const { return cut_and_trim(texts_.text(n)); }

bool AiAssistant::AI_Init() {
    try {
        // The client is made at the first question and then reused.
        if (!client_) {
            client_ = std::make_unique<AiClient>(addresses_);
            log("AI object created - version=1.0");
            log("AI string object created - version=1.0");
        }
        return true;
    } catch (...) {
        show_message(ui(759), "Error on AI_Init\r\n" + error_report_text(error_info_of(std::current_exception())),
                     kMessageError);
        return false;
    }
}

void AiAssistant::AI_Richiesta(const playout_element& e) {
    // Holds the last stage reached, which the handler logs as lastsub.
    int step = 0;
    try {
        // An unfinished question blocks a new one. A finished but uncollected one does not: its
        // answer is dropped at the reset below.
        if (task_ && !task_->finished()) return;
        std::string system(trim_blanks(read_field(studio_.ai_text_1)));
        if (system.empty()) system = ui(1536);
        // Stays in force for an element that is no song, and for a song the archive does not find.
        std::string question = "say hello", name = "hello";
        if (e.kind == element_kind::song) {
            if (const song_record* song = songs_.song_at(e.song_index)) {
                const std::string artist(trim_blanks(read_field(song->artist)));
                const std::string title(trim_blanks(read_field(song->title)));
                question =
                    std::string(trim_blanks(read_field(studio_.ai_text_2))) + " " + artist + " - " + title;
                name = artist + " - " + title;
            }
        }
        const std::int32_t p = studio_.ai_provider;
        const std::string provider = ai_provider_name(p);
        // The range test guards the array index. Numbers 0 and 7 pass it, but have no provider
        // name and are turned away below.
        const std::string model =
            p >= 0 && p < 8 ? std::string(trim_blanks(read_field(studio_.ai_models[p]))) : "";
        const std::string key =
            p >= 0 && p < 8 ? std::string(trim_blanks(read_field(studio_.ai_keys[p]))) : "";
        if (provider.empty() || model.empty() || key.empty()) {
            show_message(ui(759), ui(104), kMessageError);
            return;
        }
        step = 1;
        if (!AI_Init()) return;
        client_->set_provider(provider);
        client_->set_key(key);
        client_->set_model(model);
        step = 2;
        window_.show_window();
        step = 3;
        // Must run before conversation_ is overwritten, since the client deletes by the old name.
        if (!conversation_.empty()) client_->delete_convo(ansi_to_utf8(conversation_));
        conversation_ = name;
        // The texts of the studio and of the archive are in the code page; the services speak UTF-8.
        client_->new_convo(ansi_to_utf8(name), ansi_to_utf8(system), "Respond only with markdown");
        step = 4;
        task_.reset();
        // The empty list also tells tmrai_Timer that the next answer is a first one, to be opened
        // at the top of the page.
        parts_.clear();
        step = 5;
        client_->input_add_text(ansi_to_utf8(question));
        step = 6;
        ask(client_->ask_async());
        step = 7;
    } catch (...) {
        log("Error on AI_Richiesta " + error_report_text(error_info_of(std::current_exception())) +
            " - lastsub=" + std::to_string(step));
    }
}

void AiAssistant::ask(std::unique_ptr<AiTask> task) {
    // ask_async gives null when there is no conversation or no queued text; window and timer are
    // then left as they are.
    if (!task) return;
    window_.navigate(addresses_.wait_page);
    if (!task->run()) {
        log("Error on AskAsync the question could not be started");
        return;
    }
    // Stored after a successful start, so a failed one does not block the next follow-up question.
    task_ = std::move(task);
    window_.enable_timer(true);
}

bool AiAssistant::write_page(const std::string& html) {
    // The error is not examined here: if the folder is missing, the write below fails and is
    // logged.
    std::error_code made;
    std::filesystem::create_directories(app_ + "Temp", made);
    ErrorInfo error;
    const bool ok = write_file_atomic(
        page_path(),
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(html.data()), html.size()),
        &error);
    if (!ok) log("Error on tmrai_Timer " + page_path() + " - " + error.description);
    return ok;
}

void AiAssistant::tmrai_Timer() {
    try {
        // Nothing to wait for, for instance after stop(), so the tick switches its own timer off.
        if (!task_) {
            window_.enable_timer(false);
            return;
        }
        if (!task_->finished()) return;
        // Moving the task out frees task_ for the next question even if a later step throws. The
        // local owner keeps the result alive for the reference below.
        std::unique_ptr<AiTask> task = std::move(task_);
        const AiAnswer& answer = task->result();
        window_.enable_timer(false);
        const bool visible = window_.window_visible();
        if (!answer.success) {
            log("Provider=" + client_->provider());
            log("Model=" + client_->model());
            log("Error=" + std::to_string(answer.status));
            log(answer.error_text);
            if (visible &&
                write_page(ai_error_page(ansi_to_utf8(ui(327)), client_->provider(), client_->model(),
                                         answer.status)))
                window_.navigate(file_address(page_path(), false));
            return;
        }
        // Done before the visibility test, so the client's history gets the answer even when the
        // window is hidden.
        client_->take_answer(*task, answer);
        if (!visible) return;  // taken from the client, neither kept nor shown
        // Must be read before the push. The first answer finds the list empty; after a follow-up
        // it holds at least that question, so the page opens at "#end".
        const bool follow_up = !parts_.empty();
        parts_.push_back({false, answer.text});
        if (write_page(ai_answer_page(parts_))) window_.navigate(file_address(page_path(), follow_up));
    } catch (...) {
        log("Error on tmrai_Timer " + error_report_text(error_info_of(std::current_exception())));
    }
}

void AiAssistant::cmdinviallai_Click(const std::string& text) {
    // Even a finished task blocks here until the timer has collected it.
    if (!client_ || task_) return;
    if (trim_blanks(text).empty()) return;
    // Already UTF-8, so not converted as in AI_Richiesta. It is refused when the conversation was
    // deleted at a close.
    if (!client_->input_add_text(text)) return;
    parts_.push_back({true, text});
    ask(client_->ask_async());
}

void AiAssistant::myai_Close() {
    if (conversation_.empty()) return;
    // The name stays set too, so a later close or the next AI_Richiesta can delete the
    // conversation.
    if (task_ && !task_->finished()) return;  // the conversation is kept for the answer to come
    if (client_) client_->delete_convo(ansi_to_utf8(conversation_));
    conversation_.clear();
}

}  // namespace vorna
