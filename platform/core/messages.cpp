// Posting WM_APP messages to the installed sink.
#include "platform/core/messages.h"

#include <mutex>
#include <shared_mutex>

#include "platform/core/log.h"

namespace vorna {

namespace {
// Posting holds the lock shared, so a sink being removed waits until no post is inside it.
std::shared_mutex sink_mutex;
MessageSink* current_sink = nullptr;

void deliver(AppMessage m) {
    std::shared_lock lock(sink_mutex);
    MessageSink* sink = current_sink;
    if (!sink) {
        write_debug_log("Message dropped, no receiver: WM_APP+" + std::to_string(m.number - WM_APP));
        return;
    }
    sink->post(std::move(m));
}
}  // namespace

void set_message_sink(MessageSink* sink) {
    std::unique_lock lock(sink_mutex);
    current_sink = sink;
}

void post_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam) {
    deliver(AppMessage{number, wparam, lparam, {}, false});
}

void post_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam, std::string text) {
    deliver(AppMessage{number, wparam, lparam, std::move(text), true});
}

}  // namespace vorna

extern "C" void vorna_post_app_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam) {
    vorna::post_message(number, wparam, lparam);
}
