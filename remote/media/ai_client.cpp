// The AI chat client.
#include "remote/media/ai_client.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace vorna {

namespace {

using json = nlohmann::json;

// Builds chat requests in the JSON shapes of several services, sends them on a task's thread and
// extracts the text of the answer. Texts are queued by input_add_text; ask_async moves them into
// the conversation and returns a task whose request carries the whole history, since that history
// is kept here and sent again with each question. The caller runs the task and passes its result
// to take_answer. A conversation number, raised at each start or deletion, ties an answer to the
// conversation it was asked in.
bool openai_shaped(const std::string& p) {
    return p == "openai" || p == "deepseek" || p == "perplexity" || p == "xai";
}

std::string first_error_message(std::string_view body) {
    try {
        const json j = json::parse(body);
        // Accepts both {"error":{"message":"x"}} and {"error":"x"}; either gives "x".
        if (j.is_object() && j.contains("error")) {
            const json& e = j["error"];
            if (e.is_object() && e.contains("message") && e["message"].is_string())
                return e["message"].get<std::string>();
            if (e.is_string()) return e.get<std::string>();
        }
    } catch (const std::exception&) {
    }
    // Also reached when the body is not JSON, such as a plain HTML error page; the cut keeps the
    // message to 300 bytes.
    return std::string(body.substr(0, 300));
}

}  // namespace

std::string ai_provider_name(std::int32_t provider) {
    static constexpr const char* names[] = {"openai", "google", "claude", "deepseek", "perplexity", "xai"};
    // Numbering starts at 1: 1 gives "openai", 6 gives "xai". Outside that the name is empty,
    // which AI_Richiesta reports to the operator instead of asking.
    return provider >= 1 && provider <= 6 ? names[provider - 1] : "";
}

HttpRequest ai_http_request(const std::string& provider, const std::string& model, const std::string& key,
                            const AiConversation& c, const AiServiceAddresses& a) {
    HttpRequest h;
    h.method = "POST";
    h.headers.push_back("Content-Type: application/json");
    json body;
    if (openai_shaped(provider)) {
        const std::string& base = provider == "openai"     ? a.openai
                                  : provider == "deepseek" ? a.deepseek
                                  : provider == "xai"      ? a.xai
                                                           : a.perplexity;
        // The base addresses are expected without "/v1" and without a closing slash, as the path
        // added here begins with one.
        const bool v1 = provider == "openai" || provider == "xai";
        h.url = base + (v1 ? "/v1/chat/completions" : "/chat/completions");
        h.headers.push_back("Authorization: Bearer " + key);
        body["model"] = model;
        json messages = json::array();
        // In this shape the system text is the first message of the list, so it must be added
        // before the history.
        if (!c.system.empty()) messages.push_back({{"role", "system"}, {"content", c.system}});
        for (const AiMessage& m : c.messages)
            messages.push_back({{"role", m.from_service ? "assistant" : "user"}, {"content", m.text}});
        body["messages"] = std::move(messages);
    } else if (provider == "google") {
        // The model is part of the path here, so the body does not name it.
        h.url = a.google + "/v1beta/models/" + model + ":generateContent";
        h.headers.push_back("x-goog-api-key: " + key);
        // Gives {"parts":[{"text":"..."}]} beside the contents, whose roles are "user" and
        // "model".
        if (!c.system.empty()) body["system_instruction"]["parts"] = json::array({{{"text", c.system}}});
        json contents = json::array();
        for (const AiMessage& m : c.messages)
            contents.push_back(
                {{"role", m.from_service ? "model" : "user"}, {"parts", json::array({{{"text", m.text}}})}});
        body["contents"] = std::move(contents);
    } else if (provider == "claude") {
        h.url = a.claude + "/v1/messages";
        h.headers.push_back("x-api-key: " + key);
        h.headers.push_back("anthropic-version: 2023-06-01");
        body["model"] = model;
        // This service requires an upper limit for the reply's length in the request.
        body["max_tokens"] = 4096;
        // A field of its own here, because the message list takes no system role.
        if (!c.system.empty()) body["system"] = c.system;
        json messages = json::array();
        for (const AiMessage& m : c.messages)
            messages.push_back({{"role", m.from_service ? "assistant" : "user"}, {"content", m.text}});
        body["messages"] = std::move(messages);
    }
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw.
    h.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return h;
}

std::optional<std::string> ai_answer_text(const std::string& provider, std::string_view body) {
    try {
        const json j = json::parse(body);
        if (openai_shaped(provider)) {
            // at() throws when a level is missing, and the handler below turns that into "no
            // text", so the steps need no checks of their own.
            const json& content = j.at("choices").at(0).at("message").at("content");
            if (content.is_string()) return content.get<std::string>();
            return std::nullopt;
        }
        std::string out;
        // Tells an answer whose text is empty, which is returned as "", from one without a text
        // part, which gives nullopt.
        bool any = false;
        const json& parts =
            provider == "google" ? j.at("candidates").at(0).at("content").at("parts") : j.at("content");
        for (const json& p : parts) {
            // Blocks of other types are passed over; the text blocks are joined in order without a
            // separator, "Hel" and "lo" giving "Hello".
            if (provider == "claude" && p.value("type", "") != "text") continue;
            if (p.contains("text") && p["text"].is_string()) {
                out += p["text"].get<std::string>();
                any = true;
            }
        }
        if (any) return out;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string without_key(std::string text, std::string_view key) {
    // An empty key would be found at every position, and the loop below would insert asterisks
    // without end.
    if (key.empty()) return text;
    // The search resumes behind the three asterisks, so they are not matched again. With key "ab",
    // "xabyab" becomes "x***y***".
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 3))
        text.replace(at, key.size(), "***");
    return text;
}

AiTask::AiTask(HttpRequest request, HttpOptions options, std::string provider, std::string key,
               std::uint64_t conversation)
    : request_(std::move(request)),
      options_(std::move(options)),
      provider_(std::move(provider)),
      key_(std::move(key)),
      conversation_(conversation) {}

bool AiTask::run() {
    // The work captures copies, so it does not read the task's members from the other thread.
    return launch(
        [request = request_, options = options_, provider = provider_, key = key_](
            std::atomic<int>&, const std::atomic<bool>& cancel) {
            AiAnswer a;
            const HttpResult r = http_send(request, options, &cancel);
            a.status = r.status;
            // Other statuses count as failure, even those in the 2xx range. Status 0 leads to the
            // transport's own error text. The key is masked in both messages, as a service may
            // repeat it in its reply.
            if (r.status == 200) {
                if (std::optional<std::string> text = ai_answer_text(provider, r.body)) {
                    a.success = true;
                    a.text = std::move(*text);
                } else {
                    a.error_text = "the answer holds no text";
                }
            } else if (r.status != 0) {
                a.error_text = without_key(first_error_message(r.body), key);
            } else {
                a.error_text = without_key(r.error_text, key);
            }
            return a;
        },
        [](const std::exception& e) {
            AiAnswer a;
            a.error_text = e.what();
            return a;
        });
}

AiClient::AiClient(AiServiceAddresses addresses) : addresses_(std::move(addresses)) {}

void AiClient::new_convo(const std::string& name, const std::string& system_message,
                         const std::string& instructions) {
    current_ = std::make_unique<AiConversation>();
    current_->name = name;
    current_->system = system_message;
    // The line break is added just between two texts: "A" and "B" give "A\nB", while an empty
    // system message leaves "B" alone.
    if (!instructions.empty()) current_->system += (current_->system.empty() ? "" : "\n") + instructions;
    // From here on, answers to questions of the previous conversation no longer match.
    ++conversation_id_;
    inputs_.clear();
}

void AiClient::delete_convo(const std::string& name) {
    // A name that is not the current one changes nothing, so a late deletion cannot remove a newer
    // conversation with another name.
    if (current_ && current_->name == name) {
        current_.reset();
        ++conversation_id_;
        inputs_.clear();
    }
}

bool AiClient::input_add_text(const std::string& text) {
    if (!current_ || text.empty()) return false;
    inputs_.push_back(text);
    return true;
}

std::unique_ptr<AiTask> AiClient::ask_async() {
    if (!current_ || inputs_.empty()) return nullptr;
    // Must precede the building of the request, which reads the history from current_. Texts
    // queued separately become separate messages.
    for (std::string& t : inputs_) current_->messages.push_back({false, std::move(t)});
    inputs_.clear();
    HttpOptions o;
    o.connect_timeout_ms = addresses_.connect_timeout_ms;
    o.total_timeout_ms = addresses_.total_timeout_ms;
    o.max_body_bytes = addresses_.max_answer_bytes;
    // The request is complete at this point, so a later change of provider, key, model or
    // conversation does not alter a task under way.
    return std::make_unique<AiTask>(ai_http_request(provider_, model_, key_, *current_, addresses_), o,
                                    provider_, key_, conversation_id_);
}

void AiClient::take_answer(const AiTask& task, const AiAnswer& answer) {
    // A question asked under number 3 is ignored if new_convo has since made it 4. A failed answer
    // adds nothing to the history.
    if (answer.success && current_ && task.conversation() == conversation_id_)
        current_->messages.push_back({true, answer.text});
}

}  // namespace vorna
