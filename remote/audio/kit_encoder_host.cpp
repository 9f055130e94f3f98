// Encoders of creaencoder as sinks of the audio kit's channels.
#include "remote/audio/kit_encoder_host.h"

namespace vorna {

KitEncoderHost::~KitEncoderHost() {
    std::map<std::int32_t, std::shared_ptr<Encoder>> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(encoders_);
    }
    for (auto& [handle, encoder] : left) kit_.sink_detach(static_cast<audio::SinkHandle>(handle));
}

std::optional<PcmFormat> KitEncoderHost::channel_format(std::int32_t channel) {
    audio::ChannelInfo info;
    if (!kit_.channel_get_info(static_cast<audio::Handle>(channel), info)) return std::nullopt;
    return PcmFormat{info.freq, info.chans};
}

void KitEncoderHost::forget_finished() {
    for (auto it = encoders_.begin(); it != encoders_.end();) {
        const auto sink = static_cast<audio::SinkHandle>(it->first);
        // A sink whose channel is gone (an auto-free channel closed it) is no longer the kit's.
        if (kit_.sink_get_channel(sink) == 0 || kit_.channel_get_device(kit_.sink_get_channel(sink)) < 0) {
            it = encoders_.erase(it);
        } else {
            ++it;
        }
    }
}

std::int32_t KitEncoderHost::attach_encoder(std::int32_t channel, std::shared_ptr<Encoder> encoder,
                                            std::uint32_t flags) {
    if (!encoder) return 0;
    std::uint32_t sink_flags = 0;
    if (flags & encoder_flag::pause) sink_flags |= audio::sink_start_paused;
    if (flags & encoder_flag::autofree) sink_flags |= audio::sink_autoclose;
    const audio::SinkHandle sink =
        kit_.sink_attach(static_cast<audio::Handle>(channel), encoder.get(), sink_flags);
    if (sink == 0) {
        last_error_ = audio::AudioKit::last_error();
        return 0;
    }
    // The kit holds the pause from now on; the encoder itself takes every block the kit hands it.
    encoder->set_paused(false);
    std::lock_guard lock(mutex_);
    forget_finished();
    encoders_[static_cast<std::int32_t>(sink)] = std::move(encoder);
    return static_cast<std::int32_t>(sink);
}

std::shared_ptr<Encoder> KitEncoderHost::encoder(std::int32_t handle) {
    std::lock_guard lock(mutex_);
    auto it = encoders_.find(handle);
    return it == encoders_.end() ? nullptr : it->second;
}

bool KitEncoderHost::stop(std::int32_t handle) {
    std::shared_ptr<Encoder> held;
    {
        std::lock_guard lock(mutex_);
        auto it = encoders_.find(handle);
        if (it == encoders_.end()) return false;
        held = it->second;
        encoders_.erase(it);
    }
    return kit_.sink_detach(static_cast<audio::SinkHandle>(handle));
}

}  // namespace vorna
