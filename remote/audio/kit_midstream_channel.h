// A channel of the audio kit as leggitagtxt's MidstreamChannel: its source file and type, its
// position, and the position syncs of midstream tags, which relay WM_APP_OVERLAY_CUE (channel, entry)
// through overlay_cue_sync (the render speed goes back to real time on the render card).
//
// Threading contract: user-interface thread (the pre-listen window and the renderer call
// leggitagtxt there); the syncs fire on the kit's relay thread and only post.
#pragma once

#include <cstdint>
#include <string>

#include "remote/audio/audio_engine.h"
#include "remote/songs/midstream_tags.h"

namespace vorna {

class KitMidstreamChannel final : public MidstreamChannel {
public:
    KitMidstreamChannel(RemoteAudio& engine, audio::Handle channel) : engine_(engine), channel_(channel) {}

    bool info(std::string& source_file, std::int32_t& channel_type) override;
    double position_seconds() override;
    std::uint32_t set_position_sync(double seconds, std::int32_t entry) override;
    void remove_sync(std::uint32_t sync) override;

private:
    RemoteAudio& engine_;
    audio::Handle channel_;
};

}  // namespace vorna
