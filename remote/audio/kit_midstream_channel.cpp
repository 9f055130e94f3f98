// Midstream tags on a channel of the audio kit.
#include "remote/audio/kit_midstream_channel.h"

namespace vorna {

// Answers questions about one kit channel and sets syncs on it, always through the kit that the
// engine holds. The kit counts positions in bytes while the callers use seconds, so the conversion
// both ways happens here.
bool KitMidstreamChannel::info(std::string& source_file, std::int32_t& channel_type) {
    audio::ChannelInfo i;
    if (!engine_.kit().channel_get_info(channel_, i)) return false;
    source_file = i.filename;
    channel_type = static_cast<std::int32_t>(i.ctype);
    return true;
}

double KitMidstreamChannel::position_seconds() {
    audio::AudioKit& kit = engine_.kit();
    const std::int64_t bytes = kit.channel_get_position(channel_);
    if (bytes < 0) return 0;
    const double seconds = kit.channel_bytes_to_seconds(channel_, bytes);
    return seconds < 0 ? 0 : seconds;
}

// A negative time is set at 0; the result is 0 when the time cannot be converted.
std::uint32_t KitMidstreamChannel::set_position_sync(double seconds, std::int32_t entry) {
    audio::AudioKit& kit = engine_.kit();
    const std::int64_t at = kit.channel_seconds_to_bytes(channel_, seconds < 0 ? 0 : seconds);
    if (at < 0) return 0;
    // The step through 32 unsigned bits stops sign extension: entry -1 travels as 0xFFFFFFFF.
    return kit.channel_set_sync(channel_, audio::sync_position, at, engine_.overlay_cue_sync_proc(),
                                static_cast<std::uintptr_t>(static_cast<std::uint32_t>(entry)));
}

void KitMidstreamChannel::remove_sync(std::uint32_t sync) {
    engine_.kit().channel_remove_sync(channel_, sync);
}

}  // namespace vorna
