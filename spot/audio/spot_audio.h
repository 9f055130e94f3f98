// The spot program's audio: the main program's audio engine (RemoteAudioEngine) on the spot program's
// slices and its card profile, and the main program's video player (ElementVideo on libmpv), whose
// sound comes back into the engine's kit. The spot program keeps no song archive: the engine reads an empty
// one (no element of the spot program refers to an archive song's flags).
//
//     vorna::SpotAudio audio(vorna::SpotAudioTables::of(state), {});
//     audio.start(state.program.user_agent);  // the start-up's steps 14-17
//     audio.stop();                            // the end's steps 5-7
//
// Threading contract: made, started, stopped and destroyed on the user-interface thread, as the
// engine's (remote/audio/audio_engine.h) and the player's (remote/media/element_video.h). The
// players' wake-ups arrive as WM_APP_VIDEO_WAKEUP (video stream), for video().mpvcodaeventi.
#pragma once

#include <memory>
#include <string>

#include "platform/video/mpv_players.h"
#include "remote/audio/network_streams.h"
#include "remote/audio/remote_audio_engine.h"
#include "remote/media/element_video.h"
#include "remote/media/media_tables.h"
#include "remote/songs/song_tables.h"
#include "remote/songs/stream_tags.h"

namespace vorna {

// The slices the spot program's audio works on.
struct SpotAudioTables {
    AudioTables& audio;
    SettingsState& config;
    const LinkTables& link;
    MediaTables& media;

    template <class State>
    static SpotAudioTables of(State& state) {
        return {state.audio, state.config, state.link, state.media};
    }
};

class SpotAudio {
public:
    // Empty members of `video` take the engine's (the pull stream, the stream description) and the
    // settings' (software decoding).
    SpotAudio(SpotAudioTables tables, AudioEngineOptions options, AudioServices services = {},
              ElementVideoServices video = {});
    ~SpotAudio();
    SpotAudio(const SpotAudio&) = delete;
    SpotAudio& operator=(const SpotAudio&) = delete;

    RemoteAudio& engine() { return engine_->core(); }
    audio::AudioKit& kit() { return engine_->kit(); }
    // The video player; nullptr after stop.
    ElementVideo* video() { return video_.get(); }
    // The internet streams and the studio's remote audio (on the URL table); nullptr after stop.
    NetworkStreams* streams() { return streams_.get(); }
    // WM_APP_STREAM_META (stream, URL entry index): the stream's tags into its URL entry, and its title
    // timed to the audio that carries it (shown when it plays: the last title shown is kept).
    StreamTagResult read_stream_tags(audio::Handle stream, std::int32_t url_index);
    // WM_APP_STREAM_TITLE (stream, title): the title whose audio plays now.
    void show_stream_title(audio::Handle stream, const std::string& title);
    const std::string& shown_stream_title() const { return shown_title_; }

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
    std::unique_ptr<video::MpvPlayers> players_;
    std::unique_ptr<ElementVideo> video_;
    MediaTables& media_;
    std::unique_ptr<NetworkStreams> streams_;
    std::string shown_title_;
    bool started_ = false;
};

}  // namespace vorna
