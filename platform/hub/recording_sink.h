// A message receiver for tests of other modules: records what was posted or sent, and lets a test wait.
//
// Threading contract: every member may be called on any thread; the record is guarded by one mutex.
// A sent message is recorded and, when a responder is set, the responder runs on the sender's thread
// before send() returns true (it stands in for the hub's handling of that message).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/hub/message_hub.h"

namespace vorna {

struct RecordedMessage : AppMessage {
    bool sent = false;  // true for send_message(), false for post_message()
};

class RecordingSink final : public MessageReceiver {
public:
    RecordingSink() = default;
    ~RecordingSink() override;  // uninstalls itself when installed
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    // install_message_receiver(this); the destructor removes it again.
    void install();

    void post(AppMessage message) override;
    bool send(AppMessage message) override;

    // Runs for every sent message (on the sender's thread), e.g. to answer a chooser.
    void set_responder(std::function<void(const RecordedMessage&)> responder);

    std::vector<RecordedMessage> messages() const;  // everything recorded, in order
    std::vector<RecordedMessage> take();            // the same, and forgets it
    void clear();
    std::size_t size() const;

    // Waits until a message with that number arrives that no earlier wait_for() returned, and returns
    // it; std::nullopt after the timeout.
    std::optional<RecordedMessage> wait_for(std::uint32_t number,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until at least count messages are recorded; false after the timeout.
    bool wait_for_count(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    void record(RecordedMessage m);

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<RecordedMessage> messages_;
    std::map<std::uint32_t, std::size_t> next_index_;  // wait_for: where to look next, per number
    std::function<void(const RecordedMessage&)> responder_;
    bool installed_ = false;
};

}  // namespace vorna
