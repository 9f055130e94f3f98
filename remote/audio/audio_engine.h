// The audio engine of the main program on the audio kit: the 47 logical audio cards with their
// devices and mixers, opening an element's media, the syncs relayed to the main window, fades, direct
// play, the level meters and the texts that describe devices and streams.
//
// Threading contract
// - RemoteAudio belongs to the user-interface thread: start, stop, the card procedures, mixerattach,
//   syncproc, the timers and descrivistream run there and are the only writers of the card table and
//   of wasapistreamhandle.
// - sound_header1 (with controlla_gap and unpack_vornas_file) also runs on workers (song import, the
//   renderer's preparation); the state's sound mutex keeps two openings apart (waited for at most
//   5000 ms, released only by the thread that took it).
// - The sync procedures (cue_sync_proc() and its siblings), envelope_end_sync, the pull-stream
//   procedure, the recording DSP and wasapi_input_proc run on the kit's threads. They call only the
//   kit, the channels' user data, the atomics of AudioPlayState and of the timing snapshot, the
//   thread-safe ports (the hub's post_message, the speed-up timer) and the engine's own copy of
//   wasapistreamhandle; none of them touches the program's state, which may end before the kit. myfadeinout
//   is called from both sides: the envelope and the user data are the only shared state and each call writes
//   them whole.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/audio_kit.h"
#include "platform/core/messages.h"
#include "platform/text/text_cipher.h"
#include "remote/audio/audio_counts.h"
#include "remote/audio/audio_tables.h"
#include "remote/audio/bpm_detection.h"
#include "remote/audio/card_properties_opening.h"
#include "remote/audio/element_media.h"
#include "remote/audio/engine_profile.h"
#include "remote/audio/fade_out_texts.h"
#include "remote/audio/prelisten_opening.h"
#include "remote/audio/prelisten_player.h"
#include "remote/audio/properties_text.h"
#include "remote/audio/render_speed_up.h"
#include "remote/audio/stream_channels.h"
#include "remote/audio/stream_playing.h"
#include "remote/records/card_record.h"
#include "remote/records/element_record.h"
#include "remote/records/tag_trailer.h"
#include "remote/records/window_messages.h"
#include "remote/settings/card_labels.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"
#include "remote/studiolink/link_tables.h"
#include "remote/studiolink/studio_side_slots.h"

namespace vorna {

// What the engine works on: its own slice, and the settings (the folder list, which media opening
// searches and keeps up to date, the studio's block, the texts), the song archive (a song's flags)
// and the connection slots (whether a transfer runs) that it reads.
struct AudioEngineTables {
    AudioTables& audio;
    SettingsState& config;
    const SongTables& archive;
    const LinkTables& link;

    template <class State>
    static AudioEngineTables of(State& state) {
        return {state.audio, state.config, state.archive, state.link};
    }
};

// Messages the engine posts to the main window.

// Sync codes: the user value of cue_sync_proc, relayed as WM_APP_BASS_SYNC (channel, code).
namespace sync_code {
inline constexpr std::uint32_t voice_intro = 0x8019;         // renderer: start its voice intro
inline constexpr std::uint32_t fade_to_zero = 0x801B;        // pre-listen test, at once
inline constexpr std::uint32_t duck = 0x801C;                // pre-listen test, at once
inline constexpr std::uint32_t preview_fade = 0x801D;        // pre-listen test, at once
inline constexpr std::uint32_t cue_fade_to_zero = 0x8021;    // pre-listen test, at a cue
inline constexpr std::uint32_t cue_duck = 0x8022;            // pre-listen test, at a cue
inline constexpr std::uint32_t cue_fade_out = 0x8023;        // pre-listen test, at a cue, removes
inline constexpr std::uint32_t announcement_end = 0x8024;    // announcement over the pre-listen song
inline constexpr std::uint32_t announcement_start = 0x8025;  // announcement: restart the song ducked
inline constexpr std::uint32_t fade_settled = 0x8027;        // end of a fade to a level
inline constexpr std::uint32_t fade_removed = 0x8028;        // end of a fade-out with removal
}  // namespace sync_code

// Fade states kept at +16 of a channel's user data.
namespace fade_state {
inline constexpr std::int32_t none = 0;
inline constexpr std::int32_t settled = 1;
inline constexpr std::int32_t fading = 2;
inline constexpr std::int32_t removing = 3;
}  // namespace fade_state

// Flags of sound_header1.
namespace media_flag {
inline constexpr std::uint32_t open = 0x1;
inline constexpr std::uint32_t measure = 0x2;
inline constexpr std::uint32_t expand = 0x4;
inline constexpr std::uint32_t keep_name = 0x8;
inline constexpr std::uint32_t keep_stream = 0x10;
inline constexpr std::uint32_t tempo = 0x20;
inline constexpr std::uint32_t no_tags = 0x40;
inline constexpr std::uint32_t note_video = 0x100;
}  // namespace media_flag

// Mixer flags the callers pass to mixerattach.
inline constexpr std::uint32_t kAttachAutoFree = 0x40000;       // voice intros, renderer items
inline constexpr std::uint32_t kAttachRecorderInput = 0x46000;  // auto-free, limit, buffered
inline constexpr std::uint32_t kRecordSplitFlags = 0x202000;    // decoding split, own position
inline constexpr std::uint32_t kEnvelopeEndSync = 0x80010200u;  // one-time mixer envelope end
inline constexpr int kRenderBaseRate = 44100;
inline constexpr int kRenderTopRate = 220500;  // five times real time

// The constant from which the container key is made (with the program's text-cipher key).
inline constexpr CipherKey kVornasKeyConstant = {0x4D, 0x65, 0x64, 0x69, 0x61, 0x56, 0x72, 0x6E};

// The ports the engine calls on the rest of the program, each given by its owner before start. Every
// one may be null: the step then takes the form its comment names.
struct AudioEnginePorts {
    // The message window (any thread). Null: vorna::show_message (show_notice for the notices).
    OperatorMessages* messages = nullptr;
    // The render's speed-up timer (called from the kit's threads too). Null: none to switch.
    RenderSpeedUp* speed_up = nullptr;
    // Whether a file transfer runs (the studio link's side slots). Null: a transfer slot of the
    // state has a socket.
    const StudioSideSlots* transfers = nullptr;
    // The pre-listen window (an element opened in it). Null: nothing opens.
    PrelistenOpening* prelisten = nullptr;
    // The fade-out cue in words for the media log. Null: the plain form of that text.
    FadeOutTexts* fade_out = nullptr;
    // ottienibpm. Null: the kit's detection over 30 s.
    BpmDetection* bpm = nullptr;
    // descrivi_proprieta, the properties the voice intro's log line names (user-interface thread).
    // Null: the line names none.
    PropertiesText* properties = nullptr;
};

// The meters the timer aggiornameter draws (the pre-listen pair 6/7 and the recorder pair 4/5).
class MeterDisplay {
public:
    virtual ~MeterDisplay() = default;
    // Whether the pre-listen meters are on screen.
    virtual bool prelisten_meters_visible() = 0;
    virtual int meter_value(int meter) = 0;
    virtual void set_meter_value(int meter, int value) = 0;
    // The label of a meter: lbvumeter(6), (7); lbmeterrecordermanuale(0), (1) for meters 4 and 5.
    virtual void set_meter_label_colour(int meter, std::uint32_t back_colour) = 0;
};

// What aggiornameter needs of the manual recorder while it records.
class RecorderPanel {
public:
    virtual ~RecorderPanel() = default;
    virtual audio::Handle input_stream() = 0;  // 0 while there is none
    virtual audio::SinkHandle encoder() = 0;   // recorder_encoder, 0 when none
    virtual std::string duration_text() = 0;   // recmdurata's text
    virtual void set_duration_text(const std::string& text) = 0;
    virtual std::uint32_t duration_colour() = 0;  // recmdurata's text colour
    virtual void set_duration_colour(std::uint32_t colour) = 0;
    virtual std::string pause_tag() = 0;  // the Tag of lbcmdmain(151)
    virtual void set_pause_tag(const std::string& tag) = 0;
    virtual void press_pause() = 0;  // cmdmain(151) through cmdmain_MouseDown
    virtual void click_stop() = 0;   // cmdmain(152) by a simulated click
    // The recorder's own meters 4 and 5; nullptr: the program's meter display draws them.
    virtual MeterDisplay* recorder_meters() { return nullptr; }
    // After each tick's pull: the recorder looks at its encoder (a write that failed ends the take).
    virtual void after_pull() {}
    // Silence trimming: recorder_peak and recorder_last_sound. The last sound is kept on the monotonic
    // clock in milliseconds (the time of day would run backwards at midnight and hold the silence
    // trim off for the rest of the take).
    std::int32_t peak = 0;
    std::int64_t last_sound_ms = 0;
};

// Program-wide audio things that other parts of the program own and the engine reads: the pre-listen
// element with its stream, the announcement over it, the renderer's current and voice-intro elements.
// The elements belong to the user-interface thread; the handles and numbers the kit's threads read
// are atomics, published by the setters.
struct AudioPlayState {
    std::atomic<audio::Handle> master_mixer{0};
    std::atomic<audio::Handle> recorder_input{0};  // the recording source of card 8
    // Card 16's mixer as the kit's threads see it (published by mixerattach(16) and the speed-up
    // timer; the podcast start publishes it too).
    std::atomic<audio::Handle> render_mixer{0};

    playout_element prelisten{};  // the pre-listen element (with its stream)
    std::atomic<audio::Handle> prelisten_channel{0};
    playout_element announcement{};  // the announcement over the pre-listen song
    std::atomic<audio::Handle> announcement_channel{0};

    playout_element render_current{};      // the renderer's element on air
    playout_element render_voice_intro{};  // its voice intro
    std::atomic<audio::Handle> render_current_stream{0};
    std::atomic<audio::Handle> render_voice_intro_stream{0};
    std::atomic<double> render_on_air_position{0};  // set by the mix-point sync
    std::atomic<std::int32_t> render_voice_intro_delay{0};
};

// Timing settings of the studio configuration block as the kit's threads read them.
struct AudioTiming {
    std::atomic<float> fade_in{0};       // +24
    std::atomic<float> default_fade{0};  // +28
    std::atomic<float> duck_level{0};    // +32
    std::atomic<float> voice_fade{0};    // +4272
    std::atomic<int> gap_level{0};       // +20
    std::atomic<int> sample_rate{0};     // +72
};

// The levels of a channel on a 16-bit scale.
struct Levels {
    std::int32_t left = 0;
    std::int32_t right = 0;
};

class RemoteAudio final : public ElementMedia,
                          public CardEngine,
                          public StreamChannels,
                          public AudioCounts,
                          public PrelistenPlayer,
                          public StreamPlaying {
public:
    // The container key is the stored constant enciphered with the program's text-cipher key; both
    // are settings of the installation.
    RemoteAudio(AudioEngineTables state, audio::AudioKit& kit, AudioEnginePorts ports = {},
                CipherKey program_key = kDefaultTextCipherKey,
                CipherKey container_constant = kVornasKeyConstant);
    ~RemoteAudio() override;
    RemoteAudio(const RemoteAudio&) = delete;
    RemoteAudio& operator=(const RemoteAudio&) = delete;

    audio::AudioKit& kit() override { return kit_; }
    AudioEngineTables& tables() { return state_; }
    AudioPlayState& play() override { return play_; }
    AudioTiming& timing() { return timing_; }
    DeviceListProvider& devices() { return devices_; }
    // The ports; the program's wiring sets those whose owners come later, before start.
    AudioEnginePorts& ports() { return ports_; }
    // The text variables of file names (the state's weather table and folder list, for now).
    PlaceholderTexts& placeholders() { return placeholders_; }
    void set_video_player(VideoWithAudio* video) override { video_ = video; }
    void set_meter_display(MeterDisplay* display) { meters_ = display; }
    void set_recorder_panel(RecorderPanel* panel) { recorder_ = panel; }
    // The card properties window; may be null (a windowless program): then a card opens nothing.
    void set_card_properties(CardPropertiesOpening* window) { card_properties_ = window; }
    // The configuration window's card labels; may be null (no configuration): then verificacanali
    // labels nothing.
    void set_card_labels(CardLabels* labels) { card_labels_ = labels; }
    // What the program running the engine does differently (before start).
    void set_profile(const EngineProfile& profile) { profile_ = profile; }
    const EngineProfile& profile() const { return profile_; }

    // The message window (any thread: through the messages port) and UI text n.
    void message(const std::string& title, const std::string& text, int kind);
    std::string ui_text(int number) const;

    // Reads the timing settings of the studio configuration block into the snapshot.
    void refresh_timing();
    // Whether a handle is a live channel (the kit knows its device).
    bool live(audio::Handle channel) const;

    // ---- start and end -----------------------------------------------------------------------------
    // The start of the audio engine (versions, options, device 0, notifications, card 11, the master
    // mixer). The card handles are cleared and the volumes repaired first.
    void start(const std::string& user_agent);
    // The end procedure's audio steps: notifications off, the mixers of cards 10 and 0 and the master
    // mixer freed, the device outputs stopped, the kit freed.
    void stop();

    // ---- cards and devices -------------------------------------------------------------------------
    // The card's device brought up. The pre-listen output (card 11) that then cannot play - its device
    // did not open, or nothing plays its code - goes to the default output or else to the kit's null
    // output, and the operator is told once a run when it plays on the null output.
    std::int32_t init_card(int card) override;
    // The device code of the kit's null output; 0 when the kit lists none.
    std::int32_t null_output_code();
    bool init_wasapi_card(int card, std::uint32_t device_flags);
    std::int32_t start_wasapi_output(std::int32_t device_code);
    void free_wasapi_card(std::int32_t device_code, int card) override;
    void free_wasapi_stream(std::int32_t device_code);
    // The input procedure of cards 0..9: false stops the device.
    bool wasapi_input_proc(const float* samples, int frames, int channels, std::int32_t device_code);
    static void wasapi_notify_relay(std::uint32_t type, int device);
    void WASAPINOTIFYPROC(std::intptr_t type, std::intptr_t device);
    void mixerattach(int card, std::uint32_t flags, float from_volume, float to_volume, float seconds,
                     playout_element& element) override;
    void faimatrix(audio::Handle channel, int source_channels, int mixer_channels, std::uint32_t source_pairs,
                   std::uint32_t mixer_pairs);
    audio::Handle startrecordevice(int card);
    std::int32_t checkaudiodevice(int card, bool input, std::int32_t mode);
    std::int32_t trovaschedadefault(bool input);
    void verificacanali(int card) override;
    void Bass_AumentaX4_Timer();
    // Whether a transfer slot (1..30) has a socket.
    bool transfers_busy() const;
    // Back to real time: the speed-up timer off, card 16's mixer at 44100 Hz, the timer on again.
    void render_real_time();
    // Card 8: the recorder's input freed, made again and attached to card 8's mixer.
    void restart_recorder_input() override;
    // The card properties window and the pre-listen window, through their ports.
    void cmdconfigcard_Click(int card) override;
    void hide_card_properties_window() override;
    void apri_preascolto(const playout_element& element, int mode) override;
    void set_ext_fade_out(int card, float seconds) override;
    std::string descrivideviceaudio(std::int32_t code, std::uint32_t* flags = nullptr);
    // "Webcast", "EXT<n> / <card n's device name>"; nullopt for other numbers (text unchanged).
    std::optional<std::string> output_name(int output) const override;
    std::string leggistringadamemoria(audio::Handle channel, const std::string& unchanged = {});
    void regolavolumeinput(std::int32_t device_code, std::uint32_t pairs, float volume);
    // volumecard_Scroll's effect: the card's volume becomes percent / 100 and goes to its device at
    // once (an input card, 0..9, through regolavolumeinput; an output card on a device through the
    // device's volume). Errors: "Error on volumecard_Scroll <card> - <error>".
    void set_card_volume_percent(int card, int percent);
    // cbamplificazione_Change's effect: the card's amplification step (0..10) and, while the card's
    // device has a live input stream, that stream's DSP volume at step + 1 at once. Errors: "Error on
    // cbapmplificazione_change <error>".
    void set_card_amplification(int card, int step);
    channel_user_data get_channel_user_data(audio::Handle channel) const;
    void set_channel_user_data(audio::Handle channel, const channel_user_data& data);
    // set_bass_file_config / set_bass_url_config / set_bass_remote_audio_config.
    void set_bass_file_config();
    void set_bass_url_config();
    void set_bass_remote_audio_config();
    // The channel's decode position plus the bytes of the given seconds.
    std::int64_t decode_position_plus(audio::Handle channel, float seconds) const;

    // ---- opening media (any thread, see the contract) ------------------------------------------------
    // Non-zero when the file was found (and with media_flag::open opened). work, when given, is the
    // tag-trailer work record the caller reads afterwards (else one of the call's own).
    std::int32_t sound_header1(playout_element& element, std::uint32_t flags, bool no_search,
                               tag_trailer* work = nullptr) override;
    double controlla_gap(audio::Handle channel, std::int64_t byte_position);
    // Replaces path by the plain copy in <App>/Temp/ when it names a container with a body.
    void unpack_vornas_file(std::string& path);
    void liberarisorseoggetto(playout_element& element) override;
    void set_object_loop(playout_element& element);
    // How long sound_header1 waits for the media lock (5000 ms; tests shorten it).
    void set_media_lock_wait_ms(int ms) { media_lock_wait_ms_ = ms; }
    // The lower-case extension of the file sound_header1 opened last.
    std::string current_media_extension() const;

    // ---- syncs and fades ---------------------------------------------------------------------------
    void syncproc(audio::Handle channel, std::uint32_t code);
    void myfadeinout(audio::Handle channel, float from_volume, float to_volume, float seconds) override;
    void envelope_end_sync(audio::Handle channel, std::uint32_t end_code);
    void impostafadeinout(playout_element& element);
    void lanciavoiceintro(playout_element& voice, int card);
    float voice_intro_volume(const playout_element& element) const;
    audio::Handle start_pull_stream(audio::Handle decoding_channel) override;
    Levels level_of(int card, audio::Handle channel);
    void aggiornameter_Timer();
    std::string descrivistream(const playout_element& element) override;
    // ElementMedia's stream questions.
    std::string stream_source_name(const playout_element& element) override {
        return leggistringadamemoria(element.stream);
    }
    bool channel_live(std::uint32_t handle) override { return live(handle); }
    bool channel_in_mixer(std::uint32_t handle) override {
        return handle != 0 && kit_.mixer_channel_get_mixer(handle) != 0;
    }
    void free_stream(std::uint32_t handle) override {
        if (handle != 0) kit_.channel_free(handle);
    }

    // The sync procedures, to hand to the kit.
    audio::SyncProc cue_sync_proc() override;
    audio::SyncProc url_stream_end_sync_proc() override;
    audio::SyncProc render_mixer_free_sync_proc();
    audio::SyncProc remove_from_mixer_sync_proc();
    audio::SyncProc overlay_cue_sync_proc() override;
    audio::SyncProc duck_current_sync_proc();
    audio::SyncProc cambia_volume_preascolto_proc();
    audio::SyncProc sfumaviacanale_proc();
    audio::SyncProc voice_track_cue_sync_proc();
    audio::SyncProc mix_point_sync_proc();
    audio::SyncProc time_mark_sync_proc();
    audio::SyncProc fade_channel_sync_proc();
    audio::SyncProc envelope_end_sync_proc();
    audio::SyncProc free_stream_sync_proc() override;  // frees the stream given as the user value
    // stream_meta_sync: posts WM_APP_STREAM_META (channel, user value = the URL entry index).
    audio::SyncProc stream_meta_sync_proc();
    // The stream opener's relay of a URL stream's metadata: a new title, a new logical Ogg stream and a
    // new HLS segment each post WM_APP_STREAM_META with the URL entry index; false (and a log line)
    // when the kit refused one of the syncs.
    bool set_stream_meta_syncs(audio::Handle channel, std::int32_t url_index);
    // AudioCounts.
    int audio_handle_count() override { return kit_.get_config(audio::ConfigOption::handles); }
    bool prelisten_video_on_device() override { return live(play_.prelisten.mixer_channel); }
    // StreamChannels.
    StreamMetadata stream_metadata(std::uint32_t channel) override;
    bool schedule_stream_title(std::uint32_t channel, double delay, const std::string& title) override;
    std::uint32_t prelisten_stream_channel() const override;
    // A DSP that copies every block into the push stream `push` and removes itself when it is gone.
    audio::DspProc push_copy_dsp(audio::Handle push) override;
    // PrelistenPlayer: leggitagtxt (0, stream) on the kit's channel.
    void read_midstream_tags(audio::Handle stream, std::span<midstream_entry, 101> table) override;

private:
    card_record& card(int index);
    const card_record& card(int index) const;
    std::uint32_t wasapi_handle(std::int32_t code) const;
    void set_wasapi_handle(std::int32_t code, std::uint32_t handle);
    std::string handles_text();
    std::string memory_text();
    void refresh_diagnostics();
    std::string fade_out_text(float seconds);
    void log_formats();
    void set_fade_state(audio::Handle channel, std::int32_t fade);
    // A playing mixer of the card on the no-sound device: 1, or 0 when the kit refused it.
    std::int32_t play_on_no_sound_device(int card, int freq, int chans);
    // init_card's steps for the card's device as it is.
    std::int32_t init_card_device(int card);
    // Whether what mixerattach attaches to the card is heard (a live mixer on a started output).
    bool card_plays(int card) const;
    // The pre-listen output that cannot play moves to the default output, else to the null output;
    // the result of its last bring-up.
    std::int32_t prelisten_elsewhere(std::int32_t result);
    // Once a run: the message that the pre-listen plays on the null output (when it does). Start-up
    // tells it when the machine has no sound card's output, a fallback whenever it ends there.
    void tell_if_on_null_output();
    std::int32_t open_media(playout_element& e, std::uint32_t flags, const std::string& path,
                            tag_trailer& work, std::int64_t started_ms);

    AudioEngineTables state_;
    audio::AudioKit& kit_;
    AudioEnginePorts ports_;
    SettingsPlaceholders placeholders_;
    CardPropertiesOpening* card_properties_ = nullptr;
    CardLabels* card_labels_ = nullptr;
    VideoWithAudio* video_ = nullptr;  // the video player, nullptr while there is none
    CipherKey vornas_key_;
    KitDeviceList devices_;
    AudioPlayState play_;
    AudioTiming timing_;
    EngineProfile profile_;
    MeterDisplay* meters_ = nullptr;
    RecorderPanel* recorder_ = nullptr;
    int meter_counter_ = 0;
    int media_lock_wait_ms_ = 5000;  // the timer aggiornameter's Tag
    std::mutex diagnostics_mutex_;
    // A device stream's splits: startrecordevice (user-interface thread) and the splits' free syncs
    // (the kit's relay thread) look at and change them under it; neither waits for the other's thread.
    std::mutex device_stream_mutex_;
    std::int64_t diagnostics_read_ms_ = -1;
    std::string handles_text_, memory_text_;
    mutable std::mutex extension_mutex_;
    std::string current_extension_;
    std::atomic<bool> notify_on_{false};
    bool null_output_told_ = false;
    // wasapistreamhandle as the sound system's input threads read it: the engine's own copy, so an
    // input callback never reaches into the program's state (which may end before the kit does).
    std::array<std::atomic<std::uint32_t>, kLastDeviceCode + 1> device_streams_{};
};

// fit_channel_pairs: bit 4 cleared below 7 channels, bit 3 below 5, bit 2 below 3; bit 1 set when
// nothing above bit 0 is left.
std::uint32_t fit_channel_pairs(int channel_count, std::uint32_t pairs);
// The mixing matrix of faimatrix (mixer channels rows of source channels, row-major).
std::vector<float> channel_matrix(int source_channels, int mixer_channels, std::uint32_t source_pairs,
                                  std::uint32_t mixer_pairs);
// trovaschedadefault over a device list: the first enabled, plugged-in default device of the
// direction (code 1..500), 0 when there is none.
std::int32_t trovaschedadefault(DeviceListProvider& devices, const LanguageTexts& texts, bool input);
// The WASAPI buffer and period of a buffer choice, and how the device is opened.
double wasapi_buffer_seconds(std::int32_t choice);
double wasapi_period_seconds(std::int32_t choice);
audio::EndpointOptions endpoint_options(std::int32_t choice, bool loopback);

}  // namespace vorna
