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
#include "remote/media/url_streams.h"
#include "remote/prelisten/midstream_overlays.h"
#include "remote/prelisten/prelisten_tables.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/song_tables.h"
#include "remote/songs/stream_tags.h"

namespace vorna {

// The slices the spot program's audio works on.
struct SpotAudioTables {
    AudioTables& audio;
    SettingsState& config;
    const LinkTables& link;
    MediaTables& media;
    PrelistenTables& prelisten;

    template <class State>
    static SpotAudioTables of(State& state) {
        return {state.audio, state.config, state.link, state.media, state.prelisten};
    }
};

class PodcastFeeds;
class UrlConnect;
class UrlTable;
class VideoSiteResolver;

// A companion picture or video lies beside the element's own file and shows at the video output
// card's video position; there is no static-video folder.
class SpotCompanionFiles final : public CompanionFiles {
public:
    explicit SpotCompanionFiles(const AudioTables& audio) : audio_(audio) {}
    std::string static_video_folder() const override { return {}; }
    std::string companion_folder(const playout_element& element) const override;
    int companion_video_position() const override;
    bool read_tag_trailer(const std::string& path, tag_trailer& tag) override;

private:
    const AudioTables& audio_;
};

class SpotAudio {
public:
    // `engine_ports`: the engine's (audio_engine.h; the spot program's start-up gives none, so the
    // engine's own forms serve). `video`: the player's options; the software decoding comes from the
    // settings. `placeholders`
    // expands the text variables of stream addresses (may be null: then an address keeps its
    // %variables% as they stand). `video_wakeups` takes the players' wake-ups (may be null: they are
    // posted as WM_APP_VIDEO_WAKEUP).
    SpotAudio(SpotAudioTables tables, AudioEngineOptions options, AudioEnginePorts engine_ports = {},
              ElementVideoSettings video = {}, PlaceholderTexts* placeholders = nullptr,
              MessageSink* video_wakeups = nullptr);
    ~SpotAudio();
    SpotAudio(const SpotAudio&) = delete;
    SpotAudio& operator=(const SpotAudio&) = delete;

    RemoteAudio& engine() { return engine_->core(); }
    // The encoders the kit runs (the manual recorder's takes).
    KitEncoderHost& encoder_host() { return engine_->encoder_host(); }
    audio::AudioKit& kit() { return engine_->kit(); }
    // The video player; nullptr after stop.
    ElementVideo* video() { return video_.get(); }
    // The internet streams and the studio's remote audio (on the URL table); nullptr after stop.
    NetworkStreams* streams() { return streams_.get(); }
    // UrlConnetti: a URL element (kind 9) opened as an internet stream, the studio's remote audio
    // (vornas://), a podcast's newest episode or a video, through the main program's URL opening
    // (remote/media/url_connect.h); `done` runs later with whether the element's stream is valid.
    // The element must stay where it is until then. Nothing opens after stop.
    void UrlConnetti(playout_element& element, UrlStreams::Done done = {});
    // The URL opening and the element videos as the pre-listen asks for them; nullptr after stop.
    UrlStreams* url_streams();
    // WM_APP_OVERLAY_CUE (stream, entry): a midstream tag of the pre-listen stream was reached; the
    // sound it carries plays over the pre-listen (the main program's run_midstream_tag, on card 11 at
    // the overlay fade time and volume). A tag of another stream does nothing.
    OverlayOutcome run_midstream_tag(audio::Handle stream, int entry);
    // MPVSincroVideo_Timer: the pre-listen element's video kept in step with its sound. Whether both
    // played (the pre-listen window's title is then shown again).
    bool MPVSincroVideo_Timer();
    // request_file (name, kind) of the studio link: an overlay file missing here is asked for.
    void set_request_file(std::function<void(const std::string& name, int kind)> request) {
        request_file_ = std::move(request);
    }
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
    void make_url_opening();

    const SettingsState& config_;
    PlaceholderTexts* placeholders_ = nullptr;
    SongTables no_songs_;
    std::unique_ptr<RemoteAudioEngine> engine_;
    std::unique_ptr<video::MpvPlayers> players_;
    SpotCompanionFiles companions_;
    std::unique_ptr<ElementVideo> video_;
    MediaTables& media_;
    PrelistenTables& prelisten_;
    std::unique_ptr<NetworkStreams> streams_;
    std::unique_ptr<UrlTable> urls_;
    std::unique_ptr<PodcastFeeds> podcasts_;
    std::unique_ptr<VideoSiteResolver> video_site_;
    ShownMessages messages_;
    std::unique_ptr<UrlConnect> connect_;
    std::string shown_title_;
    std::string user_agent_;
    std::function<void(const std::string& name, int kind)> request_file_;
    bool started_ = false;
};

}  // namespace vorna
