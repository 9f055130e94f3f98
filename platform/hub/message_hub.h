// The message hub: WM_APP messages from any thread, delivered in order on the user-interface thread.
//
// Threading contract
// - post() and send() may be called on any thread. post() never blocks on the user-interface thread:
//   it appends to the hub's queue under a short lock and wakes the hub with one posted Qt event.
// - The handler (the program's Win_1_MessageProc) runs only on the thread that created the hub, the
//   user-interface thread, one message at a time in the order the messages entered the queue. A handler
//   that processes window events while it waits (a nested event loop) lets the following messages run
//   inside that wait, as the window procedure of the platform did; each message still starts in order.
// - A sent message from another thread waits in the same queue as the posted ones (the hub treats both
//   alike) and the sender blocks until the handler has returned. A send from the user-interface thread
//   itself runs the handler at once instead of queueing, so it can never deadlock.
// - Texts travel as owned std::string inside the message: the hub frees nothing by hand, so no text is
//   freed twice or leaked, also when a handler fails half way.
// - A message delivered while no handler is set, or after the hub's receiver object is gone, is logged
//   "Message dropped, no receiver: WM_APP+n" and dropped. An exception in the handler is logged as
//   "Error on  Win_1_MessageProc: <error text> - <number> - <wParam> - <lParam>" and delivery goes on.
// - The hub must be destroyed on the user-interface thread; it uninstalls itself, logs and drops what is
//   still queued and releases every waiting sender (their send() returns false). The installed-sink
//   pointer of platform/core is a plain pointer, so the program destroys the hub only after its worker
//   threads have ended (the end procedure waits for them first).
#pragma once

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/messages.h"

namespace vorna {

// A sink that also takes "sent" messages, for which the sender waits until they were handled.
class MessageReceiver : public MessageSink {
public:
    // Any thread. Returns true when the handler ran for the message, false when it was dropped.
    virtual bool send(AppMessage message) = 0;
};

// Makes r the target of post_message() (platform/core/messages.h) and of send_message() below;
// nullptr removes it. Start-up and tests call this; r must outlive its installation.
void install_message_receiver(MessageReceiver* r);
// Removes r only when it is the one installed (a receiver's destructor calls this).
void uninstall_message_receiver(MessageReceiver* r);

// Any thread: hands the message to the installed receiver and waits until it was handled. Returns
// false (after logging "Message dropped, no receiver: WM_APP+n") when no receiver is installed.
bool send_message(std::uint32_t number, std::intptr_t wparam = 0, std::intptr_t lparam = 0);
bool send_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam, std::string text);

// Messages with two texts (title and message of WM_APP+77, +78, +104) carry both in the one text of
// the message, separated by a zero byte; neither text may hold a zero byte itself.
std::string text_pair(std::string_view first, std::string_view second);
// The two texts of such a message; a text without the separator is all first text.
std::pair<std::string, std::string> split_text_pair(const std::string& text);

// The program's message procedure: number (WM_APP + n), wParam, lParam and the text ("" when none).
using MessageHandler = std::function<void(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam,
                                          const std::string& text)>;

class MessageHub final : public QObject, public MessageReceiver {
public:
    // Create on the user-interface thread (the QApplication's thread).
    explicit MessageHub(QObject* parent = nullptr);
    ~MessageHub() override;
    MessageHub(const MessageHub&) = delete;
    MessageHub& operator=(const MessageHub&) = delete;

    // User-interface thread. The handler gets the messages from now on; name is the procedure named in
    // the error line. With a receiver object (the main window), the handler counts as gone once that
    // object is destroyed, and later messages are logged and dropped.
    void set_handler(MessageHandler handler, std::string name = "Win_1_MessageProc");
    void set_handler(QObject* receiver, MessageHandler handler, std::string name = "Win_1_MessageProc");
    void clear_handler();

    // install_message_receiver(this).
    void install();

    // Any thread.
    void post(AppMessage message) override;
    bool send(AppMessage message) override;

    // Any thread: messages waiting for delivery.
    std::size_t pending() const;
    // User-interface thread: delivers every message waiting now (also those that arrive meanwhile).
    void deliver_pending();

protected:
    bool event(QEvent* e) override;

private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable done_cv;
        bool done = false;
        bool handled = false;
    };
    struct Entry {
        AppMessage message;
        std::shared_ptr<Waiter> waiter;  // set for a message sent from another thread
    };

    void enqueue(Entry entry);
    bool deliver(const AppMessage& message);
    bool take_front(Entry& out);
    static void finish(const std::shared_ptr<Waiter>& waiter, bool handled);

    mutable std::mutex mutex_;
    std::deque<Entry> queue_;
    bool wake_pending_ = false;
    bool closed_ = false;

    // Only touched on the user-interface thread.
    MessageHandler handler_;
    std::string handler_name_ = "Win_1_MessageProc";
    QPointer<QObject> receiver_;
    bool has_receiver_ = false;
};

}  // namespace vorna
