// A fresh audio engine per test: the program's state, an offline audio kit on a scripted sound
// system (or on the machine's sound system), the engine core with recording services, and helpers
// that make media and render mixers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_kit.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/scripted_audio_backend.h"
#include "remote/audio/audio_engine.h"
#include "remote/main/remote_state.h"
#include "support/test_support.h"

namespace vorna::test {

using audio::Handle;
using audio::test::Pcm;

// What the ports saw: the messages, the speed-up timer, the card labels and the BPM positions asked
// for (each answered 120); whether a transfer runs is `transfers`.
struct ServiceCalls final : CardLabels, OperatorMessages, RenderSpeedUp, StudioSideSlots, BpmDetection {
    void set_card_label(int card, const std::string& caption) override { card_labels.emplace_back(card, caption); }
    void show_message(const std::string& title, const std::string& text, int kind) override {
        messages.push_back({title, text, kind});
    }
    void report_wrong_file_version(const std::string&, float) override {}
    void set_speedup_timer(bool on) override { speedup_timer.push_back(on); }
    int send_side_request(const std::string&, std::int32_t, const std::string&) override { return -1; }
    bool side_slot_busy(int) const override { return transfers; }
    SideSlotTransfer side_slot_transfer(int) const override { return {}; }
    bool transfers_busy() const override { return transfers; }
    int ottienibpm(Handle, double position, const std::string&) override {
        bpm_positions.push_back(position);
        return 120;
    }
    struct Message {
        std::string title, text;
        int kind = 0;
    };
    std::vector<Message> messages;
    std::vector<bool> speedup_timer;  // every on / off
    std::vector<std::pair<int, std::string>> card_labels;
    std::vector<double> bpm_positions;
    bool transfers = false;
};

// The kit test's device (audio::test::endpoint) at the engine tests' usual 44.1 kHz.
audio::EndpointDescription endpoint(const std::string& name, bool input, bool is_default, int rate = 44100,
                                    int chans = 2);

class EngineFixture : public AppFolderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // <App> of the test: a short folder, since element records keep folders of at most 128 bytes.
    std::string app() const { return app_; }
    audio::AudioKit& kit() { return *kit_; }
    RemoteAudio& engine() { return *engine_; }
    RemoteState& state() { return *state_; }
    card_record& card(int n) { return state_->audio.vornacard[static_cast<std::size_t>(n)]; }

    // Makes a new kit and engine on the given endpoints (the old ones are freed first).
    void use_endpoints(std::vector<audio::EndpointDescription> list);
    // Makes a new kit and engine on the machine's sound system (PortAudio, listed on first use), with
    // device 0 on its real-time clock.
    void use_sound_system();
    // A WAV file of the pcm in <App>/media/, returned as its local path.
    std::string media(const std::string& name, const Pcm& pcm, bool as_float = true);
    // An element for a local file: folder (with its "/") and name.
    static playout_element element_for(const std::string& path);
    // A stream of one value per channel, endless.
    Handle constant(float value, int chans = 2, int rate = 44100);
    Handle constant(const std::vector<float>& values, int rate = 44100);
    // A decoding mixer to render by hand.
    Handle decoding_mixer(int chans = 2, int rate = 44100);
    // The main log written so far today.
    std::string log_text() const;

    audio::ScriptedAudioBackend backend_;
    std::unique_ptr<RemoteState> state_;
    std::unique_ptr<audio::AudioKit> kit_;
    std::unique_ptr<RemoteAudio> engine_;
    ServiceCalls calls_;
    std::string app_;

private:
    void free_engine();
    void make_engine(bool sound_system = false);
};

}  // namespace vorna::test
