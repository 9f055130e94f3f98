// The logical audio cards: start and end of the engine, device codes, the card's device and mixer,
// the device outputs and inputs, attaching a channel to a card with its matrix, recording sources,
// device checks and notifications, the render speed-up and the device texts.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/audio_helpers.h"
#include "remote/audio/audio_texts.h"
#include "remote/settings/message_window.h"

namespace vorna {

using audio::AudioKit;
using audio::Handle;

namespace {

constexpr int kCards = card_index::count;
// Bits 1 to 4 stand for channel pairs 1 to 4, so 0x1E is 2 + 4 + 8 + 16. Bit 0 and the bits above
// 4 do not count as pairs: a card that has only those is treated as having none and is given pair
// 1 (0x2).
constexpr std::uint32_t kPairBits = 0x1E;  // bits 1..4

template <class T>
requires std::is_integral_v<T> std::string num(T v) { return std::to_string(v); }
std::string num(float v) { return vb_cstr_single(v); }

// card() indexes the table without a check, so methods that take a card number from outside test
// it here first.
bool valid_card(int c) { return c >= 0 && c < kCards; }

// BASS returns its BOOL results as 1 and 0; the log lines show them so.
std::string bool_text(bool b) { return b ? "1" : "0"; }

int last_error() { return AudioKit::last_error(); }

}  // namespace

// refresh_timing reads the settings through a pointer in the state, so the settings block must
// exist before the engine is constructed. The card handles are not touched here; start() clears
// them.
RemoteAudio::RemoteAudio(AudioEngineTables state, AudioKit& kit, AudioEnginePorts ports,
                         CipherKey program_key, CipherKey container_constant)
    : state_(state),
      kit_(kit),
      ports_(ports),
      placeholders_(state.config),
      vornas_key_(derive_cipher_key(container_constant, program_key)),
      devices_(kit_device_list(kit)) {
    refresh_timing();
}

RemoteAudio::~RemoteAudio() {
    // exchange hands the true value to one caller, so the notice callback, which captures this, is
    // taken off once, whether stop() ran before or not.
    if (notify_on_.exchange(false)) kit_.set_device_notify({});
}

// No range check: the index must be from 0 to kCards - 1. The reference points into the shared
// state, so a change to it is a change to the program's card record.
card_record& RemoteAudio::card(int index) { return state_.audio.vornacard[static_cast<std::size_t>(index)]; }
const card_record& RemoteAudio::card(int index) const {
    return state_.audio.vornacard[static_cast<std::size_t>(index)];
}

std::uint32_t RemoteAudio::wasapi_handle(std::int32_t code) const {
    // Device codes count from 1 while the kit's endpoints count from 0, hence the d - 1 in the
    // endpoint calls of this class. A code outside the list gives 0, which live() reports as dead,
    // so callers need no range check of their own.
    if (code < 1 || code > kLastDeviceCode) return 0;
    auto& slot = const_cast<std::uint32_t&>(state_.audio.wasapistreamhandle[static_cast<std::size_t>(code)]);
    // The table holds plain integers that several threads may read, so each access goes through
    // atomic_ref. It needs a non-const object, which is why the const is cast away for a mere
    // load.
    return std::atomic_ref<std::uint32_t>(slot).load();
}

void RemoteAudio::set_wasapi_handle(std::int32_t code, std::uint32_t handle) {
    if (code < 1 || code > kLastDeviceCode) return;
    // The handle is kept twice: in the shared table and in device_streams_, from which the input
    // callback reads. Change it through this method, or the callback goes on feeding the old
    // stream.
    std::atomic_ref<std::uint32_t>(state_.audio.wasapistreamhandle[static_cast<std::size_t>(code)])
        .store(handle);
    device_streams_[static_cast<std::size_t>(code)].store(handle);
}

// A handle can outlive its channel, so a non-zero number proves nothing. The kit is asked for the
// channel's device, and a negative answer means the channel is gone. Stale handles left in a table
// are therefore harmless to code that asks here first.
bool RemoteAudio::live(Handle channel) const { return channel != 0 && kit_.channel_get_device(channel) >= 0; }

void RemoteAudio::message(const std::string& title, const std::string& text, int kind) {
    if (ports_.messages) {
        ports_.messages->show_message(title, text, kind);
    } else {
        show_message(title, text, kind);
    }
}

std::string RemoteAudio::ui_text(int number) const { return state_.config.texts.text(number); }

void RemoteAudio::refresh_timing() {
    // Each value is copied into its own atomic, so readers need not touch the settings block. The
    // copy does not follow the block: call this again after the settings change. A reader may see
    // some new values beside old ones while it runs.
    const studio_settings_block& s = *state_.config.studio_settings;
    timing_.fade_in.store(s.fade_in_seconds);
    timing_.default_fade.store(s.default_fade_seconds);
    timing_.duck_level.store(s.default_volume);
    timing_.voice_fade.store(s.voice_fade_seconds);
    timing_.gap_level.store(s.gap_level);
    timing_.sample_rate.store(s.studio_sample_rate);
}

channel_user_data RemoteAudio::get_channel_user_data(Handle channel) const {
    channel_user_data d{};
    audio::UserData raw{};
    // A channel without user data gives an all-zero record. Its card is then 0, which is also a
    // valid card index, so a zero card does not prove that the channel was attached to card 0.
    if (kit_.channel_get_user_data(channel, raw)) std::memcpy(&d, raw.data(), sizeof d);
    return d;
}

void RemoteAudio::set_channel_user_data(Handle channel, const channel_user_data& data) {
    // The record is laid over the start of the kit's block and the rest is zeroed. The whole block
    // is replaced, so to change one field read the record, alter it and write it back, as
    // mixerattach does with the card number.
    audio::UserData raw{};
    std::memcpy(raw.data(), &data, sizeof data);
    kit_.channel_set_user_data(channel, raw);
}

// ---- texts ------------------------------------------------------------------------------------------

std::string RemoteAudio::descrivideviceaudio(std::int32_t code, std::uint32_t* flags) {
    try {
        return vorna::descrivideviceaudio(devices_, state_.config.texts, code, flags);
    } catch (...) {
        log_procedure_error("descrivideviceaudio");
        // Zero flags lack the enabled bit, so after a failure init_wasapi_card and
        // checkaudiodevice take the device as unusable rather than act on a half-filled answer.
        if (flags) *flags = 0;
        return {};
    }
}

std::optional<std::string> RemoteAudio::output_name(int output) const {
    // Output 0 is the webcast and 1 to 4 are the EXT outputs, named with the device text last
    // written in the card's record. Any other number has no name, which differs from an empty one.
    if (output == 0) return std::string(kWebcastText);
    if (output >= 1 && output <= 4)
        return "EXT" + std::to_string(output) + " / " + read_field(card(output).card_device_name);
    return std::nullopt;
}

double wasapi_buffer_seconds(std::int32_t choice) {
    // Choice 0 and any unknown value share the default of 80 ms.
    switch (choice) {
        case 1:
            return 0.02;
        case 2:
            return 0.15;
        case 3:
            return 0.3;
        default:
            return 0.08;
    }
}

double wasapi_period_seconds(std::int32_t choice) {
    // Each period is half the buffer of the same choice, for example 0.075 s for the 0.15 s buffer
    // of choice 2. Change the two tables together to keep that ratio.
    switch (choice) {
        case 1:
            return 0.01;
        case 2:
            return 0.075;
        case 3:
            return 0.15;
        default:
            return 0.04;
    }
}

audio::EndpointOptions endpoint_options(std::int32_t choice, bool loopback) {
    audio::EndpointOptions o;
    o.buffer_seconds = wasapi_buffer_seconds(choice);
    o.period_seconds = wasapi_period_seconds(choice);
    // Loopback capture exists in shared mode alone, so a loopback device is never opened
    // exclusively, nor event-driven. Choice 1 on an ordinary device gives a 20 ms buffer, a 10 ms
    // period, exclusive and event-driven; on a loopback device it keeps the two times and drops
    // both modes.
    o.exclusive = !loopback && choice == 1;
    o.event_driven = !loopback && (choice == 0 || choice == 1);
    return o;
}

std::string RemoteAudio::leggistringadamemoria(Handle channel, const std::string& unchanged) {
    try {
        Handle ch = channel;
        audio::ChannelInfo info;
        // The caller's text comes back when the channel is unknown to the kit or an exception is
        // raised. An empty result means something else: the channel exists but has neither a file
        // name nor a device source.
        if (!kit_.channel_get_info(ch, info)) return unchanged;
        if (info.ctype == audio::ctype_tempo) {
            // A tempo stream wraps another one, and the file name and user data belong to the
            // wrapped stream. The second query overwrites info with the source's details, and ch
            // follows it so that the user data is read from the same channel.
            if (Handle source = kit_.tempo_get_source(ch); source && kit_.channel_get_info(source, info))
                ch = source;
        }
        if (!info.filename.empty()) return info.filename;
        const channel_user_data d = get_channel_user_data(ch);
        // startrecordevice stores the device code and pairs that are read here. Mixes of the
        // program carry source 0 or -1 and so get no device text; the audio of a video is left out
        // by its card mark.
        if (d.source >= 1 && d.source <= kLastDeviceCode && d.card != card_index::video_audio_mark)
            return descrivideviceaudio(d.source) + channel_pairs_text(static_cast<std::uint32_t>(d.pairs));
        return {};
    } catch (...) {
        log_procedure_error("leggistringadamemoria");
        return unchanged;
    }
}

void RemoteAudio::regolavolumeinput(std::int32_t device_code, std::uint32_t pairs, float volume) {
    try {
        if (device_code < 1 || device_code > kLastDeviceCode) return;
        // The level is set on the whole endpoint, so all cards recording from this device hear the
        // change; the pairs go into the log line and select nothing. The error thrown here is
        // caught below and becomes that line.
        if (!kit_.endpoint_set_volume(device_code - 1, volume)) throw Error(5, bass_error_text(last_error()));
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on regolavolumeinput device: " + num(device_code) + " canale: " + num(pairs) +
                        " volume: " + num(volume) + " " + error_report_text(info, ""));
    }
}

void RemoteAudio::set_card_volume_percent(int c, int percent) {
    try {
        if (!valid_card(c)) return;
        card_record& r = card(c);
        const float volume = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
        // The record is changed before the device, so the chosen volume survives a device that is
        // absent or refuses it. A percent of 35 is stored as 0.35, and 150 is cut to 1.0.
        r.set_card_volume(volume);
        const std::int32_t d = r.card_device_code;
        // Cards 0 to 9 are inputs and the ones from 10 up are outputs. The input path catches its
        // own error and logs device and pairs; an output's error goes to the handler below.
        if (c < 10) {
            regolavolumeinput(d, r.card_channel_pairs, volume);
        } else if (d >= 1 && d <= kLastDeviceCode) {
            if (!kit_.endpoint_set_volume(d - 1, volume)) throw Error(5, bass_error_text(last_error()));
        }
    } catch (...) {
        write_debug_log("Error on volumecard_Scroll " + num(c) + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

void RemoteAudio::set_card_amplification(int c, int step) {
    try {
        if (!valid_card(c)) return;
        card_record& r = card(c);
        // The step is a number from 0 to 10 and the gain is the step plus one, so step 0 leaves
        // the level as it is and step 3 multiplies it by 4. The step is stored even when no input
        // runs: startrecordevice applies it when it makes the device stream.
        r.card_amplification = std::clamp(step, 0, 10);
        const std::int32_t d = r.card_device_code;
        if (d < 1 || d > kLastDeviceCode) return;
        const Handle input = wasapi_handle(d);
        if (live(input) && !kit_.channel_set_attribute(input, audio::Attribute::volume_dsp,
                                                       static_cast<float>(r.card_amplification + 1)))
            throw Error(5, bass_error_text(last_error()));
    } catch (...) {
        write_debug_log("Error on cbapmplificazione_change " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

void RemoteAudio::set_bass_file_config() {
    // These options belong to the whole kit, not to one stream: they stay in force until another
    // of the three option sets replaces them. Choose the set right before opening the stream it is
    // meant for.
    kit_.set_config(audio::ConfigOption::mf_disable, 0);
    kit_.set_config(audio::ConfigOption::mf_video, 1);
    kit_.set_config(audio::ConfigOption::verify, 16000);
    kit_.set_config(audio::ConfigOption::verify_net, 0);
}

void RemoteAudio::set_bass_url_config() {
    kit_.set_config(audio::ConfigOption::mf_disable, 1);
    kit_.set_config(audio::ConfigOption::net_buffer, 5000);
    // This replaces the 60000 set by start(), and neither of the other two option sets puts that
    // value back.
    kit_.set_config(audio::ConfigOption::net_read_timeout, 15000);
    kit_.set_config(audio::ConfigOption::verify, 16000);
    kit_.set_config(audio::ConfigOption::verify_net, 0);
}

void RemoteAudio::set_bass_remote_audio_config() {
    // Media Foundation and the read timeout are not set here, so they keep whatever the last file
    // or URL set left.
    kit_.set_config(audio::ConfigOption::net_buffer, 10000);
    kit_.set_config(audio::ConfigOption::verify, 1000);
    kit_.set_config(audio::ConfigOption::verify_net, 1000);
}

std::int64_t RemoteAudio::decode_position_plus(Handle channel, float seconds) const {
    // The kit answers a failed query with a negative number, and both parts are raised to at least
    // 0, so the sum is never negative. The sign of seconds is ignored. In a 44100 Hz stereo float
    // stream, 2 seconds add 705600 bytes, and a failed position then gives 705600.
    const std::int64_t pos = kit_.channel_get_position(channel);
    const std::int64_t add = kit_.channel_seconds_to_bytes(channel, std::fabs(seconds));
    return std::max<std::int64_t>(0, pos) + std::max<std::int64_t>(0, add);
}

// ---- start and end ----------------------------------------------------------------------------------

void RemoteAudio::log_formats() {
    // The kit decodes every format itself; its formats take the place of the format add-ons.
    write_debug_log("Audio kit version: " + AudioKit::version_text());
    for (const audio::DecoderFormat& f : AudioKit::formats())
        write_debug_log(std::string(10, ' ') + f.name + " - " + f.extensions);
}

void RemoteAudio::start(const std::string& user_agent) {
    // Used for the error log alone: it names the last step begun. An exception ends the start
    // there, and the steps after it do not run.
    int step = 0;
    try {
        // 1. Versions; the default device is not followed.
        step = 1;
        log_formats();
        kit_.set_config(audio::ConfigOption::device_default, 0);
        // 2. No card has handles yet; every volume is in (0, 1].
        step = 2;
        for (int c = 0; c < kCards; ++c) {
            card_record& r = card(c);
            r.mixerhandle = 0;
            r.mixerhandlemono = 0;
            r.card_handle_3 = 0;
            r.card_handle_4 = 0;
            // Written as a negated comparison so that a value that is not a number is replaced by
            // 1.0 as well; a plain test for 0 or less would let it through.
            if (!(r.card_volume() > 0.0f) || r.card_volume() > 1.0f) r.set_card_volume(1.0f);
        }
        // 3, 4.
        step = 3;
        kit_.set_config(audio::ConfigOption::option_76, 80);
        kit_.set_config(audio::ConfigOption::device_buffer, 80);
        kit_.set_config(audio::ConfigOption::device_period, 10);
        // Device 0 is the no-sound device that the master mixer and the decoding streams are
        // created on, so it must be open before step 8. That it is open already counts as success.
        // Any other error is logged and the start goes on.
        if (!kit_.init(0, 44100) && last_error() != audio::err_already)
            write_debug_log("Error on BASS_Init: " + bass_error_text(last_error()));
        // 5. Format add-ons: built into the kit (listed above).
        // 6.
        step = 6;
        kit_.set_config(audio::ConfigOption::net_timeout, 10000);
        kit_.set_config_text(audio::ConfigOption::net_agent, user_agent);
        kit_.set_config(audio::ConfigOption::net_playlist, 1);
        kit_.set_config(audio::ConfigOption::net_read_timeout, 60000);
        kit_.set_config(audio::ConfigOption::update_threads, 4);
        kit_.set_config(audio::ConfigOption::update_period, 50);
        kit_.set_config(audio::ConfigOption::buffer, 250);
        // 7.
        step = 7;
        // The callback does nothing but post a window message, so no device work is done on the
        // thread the kit calls it from.
        kit_.set_device_notify([](std::uint32_t type, int device) { wasapi_notify_relay(type, device); });
        notify_on_ = true;
        refresh_timing();
        // 8. The pre-listen output.
        step = 8;
        card_record& prelisten = card(card_index::prelisten_output);
        // A card set to no sound (code 0) is left alone unless the profile moves such cards to the
        // default device. Mode 1 asks for the default output in place of a device that is no
        // longer usable.
        if (prelisten.card_device_code != 0 || profile_.move_no_sound_to_default)
            prelisten.card_device_code = checkaudiodevice(card_index::prelisten_output, false, 1);
        // Zero means the device failed even after the fallbacks tried inside init_card. The card
        // then goes to the no-sound code and is set up once more. A result of -1 is no failure:
        // another card's mixer carries the sound.
        if (init_card(card_index::prelisten_output) == 0) {
            prelisten.card_device_code = 0;
            init_card(card_index::prelisten_output);
        }
        // Without a sound card's output the null output is the default one: the operator is told.
        if (const std::optional<audio::DeviceInfo> null = devices_.device(null_output_code() - 1);
            null && (null->flags & audio::device_default))
            tell_if_on_null_output();
        // The recording input on the default input device when it has none.
        if (card_record& input = card(card_index::recorder_input);
            profile_.default_recorder_input && input.card_device_code < 1)
            input.card_device_code = trovaschedadefault(true);
        // 9. The master mixer, playing on device 0.
        step = 9;
        // A nonstop mixer goes on running with no channel in it, so mixerattach can add the audio
        // of a video at any time and it is heard by the video clock at once.
        const Handle master = kit_.mixer_create(44100, 2, audio::mixer_nonstop);
        if (!master || !kit_.channel_play(master, false))
            write_debug_log("Error on master mixer: " + bass_error_text(last_error()));
        // This is 0 when the mixer could not be made; mixerattach checks that the handle is live
        // before it uses it.
        play_.master_mixer = master;
    } catch (...) {
        log_procedure_error("start_audio Lastsub: " + std::to_string(step));
    }
}

void RemoteAudio::stop() {
    try {
        // 3. No more device notices.
        if (notify_on_.exchange(false)) kit_.set_device_notify({});
        // 4.
        const auto free_logged = [&](std::uint32_t& handle, const char* what) {
            // The handle is taken by reference and cleared after the free, so the records hold no
            // number that the kit could give to a later channel.
            const bool ok = kit_.channel_free(handle);
            write_debug_log(std::string("BASS_StreamFree ") + what + " " + bool_text(ok));
            handle = 0;
        };
        free_logged(card(card_index::CARDMASTER).mixerhandle, "vornacard(CARDMASTER).mixerhandle");
        free_logged(card(card_index::CARDWEBCAST).mixerhandlemono, "vornacard(CARDWEBCAST).mixerhandlemono");
        free_logged(card(card_index::CARDWEBCAST).mixerhandle, "vornacard(CARDWEBCAST).mixerhandle");
        // The shared handle becomes 0 before the mixer is freed, so a thread reading it from then
        // on finds no mixer instead of a dying one.
        if (Handle master = play_.master_mixer.exchange(0)) kit_.channel_free(master);
        // 5.
        for (std::int32_t code = 1; code <= kLastDeviceCode; ++code) free_wasapi_card(code, -1);
        // 6. No add-ons to free; the kit itself.
        write_debug_log("BASS_Free " + bool_text(kit_.free_devices()));
        // Free syncs set by startrecordevice capture this, and the frees above can raise them, so
        // the flush comes after those frees.
        kit_.flush_syncs();
    } catch (...) {
        log_procedure_error("stop_audio");
    }
}

// ---- a card's device ---------------------------------------------------------------------------------

std::int32_t RemoteAudio::init_card(int c) {
    // The answer is 1 when the device is ready, 0 when it failed, and -1 when the pre-listen card
    // gets no mixer of its own and relies on another card's. Only the pre-listen output has a
    // fallback: if nothing would play it, prelisten_elsewhere looks for another device.
    const std::int32_t result = init_card_device(c);
    if (c != card_index::prelisten_output || card_plays(c)) return result;
    return prelisten_elsewhere(result);
}

bool RemoteAudio::card_plays(int c) const {
    // Which mixer carries a card depends on its device code: a device's own stream for 1 and up,
    // the webcast mix for -1, the master mix for 0. A live stream is not enough on a device, since
    // it stays silent until the endpoint is started. The index must be valid.
    const card_record& r = card(c);
    const std::int32_t d = r.card_device_code;
    if (d >= 1 && d <= kLastDeviceCode) return live(wasapi_handle(d)) && kit_.endpoint_is_started(d - 1);
    if (d == -1) return live(card(card_index::CARDWEBCAST).mixerhandle);
    if (d == 0 && profile_.no_sound_mixers && c == card_index::prelisten_output) return live(r.mixerhandle);
    return d == 0 && live(card(card_index::CARDMASTER).mixerhandle);
}

std::int32_t RemoteAudio::null_output_code() {
    for (std::int32_t code = 1; code <= kLastDeviceCode; ++code) {
        // The device list has no gaps, so the first code without a device ends the search. Zero
        // means that the kit offers no null output.
        const std::optional<audio::DeviceInfo> info = devices_.device(code - 1);
        if (!info) return 0;
        if (info->id == audio::kNullOutputId) return code;
    }
    return 0;
}

std::int32_t RemoteAudio::prelisten_elsewhere(std::int32_t result) {
    // The pre-listen output cannot play where it is (its device did not open, or no mixer plays its
    // code): the default output takes it, or else the kit's null output, on which the position, the
    // meters and the previews run as on a sound card, without sound. The operator is told once.
    card_record& r = card(card_index::prelisten_output);
    // The failed code is remembered because the loop changes the record, and it must not be tried
    // again.
    const std::int32_t was = r.card_device_code;
    const std::int32_t null = null_output_code();
    const std::int32_t fallback = trovaschedadefault(false);
    for (const std::int32_t code : {fallback, null}) {
        // With the card on 5, the default output 3 and the null output 7, the loop tries 3, and 7
        // only if 3 does not play. If the default is 5 itself it goes straight to 7. The last test
        // skips the second try when default and null output are the same device.
        if (code < 1 || code == was || code == r.card_device_code) continue;
        write_debug_log("The pre-listen output cannot play on " + descrivideviceaudio(was) + ": it goes to " +
                        descrivideviceaudio(code));
        // Done while the record still holds the old code, as this card must be named as the one
        // leaving the device. The device stays open if another card uses it.
        free_wasapi_card(r.card_device_code, card_index::prelisten_output);
        r.card_device_code = code;
        write_field(r.card_device_name, descrivideviceaudio(code));
        write_field(r.card_device_id, "");
        // This calls the inner method on purpose: init_card would come back here for a device that
        // does not play and recurse.
        result = init_card_device(card_index::prelisten_output);
        if (card_plays(card_index::prelisten_output)) break;
    }
    tell_if_on_null_output();
    return result;
}

void RemoteAudio::tell_if_on_null_output() {
    const std::int32_t code = card(card_index::prelisten_output).card_device_code;
    // The test for a code below 1 is needed because null_output_code gives 0 when there is no null
    // output, and a card on the no-sound code would then match it. The notice also waits until the
    // card really plays there.
    if (null_output_told_ || code < 1 || code != null_output_code() ||
        !card_plays(card_index::prelisten_output))
        return;
    null_output_told_ = true;
    write_debug_log("No sound output: the pre-listen plays on the null output");
    // A notice: an error of the start-up (an unwritable data folder) stays in front of it.
    const std::string text = descrivideviceaudio(code) + "\r\n" + ui_text(kNullOutputText);
    if (ports_.messages) {
        ports_.messages->show_message(ui_text(848), text, kMessageInformation);
    } else {
        show_notice(ui_text(848), text);
    }
}

std::int32_t RemoteAudio::init_card_device(int c) {
    // Opens the device of any card, but builds a mixer for the pre-listen output and, under
    // no_sound_mixers, for the master card. The other cards get their device opened and no more:
    // an input's stream is made later by startrecordevice. An exception counts as failure, 0.
    if (!valid_card(c)) return 0;
    try {
        // 1, 2.
        hide_card_properties_window();
        card_record& r = card(c);
        int freq = 44100;
        int chans = 2;
        const std::int32_t d = r.card_device_code;
        // 3.
        if ((r.card_channel_pairs & kPairBits) == 0) r.card_channel_pairs |= 0x2;
        // 4.
        if (c == card_index::CARDMASTER) {
            // The buffer is one setting for the whole kit, and the master card's choice decides
            // it: 128 KiB for choices 0 and 1, 256 KiB for 2 and 512 KiB for 3. Any other choice
            // leaves the setting as it was.
            switch (r.card_buffer_choice) {
                case 0:
                case 1:
                    kit_.set_config(audio::ConfigOption::async_file_buffer, 0x20000);
                    break;
                case 2:
                    kit_.set_config(audio::ConfigOption::async_file_buffer, 0x40000);
                    break;
                case 3:
                    kit_.set_config(audio::ConfigOption::async_file_buffer, 0x80000);
                    break;
                default:
                    break;
            }
        }
        // 5.
        std::uint32_t f = 0;
        const std::string t = descrivideviceaudio(d, &f);
        write_debug_log(std::string(80, '-'));
        write_debug_log(num(c) + " - Initialize Device: " + t + card_channels_text(r));
        // 6. Select the device.
        std::int32_t result = 0;
        if (d == 0 || d == -1) {
            // For code 0 a refused selection means that the no-sound device is not open yet, and
            // the next step opens it.
            result = kit_.set_device(d) ? 1 : 0;
        } else if (d >= 1 && d <= kLastDeviceCode) {
            audio::DeviceInfo info;
            const bool open = kit_.endpoint_get_info(d - 1, info) && (info.flags & audio::device_initialised);
            result = open ? 1 : 0;
            // An input that is open but not running is closed, and the zero result sends it
            // through step 7, which opens it again with the card's present buffer choice. Outputs
            // are left open, since they are started further down.
            if (open && c < 10 && !kit_.endpoint_is_started(d - 1)) {
                kit_.endpoint_free(d - 1);
                result = 0;
            }
        }
        // 7.
        if (result != 0) {
            write_debug_log("Device already initialized: " + num(c) + " - " + t + card_channels_text(r));
        } else if (d == 0) {
            result = kit_.init(0, 44100) ? 1 : 0;
        } else if (d >= 1 && d <= kLastDeviceCode) {
            // The flags read with the device text are passed on, so an unplugged or disabled
            // device is turned away without an attempt to open it.
            if (!init_wasapi_card(c, f)) {
                message(t, "BASS_WASAPI_Init: " + bass_error_text(last_error()), kMessageError);
                return 0;
            }
            result = 1;
        }
        // 8.
        if (result != 0 && d >= 1 && d <= kLastDeviceCode) {
            audio::EndpointStatus status;
            if (kit_.endpoint_get_status(d - 1, status)) {
                write_debug_log("Freq: " + num(status.freq) + " - Chans:" + num(status.chans) +
                                " - Buflen:" + num(static_cast<std::int64_t>(status.buffer_bytes)));
                if (status.event_driven) write_debug_log("WASAPI_EVENT");
                audio::DeviceInfo info;
                if (kit_.endpoint_get_info(d - 1, info)) {
                    write_debug_log("id=" + info.name);
                    write_field(r.card_device_id, info.name);
                }
                // The mixer below is made with the device's real rate and channel count in place
                // of 44100 and 2, so that what the endpoint pulls fits its format.
                freq = status.freq;
                chans = status.chans;
            }
            // Outputs get their stored volume here. For inputs startrecordevice does it, when it
            // makes the device stream.
            if (c > 9) kit_.endpoint_set_volume(d - 1, r.card_volume());
        }
        // 9. Card 11's output mixer.
        if (result != 0 && c == card_index::prelisten_output) {
            result = 0;
            // The card's old mixer goes first, because its rate and channel count may belong to
            // the former device.
            if (r.mixerhandle) kit_.channel_free(r.mixerhandle);
            r.mixerhandle = 0;
            for (int other = 10; other <= 15; ++other) {
                if (other == c) continue;
                // A device has one stream. If another output card already feeds this device
                // through a live mixer, the pre-listen output shares that one, and -1 reports that
                // no own mixer was made.
                if (d > 0 && card(other).card_device_code == d && live(card(other).mixerhandle)) return -1;
            }
            if (d > 0) {
                // The mixer is a decoding one created on the no-sound device: it plays nothing by
                // itself, and the endpoint pulls the sound out of it.
                kit_.set_device(0);
                const Handle mixer =
                    kit_.mixer_create(freq, chans, audio::stream_decode | audio::stream_float);
                r.mixerhandle = mixer;
                // The old stream is looked up before the table entry is overwritten. The
                // comparison protects the new mixer in case the kit gave it the number of the one
                // freed above.
                if (Handle old = wasapi_handle(d); old && old != mixer) kit_.channel_free(old);
                set_wasapi_handle(d, mixer);
                kit_.endpoint_set_source(d - 1, mixer);
                write_debug_log("vornacard(" + num(c) + ").mixerhandle = " + num(mixer) +
                                " - Freq: " + num(freq) + " - Chans: " + num(chans));
                // The endpoint is started last, once it has a mixer to pull from.
                result = start_wasapi_output(d);
                if (result == 0)
                    message(t, "Error on BASS_WASAPI_Start\r\n" + bass_error_text(last_error()),
                            kMessageError);
            } else if (d == 0 && profile_.no_sound_mixers) {
                result = play_on_no_sound_device(c, freq, chans);
            } else {
                result = -1;
            }
        }
        // A live master mixer is kept, since making a new one would free it with all the channels
        // attached to it.
        if (result != 0 && c == card_index::CARDMASTER && d == 0 && profile_.no_sound_mixers &&
            !live(r.mixerhandle))
            result = play_on_no_sound_device(c, freq, chans);
        return result;
    } catch (...) {
        log_procedure_error("init_card");
        return 0;
    }
}

std::int32_t RemoteAudio::play_on_no_sound_device(int c, int freq, int chans) {
    // Nothing pulls a decoding mixer on the no-sound device: this one plays there itself.
    card_record& r = card(c);
    if (r.mixerhandle) kit_.channel_free(r.mixerhandle);
    kit_.set_device(0);
    // No decode flag, unlike the mixer of a real device, because no endpoint would pull this one;
    // nonstop keeps it running while it is empty.
    const Handle mixer = kit_.mixer_create(freq, chans, audio::stream_float | audio::mixer_nonstop);
    r.mixerhandle = mixer;
    write_debug_log("vornacard(" + num(c) + ").mixerhandle = " + num(mixer) + " - Freq: " + num(freq) +
                    " - Chans: " + num(chans));
    if (mixer != 0 && kit_.channel_play(mixer, false)) return 1;
    write_debug_log("Error on the no-sound mixer of card " + num(c) + ": " + bass_error_text(last_error()));
    // The handle is cleared along with the mixer, so card_plays and mixerattach find no mixer
    // rather than one that stands still.
    if (mixer) kit_.channel_free(mixer);
    r.mixerhandle = 0;
    return 0;
}

bool RemoteAudio::init_wasapi_card(int c, std::uint32_t f) {
    const card_record& r = card(c);
    const std::int32_t d = r.card_device_code;
    if (!(f & audio::device_enabled) || (f & audio::device_unplugged)) {
        // A device that cannot be used is reported as if the kit had sent the notice itself, with
        // the kit's number: code 4 is posted as device 3.
        wasapi_notify_relay(audio::notice_disabled, d - 1);
        return false;
    }
    write_debug_log("Initialize WASAPI");
    const audio::EndpointOptions options =
        endpoint_options(r.card_buffer_choice, (f & audio::device_loopback) != 0);
    if (c > 9) {
        // If the device already has a live stream, the output opens with it as its source.
        // Otherwise it opens with none, and init_card_device sets the mixer afterwards.
        const Handle source = live(wasapi_handle(d)) ? wasapi_handle(d) : 0;
        return kit_.endpoint_init_output(d - 1, options, source);
    }
    // The callback keeps the device code, not a stream or a card. It looks up the current push
    // stream for each block, so the stream can be replaced while the device stays open, and
    // several cards can share the input.
    return kit_.endpoint_init_input(d - 1, options, 0, [this, d](const float* s, int frames, int chans) {
        return wasapi_input_proc(s, frames, chans, d);
    });
}

std::int32_t RemoteAudio::start_wasapi_output(std::int32_t d) {
    if (d < 1 || d > kLastDeviceCode) return 0;
    audio::DeviceInfo info;
    // An endpoint that was not opened cannot be started and gives 0; one that runs already counts
    // as success.
    if (!kit_.endpoint_get_info(d - 1, info) || !(info.flags & audio::device_initialised)) return 0;
    if (kit_.endpoint_is_started(d - 1)) return 1;
    return kit_.endpoint_start(d - 1) ? 1 : 0;
}

void RemoteAudio::free_wasapi_card(std::int32_t d, int c) {
    try {
        if (d < 1 || d > kLastDeviceCode) return;
        // A device is shared by all cards with its code, so it stays open while another card still
        // uses its live stream. c is the card that lets it go and is not counted as a user.
        for (int other = 0; other < kCards; ++other) {
            if (other == c) continue;
            if (card(other).card_device_code == d && live(wasapi_handle(d))) return;
        }
        audio::DeviceInfo info;
        if (!kit_.endpoint_get_info(d - 1, info) || !(info.flags & audio::device_initialised)) return;
        write_debug_log("BASS_WASAPI_Stop device " + num(d - 1) + " = " +
                        bool_text(kit_.endpoint_stop(d - 1)));
        write_debug_log("BASS_WASAPI_Free device " + num(d - 1) + " = " +
                        bool_text(kit_.endpoint_free(d - 1)));
        // The stream goes last, after the endpoint is stopped and freed and this pause has passed,
        // because the input callback writes into it and an output pulls from it. The caller is
        // held up for 55 ms per device freed.
        std::this_thread::sleep_for(std::chrono::milliseconds(55));
        free_wasapi_stream(d);
    } catch (...) {
        log_procedure_error("free_wasapi_card");
    }
}

void RemoteAudio::free_wasapi_stream(std::int32_t d) {
    if (d < 1 || d > kLastDeviceCode) return;
    const Handle h = wasapi_handle(d);
    // A dead handle is left in the table as it is: live() already rejects it, and
    // set_wasapi_handle overwrites it with the next stream.
    if (!live(h)) return;
    write_debug_log("Free wasapistreamhandle: " + num(h));
    kit_.channel_free(h);
    set_wasapi_handle(d, 0);
}

bool RemoteAudio::wasapi_input_proc(const float* samples, int frames, int channels, std::int32_t d) {
    if (d < 1 || d > kLastDeviceCode) return false;
    // Takes the handle from the atomic copy, so the audio callback needs no lock. With no live
    // stream to fill it returns false, which is why startrecordevice stores the handle before it
    // starts the endpoint.
    const Handle push = device_streams_[static_cast<std::size_t>(d)].load();
    if (!live(push)) return false;
    // A frame is one sample of every channel, and each float has 4 bytes: 480 frames of 2 channels
    // are 3840 bytes.
    const auto bytes = static_cast<std::uint32_t>(frames) * static_cast<std::uint32_t>(channels) * 4u;
    // The queue is limited to half a second by startrecordevice. When it is full, the block that
    // did not fit is dropped and the callback still returns true, so the device keeps running.
    if (kit_.stream_put_data(push, samples, bytes) < 0 && last_error() == audio::err_memory) {
        // The reader fell behind: start the stream and its splits again rather than stop recording.
        kit_.channel_set_position(push, 0);
        kit_.split_reset(push);
    }
    return true;
}

void RemoteAudio::wasapi_notify_relay(std::uint32_t type, int device) {
    // Posts and returns at once, which lets the kit's notice callback and init_wasapi_card both
    // use it without waiting for a message box.
    post_message(WM_APP_WASAPI_NOTIFY, static_cast<std::intptr_t>(type), static_cast<std::intptr_t>(device));
}

void RemoteAudio::WASAPINOTIFYPROC(std::intptr_t type, std::intptr_t device) {
    try {
        audio::DeviceInfo info;
        std::string name;
        // device is the kit's number, counted from 0, one less than a card's device code. For a
        // device the kit cannot describe, the name stays empty and the notice still goes out.
        if (kit_.endpoint_get_info(static_cast<int>(device), info)) name = info.name;
        const std::string head = ui_text(848) + " - " + num(static_cast<std::int64_t>(device)) + " - " + name;
        // Under this profile setting, enabled and disabled notices are shown to the operator as
        // well as logged, and all other kinds are dropped. Without it those two and the changes of
        // default device go to the log alone, and a failed device is the one that is shown.
        if (profile_.device_notices_shown) {
            if (type == audio::notice_enabled || type == audio::notice_disabled) {
                write_debug_log(head + " " + ui_text(type == audio::notice_enabled ? 167 : 546));
                message(ui_text(848), name + "\r\n" + ui_text(type == audio::notice_enabled ? 167 : 546),
                        kMessageInformation);
            }
            return;
        }
        switch (type) {
            case audio::notice_enabled:
                write_debug_log(head + " " + ui_text(167));
                break;
            case audio::notice_disabled:
                write_debug_log(head + " " + ui_text(546));
                break;
            case audio::notice_default_output:
                write_debug_log(head + " - Default output");
                break;
            case audio::notice_default_input:
                write_debug_log(head + " - Default input");
                break;
            case audio::notice_failed:
                message(ui_text(848),
                        num(static_cast<std::int64_t>(device)) + " - " + name + "\r\n" + ui_text(327),
                        kMessageError);
                break;
            default:
                break;
        }
    } catch (...) {
        log_procedure_error("WASAPINOTIFYPROC");
    }
}

// ---- mixers and matrices ----------------------------------------------------------------------------

std::uint32_t fit_channel_pairs(int n, std::uint32_t pairs) {
    // Pair k starts at channel 2k - 1, so pair 4 needs 7 channels, pair 3 needs 5 and pair 2 needs
    // 3. With 6 channels 0x1E becomes 0x0E; with 2 channels 0x1C loses all its bits and becomes
    // 0x2. Bits above 4 are kept and would hide an empty choice from the last test, so mask them
    // off before the call.
    if (n < 7) pairs &= ~(1u << 4);
    if (n < 5) pairs &= ~(1u << 3);
    if (n < 3) pairs &= ~(1u << 2);
    if (pairs < 2) pairs |= 0x2;
    return pairs;
}

std::vector<float> channel_matrix(int s, int m, std::uint32_t sp, std::uint32_t mp) {
    // One row per mixer channel o and one column per source channel i, stored row by row as
    // mixer_channel_set_matrix takes it. With no channels on either side the matrix is empty.
    std::vector<float> matrix(static_cast<std::size_t>(std::max(0, m) * std::max(0, s)), 0.0f);
    if (s < 1 || m < 1) return matrix;
    // Zero means no choice was made: sources of 4, 6 or 8 channels then use all their pairs, and
    // any other count uses pair 1.
    if (sp == 0) {
        switch (s) {
            case 4:
                sp = 6;
                break;
            case 6:
                sp = 14;
                break;
            case 8:
                sp = 30;
                break;
            default:
                sp = 2;
                break;
        }
    }
    if ((sp & kPairBits) == 0) sp |= 0x2;
    if ((mp & kPairBits) == 0) mp |= 0x2;
    // Channel masks: pair k covers channels 2k-1 and 2k (bit n = channel n).
    auto channels_of = [](std::uint32_t pairs, int& count) {
        // Pairs 0x06, for example, cover channels 1 to 4: the mask is 0x1E and the count 4.
        std::uint64_t mask = 0;
        count = 0;
        for (int k = 1; k <= 4; ++k) {
            if (!(pairs & (1u << k))) continue;
            mask |= (1ull << (2 * k - 1)) | (1ull << (2 * k));
            count += 2;
        }
        return mask;
    };
    int source_count = 0, mixer_count = 0;
    const std::uint64_t source_mask = channels_of(sp, source_count);
    const std::uint64_t mixer_mask = channels_of(mp, mixer_count);
    mixer_count = std::min(mixer_count, m);
    auto at = [&](int o, int i) -> float& { return matrix[static_cast<std::size_t>((o - 1) * s + (i - 1))]; };
    for (int o = 1; o <= m; ++o) {
        for (int i = 1; i <= s; ++i) {
            // Odd channels go to odd and even to even, so left stays left and right stays right
            // across pairs. With a 4-channel source and a stereo mixer, output 1 takes inputs 1
            // and 3, and output 2 takes inputs 2 and 4.
            if (!(mixer_mask & (1ull << o)) || !(source_mask & (1ull << i)) || (o % 2) != (i % 2)) continue;
            at(o, i) = 1.0f;
            // A mono source feeds both channels of the pair; never past the mixer's last channel.
            if (s == 1 && o + 1 <= m) at(o + 1, i) = 1.0f;
        }
    }
    // When several source pairs fold into fewer mixer channels, each one is lowered by the number
    // of source pairs, so that their sum stays within full level: 4 channels into 2 gives 0.5
    // each, 6 into 2 a third, 8 into 2 a quarter.
    if (mixer_count < source_count) {
        const float level = 1.0f / (static_cast<float>(source_count) / 2.0f);
        for (float& v : matrix)
            if (v == 1.0f) v = level;
    }
    return matrix;
}

void RemoteAudio::faimatrix(Handle channel, int s, int m, std::uint32_t sp, std::uint32_t mp) {
    try {
        // The kit gets a bare pointer and no size, so s and m must be the real channel counts of
        // the channel and of its mixer; mixerattach takes both from the kit.
        const std::vector<float> matrix = channel_matrix(s, m, sp, mp);
        if (!kit_.mixer_channel_set_matrix(channel, matrix.data()))
            write_debug_log("Error on ChannelSetMatrix: " + bass_error_text(last_error()));
    } catch (...) {
        log_procedure_error("faimatrix");
    }
}

void RemoteAudio::mixerattach(int c, std::uint32_t flags, float from, float to, float seconds,
                              playout_element& e) {
    try {
        // Puts the element's stream into the mixer that plays card c and starts it with its fade.
        // There is no return value: when the stream, the card or the mixer is unusable, the stream
        // stays unattached and at most a log line tells of it.
        const Handle stream = e.stream;
        if (!live(stream) || !valid_card(c)) return;
        if (c == card_index::podcast_render) {
            // The render card has no device: its own mixer is used, and its handle is published
            // here for render_real_time.
            card(c).card_device_code = 0;
            play_.render_mixer = card(c).mixerhandle;
        }
        // 3. The mixer and its pairs.
        Handle mixer = 0;
        // Input cards leave this at 0, which fit_channel_pairs turns into pair 1, so the pairs
        // chosen for recording do not steer the mix.
        std::uint32_t pairs = 0;
        if (c < 10) {
            mixer = card(c).mixerhandle;
        } else {
            pairs = card(c).card_channel_pairs;
            const std::int32_t code = card(c).card_device_code;
            if (code == -1) {
                mixer = card(card_index::CARDWEBCAST).mixerhandle;
            } else if (code == 0) {
                if (profile_.no_sound_mixers && c != card_index::podcast_render &&
                    c != card_index::prelisten_output && !live(card(card_index::CARDMASTER).mixerhandle))
                    init_card(card_index::CARDMASTER);
                // The render card uses its own mixer without exception. The pre-listen output does
                // so under no_sound_mixers while that mixer is live; everything else on code 0
                // joins the master mix.
                const bool own = c == card_index::podcast_render ||
                                 (profile_.no_sound_mixers && c == card_index::prelisten_output &&
                                  live(card(c).mixerhandle));
                mixer = own ? card(c).mixerhandle : card(card_index::CARDMASTER).mixerhandle;
                pairs = card(card_index::CARDMASTER).card_channel_pairs;
            } else if (code >= 1 && code <= kLastDeviceCode) {
                // A device that does not open moves the pre-listen output elsewhere (init_card).
                if (!live(wasapi_handle(code))) init_card(c);
                // The code is read from the record again because init_card may have moved the
                // card: if device 5 does not open and the pre-listen output goes to 3, the stream
                // of 3 is wanted here.
                mixer = wasapi_handle(card(c).card_device_code);
            }
        }
        // 4.
        if (!live(mixer)) {
            write_debug_log("Mixer invalid " + num(mixer) + " - Card:" + num(c));
            // The render card's caller is held for a second when there is no mixer, which slows
            // down a loop that tries again at once.
            if (c == card_index::podcast_render) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            return;
        }
        // 5.
        audio::ChannelInfo mi, si;
        if (!kit_.channel_get_info(mixer, mi)) return;
        pairs = fit_channel_pairs(mi.chans, pairs);
        if (!kit_.channel_get_info(stream, si)) return;
        // 6. Already there: only the fade.
        if (kit_.mixer_channel_get_mixer(stream) == mixer) {
            myfadeinout(stream, from, to, seconds);
            kit_.mixer_channel_flags(stream, 0, audio::mixchan_paused);
            return;
        }
        // 7.
        if (kit_.mixer_channel_get_mixer(stream) != 0) kit_.mixer_channel_remove(stream);
        // The channel is added paused, so nothing is heard before its matrix and its fade are in
        // place; the pause is lifted after both.
        std::uint32_t add = flags | audio::mixchan_paused;
        // With two channels or fewer on both sides the kit's own mixing does, and the pairs have
        // no effect. The matrix flag has to be given when the channel is added, or the later
        // faimatrix call has nothing to set.
        const bool matrix = si.chans > 2 || mi.chans > 2;
        if (matrix) add |= audio::mixchan_matrix;
        if (!kit_.mixer_add_channel(mixer, stream, add)) {
            write_debug_log("Error on Mixer_StreamAddChannel: " + bass_error_text(last_error()) +
                            " - Card:" + num(c));
            return;
        }
        // Source pairs of 0 let channel_matrix use every pair of a source with 4, 6 or 8 channels.
        if (matrix) faimatrix(stream, si.chans, mi.chans, 0, pairs);
        // 8. It starts at the envelope's first value.
        myfadeinout(stream, from, to, seconds);
        kit_.mixer_channel_flags(stream, 0, audio::mixchan_paused);
        // 9.
        channel_user_data d = get_channel_user_data(stream);
        d.card = c;
        set_channel_user_data(stream, d);
        // 10. The audio of a video player joins the master mixer, and the video starts with the audio.
        // A video whose player reported playback already is in the video clock mixer: it is started
        // all the same (it waits paused for its audio).
        const Handle video_audio = e.mixer_channel;
        if (live(video_audio) && get_channel_user_data(video_audio).card == card_index::video_audio_mark) {
            const bool in_mixer = kit_.mixer_channel_get_mixer(video_audio) != 0;
            if (Handle master = play_.master_mixer.load(); !in_mixer && live(master))
                kit_.mixer_add_channel(master, video_audio, 0);
            // The video starts only when its audio is in a mixer, either from before or through
            // the call above; without that it would run with no clock.
            if (video_ && (in_mixer || kit_.mixer_channel_get_mixer(video_audio) != 0))
                video_->play_with_audio(e);
        }
    } catch (...) {
        log_procedure_error("mixerattach");
    }
}

// ---- recording sources ------------------------------------------------------------------------------

audio::DspProc RemoteAudio::push_copy_dsp(Handle push) {
    return [this, push](audio::DspHandle, Handle, float* samples, int frames, int chans) {
        if (!live(push)) return false;  // the push stream is gone: remove this DSP
        // The samples are copied and not changed, so the mix sounds the same. When the push stream
        // has reached its limit the block is lost, and the DSP stays in place.
        kit_.stream_put_data(push, samples,
                             static_cast<std::uint32_t>(frames) * static_cast<std::uint32_t>(chans) * 4u);
        return true;
    };
}

audio::SyncProc RemoteAudio::free_stream_sync_proc() {
    return [this](audio::SyncHandle, Handle, std::uint32_t, std::uintptr_t user) {
        // The user value of the sync carries the handle to free, so one callback serves any pair
        // of channels.
        kit_.channel_free(static_cast<Handle>(user));
    };
}

Handle RemoteAudio::startrecordevice(int c) {
    try {
        // In BASS a DSP with a higher priority runs first, so the copy is normally taken ahead of
        // DSPs with a priority below 1000; a card marked with -50 takes it after those above -50.
        // A card index out of range keeps device code 0 and so records the master mix.
        int priority = 1000;
        float volume = 1.0f;
        std::int32_t d = 0;
        if (valid_card(c)) {
            d = card(c).card_device_code;
            volume = std::min(1.0f, card(c).card_volume());
            if (card(c).dsp_priority_marker == -50) priority = -50;
        }
        Handle stream = 0;
        Handle source = 0;
        // Held from the device stream's check to its new split's free sync: the free sync of an old
        // split decides under it whether the device stream goes.
        std::unique_lock device_lock(device_stream_mutex_, std::defer_lock);
        if (d == -1 || d == 0) {
            // 2. A mix of the program itself.
            source = d == -1 ? card(card_index::CARDWEBCAST).mixerhandle
                             : card(card_index::CARDMASTER).mixerhandle;
            audio::ChannelInfo si;
            if (live(source) && kit_.channel_get_info(source, si)) {
                kit_.set_device(0);
                // The copy has the rate, the channel count and the float flag of the mix, because
                // the DSP hands its blocks over without converting them.
                const Handle push = kit_.stream_create_push(
                    si.freq, si.chans, audio::stream_decode | (si.flags & audio::stream_float));
                if (push) {
                    // Half a second at most may wait in the copy: 176400 bytes for 44100 Hz stereo
                    // float. A reader that has stopped cannot make it grow without end.
                    kit_.channel_set_attribute(push, audio::Attribute::push_limit,
                                               static_cast<float>(kit_.channel_seconds_to_bytes(push, 0.5)));
                    if (!kit_.channel_set_dsp(source, push_copy_dsp(push), priority)) {
                        kit_.channel_free(push);
                    } else {
                        // The copy belongs to the mix: when the mix is freed, its push stream is
                        // freed with it. If the DSP could not be set, the copy was already freed
                        // above and the method returns 0.
                        kit_.channel_set_sync(source, audio::sync_free, 0, free_stream_sync_proc(), push);
                        stream = push;
                    }
                }
            }
        } else if (d >= 1 && d <= kLastDeviceCode) {
            // 3. A device input.
            if (init_card(c) != 0) {
                device_lock.lock();
                // The first card to record from a device makes its stream. Later cards with the
                // same code find it live and get a split of their own below, so each reads at its
                // own pace.
                if (!live(wasapi_handle(d))) {
                    audio::EndpointStatus status;
                    kit_.endpoint_get_status(d - 1, status);
                    kit_.set_device(0);
                    // The status may not have been filled, so zero values fall back to 44100 Hz
                    // stereo.
                    const int freq = status.freq > 0 ? status.freq : 44100;
                    const int chans = status.chans > 0 ? status.chans : 2;
                    const Handle push =
                        kit_.stream_create_push(freq, chans, audio::stream_decode | audio::stream_float);
                    if (push) {
                        // Half a second of silence goes in ahead of the recording, so a reader has
                        // data in hand before the device delivers its first block. At 48000 Hz
                        // stereo that is 48000 floats, or 192000 bytes.
                        std::vector<float> silence(static_cast<std::size_t>(freq / 2) *
                                                   static_cast<std::size_t>(chans));
                        kit_.stream_put_data(push, silence.data(),
                                             static_cast<std::uint32_t>(silence.size() * 4));
                        kit_.channel_set_attribute(
                            push, audio::Attribute::push_limit,
                            static_cast<float>(kit_.channel_seconds_to_bytes(push, 0.5)));
                        if (card(c).card_amplification > 0)
                            kit_.channel_set_attribute(push, audio::Attribute::volume_dsp,
                                                       static_cast<float>(card(c).card_amplification + 1));
                        // The handle must be stored before endpoint_start, as the input callback
                        // looks it up for every block.
                        set_wasapi_handle(d, push);
                        kit_.endpoint_set_mute(d - 1, false);
                        // A stored volume of 0 is not sent, so the device keeps the level it has
                        // instead of recording silence.
                        if (volume > 0) kit_.endpoint_set_volume(d - 1, volume);
                        kit_.endpoint_start(d - 1);
                    }
                }
                stream = wasapi_handle(d);
            }
        }
        // 4.
        if (live(stream)) {
            if (d > 0) {
                audio::ChannelInfo info;
                if (kit_.channel_get_info(stream, info)) {
                    card_record& r = card(c);
                    // Mono and plain stereo are split without a channel map. More channels, or a
                    // stereo card with one of the top two bits set, need a map built from the
                    // card's pairs.
                    const bool plain =
                        info.chans == 1 || (info.chans == 2 && !(r.card_channel_pairs & 0xC0000000u));
                    Handle split = 0;
                    if (!plain) {
                        // The top two bits are set aside while the pairs are fitted and then put
                        // back, because fit_channel_pairs would take them for pairs. A 4-channel
                        // device with 0x8000001E ends with 0x80000006, and the result is kept in
                        // the card's record.
                        r.card_channel_pairs =
                            (r.card_channel_pairs & 0xC0000000u) |
                            fit_channel_pairs(info.chans, r.card_channel_pairs & ~0xC0000000u);
                        const std::vector<std::int32_t> map = input_matrix_from_pairs(r.card_channel_pairs);
                        std::vector<int> chanmap(map.begin(), map.end());
                        split = kit_.split_create(stream, kRecordSplitFlags, chanmap.data());
                    } else {
                        split = kit_.split_create(stream, kRecordSplitFlags, nullptr);
                    }
                    if (split) {
                        const Handle device_stream = stream;
                        // The last split frees the device stream (on the kit's relay thread). A split
                        // made meanwhile holds it: both sides decide under the device-stream lock, so
                        // a new input never splits a stream that is being freed.
                        kit_.channel_set_sync(
                            split, audio::sync_free, 0,
                            [this, device_stream](audio::SyncHandle, Handle gone, std::uint32_t,
                                                  std::uintptr_t) {
                                std::lock_guard lock(device_stream_mutex_);
                                // The split being freed may still be in the list, so it is left
                                // out; any other live split keeps the device stream.
                                for (Handle s : kit_.split_get_splits(device_stream))
                                    if (s != gone && live(s)) return;
                                kit_.channel_free(device_stream);
                            },
                            0);
                        stream = split;
                    }
                    if (device_lock.owns_lock()) device_lock.unlock();
                    write_field(r.card_device_name, descrivideviceaudio(d));
                }
            }
            // leggistringadamemoria builds the source text from these fields. The pairs are cut to
            // their low 8 bits, so the top two bits do not reach the channel.
            channel_user_data u = get_channel_user_data(stream);
            u.card = c;
            u.source = d;
            u.pairs = valid_card(c) ? static_cast<std::int32_t>(card(c).card_channel_pairs & 0xFF) : 0;
            set_channel_user_data(stream, u);
            write_debug_log("<StartRecordDevice:" + num(c) + " Mixhandle:" + num(source) +
                            " stream created " + num(stream) + " - Device:" + num(d) +
                            " - Priority=" + num(priority));
        }
        return live(stream) ? stream : 0;
    } catch (...) {
        log_procedure_error("startrecordevice:");
        return 0;
    }
}

void RemoteAudio::cmdconfigcard_Click(int card) {
    // A program without the card properties window (a windowless one) opens nothing.
    if (card_properties_) card_properties_->open_card_properties(card);
}

void RemoteAudio::hide_card_properties_window() {
    if (card_properties_) card_properties_->hide_card_properties_window();
}

void RemoteAudio::set_ext_fade_out(int card, float seconds) {
    // Other card numbers are ignored: 1 to 4 are the EXT outputs.
    if (card >= 1 && card <= 4) this->card(card).ext_fade_out = seconds;
}

void RemoteAudio::apri_preascolto(const playout_element& element, int mode) {
    // A program without the pre-listen window opens nothing.
    if (ports_.prelisten) ports_.prelisten->apri_preascolto(element, mode);
}

void RemoteAudio::restart_recorder_input() {
    try {
        // The free syncs of the old input (freed here or with the recording mixer) may still be on
        // their way: startrecordevice splits the device stream under the lock they decide under, so
        // the new input holds the stream or finds it gone and opens it again; nothing waits here.
        if (Handle old = play_.recorder_input.exchange(0)) kit_.channel_free(old);
        const Handle input = startrecordevice(card_index::recorder_input);
        // The handle is published before the input is attached, and 0 is stored when no input
        // could be made, so readers do not keep the freed one.
        play_.recorder_input = input;
        if (!input) return;
        // mixerattach takes an element, so a temporary one carries the stream. Its other fields
        // are zero, which means there is no video channel to start, and the fade from 1.0 to 1.0
        // in 0 seconds is simply full level.
        playout_element e{};
        e.stream = input;
        mixerattach(card_index::recorder_input, kAttachRecorderInput, 1.0f, 1.0f, 0.0f, e);
    } catch (...) {
        log_procedure_error("restart_recorder_input");
    }
}

// ---- device checks ----------------------------------------------------------------------------------

std::int32_t RemoteAudio::checkaudiodevice(int c, bool input, std::int32_t mode) {
    // Returns the device code the card should use but does not store it: that is up to the caller.
    // When the device is refused, though, the record's pairs, volume and buffer choice are reset
    // here, as they were chosen for another device.
    if (!valid_card(c)) return 0;
    card_record& r = card(c);
    try {
        write_debug_log(std::string(input ? "Check Input Device " : "Check Output Device ") + num(c) + " - " +
                        num(r.card_device_code) + " - " + num(mode));
        std::uint32_t f = 0;
        std::string t = descrivideviceaudio(r.card_device_code, &f);
        // An empty text marks the device as unavailable from here on. Under this setting the codes
        // 0 and -1 are treated so as well, which sends the card to the fallback.
        if (profile_.move_no_sound_to_default && r.card_device_code < 1) t.clear();
        if (!t.empty()) {
            write_debug_log(t);
            if (r.card_device_code >= 1 && r.card_device_code <= kLastDeviceCode) {
                const char* why = nullptr;
                if (!(f & audio::device_enabled)) {
                    why = "device not enabled";
                } else if (f & audio::device_unplugged) {
                    why = "device unplugged";
                } else if (input && !(f & audio::device_input)) {
                    why = "Not an input";
                } else if (!input && (f & audio::device_input)) {
                    why = "Not an output";
                }
                if (why) {
                    write_debug_log(why);
                    t.clear();
                }
            }
        }
        if (!t.empty()) return r.card_device_code;
        write_debug_log("Device unavailable - returning default");
        r.card_channel_pairs = 0x2;
        r.set_card_volume(1.0f);
        r.card_buffer_choice = 0;
        // Mode 1 looks for the default device of the wanted direction. Any other mode is itself
        // the code to return, so 0 asks for no sound.
        return mode == 1 ? trovaschedadefault(input) : mode;
    } catch (...) {
        log_procedure_error("checkaudiodevice");
        // If the check itself fails, the card keeps the device it has.
        return r.card_device_code;
    }
}

std::int32_t trovaschedadefault(DeviceListProvider& devices, const LanguageTexts& texts, bool input) {
    try {
        for (std::int32_t code = 1; code <= kLastDeviceCode; ++code) {
            std::uint32_t f = 0;
            const std::string t = descrivideviceaudio(devices, texts, code, &f);
            // The first empty text is the end of the list, so the search stops there. Zero means
            // no default device, which callers can store as the no-sound code.
            if (t.empty()) return 0;
            const bool is_input = (f & audio::device_input) != 0;
            // Windows has one default device for input and one for output, both with the default
            // flag, so the direction must match too.
            if ((f & audio::device_enabled) && !(f & audio::device_unplugged) &&
                (f & audio::device_default) && is_input == input) {
                write_debug_log(std::string(input ? "Input default device: " : "Default output device: ") +
                                t);
                return code;
            }
        }
        return 0;
    } catch (...) {
        log_procedure_error("trovaschedadefault");
        return 0;
    }
}

std::int32_t RemoteAudio::trovaschedadefault(bool input) {
    return vorna::trovaschedadefault(devices_, state_.config.texts, input);
}

void RemoteAudio::verificacanali(int c) {
    if (!valid_card(c)) return;
    card_record& r = card(c);
    try {
        // Cuts the card's pairs to the channels its device has now, so call it after the device
        // code changes. The label is then written from the corrected record.
        fit_card_channels(r, device_channel_count(devices_, r.card_device_code));
        if (card_labels_) card_labels_->set_card_label(c, card_channels_text(r));
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on verificacanali: " + num(r.card_device_code) + " - " + num(c) + " - " +
                        error_report_text(info, ""));
    }
}

// ---- the render speed-up ----------------------------------------------------------------------------

void RemoteAudio::Bass_AumentaX4_Timer() {
    try {
        // Each tick raises the render mixer's rate by one kRenderBaseRate until kRenderTopRate is
        // reached: from the base rate to twice, then three times that, and so on. As the mixer's
        // rate sets how fast it is played, the render runs faster than real time.
        const Handle mixer = card(card_index::podcast_render).mixerhandle;
        play_.render_mixer = mixer;
        if (!live(mixer)) {
            // The timer ends itself once the render mixer is gone, so whoever frees the mixer need
            // not stop it.
            if (ports_.speed_up) ports_.speed_up->set_speedup_timer(false);
            return;
        }
        if (kit_.mixer_channel_get_mixer(mixer) != 0) return;
        const Handle current = play_.render_current_stream.load();
        // The speed is left as it is while the stream being rendered is in no mixer, for instance
        // between two elements.
        if (kit_.mixer_channel_get_mixer(current) == 0) return;
        float rate = kRenderBaseRate;
        const bool busy = ports_.transfers ? ports_.transfers->transfers_busy() : transfers_busy();
        // While files are being transferred the rate drops back to the base at once; when the
        // transfers end it climbs again step by step from there.
        if (!busy) {
            float freq = 0;
            if (!kit_.channel_get_attribute(mixer, audio::Attribute::frequency, freq)) return;
            if (freq >= kRenderTopRate) return;
            rate = std::min<float>(freq + kRenderBaseRate, kRenderTopRate);
        }
        kit_.channel_set_attribute(mixer, audio::Attribute::frequency, rate);
    } catch (...) {
        log_procedure_error("Bass_AumentaX4_Timer");
    }
}

bool RemoteAudio::transfers_busy() const {
    // Slots count from 1 to 30, and a socket of -1 marks a free one. This is the answer when no
    // transfers port was given.
    for (int slot = 1; slot <= 30; ++slot)
        if (state_.link.connection_slots[static_cast<std::size_t>(slot)].socket != -1) return true;
    return false;
}

void RemoteAudio::render_real_time() {
    // The timer is off while the rate is set back, so a tick cannot raise it in between. It is
    // switched on again even without a live mixer, in which case the next tick turns it off.
    if (ports_.speed_up) ports_.speed_up->set_speedup_timer(false);
    const Handle mixer = play_.render_mixer.load();
    if (live(mixer)) kit_.channel_set_attribute(mixer, audio::Attribute::frequency, kRenderBaseRate);
    if (ports_.speed_up) ports_.speed_up->set_speedup_timer(true);
}

}  // namespace vorna
