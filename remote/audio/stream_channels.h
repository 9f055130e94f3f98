// Port: the audio engine's stream channels as the stream-title reader sees them: what the kit knows
// of a channel, a title shown when the audio now arriving is heard, and the pre-listen channel
// (provided by the audio engine's core).
//
// Threading contract: user-interface thread; the scheduled title's sync runs on the kit's thread and
// only posts WM_APP_STREAM_TITLE.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/audio_kit.h"
#include "remote/songs/stream_tags.h"

namespace vorna {

class StreamChannels {
public:
    virtual ~StreamChannels() = default;
    // The channel's tags, ICY title and headers, type and bitrate (kit_stream_metadata).
    virtual StreamMetadata stream_metadata(std::uint32_t channel) = 0;
    // A one-time sync that posts the title once `delay` seconds of the audio decoded now are heard;
    // false when the kit refused it.
    virtual bool schedule_stream_title(std::uint32_t channel, double delay, const std::string& title) = 0;
    // The channel the pre-listen window plays (0 when none).
    virtual std::uint32_t prelisten_stream_channel() const = 0;
};

// What the audio kit knows of a stream channel, as read_stream_tags takes it: the kit's tags (UTF-8;
// invalid UTF-8, as many stream servers send, read as the code page), its ICY title as a
// "StreamTitle='...';" text, its icy-* response headers as "http tag" lines ("icy-name:Radio One"),
// the channel type and the file's bitrate. The kit keeps no pictures of a stream and does not tell
// how many bytes its download buffer holds: those stay empty and 0. loaded is false for a handle
// that is not a channel.
StreamMetadata kit_stream_metadata(audio::AudioKit& kit, audio::Handle channel);

}  // namespace vorna
