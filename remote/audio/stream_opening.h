// Port: opening a stream element's sound as a decoding stream of the audio kit, an internet stream or
// the studio's own live audio (provided by the audio engine's network streams). The stream-URL player
// then plays it (start_pull_stream) and places its end sync.
//
// Threading contract: user-interface thread; the answer runs there too, later (the connection is
// made on a worker), exactly once, and not at all once the engine is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorna {

class StreamOpening {
public:
    virtual ~StreamOpening() = default;
    // The decoding stream, or 0 after the failure was shown to the operator.
    using Opened = std::function<void(std::uint32_t stream)>;
    // open_url_stream_thread: an internet stream (http, https, HLS playlists); what it tells when
    // it opens, and its later titles, new Ogg streams and new segments, are relayed as
    // WM_APP_STREAM_META with the URL entry's index.
    virtual void open_url_stream(const std::string& url, std::int32_t url_index, Opened done) = 0;
    // open_remote_audio: the studio's live audio of a "vornas://host:port" address, asked for on the
    // studio link with the studio's password; the URL entry's empty name becomes "host:port".
    virtual void open_remote_audio(const std::string& url, const std::string& password,
                                   std::int32_t url_index, Opened done) = 0;
};

}  // namespace vorna
