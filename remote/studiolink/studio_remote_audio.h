// Port: the request for the studio's remote audio over the studio link (provided by the studio
// link): CMD_REMOTE_AUDIO on a free connection slot, and the port the studio answers with
// CMD_REMOTE_AUDIO_PORT, from which the caller then reads the audio on a plain connection of its own.
//
// Threading contract: user-interface thread; the answer runs there too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorna {

struct RemoteAudioAnswer {
    enum class Outcome {
        port,         // the studio named its remote-audio port in time
        no_slot,      // every connection slot was in use: nothing was sent
        send_failed,  // the request could not be sent (failure holds the send's error text)
        no_port,      // no port came within the time limit
    };
    Outcome outcome = Outcome::no_port;
    int slot = -1;                // the slot of the request (-1 when none was taken)
    std::string host;             // the studio's host and port, as the slot has them
    std::int32_t port = 0;        // the studio link's port
    std::int32_t audio_port = 0;  // the remote-audio port (outcome port)
    std::string failure;          // the send's error text (outcome send_failed)
};

class StudioRemoteAudio {
public:
    virtual ~StudioRemoteAudio() = default;
    // Sends CMD_REMOTE_AUDIO (0xF8 0x0F 0x00) to host:port on a free connection slot, whose peer
    // password becomes the stored form of password, and waits up to wait_ms for the port. answer runs
    // exactly once, on the user-interface thread: at once when no slot is free, else when the send
    // failed, the port came or the time ran out (not at all when the link is gone before).
    virtual void request_remote_audio(const std::string& host, std::int32_t port, const std::string& password,
                                      int wait_ms, std::function<void(const RemoteAudioAnswer&)> answer) = 0;
};

}  // namespace vorna
