// The link's paced sends: one line of sends, each followed by its pause.
#include "remote/studiolink/paced_sends.h"

#include "platform/core/errors.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

PacedSends::PacedSends(LinkHost& host) : host_(host) {}

void PacedSends::run(std::function<int()> send) {
    waiting_.push_back(std::move(send));
    drain();
}

void PacedSends::drain() {
    if (draining_) return;  // a send that queues another: the loop below takes it in its turn
    draining_ = true;
    while (!pausing_ && !waiting_.empty()) {
        std::function<int()> send = std::move(waiting_.front());
        waiting_.pop_front();
        int pause_ms = 0;
        guarded("paced send", [&] { pause_ms = send(); });
        if (pause_ms <= 0) continue;
        pausing_ = true;
        host_.after_while(pause_ms, alive_, [this] {
            pausing_ = false;
            drain();
        });
    }
    draining_ = false;
}

}  // namespace vorna
