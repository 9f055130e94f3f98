// The AI chat client of the AI window: the providers 1-6 ("openai", "google", "claude", "deepseek",
// "perplexity", "xai") with their request shapes, one conversation at a time (its system message and
// instructions, the operator's questions and the service's answers), and the question asked on a
// thread of its own (AiTask), polled by its owner.
//
// Request shapes (all POST with a JSON body; the service addresses are settings of the installation):
//   openai, deepseek, perplexity, xai: <address>/v1/chat/completions (deepseek and perplexity:
//     <address>/chat/completions), "Authorization: Bearer <key>", {"model", "messages": [{"role":
//     "system"|"user"|"assistant", "content"}]}; the answer is choices[0].message.content.
//   google: <address>/v1beta/models/<model>:generateContent, "x-goog-api-key: <key>",
//     {"system_instruction": {"parts": [{"text"}]}, "contents": [{"role": "user"|"model", "parts":
//     [{"text"}]}]}; the answer is the texts of candidates[0].content.parts.
//   claude: <address>/v1/messages, "x-api-key: <key>" and "anthropic-version: 2023-06-01",
//     {"model", "max_tokens": 4096, "system", "messages": [{"role", "content"}]}; the answer is the
//     texts of content[] of type "text".
// The system message and the instructions go together as the system text. Keys travel only in
// headers and never reach a log: any text that is logged has the key cut out.
//
// Threading contract: AiClient's members run on the owner's thread (the user-interface thread); an
// AiTask's request runs on its own thread on a copy of what it needs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/background_task.h"
#include "platform/http/http_client.h"

namespace vorna {

// "openai", "google", "claude", "deepseek", "perplexity", "xai" for 1..6; "" for any other number.
std::string ai_provider_name(std::int32_t provider);

// The providers' addresses (scheme and host) and the waiting page: settings of the installation.
struct AiServiceAddresses {
    std::string openai = "https://api.openai.com";
    std::string google = "https://generativelanguage.googleapis.com";
    std::string claude = "https://api.anthropic.com";
    std::string deepseek = "https://api.deepseek.com";
    std::string perplexity = "https://api.perplexity.ai";
    std::string xai = "https://api.x.ai";
    std::string wait_page = "https://www.vornaradio.com/wait.html";  // on the program's own service
    long connect_timeout_ms = 15000;
    long total_timeout_ms = 180000;  // the whole question and answer
    std::int64_t max_answer_bytes = 16 << 20;
};

struct AiMessage {
    bool from_service = false;  // an answer; else a question
    std::string text;           // UTF-8
};

struct AiConversation {
    std::string name;
    std::string system;  // the system message and the instructions
    std::vector<AiMessage> messages;
};

// The HTTP request of a conversation for a provider (by name).
HttpRequest ai_http_request(const std::string& provider, const std::string& model, const std::string& key,
                            const AiConversation& conversation, const AiServiceAddresses& addresses);
// The answer's text in a provider's answer body; nullopt when it holds none.
std::optional<std::string> ai_answer_text(const std::string& provider, std::string_view body);
// A text with every occurrence of the key replaced by "***".
std::string without_key(std::string text, std::string_view key);

struct AiAnswer {
    bool success = false;
    long status = 0;         // HTTP status, 0 when none came
    std::string text;        // the answer (markdown), UTF-8
    std::string error_text;  // why it failed, without the key
};

// One question on its own thread (AskAsync's task): run starts it.
class AiTask : public BackgroundTask<AiAnswer> {
public:
    AiTask(HttpRequest request, HttpOptions options, std::string provider, std::string key,
           std::uint64_t conversation);
    bool run();
    std::uint64_t conversation() const { return conversation_; }

private:
    HttpRequest request_;
    HttpOptions options_;
    std::string provider_, key_;
    std::uint64_t conversation_;
};

class AiClient {
public:
    explicit AiClient(AiServiceAddresses addresses = {});

    void set_provider(std::string provider) { provider_ = std::move(provider); }
    void set_key(std::string key) { key_ = std::move(key); }
    void set_model(std::string model) { model_ = std::move(model); }
    const std::string& provider() const { return provider_; }
    const std::string& model() const { return model_; }
    const AiServiceAddresses& addresses() const { return addresses_; }
    const std::string& key() const { return key_; }

    // NewConvo: the conversation of that name becomes the current one (a new one replaces one of the
    // same name); DeleteConvo forgets it.
    void new_convo(const std::string& name, const std::string& system_message,
                   const std::string& instructions);
    void delete_convo(const std::string& name);
    const AiConversation* conversation() const { return current_.get(); }
    // InputAddText: a question for the next ask; false without a conversation or with an empty text.
    bool input_add_text(const std::string& text);
    // AskAsync: the task of the current conversation with its inputs (not started); nullptr without
    // a conversation or inputs.
    std::unique_ptr<AiTask> ask_async();
    // The answer of a finished task goes into the conversation it was asked in, when that is still the
    // current one.
    void take_answer(const AiTask& task, const AiAnswer& answer);

private:
    AiServiceAddresses addresses_;
    std::string provider_, key_, model_;
    std::unique_ptr<AiConversation> current_;
    std::uint64_t conversation_id_ = 0;
    std::vector<std::string> inputs_;
};

}  // namespace vorna
