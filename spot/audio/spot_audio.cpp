// The spot program's audio engine.
#include "spot/audio/spot_audio.h"

#include "platform/core/log.h"
#include "spot/audio/spot_cards.h"

namespace vorna {

namespace {

AudioEngineOptions with_spot_profile(AudioEngineOptions options) {
    options.profile = spot_engine_profile();
    return options;
}

}  // namespace

SpotAudio::SpotAudio(SpotAudioTables tables, AudioEngineOptions options, AudioServices services,
                     ElementVideoServices video)
    : config_(tables.config),
      engine_(std::make_unique<RemoteAudioEngine>(
          AudioEngineTables{tables.audio, tables.config, no_songs_, tables.link},
          with_spot_profile(std::move(options)), std::move(services))),
      players_(std::make_unique<video::MpvPlayers>()),
      media_(tables.media) {
    RemoteAudio& core = engine_->core();
    if (!video.start_pull_stream)
        video.start_pull_stream = [&core](std::uint32_t stream) { return core.start_pull_stream(stream); };
    if (!video.descrivistream)
        video.descrivistream = [&core](const playout_element& e) { return core.descrivistream(e); };
    if (!video.software_decoders)
        video.software_decoders = [this] { return config_.settings->software_decoding != 0; };
    video_ =
        std::make_unique<ElementVideo>(kit(), *players_, tables.media, tables.config.texts, std::move(video));
    streams_ = std::make_unique<NetworkStreams>(core, tables.media.url_table.all());
    // What the engine asks of the player: a player's property, and a video started with its audio.
    AudioServices& a = core.services();
    a.video_property = [this](std::int32_t player, const std::string& name) {
        return video_ ? video_->property_text(player, name) : std::string();
    };
    a.play_video_with_audio = [this](const playout_element& e) {
        if (video_) video_->play_with_audio(e);
    };
}

SpotAudio::~SpotAudio() {
    if (started_) stop();
    streams_.reset();
    video_.reset();
    players_.reset();
    engine_.reset();
}

void SpotAudio::start(const std::string& user_agent) {
    engine_->start(user_agent);
    started_ = true;
    // On the no-sound device the engine started.
    if (video_) video_->start_video_clock();
}

void SpotAudio::stop() {
    if (!started_) return;
    started_ = false;
    // The workers, the players and their pipes end before the kit that their streams live in.
    if (streams_) streams_->cancel();
    streams_.reset();
    video_.reset();
    players_.reset();
    engine_->stop();
}

StreamTagResult SpotAudio::read_stream_tags(audio::Handle stream, std::int32_t url_index) {
    RemoteAudio& core = engine();
    StreamTagActions actions;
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
    if (!engine().live(stream)) return;  // a title of a stream that has ended
    write_debug_log("Stream title: " + title);
    shown_title_ = title;
}

float SpotAudio::overlay_fade_seconds() const { return config_.studio_settings->default_fade_seconds; }

float SpotAudio::overlay_volume() const { return config_.studio_settings->default_volume; }

audio::Handle SpotAudio::start_midstream_overlay(playout_element& e) {
    RemoteAudio& core = engine();
    e.element_properties.play_mode = 5;
    e.element_properties.volume = overlay_volume();
    constexpr std::uint32_t kOverlayOpening =
        media_flag::open | media_flag::measure | media_flag::keep_stream;
    if (core.sound_header1(e, kOverlayOpening, false) == 0 || !core.live(e.stream)) return 0;
    core.lanciavoiceintro(e, card_index::prelisten_output);
    return e.stream;
}

void SpotAudio::fade_out_overlay(audio::Handle overlay) {
    if (engine().live(overlay)) engine().myfadeinout(overlay, -1.0f, -1.0f, overlay_fade_seconds());
}

}  // namespace vorna
