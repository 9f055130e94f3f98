// The audio engine's stream channels for the stream-title reader.
#include "remote/audio/stream_channels.h"

#include <climits>
#include <cstdint>

#include "platform/text/code_page.h"
#include "remote/audio/audio_engine.h"

namespace vorna {

namespace {

// A kit text as UTF-16: UTF-8 when it is valid UTF-8, else the code page's bytes.
std::u16string kit_text(const std::string& value) {
    // Invalid UTF-8 does not come back as the same bytes after a trip to UTF-16 and back, so any
    // difference from the input marks the text as code page bytes. Pure ASCII passes the first
    // way.
    std::u16string wide = utf8_to_utf16(value);
    if (utf16_to_utf8(wide) != value) wide = ansi_to_utf16(value);
    return wide;
}

}  // namespace

StreamMetadata kit_stream_metadata(audio::AudioKit& kit, audio::Handle channel) {
    StreamMetadata m;
    audio::ChannelInfo info;
    if (!kit.channel_get_info(channel, info)) return m;
    m.channel_type = static_cast<std::int32_t>(info.ctype);
    // The bitrate is copied only when the kit gives one; a channel without it keeps the default
    // and is still read on.
    float kbps = 0;
    if (kit.channel_get_attribute(channel, audio::Attribute::bitrate, kbps)) m.bitrate_kbps = kbps;
    const auto tags = kit.channel_get_tags(channel);
    // An empty tag list can mean a channel without tags or a handle that is gone; only the error
    // code tells them apart. It must be read right after the tags call, before another kit call
    // replaces it.
    if (audio::AudioKit::last_error() == audio::err_handle) return m;
    m.loaded = true;
    // SIZE_MAX stands for no title yet. An index is kept instead of a pointer because push_back
    // may move the items.
    std::size_t stream_title = SIZE_MAX;
    for (const auto& [key, value] : tags) {
        const std::string lower = ansi_lower_case(key);
        if (lower == "icy") continue;  // the raw packet; its title comes as StreamTitle
        if (lower == "streamtitle") {
            // One title however many places of the stream repeat it.
            TagItem item{"streamtitle", kit_text("StreamTitle='" + value + "';")};
            if (stream_title == SIZE_MAX) {
                stream_title = m.tags.size();
                m.tags.push_back(std::move(item));
            } else {
                // The newest title wins but keeps the place of the first, so the order of the tags
                // does not change.
                m.tags[stream_title] = std::move(item);
            }
        } else if (lower.rfind("icy-", 0) == 0) {
            m.tags.push_back({"http tag", kit_text(lower + ":" + value)});
        } else {
            m.tags.push_back({key, kit_text(value)});
        }
    }
    return m;
}

StreamMetadata RemoteAudio::stream_metadata(std::uint32_t channel) {
    return kit_stream_metadata(kit_, channel);
}

bool RemoteAudio::schedule_stream_title(std::uint32_t channel, double delay, const std::string& title) {
    // The delay counts from the decoding position, which runs ahead of what is heard. The lambda
    // below holds its own copy of the title, as it runs after this call has returned.
    const std::int64_t at = decode_position_plus(channel, static_cast<float>(delay));
    return kit_.channel_set_sync(
               channel, audio::sync_position | audio::sync_onetime, at,
               [title](audio::SyncHandle sync, audio::Handle c, std::uint32_t data, std::uintptr_t) {
                   stream_title_sync(sync, c, data, title);
               },
               0) != 0;
}

std::uint32_t RemoteAudio::prelisten_stream_channel() const { return play_.prelisten_channel.load(); }

}  // namespace vorna
