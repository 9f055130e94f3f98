// Syncs and their relays to the main window, the relayed syncs' handler, two-node fades with their
// end syncs, the fade-in and fade-out of joined voice files, the voice intro, direct play of a
// decoding channel, and the text that describes a playing stream.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/audio_texts.h"
#include "remote/songs/stream_tags.h"

namespace vorna {

using audio::AudioKit;
using audio::Handle;
using audio::SyncHandle;

namespace {

template <class T>
requires std::is_integral_v<T> std::string num(T v) { return std::to_string(v); }
std::string num(float v) { return vb_cstr_single(v); }

// A user value that carries a signed number (fade times in ms, volumes in percent).
std::uintptr_t user_of(std::int64_t v) { return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(v)); }
// Only the low 32 bits count and their top bit is the sign, so the result is the same for 32-bit
// and 64-bit pointers: -500 travels as ...FFFFFE0C and comes back as -500. Values put in with
// user_of must fit in 32 bits.
std::int64_t signed_user(std::uintptr_t u) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(u & 0xFFFFFFFFu));
}

void join(std::string& a, const std::string& part) {
    if (!a.empty()) a += " | ";
    a += part;
}

}  // namespace

void RemoteAudio::set_fade_state(Handle channel, std::int32_t fade) {
    // The whole record is read, changed and written back, so that the channel's other user data,
    // such as its card and player, is kept.
    channel_user_data d = get_channel_user_data(channel);
    d.fade_state = fade;
    set_channel_user_data(channel, d);
}

// ---- fades ------------------------------------------------------------------------------------------

void RemoteAudio::myfadeinout(Handle c, float f, float t, float s) {
    // Fades channel c from level f to level t in s seconds with a volume envelope of its mixer. An
    // f of -1 starts from the present level; a t of -1 fades to silence and then takes the channel
    // out. The sign of s is dropped, and a length beyond 10 seconds becomes 0, an immediate
    // change.
    try {
        // 1.
        if (s > 10.0f || s < -10.0f) s = 0;
        // Levels above 1 are percentages: 30 becomes 0.3, while 1.0 stays full level. The -1 mark
        // passes unchanged, and f is not converted.
        if (t > 1.0f) t /= 100.0f;
        // 2.
        const Handle M = kit_.mixer_channel_get_mixer(c);
        // The envelope belongs to the mixer's side of the channel, so a channel outside a mixer
        // has nothing to fade.
        if (M == 0) return;
        // 3.
        float current = -1.0f;
        const bool has_envelope =
            kit_.mixer_channel_get_envelope_pos(c, audio::envelope_volume, &current) >= 0;
        // The -1 keeps the "already there" test below from matching a channel that has no envelope
        // yet; its fade then starts from 1.0, full level.
        if (!has_envelope) current = -1.0f;
        if (f == -1.0f) f = has_envelope ? current : 1.0f;
        // 4.
        audio::EnvelopeNode nodes[2];
        nodes[0] = {0, f};
        // Envelope positions count in the mixer's bytes, so the seconds are converted with M and
        // not with c, whose sample format may differ.
        nodes[1] = {s != 0 ? kit_.channel_seconds_to_bytes(M, std::fabs(s)) : 0, t};
        std::uint32_t end_code = 0;
        const bool is_prelisten = c == play_.prelisten_channel.load();
        if (t == -1.0f) {
            // 5. Fade out and remove.
            nodes[1].value = 0.0f;
            // The pre-listen channel is only faded to silence: its fade state is not written and
            // no removal is asked for, so this fade leaves it in the mixer.
            if (!is_prelisten) {
                set_fade_state(c, fade_state::removing);
                end_code = sync_code::fade_removed;
                const std::uint32_t mixer_flags = kit_.mixer_channel_flags(c, 0, 0);
                if (mixer_flags != 0xFFFFFFFFu && (mixer_flags & audio::stream_autofree)) {
                    // A second way out for streams that free themselves: the mixer's own position
                    // removes the channel 15 seconds on, even if the envelope's end is never
                    // reached. As a fade lasts at most 10 seconds, the normal removal comes first,
                    // and the procedure then finds no mixer and does nothing.
                    kit_.channel_set_sync(M, audio::sync_position | audio::sync_mixtime | audio::sync_onetime,
                                          decode_position_plus(M, 15.0f), remove_from_mixer_sync_proc(), c);
                    // A value of 0 under the limit mask clears that flag, so the mixer's output is
                    // no longer held to the amount of data this leaving source can deliver.
                    kit_.mixer_channel_flags(c, 0, audio::mixchan_limit);
                }
            }
        } else {
            // 6. Already there: nothing changes.
            if (current == t) return;
            set_fade_state(c, fade_state::fading);
            end_code = sync_code::fade_settled;
        }
        // 7.
        kit_.channel_set_sync(c, kEnvelopeEndSync | audio::sync_mixtime, 0, envelope_end_sync_proc(),
                              end_code);
        // 8.
        const bool ok =
            nodes[1].position > 0
                ? kit_.mixer_channel_set_envelope(c, audio::envelope_volume, std::span(nodes, 2))
                : kit_.mixer_channel_set_envelope(c, audio::envelope_volume, std::span(nodes + 1, 1));
        if (!ok)
            write_debug_log("Error on Mixer_ChannelSetEnvelope: " + bass_error_text(AudioKit::last_error()) +
                            "  - Handle:" + num(static_cast<std::int64_t>(c)));
    } catch (...) {
        log_procedure_error("myfadeinout");
    }
}

void RemoteAudio::envelope_end_sync(Handle c, std::uint32_t e) {
    channel_user_data d = get_channel_user_data(c);
    // Each fade places its own end sync and a newer envelope replaces an older one before it ends, so
    // both syncs fire at the newer one's end: a sync acts only on the state its own fade wrote.
    if (e == sync_code::fade_settled && d.fade_state == fade_state::fading) {
        d.fade_state = fade_state::settled;
        set_channel_user_data(c, d);
    } else if (e == sync_code::fade_removed && d.fade_state == fade_state::removing) {
        d.fade_state = fade_state::settled;
        kit_.mixer_channel_remove(c);
        // Removal can free a stream that frees itself; its user data is written only if the handle
        // still lives. That is also why the record was read before the removal.
        if (live(c)) set_channel_user_data(c, d);
    }
}

void RemoteAudio::impostafadeinout(playout_element& e) {
    // Sets the whole volume curve of a joined voice file at once, with positions counted from its
    // cue start. With start 2, end 60, fade_out 3 and a fade-in of 0.5 the nodes are 0 s at 0, 0.5
    // s at 1, 58 s at 1 and 61 s at 0.
    try {
        const Handle M = kit_.mixer_channel_get_mixer(e.stream);
        if (M == 0) return;
        cue_points& cue = e.cue_points;
        audio::EnvelopeNode nodes[4];
        int n = 0;
        // Only a file entered more than one second in gets a fade-in; otherwise its own beginning
        // is played at full level and just the two end nodes are set.
        if (cue.start > 1.0f) {
            nodes[n++] = {0, 0.0f};
            nodes[n++] = {kit_.channel_seconds_to_bytes(M, std::max(0.0f, timing_.fade_in.load())), 1.0f};
        }
        const auto c = std::lround(cue.fade_out * 10.0f);
        // A negative fade_out from -0.2 to -10 seconds asks for a fade that is over at the cue end
        // instead of starting there: with end 60 and fade_out -3 the end moves to 57 and silence
        // comes at 60. Rounding to tenths keeps float noise out of the range test. cue refers to
        // the caller's element, so the moved end stays in it.
        if (c >= -100 && c <= -2) cue.end -= std::fabs(static_cast<float>(c) / 10.0f);
        const std::int64_t end = kit_.channel_seconds_to_bytes(M, std::max(0.0f, cue.end - cue.start));
        nodes[n++] = {end, 1.0f};
        nodes[n++] = {end + kit_.channel_seconds_to_bytes(M, std::fabs(cue.fade_out)), 0.0f};
        // The remove flag makes the mixer drop the channel at the last node, so no end sync is
        // needed here.
        if (!kit_.mixer_channel_set_envelope(e.stream, audio::envelope_volume | audio::envelope_remove,
                                             std::span(nodes, static_cast<std::size_t>(n))))
            write_debug_log("Error on Mixer_ChannelSetEnvelope: " + bass_error_text(AudioKit::last_error()) +
                            "  - Handle:" + num(static_cast<std::int64_t>(e.stream)));
    } catch (...) {
        log_procedure_error("impostafadeinout");
    }
}

// ---- the relayed syncs ------------------------------------------------------------------------------

void RemoteAudio::syncproc(Handle channel, std::uint32_t k) {
    try {
        // The handler works with the fade lengths and duck level of timing_, so they are refreshed
        // before any is read.
        refresh_timing();
        if (k == sync_code::voice_intro) {
            lanciavoiceintro(play_.render_voice_intro, card_index::podcast_render);
            return;
        }
        // The tests rely on the numeric order of the sync codes. A code added inside one of these
        // ranges without its own case would reach the default branch and, with s and v at 0,
        // silence the channel at once.
        const bool fades = (k >= sync_code::fade_to_zero && k <= sync_code::preview_fade) ||
                           (k >= sync_code::cue_fade_to_zero && k <= sync_code::announcement_end);
        if (fades) {
            float s = 0, v = 0;
            Handle target = channel;
            const float default_fade = timing_.default_fade.load();
            switch (k) {
                case sync_code::fade_to_zero:
                case sync_code::cue_fade_to_zero:
                    s = default_fade;
                    break;
                case sync_code::duck:
                case sync_code::cue_duck:
                    s = 0.5f;
                    v = timing_.duck_level.load();
                    break;
                case sync_code::preview_fade:
                case sync_code::cue_fade_out:
                    s = play_.prelisten.cue_points.fade_out;
                    // A fade_out within 0.2 seconds of zero counts as not set: 0.1 gives the
                    // default fade, while -0.5 is kept and used as 0.5 seconds.
                    if (s > -0.2f && s < 0.2f) s = default_fade;
                    // Here -1 asks myfadeinout for a fade with removal; preview_fade leaves v at 0
                    // and only silences the channel.
                    if (k == sync_code::cue_fade_out) v = -1.0f;
                    break;
                case sync_code::announcement_end:
                    s = timing_.voice_fade.load();
                    v = 1.0f;
                    target = play_.prelisten_channel.load();
                    // Two fades cross: the announcement goes out and is removed, while the song,
                    // now the target in place of the sync's own channel, rises to full level in
                    // the same time.
                    myfadeinout(play_.announcement_channel.load(), -1.0f, -1.0f, std::fabs(s));
                    break;
                default:
                    break;
            }
            // Play mode 1 of the pre-listen element overrides the level chosen above, the removal
            // mark -1 included.
            if (play_.prelisten.element_properties.play_mode == 1) v = 1.0f;
            myfadeinout(target, -1.0f, v, std::fabs(s));
            return;
        }
        if (k == sync_code::announcement_start) {
            const Handle song = play_.prelisten_channel.load();
            // The song is rewound before it joins the mixer, so that it enters from its first
            // sample, already at the duck level. The announcement_end code later brings it up to
            // 1.
            kit_.channel_set_position(song, 0);
            const float duck = timing_.duck_level.load();
            mixerattach(card_index::prelisten_output, 0, duck, duck, 0.0f, play_.prelisten);
        }
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on syncproc " + error_report_text(info, "") + " " +
                        num(static_cast<std::int64_t>(k)));
    }
}

// ---- sync procedures --------------------------------------------------------------------------------

audio::SyncProc RemoteAudio::cue_sync_proc() {
    return [this](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t user) {
        // A settled fade needs only its state written, so it is handled right on the kit's thread;
        // the other codes go to the main window as messages.
        if (user == sync_code::fade_settled) {
            set_fade_state(ch, fade_state::settled);
            return;
        }
        post_message(WM_APP_BASS_SYNC, static_cast<std::intptr_t>(ch), static_cast<std::intptr_t>(user));
    };
}

audio::SyncProc RemoteAudio::url_stream_end_sync_proc() {
    return [](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t user) {
        post_message(WM_APP_STREAM_ENDED, static_cast<std::intptr_t>(ch), static_cast<std::intptr_t>(user));
    };
}

audio::SyncProc RemoteAudio::stream_meta_sync_proc() {
    return [](SyncHandle sync, Handle ch, std::uint32_t data, std::uintptr_t user) {
        stream_meta_sync(sync, ch, data, static_cast<std::intptr_t>(user));
    };
}

bool RemoteAudio::set_stream_meta_syncs(Handle channel, std::int32_t url_index) {
    // A kind of sync the kit refuses is logged and the next ones are still tried; the result is
    // true only when all three were placed.
    bool all = true;
    for (const std::uint32_t kind : {audio::sync_meta, audio::sync_ogg_change, audio::sync_hls_segment}) {
        if (kit_.channel_set_sync(channel, kind, 0, stream_meta_sync_proc(),
                                  static_cast<std::uintptr_t>(url_index)) == 0) {
            write_debug_log("Error on set_stream_meta_syncs " + num(static_cast<std::int64_t>(channel)) +
                            " - sync " + num(static_cast<std::int64_t>(kind)) + " - " +
                            bass_error_text(AudioKit::last_error()));
            all = false;
        }
    }
    return all;
}

audio::SyncProc RemoteAudio::render_mixer_free_sync_proc() {
    return [](SyncHandle, Handle, std::uint32_t, std::uintptr_t) { post_message(WM_APP_PODCAST_DONE, 0, 0); };
}

audio::SyncProc RemoteAudio::remove_from_mixer_sync_proc() {
    return [this](SyncHandle, Handle, std::uint32_t, std::uintptr_t user) {
        // The sync sits on the mixer, so the handle argument would be the mixer's; the channel to
        // remove comes in the user value. It may have left the mixer by then.
        const auto channel = static_cast<Handle>(user);
        if (kit_.mixer_channel_get_mixer(channel) != 0) kit_.mixer_channel_remove(channel);
    };
}

audio::SyncProc RemoteAudio::overlay_cue_sync_proc() {
    return [this](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t user) {
        const Handle mixer = kit_.mixer_channel_get_mixer(ch);
        // A cue of a channel that was taken out of its mixer in the meantime is dropped without a
        // message.
        if (mixer == 0) return;
        if (mixer == play_.render_mixer.load()) render_real_time();
        post_message(WM_APP_OVERLAY_CUE, static_cast<std::intptr_t>(ch), static_cast<std::intptr_t>(user));
    };
}

audio::SyncProc RemoteAudio::duck_current_sync_proc() {
    return [this](SyncHandle, Handle, std::uint32_t, std::uintptr_t user) {
        // The current stream is looked up when the sync fires, not when it is placed, so a change
        // of element in between is followed. A fade still in progress on it is left to finish.
        const Handle current = play_.render_current_stream.load();
        if (get_channel_user_data(current).fade_state == fade_state::fading) return;
        myfadeinout(current, -1.0f, static_cast<float>(signed_user(user)) / 100.0f,
                    timing_.voice_fade.load());
    };
}

audio::SyncProc RemoteAudio::cambia_volume_preascolto_proc() {
    return [this](SyncHandle, Handle, std::uint32_t, std::uintptr_t user) {
        try {
            // The user value is a percentage: 80 becomes 0.8. A value that is still above 1 after
            // the division is divided once more by myfadeinout.
            myfadeinout(play_.prelisten_channel.load(), -1.0f, static_cast<float>(signed_user(user)) / 100.0f,
                        timing_.voice_fade.load());
        } catch (...) {
            log_procedure_error("CambiaVolumePreascolto");
        }
    };
}

audio::SyncProc RemoteAudio::sfumaviacanale_proc() {
    return [this](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t user) {
        try {
            const std::int64_t ms = signed_user(user);
            // The user value is in milliseconds and 0 asks for the default fade: 3000 and -3000
            // both fade over 3 seconds. The -1 passed below also removes the channel.
            const float seconds = ms != 0 ? static_cast<float>(ms) / 1000.0f : timing_.default_fade.load();
            myfadeinout(ch, -1.0f, -1.0f, std::fabs(seconds));
        } catch (...) {
            log_procedure_error("sfumaviacanale:");
        }
    };
}

audio::SyncProc RemoteAudio::voice_track_cue_sync_proc() {
    return [this](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t user) {
        render_real_time();
        post_message(WM_APP_VOICE_TRACK_CUE, static_cast<std::intptr_t>(ch),
                     static_cast<std::intptr_t>(user));
    };
}

audio::SyncProc RemoteAudio::mix_point_sync_proc() {
    return [this](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t user) {
        // Mix points of an element that is no longer the current one, or has left its mixer, must
        // not move the on-air position.
        if (kit_.mixer_channel_get_mixer(ch) == 0 || ch != play_.render_current_stream.load()) return;
        // Milliseconds become seconds plus one millisecond, so the position lies just past the
        // mark: 12500 gives 12.501.
        play_.render_on_air_position = static_cast<double>(signed_user(user)) / 1000.0 + 0.001;
        render_real_time();
    };
}

audio::SyncProc RemoteAudio::time_mark_sync_proc() {
    return [this](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t) {
        if (kit_.mixer_channel_get_mixer(ch) == 0 || ch != play_.render_current_stream.load()) return;
        render_real_time();
    };
}

audio::SyncProc RemoteAudio::fade_channel_sync_proc() {
    return [this](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t user) {
        render_real_time();
        post_message(WM_APP_FADE_CHANNEL, static_cast<std::intptr_t>(ch), static_cast<std::intptr_t>(user));
    };
}

audio::SyncProc RemoteAudio::envelope_end_sync_proc() {
    return [this](SyncHandle, Handle ch, std::uint32_t, std::uintptr_t user) {
        envelope_end_sync(ch, static_cast<std::uint32_t>(user));
    };
}

// ---- the voice intro --------------------------------------------------------------------------------

float RemoteAudio::voice_intro_volume(const playout_element& e) const {
    const auto uses_voice_level = [](std::uint8_t mode) {
        return mode == 0 || mode == 1 || mode == 2 || mode == 6 || mode == 9;
    };
    float v = 1.0f;
    const std::uint8_t mode = e.element_properties.play_mode;
    // Play modes outside the list get 1.0, whatever volume the element carries.
    if (uses_voice_level(mode)) {
        v = e.element_properties.volume;
        const playout_element& intro = play_.render_voice_intro;
        const Handle intro_stream = play_.render_voice_intro_stream.load();
        // A render's voice intro that is in a mixer sets the level in place of the element's own
        // volume, unless the element is that intro itself.
        if (live(intro_stream) && kit_.mixer_channel_get_mixer(intro_stream) != 0 && intro_stream != e.stream)
            v = intro.element_properties.volume;
    }
    // Stored volumes may be fractions or percentages: 80 becomes 0.8 and 1.0 stays full level.
    if (v > 1.0f) v /= 100.0f;
    return v;
}

void RemoteAudio::lanciavoiceintro(playout_element& v, int c) {
    // Starts a voice intro over the pre-listen element or the render's current one, chosen by the
    // card c. The syncs that end the intro and bring the main element back are placed before the
    // intro joins the mixer, so none can be missed by a short intro.
    try {
        // 1.
        play_.render_voice_intro_delay = 0;
        const bool prelisten = c == card_index::prelisten_output;
        // The main element is copied, so its stream and volume stay the same for all the steps
        // below.
        const playout_element m = prelisten ? play_.prelisten : play_.render_current;
        const audio::SyncProc restore =
            prelisten ? cambia_volume_preascolto_proc() : duck_current_sync_proc();
        // 2.
        const std::string path =
            path_folder(read_field(v.second_text)) + path_file_name(read_field(v.file_name));
        // An intro whose stream is already open is used as it is; otherwise it is opened here. If
        // that fails, the method leaves before the main element has been lowered.
        if (!live(v.stream)) sound_header1(v, 0x97, false);
        // 3.
        if (!live(v.stream)) return;
        const Handle stream = v.stream;
        const std::string properties =
            ports_.properties ? ports_.properties->descrivi_proprieta(v) : std::string();
        write_debug_log("Start Voice Intro: " + path + " - " + properties +
                        " - Handle:" + num(static_cast<std::int64_t>(stream)));
        const cue_points& cue = v.cue_points;
        // A cue start outside the file is ignored. If the kit refuses the position, that is logged
        // and the intro still plays.
        if (cue.start > 0.001f && cue.start < cue.original_length) {
            if (!kit_.channel_set_position(stream, kit_.channel_seconds_to_bytes(stream, cue.start)))
                write_debug_log("Error on ChannelSetPosition: " + num(cue.start) + "\r\n" +
                                bass_error_text(AudioKit::last_error()) + "\r\n" + read_field(v.file_name));
        }
        const std::uint8_t mode = v.element_properties.play_mode;
        const bool ducks = mode == 5 || mode == 3 || mode == 7;
        // The level to return to travels as a percentage: a volume of 0.8 goes as 80 and comes
        // back as 0.8. A volume stored as 80 goes as 8000, returns as 80 and is brought to 0.8 by
        // myfadeinout.
        const std::uintptr_t main_level = user_of(std::lround(m.element_properties.volume * 100.0f));
        // A repeating intro has no end to fade at, so it gets no position syncs; the main level
        // then returns when its stream is freed.
        if (v.element_properties.repeat == 1) {
            set_object_loop(v);
        } else {
            // A copy of the packed record's float: std::max takes references, which it may not bind.
            const std::int64_t end = kit_.channel_seconds_to_bytes(stream, std::max(0.0f, float{cue.end}));
            kit_.channel_set_sync(stream, audio::sync_position | audio::sync_mixtime, end,
                                  sfumaviacanale_proc(), user_of(std::lround(cue.fade_out * 1000.0f)));
            // Placed at the same position as the intro's fade-out, so the main element rises while
            // the intro falls.
            if (ducks)
                kit_.channel_set_sync(stream, audio::sync_position | audio::sync_mixtime, end, restore,
                                      main_level);
        }
        float volume = v.element_properties.volume;
        if (ducks) {
            // Covers an intro that loops or is stopped before its cue end. After a normal end this
            // is a second restore, and myfadeinout returns early when the level is already
            // reached.
            kit_.channel_set_sync(stream, audio::sync_free, 0, restore, main_level);
            // In the ducking modes the intro's own volume is the level the main element falls to,
            // in half the voice fade time. An intro of half a second or less does not lower it.
            if (cue.end - cue.start > 0.5f)
                myfadeinout(m.stream, -1.0f, v.element_properties.volume, timing_.voice_fade.load() / 2.0f);
            // The list in voice_intro_volume lacks modes 3, 5 and 7, so a ducking intro itself
            // plays at 1.0: with a volume of 0.3 the main element goes to 0.3 and the voice is at
            // full level.
            volume = voice_intro_volume(v);
        }
        mixerattach(c, kAttachAutoFree, volume, volume, 0.0f, v);
        // When the pre-listen element's stream is freed, its intro must not play on alone; the
        // intro's handle goes along as the user value.
        if (prelisten) kit_.channel_set_sync(m.stream, audio::sync_free, 0, free_stream_sync_proc(), stream);
    } catch (...) {
        log_procedure_error("start lanciavoiceintro:");
    }
}

// ---- direct play ------------------------------------------------------------------------------------

Handle RemoteAudio::start_pull_stream(Handle d) {
    // Plays a decoding channel, which makes no progress by itself, by giving a playing stream a
    // procedure that reads from it. The caller gets the new stream's handle, not d.
    audio::ChannelInfo info;
    if (!kit_.channel_get_info(d, info)) return 0;
    // Device 0 is the no-sound device. The choice applies to streams created after it, so it must
    // come before stream_create_proc.
    kit_.set_device(0);
    // Rate, channels and the float flag are taken over from d, so its bytes can be handed on
    // without conversion.
    const std::uint32_t format = info.flags & audio::stream_float;
    const Handle stream = kit_.stream_create_proc(
        info.freq, info.chans, audio::stream_autofree | format,
        [this, d](Handle, void* buffer, std::uint32_t bytes) {
            // The source can be freed or plugged into a mixer while this stream plays. A dead
            // source ends the stream, which then frees itself; with a mixer it delivers 0 bytes
            // and stays alive, since reading here would take audio away from the mixer.
            if (!live(d)) return audio::proc_end;
            if (kit_.mixer_channel_get_mixer(d) != 0) return 0u;  // the mixer drives it now
            const std::int64_t got = kit_.channel_get_data(d, buffer, bytes);
            // Only the real end of the source ends the stream. Other errors, such as data that has
            // not arrived yet, give 0 bytes and the kit asks again.
            if (got < 0) return AudioKit::last_error() == audio::err_ended ? audio::proc_end : 0u;
            return static_cast<std::uint32_t>(got);
        });
    if (!stream) return 0;
    // Without a playback buffer the stream reads from d only as it plays, not ahead of time.
    kit_.channel_set_attribute(stream, audio::Attribute::buffer, 0);
    kit_.channel_play(stream, false);
    return stream;
}

// ---- the stream text --------------------------------------------------------------------------------

std::string RemoteAudio::descrivistream(const playout_element& e) {
    // a collects the audio part and w the video part; a mono file at another rate than the
    // program's gives a text ending in "Mono | 128kb | 48Khz".
    std::string a, w;
    try {
        audio::ChannelInfo info;
        if (live(e.stream) && kit_.channel_get_info(e.stream, info)) {
            a = channel_type_name(info.ctype);
            if (info.chans == 1) join(a, "Mono");
            // From 1024 on the rate is written in megabits: 1536 gives "1.50Mb", 320 gives
            // "320kb".
            if (e.bitrate >= 1024) {
                join(a, vb_format_number(e.bitrate / 1024.0, "#0.00") + "Mb");
            } else {
                join(a, num(static_cast<std::int64_t>(e.bitrate)) + "kb");
            }
            // The rate is named only when it differs from the configured one, in whole thousands:
            // 44100 gives "44Khz".
            if (info.freq > 0 && info.freq != timing_.sample_rate.load())
                join(a, num(static_cast<std::int64_t>(info.freq / 1000)) + "Khz");
        }
        const Handle video_audio = e.mixer_channel;
        if (live(video_audio) && kit_.mixer_channel_get_mixer(video_audio) != 0 && video_) {
            const channel_user_data d = get_channel_user_data(video_audio);
            // The player number in the user data belongs to a video only when the card carries
            // this mark, so it is tested before the player is asked anything.
            if (d.card == card_index::video_audio_mark) {
                const auto prop = [&](const char* name) { return video_->property_text(d.player, name); };
                std::int64_t bitrate = e.bitrate;
                if (prop("video") == "1") {
                    w = "Video:" + ascii_safe_name(prop("video-codec"));
                    if (e.video_width > 0 && e.video_height > 0) {
                        w += " " + num(static_cast<std::int64_t>(e.video_width)) + "x" +
                             num(static_cast<std::int64_t>(e.video_height));
                        // The player gives bits per second: 2000000 for video and 128000 for audio
                        // add up to 2078, shown as "2.03Mb". Without a known picture size the
                        // element's own bitrate is used.
                        bitrate = std::lround(
                            (vb_val(prop("video-bitrate")) + vb_val(prop("audio-bitrate"))) / 1024.0);
                    }
                }
                // The audio codec's name replaces the whole audio text built above, its bitrate
                // and rate included.
                if (prop("audio") == "1") a = ascii_safe_name(prop("audio-codec"));
                if (!w.empty()) {
                    if (bitrate >= 1024) {
                        w += " " + vb_format_number(static_cast<double>(bitrate) / 1024.0, "#0.00") + "Mb";
                    } else {
                        w += " " + vb_format_number(static_cast<double>(bitrate), "#000") + "kb";
                    }
                }
            }
        }
        return w.empty() ? a : a + " - " + w;
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on descrivistream " + a + " " + w + " " + error_report_text(info, ""));
        // After an error the caller still gets the audio part as far as it was built.
        return a;
    }
}

}  // namespace vorna
