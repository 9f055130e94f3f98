// The spot program's audio engine.
#include "spot/audio/spot_audio.h"

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/media/podcast_feed.h"
#include "remote/media/url_connect.h"
#include "remote/media/url_table.h"
#include "remote/media/video_site.h"
#include "remote/settings/message_window.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_file_requests.h"
#include "spot/audio/spot_cards.h"

namespace vorna {

namespace {

// Joins the remote audio engine, the video player, the network streams and the opening of URL
// elements into one object. The constructor builds the parts, start brings up the engine before
// the video clock, and stop takes the parts down with the engine last. Overlay and timer calls
// work on the engine's pre-listen element, with fade and volume from the studio settings. A stop
// is final for video and URLs, since start does not build those parts again.
constexpr std::size_t kVideoOutputCard = 22;

// Replaces whatever profile the caller set. It works on its own copy, so the constructor can pass
// finished options straight into the engine's construction.
AudioEngineOptions with_spot_profile(AudioEngineOptions options) {
    options.profile = spot_engine_profile();
    return options;
}

// The studio link as the pre-listen's overlays ask it for a file missing here (the spot program asks
// for no announcements).
class OverlayRequests final : public StudioFileRequests {
public:
    // Keeps a reference to the function, not a copy, so the function must outlive this object; a
    // temporary passed here would dangle.
    explicit OverlayRequests(const std::function<void(const std::string&, int)>& request)
        : request_(request) {}
    void request_file(const std::string& name, int kind) override {
        // With no request function set, the missing file is simply not asked for.
        if (request_) request_(name, kind);
    }
    void request_announcement(int, const std::string&, const std::string&) override {}

private:
    const std::function<void(const std::string&, int)>& request_;
};

}  // namespace

std::string SpotCompanionFiles::companion_folder(const playout_element& element) const {
    return cut_and_trim(read_field(element.second_text));
}

int SpotCompanionFiles::companion_video_position() const {
    return static_cast<int>(audio_.vornacard[kVideoOutputCard].default_properties.video_position);
}

bool SpotCompanionFiles::read_tag_trailer(const std::string& path, tag_trailer& tag) {
    // The namespace prefix is needed: inside the class the bare name finds this method, which
    // would call itself without end. Any nonzero result counts as a trailer read.
    return vorna::read_tag_trailer(path, tag) != 0;
}

SpotAudio::SpotAudio(SpotAudioTables tables, AudioEngineOptions options, AudioEnginePorts engine_ports,
                     ElementVideoSettings video, PlaceholderTexts* placeholders, MessageSink* video_wakeups)
    : config_(tables.config),
      placeholders_(placeholders),
      engine_(std::make_unique<RemoteAudioEngine>(
          AudioEngineTables{tables.audio, tables.config, no_songs_, tables.link},
          with_spot_profile(std::move(options)), engine_ports)),
      players_(std::make_unique<video::MpvPlayers>()),
      companions_(tables.audio),
      media_(tables.media),
      prelisten_(tables.prelisten) {
    RemoteAudio& core = engine_->core();
    ElementVideoPorts ports;
    ports.engine = &core;
    ports.wakeups = video_wakeups;
    ports.companions = &companions_;
    // Points at the engine configuration's own settings, and has to be set before video is moved
    // into the player below.
    video.settings = &*config_.settings;
    video_ = std::make_unique<ElementVideo>(kit(), *players_, tables.media, tables.config.texts, ports,
                                            std::move(video));
    streams_ = std::make_unique<NetworkStreams>(core, tables.media.url_table.all());
    // Comes after the video player and the streams, because it dereferences both.
    make_url_opening();
    // What the engine asks of the player: a player's property, and a video started with its audio.
    core.set_video_player(video_.get());
}

SpotAudio::~SpotAudio() {
    // After stop, the resets of the connection, streams, video and players find empty pointers and
    // do nothing; for an engine that never started, they do the work here.
    if (started_) stop();
    connect_.reset();
    streams_.reset();
    engine_->core().set_video_player(nullptr);
    video_.reset();
    players_.reset();
    engine_.reset();
}

void SpotAudio::start(const std::string& user_agent) {
    user_agent_ = user_agent;
    engine_->start(user_agent);
    // Set only once the engine's start has returned, so if that call throws, the destructor does
    // not run stop on a half-started engine.
    started_ = true;
    // On the no-sound device the engine started.
    if (video_) video_->start_video_clock();
}

void SpotAudio::make_url_opening() {
    RemoteAudio& core = engine_->core();
    urls_ = std::make_unique<UrlTable>(media_, config_.texts, app_folder());
    // The user agent is read at each fetch: it is known once the engine started.
    podcasts_ = std::make_unique<PodcastFeeds>(user_agent_);
    video_site_ = std::make_unique<VideoSiteResolver>(app_folder());
    // The connection comes last, as it is built from the streams, feeds, site resolver, URL table
    // and video player.
    const UrlConnectPorts c{*streams_, core, *podcasts_, *video_site_, messages_, nullptr, placeholders_};
    connect_ = std::make_unique<UrlConnect>(kit(), *urls_, *video_, config_.texts, c);
}

// Null once stop has run; the caller does not own the result.
UrlStreams* SpotAudio::url_streams() { return connect_.get(); }

void SpotAudio::UrlConnetti(playout_element& e, UrlStreams::Done done) {
    if (!connect_) {
        // Without a connection the caller still hears back, at once and with false, so it does not
        // wait for an answer that cannot come.
        if (done) done(false);
        return;
    }
    connect_->connettiurl(e, std::move(done));
}

OverlayOutcome SpotAudio::run_midstream_tag(audio::Handle stream, int entry) {
    const playout_element& p = engine().play().prelisten;
    // Zero is tested on its own because an idle pre-listen may also hold stream 0, and 0 == 0
    // would pass as a match.
    if (stream == 0 || stream != p.stream) {
        write_debug_log("run_midstream_tag: the tag of stream " + std::to_string(stream) +
                        " is not the pre-listen stream's");
        return OverlayOutcome::nothing;
    }
    OverlaySettings settings;
    settings.fade_seconds = overlay_fade_seconds();
    settings.volume = overlay_volume();
    OverlayRequests requests(request_file_);
    const OverlayTarget target{p.stream, prelisten_.prelisten_midstream.all(), card_index::prelisten_output,
                               &prelisten_.overlay_stream};
    const MidstreamOverlays overlays(engine(), engine(), std::move(settings), &requests);
    return overlays.run_midstream_tag(target, entry);
}

// Moves the video along first, then tells whether the pre-listen is still connected: the stream
// and its mixer channel must both exist and each sit in a mixer. A stream 5 with mixer channel 0
// gives false.
bool SpotAudio::MPVSincroVideo_Timer() {
    const playout_element& p = engine().play().prelisten;
    if (!video_) return false;
    video_->MPVSincroVideo_Timer(p);
    audio::AudioKit& k = kit();
    return p.stream != 0 && p.mixer_channel != 0 && k.mixer_channel_get_mixer(p.stream) != 0 &&
           k.mixer_channel_get_mixer(p.mixer_channel) != 0;
}

void SpotAudio::stop() {
    if (!started_) return;
    // Cleared first, so a second call, such as the destructor's, returns at once.
    started_ = false;
    // The workers, the players and their pipes end before the kit that their streams live in.
    connect_.reset();
    // These two go after the connection, which was built on them.
    video_site_.reset();
    podcasts_.reset();
    if (streams_) streams_->cancel();
    streams_.reset();
    video_.reset();
    players_.reset();
    engine_->stop();
}

StreamTagResult SpotAudio::read_stream_tags(audio::Handle stream, std::int32_t url_index) {
    RemoteAudio& core = engine();
    StreamTagActions actions;
    // The reader decides between showing a title now and scheduling it for later; only the first
    // comes back to this object, the second goes to the engine core.
    actions.show_title = [this](std::uint32_t channel, const std::string& title) {
        show_stream_title(channel, title);
    };
    actions.schedule_title = [&core](std::uint32_t channel, double delay, const std::string& title) {
        return core.schedule_stream_title(channel, delay, title);
    };
    return vorna::read_stream_tags(stream, url_index, core.stream_metadata(stream), media_.url_table.all(),
                                   config_.texts, actions);
}

void SpotAudio::show_stream_title(audio::Handle stream, const std::string& title) {
    // The title shown before stays in place.
    if (!engine().live(stream)) return;  // a title of a stream that has ended
    write_debug_log("Stream title: " + title);
    shown_title_ = title;
}

// Read from the settings at each call, so a changed value applies from the next overlay on.
float SpotAudio::overlay_fade_seconds() const { return config_.studio_settings->default_fade_seconds; }

float SpotAudio::overlay_volume() const { return config_.studio_settings->default_volume; }

// Writes the play mode and volume into the caller's element before opening it, so they stay
// changed even when the opening fails. Returns the overlay's stream, or 0 when none was started.
audio::Handle SpotAudio::start_midstream_overlay(playout_element& e) {
    RemoteAudio& core = engine();
    e.element_properties.play_mode = 5;
    e.element_properties.volume = overlay_volume();
    constexpr std::uint32_t kOverlayOpening =
        media_flag::open | media_flag::measure | media_flag::keep_stream;
    // A successful opening is not enough: the stream must also be live before it is started on the
    // pre-listen output.
    if (core.sound_header1(e, kOverlayOpening, false) == 0 || !core.live(e.stream)) return 0;
    core.lanciavoiceintro(e, card_index::prelisten_output);
    return e.stream;
}

void SpotAudio::fade_out_overlay(audio::Handle overlay) {
    // An overlay that has already ended is left alone.
    if (engine().live(overlay)) engine().myfadeinout(overlay, -1.0f, -1.0f, overlay_fade_seconds());
}

}  // namespace vorna
