// Sends on the studio link that keep their order and a pause behind each: the studio takes a record
// or a play in 55 ms, a tag or a delete request in 110 ms, and an offered file in 110 ms, so the next
// command waits that long. A send runs at once while no pause runs; otherwise it waits in line and
// goes when the pauses before it have passed. Nothing blocks: the pauses are the host's after().
//
// Threading contract: user-interface thread only (the sends write the slots' payloads).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace vorna {

class LinkHost;

class PacedSends {
public:
    explicit PacedSends(LinkHost& host);
    PacedSends(const PacedSends&) = delete;
    PacedSends& operator=(const PacedSends&) = delete;

    // Runs send now or in its turn; send returns the pause in ms to keep behind it (0: none). A send
    // that fails is logged "Error on paced send ..." and keeps no pause.
    void run(std::function<int()> send);
    // Forgets the sends still waiting (the control connection was closed: they have nowhere to go).
    void clear() { waiting_.clear(); }
    // No pause runs and nothing waits: a send would go at once.
    bool idle() const { return !pausing_ && waiting_.empty(); }
    std::size_t waiting() const { return waiting_.size(); }

private:
    void drain();

    LinkHost& host_;
    std::deque<std::function<int()>> waiting_;
    bool pausing_ = false;
    bool draining_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // the end of a pause finds this object
};

}  // namespace vorna
