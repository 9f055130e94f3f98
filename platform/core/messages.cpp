// Posting WM_APP messages to the installed sink.
#include "platform/core/messages.h"

#include <atomic>

#include "platform/core/log.h"

namespace vorna {

namespace {
std::atomic<MessageSink*> current_sink{nullptr};

void deliver(AppMessage m) {
    MessageSink* sink = current_sink.load();
    if (!sink) {
        write_debug_log("Message dropped, no receiver: WM_APP+" + std::to_string(m.number - WM_APP));
        return;
    }
    sink->post(std::move(m));
}
}  // namespace

void set_message_sink(MessageSink* sink) { current_sink.store(sink); }

void post_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam) {
    deliver(AppMessage{number, wparam, lparam, {}, false});
}

void post_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam, std::string text) {
    deliver(AppMessage{number, wparam, lparam, std::move(text), true});
}

}  // namespace vorna
