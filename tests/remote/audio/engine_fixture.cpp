// The audio engine fixture: state with texts, an offline kit on scripted devices, recording ports.
#include "engine_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"

namespace vorna::test {

// Passes its arguments on unchanged, so engine tests can describe a device without naming the
// kit's own test namespace.
audio::EndpointDescription endpoint(const std::string& name, bool input, bool is_default, int rate,
                                    int chans) {
    return audio::test::endpoint(name, input, is_default, rate, chans);
}

// The base fixture runs first, so the application folder set here is the one in force afterwards.
// Folders and state come before the engine, which takes its tables from the state. If the folder
// cannot be made, the assertion ends the set-up early and TearDown meets empty pointers.
void EngineFixture::SetUp() {
    AppFolderFixture::SetUp();
    // Tests store paths below this folder in fixed-size fields, such as the 128-byte output path
    // of an encoder job, so a long folder name could make them not fit.
    app_ = test::make_short_folder("vca");
    ASSERT_FALSE(app_.empty());
    std::filesystem::create_directories(app_ + "Debug");
    set_app_folder(app_);
    std::filesystem::create_directories(app() + "Temp");
    std::filesystem::create_directories(app() + "media");
    state_ = std::make_unique<RemoteState>();
    init_defaults(*state_);
    LanguageTexts& t = state_->config.texts;
    const std::pair<int, const char*> texts[] = {
        {134, "Audio"},       {167, "enabled"},       {327, "Error"},        {383, "Default"},
        {420, "Cannot open"}, {425, "Gap detection"}, {546, "disabled"},     {550, "No fade"},
        {617, "Start"},       {618, "End"},           {848, "Audio device"}, {929, "No device"},
    };
    for (const auto& [n, text] : texts) t.set(n, text);
    studio_settings_block& s = *state_->config.studio_settings;
    s.default_fade_seconds = 2.0f;
    s.fade_in_seconds = 1.0f;
    s.default_volume = 0.3f;
    s.voice_fade_seconds = 1.0f;
    s.studio_sample_rate = 44100;
    state_->config.settings->picture_default_duration = 7;
    make_engine();
}

// The kit is built before the engine, which takes a reference to it. By default it runs offline on
// the scripted backend; with sound_system it gets a real-time clock and no backend of the
// fixture's. All four ports lead to the same recorder, so calls of different kinds can be checked
// in one place.
void EngineFixture::make_engine(bool sound_system) {
    audio::KitOptions o;
    o.null_clock = sound_system ? audio::NullClock::real_time : audio::NullClock::offline;
    o.backend = sound_system ? nullptr : &backend_;
    kit_ = std::make_unique<audio::AudioKit>(o);
    AudioEnginePorts ports;
    ports.messages = &calls_;
    ports.speed_up = &calls_;
    ports.transfers = &calls_;
    ports.bpm = &calls_;
    engine_ = std::make_unique<RemoteAudio>(AudioEngineTables::of(*state_), *kit_, ports);
    engine_->set_card_labels(&calls_);
    engine_->set_media_lock_wait_ms(200);
    kit_->init(0, 44100);
}

// Order matters: notifications are switched off, devices freed and pending syncs flushed while the
// engine still exists, because their callbacks may reach into it. The engine then goes before the
// kit it refers to. Calling this again, or after a broken set-up, does nothing.
void EngineFixture::free_engine() {
    if (kit_) {
        kit_->set_device_notify({});
        kit_->free_devices();
        kit_->flush_syncs();
    }
    engine_.reset();
    kit_.reset();
}

// The engine is rebuilt around the new device list, so channel handles and engine pointers a test
// took earlier are no longer valid.
void EngineFixture::use_endpoints(std::vector<audio::EndpointDescription> list) {
    free_engine();
    backend_.set_endpoints(std::move(list));
    make_engine();
}

void EngineFixture::use_sound_system() {
    free_engine();
    make_engine(true);
}

// The state outlives the engine, whose tables were taken from it. After a failure the folder stays
// on disk for inspection, and the error code keeps a failed removal from throwing.
void EngineFixture::TearDown() {
    free_engine();
    state_.reset();
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(app_, ec);
    AppFolderFixture::TearDown();
}

std::string EngineFixture::media(const std::string& name, const Pcm& pcm, bool as_float) {
    const std::string path = app() + "media/" + name;
    audio::test::write_wav(path, pcm, as_float);
    return path;
}

// Splits after the last slash: "/x/media/tone.wav" becomes "/x/media/" and "tone.wav". Without a
// slash, npos + 1 wraps to 0, so the folder stays empty and the whole text is the file name.
playout_element EngineFixture::element_for(const std::string& path) {
    playout_element e{};
    e.kind = element_kind::media_file;
    const std::size_t slash = path.rfind('/');
    write_field(e.second_text, path.substr(0, slash + 1));
    write_field(e.file_name, path.substr(slash + 1));
    e.element_properties.volume = 1.0f;
    e.element_properties.stop_mode = cue_point::end;
    return e;
}

Handle EngineFixture::constant(float value, int chans, int rate) {
    return constant(std::vector<float>(static_cast<std::size_t>(chans), value), rate);
}

// An endless source with one fixed value per channel. Samples are interleaved, so {0.5, 0.25}
// repeats as 0.5, 0.25, 0.5 and so on. The index restarts at channel 0 in each callback, which
// relies on requests of whole frames. The values are captured by copy because the stream outlives
// this call.
Handle EngineFixture::constant(const std::vector<float>& values, int rate) {
    const int chans = static_cast<int>(values.size());
    return kit().stream_create_proc(rate, chans, audio::stream_decode | audio::stream_float,
                                    [values, chans](Handle, void* buffer, std::uint32_t bytes) {
                                        auto* f = static_cast<float*>(buffer);
                                        for (std::uint32_t i = 0; i < bytes / 4; ++i)
                                            f[i] = values[i % static_cast<std::uint32_t>(chans)];
                                        return bytes;
                                    });
}

// Being a decoding channel, it advances just when it is read. The nonstop flag makes it deliver
// silence when no source is playing, instead of stopping.
Handle EngineFixture::decoding_mixer(int chans, int rate) {
    return kit().mixer_create(rate, chans, audio::stream_decode | audio::stream_float | audio::mixer_nonstop);
}

std::string EngineFixture::log_text() const { return read_text(debug_log_path()); }

}  // namespace vorna::test
