// The recording message receiver of the tests.
#include "platform/hub/recording_sink.h"

namespace vorna {

RecordingSink::~RecordingSink() {
    if (installed_) uninstall_message_receiver(this);
}

void RecordingSink::install() {
    install_message_receiver(this);
    installed_ = true;
}

void RecordingSink::record(RecordedMessage m) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(m));
    }
    // Waiters with different numbers and counts share this condition variable, so all are woken
    // and each checks its own condition.
    arrived_.notify_all();
}

void RecordingSink::post(AppMessage message) {
    RecordedMessage m;
    // Only the AppMessage part is assigned; sent keeps its default false.
    static_cast<AppMessage&>(m) = std::move(message);
    record(std::move(m));
}

bool RecordingSink::send(AppMessage message) {
    RecordedMessage m;
    static_cast<AppMessage&>(m) = std::move(message);
    m.sent = true;
    std::function<void(const RecordedMessage&)> responder;
    {
        std::lock_guard lock(mutex_);
        // Copied so that it runs without the lock and may itself call the sink, for example
        // messages() or set_responder().
        responder = responder_;
    }
    if (responder) responder(m);
    // Recorded after the responder returns, so a test woken by this message knows that the answer
    // has already been given.
    record(std::move(m));
    return true;
}

void RecordingSink::set_responder(std::function<void(const RecordedMessage&)> responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

std::vector<RecordedMessage> RecordingSink::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<RecordedMessage> RecordingSink::take() {
    std::lock_guard lock(mutex_);
    std::vector<RecordedMessage> out;
    out.swap(messages_);
    // The stored positions index messages_, which is now empty; kept, they would make wait_for()
    // skip the first new messages.
    next_index_.clear();
    return out;
}

void RecordingSink::clear() { take(); }

std::size_t RecordingSink::size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

std::optional<RecordedMessage> RecordingSink::wait_for(std::uint32_t number,
                                                       std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<RecordedMessage> found;
    auto look = [&] {
        // Looked up afresh on each check, because take() may clear the map while the wait has
        // released the lock.
        std::size_t& i = next_index_[number];
        for (; i < messages_.size(); ++i) {
            if (messages_[i].number == number) {
                // Stepping past the match keeps it from being returned twice: with 5, 7, 5
                // recorded, the first wait for 5 returns index 0 and the second index 2.
                found = messages_[i++];
                return true;
            }
        }
        return false;
    };
    arrived_.wait_for(lock, timeout, look);
    return found;
}

bool RecordingSink::wait_for_count(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Counts what is recorded at the moment, including messages that wait_for() has returned;
    // take() and clear() start the count from zero again.
    return arrived_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
}

}  // namespace vorna
