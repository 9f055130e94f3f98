// The neutral defaults of what the studio link asks of its program.
#include "remote/studiolink/link_host.h"

#include "platform/core/log.h"

namespace vorna {

void LinkHost::show_message(const std::string& title, const std::string& text, int kind) {
    if (kind == 0) write_debug_log(title + " - " + text);
}

std::string LinkHost::text(int /*n*/) const { return {}; }

void LinkHost::after(int /*ms*/, std::function<void()> then) {
    if (then) then();
}

void LinkHost::after_while(int ms, const std::shared_ptr<void>& token, std::function<void()> then) {
    after(ms, [alive = std::weak_ptr<void>(token), then = std::move(then)] {
        if (!alive.expired() && then) then();
    });
}

bool LinkHost::start_worker(const std::string& /*name*/, std::function<void(std::int32_t)> /*entry*/,
                            std::int32_t /*slot*/) {
    return false;
}

}  // namespace vorna
