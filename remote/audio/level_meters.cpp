// Levels of a channel on its card and the 75 ms meter timer: the pre-listen meters, the recorder's
// meters, recorded time, silence trimming and the pull that drives the recording chain.
#include <algorithm>
#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/audio_helpers.h"

namespace vorna {

using audio::Handle;

namespace {

// Measures the left and right level of a channel and, on each timer step, turns it into meter
// values, label colours and recorder decisions. level_of picks the place to measure from the
// card's device and changes nothing. The timer step first serves the pre-listen meters and then,
// while the recorder has a live input, the take's time, the silence trimming and the meters. It
// pulls the recording mixer last, and after_pull follows so that it sees a failure the pull
// caused.
constexpr std::uint32_t kMeterLoud = 0x00C8FF;  // orange
constexpr std::uint32_t kMeterQuiet = 0x645064;
constexpr std::uint32_t kDurationWhite = 0xFFFFFF;
constexpr std::uint32_t kDurationGrey = 0xAAAAAA;
// On scaled's range of 0 to 32768 this is about 0.977 of full scale.
constexpr int kLoudLevel = 32000;
// Two equal sides pass it when each is above 1280, about 0.04 of full scale.
constexpr int kSoundThreshold = 2560;  // sum of both sides above which the recorder hears sound
constexpr int kLevelChannels = 8;

// Clamping comes before the conversion, so 0.5 gives 16384 and a float peak of 1.4 gives 32768,
// like 1.0.
std::int32_t scaled(float level) {
    return static_cast<std::int32_t>(std::lround(std::clamp(level, 0.0f, 1.0f) * 32768.0f));
}

}  // namespace

// A negative a means that no card is considered: no device, no pairs, and p itself is measured.
// When the kit refuses a call, the result is returned as it was created.
Levels RemoteAudio::level_of(int a, Handle p) {
    Levels out;
    if (a >= card_index::count) return out;
    // 1. Pairs and device.
    std::uint32_t pairs = 0;
    std::int32_t d = 0;
    if (a >= 0) {
        d = card(a).card_device_code;
        if (d == -1) {
            pairs = card(card_index::CARDWEBCAST).card_channel_pairs;
        } else if (a > 9) {
            pairs = card(a).card_channel_pairs;
            // A handle that is no longer live is replaced by the master card's card_handle_3
            // before the kit is asked about it.
            if (!live(p)) p = card(card_index::CARDMASTER).card_handle_3;
        } else {
            // A card without a device of its own is measured with the pairs of the master card.
            pairs = d > 0 ? card(a).card_channel_pairs : card(card_index::CARDMASTER).card_channel_pairs;
        }
    }
    // 2.
    audio::ChannelInfo info;
    if (!kit_.channel_get_info(p, info)) return out;
    // 3. The last 20 ms of every channel; never more values than the source has.
    float levels[kLevelChannels] = {};
    int chans = std::min(info.chans, kLevelChannels);
    // Device codes start at 1 and endpoints at 0, so code 3 reads endpoint 2. The level is then
    // the endpoint's, and p only had to be a valid channel.
    if (d >= 1 && d <= kLastDeviceCode) {
        audio::EndpointStatus status;
        if (!kit_.endpoint_get_status(d - 1, status) || !kit_.endpoint_get_level_ex(d - 1, levels, 0.02))
            return out;
        chans = std::min(status.chans, kLevelChannels);
    } else if (kit_.mixer_channel_get_mixer(p) != 0) {
        if (!kit_.mixer_channel_get_level_ex(p, levels, 0.02)) return out;
    } else {
        Handle source = p;
        // A decoding channel that plays in no mixer is measured at its card's card_handle_3, with
        // the channel count of that handle.
        if ((info.flags & audio::stream_decode) && a >= 0) {
            source = card(a).card_handle_3;
            audio::ChannelInfo si;
            if (!kit_.channel_get_info(source, si)) return out;
            chans = std::min(si.chans, kLevelChannels);
        }
        if (!kit_.channel_get_level_ex(source, levels, 0.02)) return out;
    }
    // 4.
    if (chans <= 1) {
        out.left = out.right = scaled(levels[0]);
    } else if (chans == 2) {
        out.left = scaled(levels[0]);
        out.right = scaled(levels[1]);
    } else {
        // The loudest of the chosen pairs wins on each side. With pairs = 6, bits 1 and 2 are set:
        // left levels of 0.25 and 0.5 give 16384.
        for (int k = 1; k <= 4; ++k) {
            if (!(pairs & (1u << k))) continue;
            const int o = channel_pair_offset(k);
            if (o >= chans) break;
            out.left = std::max(out.left, scaled(levels[o]));
            // With an odd channel count the last pair can have a left side only.
            if (o + 1 < chans) out.right = std::max(out.right, scaled(levels[o + 1]));
        }
    }
    return out;
}

void RemoteAudio::aggiornameter_Timer() {
    int step = 0;
    try {
        refresh_timing();
        const auto show_on = [](MeterDisplay& m, int meter_left, int label_left, Levels v) {
            // The colours depend on these two values alone, so equal values leave nothing to
            // redraw.
            if (v.left == m.meter_value(meter_left) && v.right == m.meter_value(meter_left + 1)) return;
            m.set_meter_value(meter_left, v.left);
            m.set_meter_value(meter_left + 1, v.right);
            m.set_meter_label_colour(label_left, v.left >= kLoudLevel ? kMeterLoud : kMeterQuiet);
            m.set_meter_label_colour(label_left + 1, v.right >= kLoudLevel ? kMeterLoud : kMeterQuiet);
        };
        const auto show = [this, &show_on](int meter_left, int label_left, Levels v) {
            show_on(*meters_, meter_left, label_left, v);
        };
        // 2. The pre-listen meters.
        step = 7;
        if (meters_ && meters_->prelisten_meters_visible())
            show(6, 6,
                 level_of(card_index::prelisten_output, card(card_index::prelisten_output).mixerhandle));
        // 3. The recorder, while its input exists.
        step = 9;
        if (recorder_ && live(recorder_->input_stream())) {
            const Handle input = recorder_->input_stream();
            const card_record& rec = card(card_index::recorder_input);
            const bool device = rec.card_device_code >= 1 && rec.card_device_code <= kLastDeviceCode;
            // An amplified device input is measured on its own stream: index -1 keeps level_of
            // away from the endpoint.
            const Levels v = device && rec.card_amplification > 0
                                 ? level_of(-1, input)
                                 : level_of(card_index::recorder_input, input);
            step = 14;
            const audio::SinkHandle encoder = recorder_->encoder();
            const int state = encoder ? kit_.sink_is_active(encoder) : audio::sink_none;
            if (state != audio::sink_none) {
                const std::int64_t bytes = kit_.sink_get_count(encoder);
                const double seconds =
                    kit_.channel_bytes_to_seconds(rec.mixerhandle, std::max<std::int64_t>(0, bytes));
                const std::string text =
                    nascondizeri(sectotime(static_cast<float>(std::max(0.0, seconds))), true);
                if (state != audio::sink_paused) {
                    if (recorder_->duration_text() != text) recorder_->set_duration_text(text);
                    // The colour flips on each step while the encoder runs, so the time blinks;
                    // during a pause it stands still.
                    recorder_->set_duration_colour(
                        recorder_->duration_colour() == kDurationGrey ? kDurationWhite : kDurationGrey);
                }
            }
            step = 15;
            // While the pause tag is set, neither trim acts, so sound does not end a pause and
            // silence does not end the take.
            if (recorder_->pause_tag() != "1") {
                const settings_record& s = *state_.config.settings;
                const std::int32_t sum = v.left + v.right;
                const std::int64_t now = app_clock().monotonic_ms();
                if (sum > kSoundThreshold) recorder_->last_sound_ms = now;
                if (sum > recorder_->peak) {
                    recorder_->peak = sum;
                    if (s.recorder_silence_start > 0 && recorder_->peak > kSoundThreshold &&
                        state == audio::sink_paused) {
                        // The tag has to be set first: the recorder's pause command resumes a
                        // paused encoder only when its tag is set, and otherwise ignores it.
                        recorder_->set_pause_tag("1");
                        recorder_->press_pause();
                    }
                }
                // The take must have had sound already, so silence at its beginning does not stop
                // it. With a threshold of 3, the stop comes 3000 ms after the last loud step.
                if (s.recorder_silence_end == 1 && recorder_->peak > kSoundThreshold &&
                    state == audio::sink_running &&
                    now - recorder_->last_sound_ms >= std::int64_t{s.recorder_silence_threshold} * 1000)
                    recorder_->click_stop();
            }
            step = 16;
            if (MeterDisplay* own = recorder_->recorder_meters()) {
                show_on(*own, 4, 4, v);
            } else if (meters_) {
                show(4, 4, v);
            }
            step = 17;
            // Pulling card 8's mixer drives the recording chain (mixer and encoder), unless the kit
            // pulls it already (it plays in a mixer).
            if (live(rec.mixerhandle) && kit_.mixer_channel_get_mixer(rec.mixerhandle) == 0) {
                // Asking for 0.1 s on a 75 ms timer lets the pull catch up after a late step. A
                // stereo float mixer at 44100 Hz gives 4410 × 8 = 35280 bytes, before the limit of
                // the buffer.
                std::int64_t want = kit_.channel_seconds_to_bytes(rec.mixerhandle, 0.1);
                want = std::clamp<std::int64_t>(want, 0, static_cast<std::int64_t>(kLevelMeterBufferBytes));
                // Float samples take 4 bytes, so the request is cut to whole samples.
                want -= want % 4;
                if (want > 0)
                    kit_.channel_get_data(rec.mixerhandle, state_.audio.level_meter_buffer.data(),
                                          static_cast<std::uint32_t>(want) | audio::data_float);
            }
            recorder_->after_pull();
            step = 18;
        }
        meter_counter_ = (meter_counter_ + 1) % 4;
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on aggiornameter_Timer " + error_report_text(info, "") + " " +
                        std::to_string(step));
    }
}

}  // namespace vorna
