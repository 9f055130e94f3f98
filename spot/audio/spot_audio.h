// The spot program's audio: the main program's audio engine (RemoteAudioEngine) on the spot program's
// slices and its card profile. The spot program keeps no song archive: the engine reads an empty one
// (no element of the spot program refers to an archive song's flags).
//
//     vorna::SpotAudio audio(state.audio, state.config, state.link, {});
//     audio.start(state.program.user_agent);  // the start-up's steps 14-17
//     audio.stop();                            // the end's steps 5-7
//
// Threading contract: made, started, stopped and destroyed on the user-interface thread, as the
// engine's (remote/audio/audio_engine.h).
#pragma once

#include <memory>
#include <string>

#include "remote/audio/remote_audio_engine.h"
#include "remote/songs/song_tables.h"

namespace vorna {

class SpotAudio {
public:
    SpotAudio(AudioTables& audio, SettingsState& config, const LinkTables& link, AudioEngineOptions options,
              AudioServices services = {});
    ~SpotAudio();
    SpotAudio(const SpotAudio&) = delete;
    SpotAudio& operator=(const SpotAudio&) = delete;

    RemoteAudio& engine() { return engine_->core(); }
    audio::AudioKit& kit() { return engine_->kit(); }

    void start(const std::string& user_agent);
    void stop();
    bool started() const { return started_; }

    // The overlays over the pre-listen (midstream tags of kinds 2-5 and 12) fade and play at the
    // studio's default fade time and default volume: the spot program's own settings have none, and
    // without them an overlay would cut off at once and play silent.
    float overlay_fade_seconds() const;
    float overlay_volume() const;
    // start_midstream_overlay: the element at playback mode 5 and the overlay volume, opened (kept,
    // with its bitrate) and started as a voice intro on the pre-listen card. Its stream, 0 on failure.
    audio::Handle start_midstream_overlay(playout_element& element);
    // The overlay playing now fades out over the overlay fade time and leaves its mixer.
    void fade_out_overlay(audio::Handle overlay);

private:
    const SettingsState& config_;
    SongTables no_songs_;
    std::unique_ptr<RemoteAudioEngine> engine_;
    bool started_ = false;
};

}  // namespace vorna
