// The message hub: queue, wake event and delivery on the user-interface thread.
#include "platform/hub/message_hub.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>

#include "platform/core/errors.h"
#include "platform/core/log.h"

namespace vorna {

namespace {

// The receiver that send_message() addresses; post_message() goes through the core's sink, which
// install_message_receiver() sets to the same object.
std::atomic<MessageReceiver*> installed_receiver{nullptr};

// Qt hands out an event number that no other registration in the process gets, so event() can tell
// the hub's wake from everything else posted to the object.
const QEvent::Type wake_event_type = static_cast<QEvent::Type>(QEvent::registerEventType());

// A number equal to WM_APP gives "WM_APP+0" and WM_APP + 77 gives "WM_APP+77"; anything lower is
// printed whole, so the subtraction cannot wrap.
std::string message_name(std::uint32_t number) {
    if (number >= WM_APP) return "WM_APP+" + std::to_string(number - WM_APP);
    return "message " + std::to_string(number);
}

void log_dropped(std::uint32_t number) {
    write_debug_log("Message dropped, no receiver: " + message_name(number));
}

}  // namespace

void install_message_receiver(MessageReceiver* r) {
    installed_receiver.store(r);
    set_message_sink(r);
}

void uninstall_message_receiver(MessageReceiver* r) {
    MessageReceiver* expected = r;
    // The exchange succeeds only while r is still installed. If another receiver has replaced it,
    // both that receiver and the core's sink stay as they are.
    if (installed_receiver.compare_exchange_strong(expected, nullptr)) set_message_sink(nullptr);
}

bool send_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam) {
    MessageReceiver* r = installed_receiver.load();
    if (!r) {
        log_dropped(number);
        return false;
    }
    return r->send(AppMessage{number, wparam, lparam, {}, false});
}

bool send_message(std::uint32_t number, std::intptr_t wparam, std::intptr_t lparam, std::string text) {
    MessageReceiver* r = installed_receiver.load();
    if (!r) {
        log_dropped(number);
        return false;
    }
    // The last field is true here and false in the overload without a text, so a text that was
    // passed but is empty stays distinct from none.
    return r->send(AppMessage{number, wparam, lparam, std::move(text), true});
}

std::string text_pair(std::string_view first, std::string_view second) {
    std::string out;
    out.reserve(first.size() + second.size() + 1);
    out.append(first);
    out.push_back('\0');
    out.append(second);
    return out;
}

std::pair<std::string, std::string> split_text_pair(const std::string& text) {
    const std::size_t zero = text.find('\0');
    // The split is at the first zero byte: "a", zero, "b" gives {"a", "b"}, and "abc" without a
    // zero gives {"abc", ""}.
    if (zero == std::string::npos) return {text, {}};
    return {text.substr(0, zero), text.substr(zero + 1)};
}

MessageHub::MessageHub(QObject* parent) : QObject(parent) {}

MessageHub::~MessageHub() {
    uninstall_message_receiver(this);
    std::deque<Entry> left;
    {
        std::lock_guard lock(mutex_);
        // Closing and emptying the queue happen under one lock, so an entry is either in left or
        // refused by enqueue(); none can be stranded with its sender waiting.
        closed_ = true;
        left.swap(queue_);
    }
    for (Entry& e : left) {
        log_dropped(e.message.number);
        finish(e.waiter, false);
    }
}

void MessageHub::set_handler(MessageHandler handler, std::string name) {
    handler_ = std::move(handler);
    handler_name_ = std::move(name);
    receiver_ = nullptr;
    has_receiver_ = false;
}

void MessageHub::set_handler(QObject* receiver, MessageHandler handler, std::string name) {
    set_handler(std::move(handler), std::move(name));
    receiver_ = receiver;
    // Kept apart from receiver_ because a QPointer is null both when no receiver was given and
    // when it has been destroyed; only the second case must stop delivery.
    has_receiver_ = receiver != nullptr;
}

void MessageHub::clear_handler() { set_handler(MessageHandler{}); }

void MessageHub::install() { install_message_receiver(this); }

void MessageHub::post(AppMessage message) { enqueue(Entry{std::move(message), nullptr}); }

bool MessageHub::send(AppMessage message) {
    // Queueing here would block the very thread that has to deliver the message. The direct call
    // therefore runs ahead of whatever is still queued.
    if (QThread::currentThread() == thread()) return deliver(message);
    auto waiter = std::make_shared<Waiter>();
    enqueue(Entry{std::move(message), waiter});
    std::unique_lock lock(waiter->mutex);
    // The predicate covers a finish() that ran before this wait began, as well as spurious
    // wake-ups.
    waiter->done_cv.wait(lock, [&] { return waiter->done; });
    return waiter->handled;
}

void MessageHub::enqueue(Entry entry) {
    bool wake = false;
    bool dropped = false;
    const std::uint32_t number = entry.message.number;
    std::shared_ptr<Waiter> waiter = entry.waiter;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            dropped = true;
        } else {
            queue_.push_back(std::move(entry));
            // One wake serves a whole burst: three messages queued before event() runs post a
            // single Qt event, because only the first finds wake_pending_ false.
            if (!wake_pending_) wake = wake_pending_ = true;
        }
    }
    if (dropped) {
        log_dropped(number);
        finish(waiter, false);
        return;
    }
    if (wake) QCoreApplication::postEvent(this, new QEvent(wake_event_type));
}

std::size_t MessageHub::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool MessageHub::take_front(Entry& out) {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void MessageHub::finish(const std::shared_ptr<Waiter>& waiter, bool handled) {
    if (!waiter) return;
    {
        std::lock_guard lock(waiter->mutex);
        // Set under the waiter's mutex, so the change cannot fall between the sender's check of
        // done and its going to sleep, which would lose the notification.
        waiter->done = true;
        waiter->handled = handled;
    }
    waiter->done_cv.notify_all();
}

bool MessageHub::deliver(const AppMessage& m) {
    if (!handler_ || (has_receiver_ && receiver_.isNull())) {
        log_dropped(m.number);
        return false;
    }
    // A copy, so that a handler that replaces or clears the handler keeps running safely.
    const MessageHandler handler = handler_;
    try {
        handler(m.number, m.wparam, m.lparam, m.text);
    } catch (...) {
        // Building or writing the report can throw as well; that is swallowed too, so nothing
        // escapes into Qt's event dispatch and the sender is still released.
        try {
            const ErrorInfo info = error_info_of(std::current_exception());
            write_debug_log("Error on  " + handler_name_ + ": " +
                            error_report_text(info, std::string_view{}) + " - " + std::to_string(m.number) +
                            " - " + std::to_string(m.wparam) + " - " + std::to_string(m.lparam));
        } catch (...) {
        }
    }
    // True means that the handler was run, even when it threw; only a dropped message gives false.
    return true;
}

void MessageHub::deliver_pending() {
    Entry e;
    // No budget here, unlike event(): a handler that keeps posting keeps this loop going. A wake
    // event still on its way then finds an empty queue and does nothing.
    while (take_front(e)) {
        const bool handled = deliver(e.message);
        finish(e.waiter, handled);
        e = Entry{};
    }
}

bool MessageHub::event(QEvent* ev) {
    if (ev->type() != wake_event_type) return QObject::event(ev);
    // Deliver what is queued now; messages that arrive meanwhile get their own wake, so window events
    // (painting, input, timers) still run between bursts of worker messages.
    std::size_t budget;
    {
        std::lock_guard lock(mutex_);
        // Cleared before delivery, so a message queued while a handler runs a nested event loop
        // posts a fresh wake that this inner loop can process.
        wake_pending_ = false;
        budget = queue_.size();
    }
    Entry e;
    // With three messages queued the budget is 3, and a fourth posted by a handler is left to its
    // own wake. take_front() can fail earlier, when a nested loop has already drained the queue.
    while (budget-- > 0 && take_front(e)) {
        const bool handled = deliver(e.message);
        finish(e.waiter, handled);
        e = Entry{};
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        // Entries left over with no wake on its way would otherwise sit until some later enqueue()
        // posted one.
        if (!queue_.empty() && !wake_pending_) wake = wake_pending_ = true;
    }
    if (wake) QCoreApplication::postEvent(this, new QEvent(wake_event_type));
    return true;
}

}  // namespace vorna
