// The neutral defaults of what the studio link asks of its program.
#include "remote/studiolink/link_host.h"

#include <chrono>
#include <thread>

#include "platform/core/log.h"

namespace vorna {

void LinkHost::show_message(const std::string& title, const std::string& text, int kind) {
    if (kind == 0) write_debug_log(title + " - " + text);
}

std::string LinkHost::text(int /*n*/) const { return {}; }

void LinkHost::pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool LinkHost::start_worker(const std::string& /*name*/, std::function<void(std::int32_t)> /*entry*/,
                            std::int32_t /*slot*/) {
    return false;
}

}  // namespace vorna
