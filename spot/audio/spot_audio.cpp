// The spot program's audio engine.
#include "spot/audio/spot_audio.h"

#include "spot/audio/spot_cards.h"

namespace vorna {

namespace {

AudioEngineOptions with_spot_profile(AudioEngineOptions options) {
    options.profile = spot_engine_profile();
    return options;
}

}  // namespace

SpotAudio::SpotAudio(AudioTables& audio, SettingsState& config, const LinkTables& link,
                     AudioEngineOptions options, AudioServices services)
    : config_(config),
      engine_(std::make_unique<RemoteAudioEngine>(AudioEngineTables{audio, config, no_songs_, link},
                                                  with_spot_profile(std::move(options)),
                                                  std::move(services))) {}

SpotAudio::~SpotAudio() {
    if (started_) stop();
    engine_.reset();
}

void SpotAudio::start(const std::string& user_agent) {
    engine_->start(user_agent);
    started_ = true;
}

void SpotAudio::stop() {
    if (!started_) return;
    started_ = false;
    engine_->stop();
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
