// The audio kit as the host of the encoders that creaencoder starts: a started encoder becomes a sink
// of its channel, paused through the kit (BASS_Encode_SetPaused answers sink_set_paused), closed with
// an auto-free channel when the channel is freed.
//
// Threading contract: user-interface thread (creaencoder's caller). The kit's producing thread feeds
// the encoders; the host keeps each one alive until it is detached or its channel is gone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/audio/audio_kit.h"
#include "remote/audio/encoder_start.h"

namespace vorna {

class KitEncoderHost final : public EncoderHost {
public:
    explicit KitEncoderHost(audio::AudioKit& kit) : kit_(kit) {}
    ~KitEncoderHost() override;

    std::optional<PcmFormat> channel_format(std::int32_t channel) override;
    std::int32_t attach_encoder(std::int32_t channel, std::shared_ptr<Encoder> encoder,
                                std::uint32_t flags) override;
    void set_last_error(int code) override { last_error_ = code; }
    int last_error() const { return last_error_; }

    // The encoder behind a handle, nullptr when there is none (any more).
    std::shared_ptr<Encoder> encoder(std::int32_t handle);
    // BASS_Encode_Stop: detaches the sink and closes the encoder; false when the handle is unknown or
    // the encoder could not finish its output (a file that failed is removed, the old one kept).
    bool stop(std::int32_t handle);

private:
    void forget_finished();

    audio::AudioKit& kit_;
    std::mutex mutex_;
    std::map<std::int32_t, std::shared_ptr<Encoder>> encoders_;
    int last_error_ = 0;
};

}  // namespace vorna
