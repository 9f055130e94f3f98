// CMD_REMOTE_AUDIO on a free slot and the wait for the studio's CMD_REMOTE_AUDIO_PORT.
#include "remote/studiolink/remote_audio_requests.h"

#include <string_view>
#include <utility>

#include "platform/core/errors.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

// Each request takes a free slot, is kept in pending_ under its own id and ends through finish, by
// whichever comes first: a failed send, the port, or a timer. finish removes the entry, so later
// events for that id find nothing. Without a free slot the answer runs before this method returns.
void RemoteAudioRequests::request_remote_audio(const std::string& host, std::int32_t port,
                                               const std::string& password, int wait_ms,
                                               std::function<void(const RemoteAudioAnswer&)> answer) {
    RemoteAudioAnswer a;
    a.host = host;
    a.port = port;
    a.slot = slots_.take_connection_slot();
    if (a.slot < 0) {
        a.outcome = RemoteAudioAnswer::Outcome::no_slot;
        if (answer) answer(a);
        return;
    }
    connection_slot& s = slots_.slot(a.slot);
    write_field(s.host, host);
    s.port = port;
    write_field(s.slot_password, encipher_text(password, slots_.options().password_key));
    // Cleared so that a port left from the slot's earlier use is not taken for this answer.
    s.remote_audio_port = 0;
    const std::uint64_t id = next_id_++;
    pending_[id] = Pending{a.slot, false, a, std::move(answer)};

    // A connect that never reports (the slot closed meanwhile) must not leave the request waiting.
    const int limit = std::max(0, wait_ms) + slots_.options().connect_timeout_ms;
    // With a wait of 5000 ms and a connect timeout of 10000 ms this fires after 15000 ms. It is
    // not cancelled; finish ignores an id that is gone.
    slots_.host().after_while(limit, alive_, [this, id] { finish(id, RemoteAudioAnswer::Outcome::no_port); });

    slots_.set_payload(a.slot,
                       std::string{static_cast<char>(CMD_COMMAND), static_cast<char>(CMD_REMOTE_AUDIO)});
    slots_.tcp_client(a.slot, [this, id, wait_ms, alive = std::weak_ptr<int>(alive_)](int result) {
        if (alive.expired()) return;
        auto it = pending_.find(id);
        if (it == pending_.end()) return;
        if (result < 0) {
            it->second.answer.failure = slots_.payload_text(it->second.slot);
            finish(id, RemoteAudioAnswer::Outcome::send_failed);
            return;
        }
        // Until this is set port_arrived passes the request over, hence the look at the slot just
        // below.
        it->second.sent = true;
        // The port may have come with the connect's first reads already.
        if (slots_.slot(it->second.slot).remote_audio_port > 0) {
            port_arrived(it->second.slot);
            return;
        }
        // The wait for the port counts from the moment the request went out, not from the start of
        // the connect.
        slots_.host().after_while(wait_ms, alive_,
                                  [this, id] { finish(id, RemoteAudioAnswer::Outcome::no_port); });
    });
}

void RemoteAudioRequests::port_arrived(int slot) {
    for (auto& [id, p] : pending_) {
        if (p.slot != slot || !p.sent) continue;
        const std::int32_t audio_port = slots_.slot(slot).remote_audio_port;
        if (audio_port <= 0) return;
        p.answer.audio_port = audio_port;
        finish(id, RemoteAudioAnswer::Outcome::port);
        // Leaving at once is required: finish has erased the entry that the loop stands on.
        return;
    }
}

void RemoteAudioRequests::finish(std::uint64_t id, RemoteAudioAnswer::Outcome outcome) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    Pending p = std::move(it->second);
    // The entry goes before the answer runs, so the answer may start another request and change
    // the map.
    pending_.erase(it);
    p.answer.outcome = outcome;
    if (p.then) guarded("open_remote_audio", [&] { p.then(p.answer); });
}

}  // namespace vorna
