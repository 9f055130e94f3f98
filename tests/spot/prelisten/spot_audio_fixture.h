// The fixture of the spot program's pre-listen, recorder and speech tests: a data folder of the test's
// own, the spot program's start values, and its audio started on a sound system the test gives (the
// no-sound device on an offline clock, pulled by the test).
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/audio/audio_kit.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/app_folder.h"
#include "spot/audio/spot_audio.h"
#include "spot/main/spot_globals.h"
#include "support/test_support.h"

namespace vorna::test {

class SpotAudioFixture : public AppFolderFixture {
protected:
    // The data folder (prefix of its name) with the given sub-folders, and the start values.
    void make_folder(const std::string& prefix, std::initializer_list<const char*> folders) {
        AppFolderFixture::SetUp();
        app_ = make_short_folder(prefix);
        ASSERT_FALSE(app_.empty());
        std::filesystem::create_directories(app_ + "Debug");
        std::filesystem::create_directories(app_ + "Temp");
        for (const char* f : folders) std::filesystem::create_directories(app_ + f);
        set_app_folder(app_);
        inizializza_globali(state);
    }
    // The spot program's audio on that sound system, started.
    void start_audio(audio::AudioBackend* backend) {
        AudioEngineOptions o;
        o.kit.null_clock = audio::NullClock::offline;
        o.kit.backend = backend;
        ElementVideoSettings video;
        video.extra_options = {{"vo", "null"}, {"audio-fallback-to-null", "yes"}};
        audio_ =
            std::make_unique<SpotAudio>(SpotAudioTables::of(state), o, AudioEnginePorts{}, std::move(video));
        audio_->start("VornaSpotRemote test");
    }
    void TearDown() override {
        audio_.reset();
        std::error_code ec;
        if (!HasFailure()) std::filesystem::remove_all(app_, ec);
        AppFolderFixture::TearDown();
    }
    // The whole of a media file, decoded.
    audio::test::Pcm decode(const std::string& path) {
        audio::AudioKit& kit = audio_->kit();
        const audio::Handle s =
            kit.stream_create_file(path, 0, 0, audio::stream_decode | audio::stream_float);
        std::error_code ec;
        EXPECT_NE(s, 0u) << path << ": " << audio::audio_error_text(audio::AudioKit::last_error()) << ", "
                         << std::filesystem::file_size(path, ec) << " bytes";
        audio::test::Pcm got = audio::test::read_all(kit, s);
        kit.channel_free(s);
        return got;
    }

    SpotState state;
    std::unique_ptr<SpotAudio> audio_;
    std::string app_;
};

}  // namespace vorna::test
