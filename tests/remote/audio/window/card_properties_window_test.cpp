// The card properties window in the running program (offscreen, a scripted sound system): opened
// through the engine as the configuration window's card button does, filled for the card, the volume
// of a playing output card measured on the samples its device takes, the amplification of an input
// card on its device stream, and the cards without a device, which fill it but do not show it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "platform/core/app_folder.h"
#include "platform/forms/form.h"
#include "platform/forms/grab.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "prelisten_tone.h"
#include "remote/app/app_test_support.h"
#include "remote/app/audio_subsystem.h"
#include "remote/app/remote_wiring.h"
#include "remote/main/main_window.h"
#include "support/qt_test_support.h"
#include "support/test_support.h"

namespace vorna {
namespace {

class CardPropertiesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<test::TempFolder>("cards");
        backend_.set_endpoints({audio::test::endpoint("Speakers", false, true, 44100, 2),
                                audio::test::endpoint("Desk Mic", true, true, 44100, 2)});
        started_ = std::make_unique<test::StartedProgram>(folder_->path() + "app/", &backend_, true);
        ASSERT_TRUE(started_->started());
        program_ = &**started_;
        audio_ = program_->part<ProgramAudio>();
        core_ = &audio_->engine()->core();
    }
    void TearDown() override {
        started_.reset();
        if (!media_.empty()) std::filesystem::remove_all(media_);
    }
    card_record& card(int n) { return program_->state().audio.vornacard[static_cast<std::size_t>(n)]; }
    Form* window() {
        CardPropertiesWindow* w = audio_->card_properties_window();
        return w ? w->form() : nullptr;
    }
    template <class W>
    W* control(const char* name, int index = no_index) {
        return window()->control<W>(name, index);
    }
    std::string text(int n) { return program_->texts().text(n); }
    // The peak of what the speakers take in the next 200 ms, 10 ms at a time as a sound card would.
    float speaker_peak() {
        std::vector<float> block(441 * 2);
        float peak = 0;
        for (int i = 0; i < 20; ++i) {
            backend_.pull("out:Speakers", block.data(), 441);
            for (float v : block) peak = std::max(peak, std::fabs(v));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return peak;
    }

    audio::ScriptedAudioBackend backend_;
    ProgramAudio* audio_ = nullptr;
    RemoteAudio* core_ = nullptr;
    std::unique_ptr<test::StartedProgram> started_;
    RemoteProgram* program_ = nullptr;
    std::unique_ptr<test::TempFolder> folder_;
    std::string media_;
};

TEST_F(CardPropertiesWindowTest, TheVolumeOfAPlayingOutputCardFollowsTheSlider) {
    // A sine at 0.8 on the pre-listen card, which is on the speakers (device 1).
    test::play_tone_on_prelisten(*core_, media_);
    ASSERT_EQ(card(11).card_device_code, 1);
    card(11).card_buffer_choice = 2;
    // The file's reader fills its buffer first.
    ASSERT_TRUE(audio::test::eventually([&] { return speaker_peak() > 0.7f; }, 5000));
    EXPECT_NEAR(speaker_peak(), 0.8f, 0.01f);

    core_->cmdconfigcard_Click(11);
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(from_qstring(window()->windowTitle()), text(848) + " - " + text(897));
    auto* slider = control<QSlider>("volumecard");
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(control<QLabel>("lbvolumecard2")->text(), "100");
    EXPECT_EQ(control<QComboBox>("cbdevicebuffer")->currentIndex(), 2);
    EXPECT_FALSE(control<QPushButton>("cmdapplicadevicemask")->isEnabled()) << "nothing changed yet";
    EXPECT_TRUE(control<QCheckBox>("chkdevicemask", 1)->isChecked());
    EXPECT_FALSE(control<QLabel>("lbamplificazione")->isVisible()) << "an output card";
    EXPECT_FALSE(control<QScrollBar>("cbamplificazione")->isEnabled());
    EXPECT_EQ(tag(control<QPushButton>("cmdproprietawasapiasio")), "1");
    const std::string png = test::output_dir() + "card_properties_window.png";
    ASSERT_TRUE(grab_to_png(window(), png));

    // The operator moves the slider to 50: the card's volume, its label and what the speakers get.
    slider->setValue(50);
    EXPECT_EQ(control<QLabel>("lbvolumecard2")->text(), "50");
    EXPECT_FLOAT_EQ(card(11).card_volume(), 0.5f);
    speaker_peak();
    EXPECT_NEAR(speaker_peak(), 0.4f, 0.01f);
    slider->setValue(0);
    speaker_peak();
    EXPECT_NEAR(speaker_peak(), 0.0f, 0.001f);

    // A new buffer choice enables the apply button.
    control<QComboBox>("cbdevicebuffer")->activated(3);
    EXPECT_TRUE(control<QPushButton>("cmdapplicadevicemask")->isEnabled());
}

// An input card on a device: the amplification step is shown and acts on the device's input stream
// at once (step + 1 as its DSP volume; back to 0 sets 1).
TEST_F(CardPropertiesWindowTest, AnInputCardsAmplificationActsOnItsDeviceStream) {
    card(8).card_device_code = 2;
    card(8).card_amplification = 0;
    core_->restart_recorder_input();
    const audio::Handle input = program_->state().audio.wasapistreamhandle[2];
    ASSERT_TRUE(core_->live(input));
    float dsp = -1;
    ASSERT_TRUE(audio_->engine()->kit().channel_get_attribute(input, audio::Attribute::volume_dsp, dsp));
    EXPECT_FLOAT_EQ(dsp, 1.0f);

    core_->cmdconfigcard_Click(8);
    ASSERT_TRUE(window() && window()->isVisible());
    auto* step = control<QScrollBar>("cbamplificazione");
    EXPECT_TRUE(control<QLabel>("lbamplificazione")->isVisible());
    EXPECT_TRUE(step->isEnabled());
    EXPECT_EQ(from_qstring(control<QLabel>("lbamplificazione")->text()), text(928) + " +0");
    step->setValue(3);
    EXPECT_EQ(from_qstring(control<QLabel>("lbamplificazione")->text()), text(928) + " +30");
    EXPECT_EQ(from_qstring(step->toolTip()), text(928) + " +30");
    EXPECT_EQ(card(8).card_amplification, 3);
    // The device's input stream as it is now (a restart of the input makes a new one) and its DSP
    // volume; a stream that is gone says so.
    const auto stream_dsp = [&] {
        const audio::Handle now = program_->state().audio.wasapistreamhandle[2];
        EXPECT_TRUE(core_->live(now))
            << "the input stream is gone (started as " << input << ", now " << now << ")";
        float v = -1;
        audio_->engine()->kit().channel_get_attribute(now, audio::Attribute::volume_dsp, v);
        return v;
    };
    EXPECT_FLOAT_EQ(stream_dsp(), 4.0f);
    step->setValue(0);
    EXPECT_FLOAT_EQ(stream_dsp(), 1.0f);
    EXPECT_FALSE(control<QPushButton>("cmdapplicadevicemask")->isEnabled()) << "the step applies by itself";
}

TEST_F(CardPropertiesWindowTest, CardsWithoutADeviceFillTheWindowButDoNotShowIt) {
    for (const std::int32_t code : {0, -1}) {
        card(12).card_device_code = code;
        card(12).set_card_volume(0.3f);
        core_->cmdconfigcard_Click(12);
        ASSERT_TRUE(window());
        EXPECT_FALSE(window()->isVisible()) << code;
        EXPECT_EQ(control<QSlider>("volumecard")->value(), 30) << code;
        EXPECT_EQ(tag(control<QPushButton>("cmdapplicadevicemask")), "12");
    }
    // Choosing another device for a card hides the window (init_card).
    core_->cmdconfigcard_Click(11);
    ASSERT_TRUE(window()->isVisible());
    core_->init_card(11);
    EXPECT_FALSE(window()->isVisible());
}

}  // namespace
}  // namespace vorna
