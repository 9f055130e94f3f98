// The podcast renderer's playout: the render loop (podcast_start_next) that airs the render list into
// the render mixer of card 16, the player of the element on air (playfile_bass), the voice slot and
// the background bed beside it, and the podcast file with its side file of titles.
//
// The render runs offline: the render mixer is a decoding mixer that this class pulls block by block
// (channel_get_data), so a render runs as fast as decoding, mixing and encoding allow and every
// decision is taken at its frame. The loop is a state machine: step() does one bounded piece of work
// (the bookkeeping between two elements, or a pull of the element on air up to its next decision
// point and the decisions taken there) and returns; whoever drives the render calls step() again from
// its event loop until it returns false. Nothing waits and nothing sleeps.
//
// Decision points of a pull: the element's mix point, its End, the moment its outro voices must be
// joined, the time left of a voice track at which the next music starts, the voice-intro delay, the
// End of an element still playing from the voice slot (a bed starts there) and one second of sound at
// most (the once-per-second work). The syncs the kit runs on its own threads (the fades at an End, the
// level back after a voice) run as mixtime syncs at their exact frame; the ones that need this class
// (a voice intro starts, a bed starts or stops) are noted by the kit's relay thread and handled here
// before the next pull.
//
// Threading contract: user-interface thread only (see PodcastContext). The kit's relay thread only
// appends to the queue of noted syncs (under its own mutex); the mixing thread writes no state of this
// class. The pull buffer is allocated before the render starts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_kit.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/encoder_start.h"
#include "remote/audio/kit_encoder_host.h"
#include "remote/podcast/podcast_panel_view.h"
#include "remote/podcast/podcast_render_list.h"
#include "remote/podcast/render_watcher.h"

namespace vorna {

// The settings of the studio block the renderer reads, taken once per element.
struct RenderSettings {
    std::int16_t voice_intro_option_6 = 0;  // +6
    std::int16_t voice_intro_option_8 = 0;  // +8
    float cue_lead = 0;                     // +12
    float fade_in = 0;                      // +24
    float default_fade = 0;                 // +28
    float overlay_level = 0;                // +32
    std::int32_t talk_over = 0;             // +108
    bool upper_case_titles = false;         // +112
    std::uint32_t announcement_bits = 0;    // +248
    bool whole_outro = false;               // +1449
    float voice_fade = 0;                   // +4272
    std::uint32_t list_option_word = 0;     // +7316
};

class PodcastRenderer final : public MultiVoiceFile {
public:
    PodcastRenderer(PodcastRenderList& list, RemoteAudio& engine);
    ~PodcastRenderer();
    PodcastRenderer(const PodcastRenderer&) = delete;
    PodcastRenderer& operator=(const PodcastRenderer&) = delete;

    // Who follows the render (may be null: then no plug-in goes onto the mixer and nobody hears of the
    // end) and the panel's window it shows itself on (may be null: then a render shows nothing).
    void set_watcher(RenderWatcher* watcher) { watcher_ = watcher; }
    void set_view(PodcastPanelView* view) { view_ = view; }

    // Makes the render mixer (card 16), starts the encoder of the preset on it writing output_path (a
    // local path with its extension) and empties the side file's memory. False, with the message
    // shown, when the encoder does not start (no mixer is left then). The render list must be filled
    // and expanded; then step() plays it.
    bool begin(const std::string& output_path, int preset, std::span<const encoder_preset> presets);
    // One piece of the render; false once the render has ended (the mixer is freed then).
    bool step();
    // Runs the render to its end (tests, benchmarks).
    void run_to_end();
    // The operator's stop (or the program's end): the render ends at the next step; the encoder closes
    // the file with what was rendered so far.
    void stop();
    // The render ends before it began (its list could not be made ready): the encoder's output is
    // dropped, so that no file is left, and a file already there keeps what it held.
    void abandon();
    bool running() const { return phase_ != Phase::idle; }
    // The render waits for something outside it (the speech of the element on air, an overlay file
    // the studio sends, the next stream element's connection): a step does nothing until it comes.
    bool waiting() const { return speech_wait_ || overlay_wait_ || list_.waiting(); }
    // A push stream that gets every block rendered (a real-time render heard on the pre-listen
    // output); 0 none. Kept until the next set.
    void set_monitor(audio::Handle push) { monitor_ = push; }
    // How the render ended: 0 complete, 1 stopped, 2 failed (the encoder could not write), 3
    // abandoned (nothing written).
    int outcome() const { return outcome_; }

    // The render mixer (card 16's mixerhandle), 0 while none.
    audio::Handle mixer() const;
    // Seconds of sound rendered so far.
    double rendered_seconds() const;
    // The encoder's output path and the side file next to it.
    const std::string& output_path() const { return output_path_; }
    std::int32_t encoder_handle() const { return job_.encoder_handle; }

    // ---- voices and the bed ------------------------------------------------------------------------
    bool intro_window(int place, float& intro_end, float& start);
    bool voice_run_has_target();
    // Adds e to the multi-voice file; with last set finishes the file and makes e play it. False when
    // the part was not added.
    bool multi_voice_file(playout_element& e, bool last) override;
    void ferma_sottofondo(bool force);
    bool check_sottofondo();
    void lanciabasevoicetrack(audio::Handle ended, audio::Handle bed);
    // lanciabasevoicetrack2: a looping bed named by a midstream tag (kind 12) of the element on air
    // goes into the background slot in place of the bed there.
    void lanciabasevoicetrack2(const std::string& path);
    void sfuma(playout_element& e, bool immediate);

    playout_element& voice_slot() { return voice_; }
    playout_element& background_slot() { return bed_; }
    float voice_intro_delay() const { return voice_intro_delay_; }
    std::int32_t stop_flag() const { return stop_flag_; }

    // Frames a pull takes at most (one second of sound).
    static constexpr int kMaxPullFrames = 44100;

private:
    enum class Phase { idle, next_element, playing, finish };
    struct Noted {
        int kind;  // 0 voice intro, 1 bed start (voice track cue), 2 bed stop (fade channel)
        audio::Handle channel;
        std::uintptr_t user;
    };

    void read_settings();
    void loop_turn();
    void move_into_slot0();
    void air_slot0();
    void after_element();
    bool end_of_loop();
    void end_render();

    // playfile_bass in two halves: the start (false: nothing to wait for) and one turn of its wait
    // (false: the wait is over).
    bool play_begin();
    bool play_turn();
    void play_abort(int stage);
    bool outro_and_mix_point();
    bool end_of_element();
    bool end_of_voice_track();

    std::int64_t frames_to_next_decision();
    bool pull(std::int64_t frames);
    void handle_noted();
    audio::SyncProc noting_proc(int kind);

    void side_file_title(const playout_element& e);
    void play_statistics(playout_element& e);
    void publish_current();
    std::int64_t bytes_of(audio::Handle channel, double seconds) const;
    bool in_mixer(audio::Handle channel) const;
    bool on_device(audio::Handle channel) const;
    playout_element& at(int place) { return list_.context().at(place); }
    std::string text(int n) const { return list_.context().text(n); }
    double position_of(audio::Handle channel) const;

    PodcastRenderList& list_;
    RemoteAudio& engine_;
    audio::AudioKit& kit_;
    RenderWatcher* watcher_ = nullptr;
    PodcastPanelView* view_ = nullptr;
    RenderSettings s_;
    KitEncoderHost host_;
    encoder_job job_{};
    std::string output_path_;

    Phase phase_ = Phase::idle;
    int outcome_ = 0;
    bool stop_requested_ = false;
    bool abandoned_ = false;
    playout_element voice_{};
    playout_element bed_{};
    std::int32_t stop_flag_ = 0;
    double on_air_position_ = 0;
    float voice_intro_delay_ = 0;
    float intro_end_ = 0, intro_start_ = 0;
    std::string last_title_;
    std::uint32_t saved_property_flags_ = 0;
    // The wait of the element on air.
    float mix_point_ = 0;
    double last_tick_seconds_ = -1;
    std::int64_t rendered_frames_ = 0;
    // Where a voice part of the multi-voice file starts.
    audio::Handle multi_mixer_ = 0;
    std::int64_t multi_bytes_ = 0;
    std::string multi_name_;
    // The End of an element that plays on from the voice slot, where the bed behind it starts (stream
    // position in seconds; 0 none).
    audio::Handle watch_stream_ = 0;
    double watch_seconds_ = 0;
    double voice_intro_at_ = 0;
    bool overlay_wait_ = false;  // an overlay file was asked of the studio
    audio::Handle monitor_ = 0;
    // The midstream tags of the element on air fire at their positions on the render clock (the pull
    // stops at each), not by syncs posted to the window; the overlay they started.
    std::array<bool, 101> tag_fired_{};
    // The speech of the element on air is being made (the loop waits), and it came back.
    bool speech_wait_ = false;
    bool speech_resume_ = false;
    std::uint32_t speech_token_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    audio::Handle overlay_stream_ = 0;
    void run_due_tags();

    float* pull_buffer();  // made at the first render: the renderer costs nothing until then
    std::vector<float> buffer_;
    // The syncs noted by the kit's relay thread; shared with the sync procedures, which may outlive
    // the renderer on a stream that is still alive.
    struct NotedBox {
        std::mutex mutex;
        std::vector<Noted> items;
    };
    std::shared_ptr<NotedBox> noted_ = std::make_shared<NotedBox>();
    std::vector<Noted> noted_work_;
};

}  // namespace vorna
