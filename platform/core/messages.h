// Window messages WM_APP+n that worker threads, sockets and audio callbacks post to the main window.
//
// Any thread may call post_message(). The installed sink (the message hub of the program's windows)
// delivers the messages in order on the user-interface thread; tests install a recording sink. The
// text travels as an owned copy, so nothing is freed twice or leaked. With no sink installed, a
// message is dropped and logged.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

inline constexpr std::uint32_t WM_APP = 0x8000;
// Posted by the sockets kit (platform/net) for every socket registered with enable_events.
inline constexpr std::uint32_t WM_APP_SOCKET_EVENT = WM_APP + 119;

struct AppMessage {
    std::uint32_t number = 0;  // WM_APP + n
    std::intptr_t wparam = 0;
    std::intptr_t lparam = 0;
    std::string text;  // empty when the message carries no text
    bool has_text = false;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Called on any thread; must not block on the user-interface thread.
    virtual void post(AppMessage message) = 0;
};

// Installs the sink (nullptr removes it). Removing waits until no post is inside the old sink, so a
// sink may be destroyed right after it was removed, even while workers still post.
void set_message_sink(MessageSink* sink);

void post_message(std::uint32_t number, std::intptr_t wparam = 0, std::intptr_t lparam = 0);
void post_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam, std::string text);

}  // namespace vorna

// post_message under a C name, for the shared libraries a program loads (the web-view host posts
// WM_HOST_CREATED through it). A program that loads them exports it from its executable (linker
// option --export-dynamic-symbol=vorna_post_app_message); any thread.
extern "C" __attribute__((visibility("default"))) void vorna_post_app_message(std::uint32_t number,
                                                                              std::intptr_t wparam,
                                                                              std::intptr_t lparam);
