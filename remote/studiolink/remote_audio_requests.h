// The requests for the studio's remote audio on the connection slots: a free slot takes the studio's
// address and the request, and the request waits for the port the studio answers on that slot.
//
// Threading contract: user-interface thread, like the slots; the answers run there (from the slot's
// write outcome, from the reader's CMD_REMOTE_AUDIO_PORT handler, or from the link host's timer).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "remote/studiolink/connection_slots.h"
#include "remote/studiolink/studio_remote_audio.h"

namespace vorna {

class RemoteAudioRequests final : public StudioRemoteAudio {
public:
    explicit RemoteAudioRequests(ConnectionSlots& link) : slots_(link) {}

    void request_remote_audio(const std::string& host, std::int32_t port, const std::string& password,
                              int wait_ms, std::function<void(const RemoteAudioAnswer&)> answer) override;
    // CMD_REMOTE_AUDIO_PORT was stored into the slot: the request waiting there has its port.
    void port_arrived(int slot);

private:
    struct Pending {
        int slot = -1;
        bool sent = false;
        RemoteAudioAnswer answer;
        std::function<void(const RemoteAudioAnswer&)> then;
    };
    void finish(std::uint64_t id, RemoteAudioAnswer::Outcome outcome);

    ConnectionSlots& slots_;
    std::map<std::uint64_t, Pending> pending_;
    std::uint64_t next_id_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorna
