// The podcast renderer's playout on an offline render mixer: the render loop, the element on air, the
// voice slot and the background bed.
#include "remote/podcast/podcast_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_texts.h"
#include "remote/audio/kit_midstream_channel.h"
#include "remote/media/speech_job.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/start_times.h"
#include "remote/prelisten/midstream_overlays.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/random_draw.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/file_tags.h"
#include "remote/songs/midstream_tags.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_side_slots.h"

namespace vorna {

using audio::Handle;

namespace {

// Frame counts, sync margins and the podcast time are worked out with this rate, and both mixers
// are created with it. If the mixer rate and this number differed, titles and cue decisions would
// drift away from the audio.
constexpr int kRate = kRenderBaseRate;
// With mixtime the kit calls the procedure while it mixes the block that contains the position, so
// a fade begins inside a pulled block and not after it. With onetime the sync is spent after its
// first firing.
constexpr std::uint32_t kMixtimeOnce = audio::sync_position | audio::sync_mixtime | audio::sync_onetime;

std::string num(double v) { return vb_cstr_single(static_cast<float>(v)); }
// A plain 32-bit handle converts equally well to double and to std::int64_t, so the call would be
// ambiguous. That is why callers write std::int64_t{handle} to pick this overload.
std::string num(std::int64_t v) { return std::to_string(v); }

std::string upper(std::string s) {
    // The cast to unsigned char is required: std::toupper has undefined behaviour for the negative
    // values a signed char holds for accented letters.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The play modes that are voices. Their volume is the level other audio is lowered to, so
// air_slot0 gives them a default level and plays them from start to end.
bool voice_mode(std::uint8_t m) { return m == 3 || m == 4 || m == 5 || m == 7 || m == 8; }
// The voice modes that begin over the end of the element before them. Modes 5 and 7 are missing on
// purpose: they are parked in voice_ and begin over the element that follows.
bool outro_voice_mode(std::uint8_t m) { return m == 3 || m == 4 || m == 8; }

// A negative number keeps its bit pattern through the sync's user value. A fade_out of -2.5 s
// travels as -2500 ms, and the receiving procedure can cast it back to a signed number.
std::uintptr_t user_of(std::int64_t v) { return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(v)); }

// The timer: seconds since midnight of the clock's time.
double timer_of(double now) { return (now - std::floor(now)) * 86400.0; }

// The element on air as leggitagtxt's channel: its file and position from the kit; the tags' positions
// are kept in the table only, the renderer fires them on its own clock.
class RenderTagChannel final : public MidstreamChannel {
public:
    RenderTagChannel(RemoteAudio& engine, audio::Handle stream) : kit_channel_(engine, stream) {}
    bool info(std::string& file, std::int32_t& type) override { return kit_channel_.info(file, type); }
    double position_seconds() override { return kit_channel_.position_seconds(); }
    // Places no sync in the kit, because run_due_tags compares the table's positions with the
    // position on air. The returned id is entry + 1, so entry 0 yields 1 and is not mistaken for
    // 0, the kit's value for a sync that could not be set.
    std::uint32_t set_position_sync(double, std::int32_t entry) override {
        return static_cast<std::uint32_t>(entry + 1);
    }
    void remove_sync(std::uint32_t) override {}

private:
    KitMidstreamChannel kit_channel_;
};

// The kinds of midstream tags that sound in the render.
bool sounding_tag(std::int32_t kind) { return (kind >= 2 && kind <= 5) || kind == 12 || kind == 13; }

// The renderer's own part of a midstream tag: its text expanded at the render clock's time (as it
// stands when the list expands none), and a bed started by the renderer.
class RenderedOverlays final : public OverlayRendering {
public:
    // The clock value is taken once, when the tag fires, so the texts expanded for one tag agree
    // on the time.
    RenderedOverlays(PodcastRenderer& renderer, PlaceholderTexts& placeholders, double now)
        : renderer_(renderer), placeholders_(placeholders), now_(now) {}
    std::string expand_placeholders(const std::string& text) override {
        return placeholders_.expand_placeholders_at(text, 0, now_);
    }
    // The bed goes through the renderer and not straight to the mixer, so that it lands in bed_,
    // where ferma_sottofondo can later fade it out.
    void start_bed(const std::string& path) override { renderer_.lanciabasevoicetrack2(path); }

private:
    PodcastRenderer& renderer_;
    PlaceholderTexts& placeholders_;
    double now_;
};

}  // namespace

// Registers itself with the list as the writer of joined voice files; createmultioutro needs one
// to join a run. The destructor takes the registration back, because the list holds a plain
// pointer.
PodcastRenderer::PodcastRenderer(PodcastRenderList& list, RemoteAudio& engine)
    : list_(list), engine_(engine), kit_(engine.kit()), host_(engine.kit()) {
    // handle_noted swaps these two lists, so both get the room. Up to 16 notes can then be pushed
    // inside a sync procedure without allocating memory during the mix.
    noted_->items.reserve(16);
    noted_work_.reserve(16);
    list_.set_multi_voice_file(this);
}

// Allocated at first use with two floats for each frame of the largest pull. pull() and
// multi_voice_file share it, which works because each uses up its data before the other one reads
// into it.
float* PodcastRenderer::pull_buffer() {
    if (buffer_.empty()) buffer_.resize(static_cast<std::size_t>(kMaxPullFrames) * 2);
    return buffer_.data();
}

// A render still running is ended first, while the mixer, the encoder and the list can still be
// reached. Only then does the list lose its pointer to this object.
PodcastRenderer::~PodcastRenderer() {
    if (running()) end_render();
    list_.set_multi_voice_file(nullptr);
}

// Read from the card table at each call and not cached. begin() and end_render() change the entry,
// and a handle that has become invalid is noticed by end_of_loop through on_device().
Handle PodcastRenderer::mixer() const {
    return engine_.tables().audio.vornacard[static_cast<std::size_t>(card_index::podcast_render)].mixerhandle;
}

// Podcast time, counted from the frames really delivered by the mixer. It is independent of the
// wall clock and is the time written beside the titles.
double PodcastRenderer::rendered_seconds() const { return static_cast<double>(rendered_frames_) / kRate; }

// True while the channel is a source of a mixer. A zero handle, a stream that was opened but not
// attached, and one already removed or freed all give false.
bool PodcastRenderer::in_mixer(Handle channel) const {
    return channel != 0 && kit_.mixer_channel_get_mixer(channel) != 0;
}

// Asks whether the handle is still valid, since the kit answers -1 for a channel that no longer
// exists. This is weaker than in_mixer(): a stream opened ahead of time passes here and fails
// there.
bool PodcastRenderer::on_device(Handle channel) const {
    return channel != 0 && kit_.channel_get_device(channel) != -1;
}

// Negative times become 0. A start of 0.3 s less a fade-in of 0.5 s gives -0.2 and so byte 0,
// which callers that test for a value above 0 treat as nothing to do.
std::int64_t PodcastRenderer::bytes_of(Handle channel, double seconds) const {
    return kit_.channel_seconds_to_bytes(channel, std::max(0.0, seconds));
}

// Returns -1 when the kit has no position, so callers must compare with 0 or more before they use
// it as a time.
double PodcastRenderer::position_of(Handle channel) const {
    const std::int64_t p = kit_.channel_get_position(channel);
    if (p < 0) return -1;
    return kit_.channel_bytes_to_seconds(channel, p);
}

// Takes copies at begin() and at the start of each loop turn that is not resuming after speech. A
// change made by the operator therefore takes effect between elements and cannot move cue
// calculations while one is playing.
void PodcastRenderer::read_settings() {
    const studio_settings_block& b = *list_.context().tables().config.studio_settings;
    s_.voice_intro_option_6 = b.voice_intro_option_6;
    s_.voice_intro_option_8 = b.voice_intro_option_8;
    s_.cue_lead = b.cue_lead_seconds;
    s_.fade_in = b.fade_in_seconds;
    s_.default_fade = b.default_fade_seconds;
    s_.overlay_level = b.default_volume;
    s_.talk_over = b.voice_overlap_seconds;
    s_.upper_case_titles = b.upper_case_songs != 0;
    s_.announcement_bits = b.song_announcement_bits;
    s_.whole_outro = b.whole_outro != 0;
    s_.voice_fade = b.voice_fade_seconds;
    s_.list_option_word = b.list_option_word;
    engine_.refresh_timing();
}

// The engine's play state holds copies, not references to slot 0 and the voice slot. It must be
// called again after either changes and before an engine procedure that relies on them, as
// handle_noted does before it starts a voice intro.
void PodcastRenderer::publish_current() {
    AudioPlayState& play = engine_.play();
    play.render_current = at(0);
    play.render_current_stream = at(0).stream;
    play.render_voice_intro = voice_;
    play.render_voice_intro_stream = voice_.stream;
}

// ---- start, steps and end --------------------------------------------------------------------------

bool PodcastRenderer::begin(const std::string& output_path, int preset,
                            std::span<const encoder_preset> presets) {
    try {
        // A second render is refused because there is one mixer entry, one encoder job and one
        // pair of voice and bed slots.
        if (running()) return false;
        read_settings();
        // Device 0 is the kit's no-sound device, so the render needs no sound card and moves only
        // when pull() asks for data.
        kit_.set_device(0);
        // Nonstop makes the mixer deliver silence while it has no source. Without it a pull
        // between two elements could come back as the end of the stream.
        const Handle m =
            kit_.mixer_create(kRate, 2, audio::stream_decode | audio::stream_float | audio::mixer_nonstop);
        if (m == 0) {
            write_debug_log("Error on podcast mixer: " + bass_error_text(audio::AudioKit::last_error()));
            return false;
        }
        card_record& card =
            engine_.tables().audio.vornacard[static_cast<std::size_t>(card_index::podcast_render)];
        card.mixerhandle = m;
        card.card_device_code = 0;
        engine_.play().render_mixer = m;
        if (watcher_) watcher_->mixer_ready(m);
        job_ = encoder_job{};
        job_.preset = preset;
        job_.source_channel = static_cast<std::int32_t>(m);
        output_path_ = output_path;
        // A path that does not fit starts no encoder. The check of encoder_handle below then
        // handles it in the same way as an encoder that failed to start.
        if (!set_job_output_path(job_, output_path)) {
            write_debug_log("Podcast output path too long: " + output_path);
        } else {
            creaencoder(job_, 1, presets, host_);
        }
        // From here on the mixer is already published in the card table and in the play state, so
        // a failed start has to free it and clear both entries before it returns.
        if (job_.encoder_handle == 0) {
            kit_.channel_free(m);
            card.mixerhandle = 0;
            engine_.play().render_mixer = 0;
            list_.context().message(text(1211), output_path + "\r\nBASS_Encode_Start\r\n" +
                                                    audio::encoder_error_text(host_.last_error()));
            return false;
        }
        kit_.sink_set_paused(static_cast<audio::SinkHandle>(job_.encoder_handle), false);
        if (view_) view_->set_button_caption(text(203));
        last_title_.clear();
        // Both slots start from the blank template, so no stream handle of an earlier render can
        // be faded or freed by this one.
        voice_ = bed_ = list_.context().tables().lists.element_template[0];
        stop_flag_ = 0;
        stop_requested_ = false;
        voice_intro_delay_ = 0;
        rendered_frames_ = 0;
        outcome_ = 0;
        // Set last, so a begin() that fails earlier leaves the phase as it was and step() has
        // nothing to work on.
        phase_ = Phase::next_element;
        return true;
    } catch (...) {
        log_procedure_error("podcast begin");
        return false;
    }
}

// Only marks the request; nothing is freed here. The next step() sees it before it pulls more
// audio, goes through end_of_loop() to the finish phase and calls end_render() in that same step.
void PodcastRenderer::stop() {
    if (!running()) return;
    stop_requested_ = true;
    stop_flag_ = -1;
    outcome_ = 1;
}

// Ends the render at once and throws its output away. The mark has to be set before the steps run,
// because end_render() reads it to choose between keeping and discarding the file.
void PodcastRenderer::abandon() {
    if (!running()) return;
    abandoned_ = true;
    stop();
    run_to_end();
}

void PodcastRenderer::run_to_end() {
    while (step()) {
    }
}

// Does one piece of work: a loop turn, or one play turn with at most one pull. True means the
// render goes on, not that audio was made, since a step may merely wait for speech or overlay
// files. An exception that gets this far is logged and ends the render.
bool PodcastRenderer::step() {
    try {
        switch (phase_) {
            case Phase::idle:
                return false;
            case Phase::next_element:
                loop_turn();
                break;
            case Phase::playing:
                // A stop is tested before play_turn(), so no further audio is pulled once it is
                // requested. False from play_turn() means slot 0 is finished or its stream has
                // moved to the voice or bed slot.
                if (stop_requested_ || !play_turn()) after_element();
                break;
            case Phase::finish:
                break;
        }
        // Tested after the switch, so the step that reaches the finish phase also closes the
        // render; no extra step is needed.
        if (phase_ == Phase::finish) {
            end_render();
            return false;
        }
        return true;
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on podcast_start_next " + error_report_text(info, ""));
        end_render();
        return false;
    }
}

// The order matters: the encoder is stopped while its source mixer still exists, then the voice
// and bed streams go, then the mixers. The mixer handle is fetched before the card entry is
// cleared, because mixer() reads that entry.
void PodcastRenderer::end_render() {
    phase_ = Phase::idle;
    speech_wait_ = speech_resume_ = false;
    const Handle m = mixer();
    if (job_.encoder_handle != 0) {
        std::shared_ptr<Encoder> enc = host_.encoder(job_.encoder_handle);
        // An abandoned render discards its encoder before stopping it and reports 3 whatever
        // stop() returns. Otherwise a bad encoder status or a failed stop gives 2, which replaces
        // the 1 that stop() may have set.
        if (abandoned_) {
            if (enc) enc->discard();
            host_.stop(job_.encoder_handle);
            outcome_ = 3;
            write_debug_log("Podcast not made: " + output_path_);
        } else {
            const bool failed = enc && !enc->status().ok();
            if (!host_.stop(job_.encoder_handle) || failed) outcome_ = 2;
        }
        job_.encoder_handle = 0;
    }
    abandoned_ = false;
    // voice_ may carry the multi-voice mixer as its stream, in which case freeing the voice frees
    // that mixer too. The on_device() test below keeps it from being freed a second time.
    for (playout_element* e : {&voice_, &bed_}) {
        if (on_device(e->stream)) engine_.liberarisorseoggetto(*e);
        reset_object_handles(*e);
    }
    if (on_device(multi_mixer_)) kit_.channel_free(multi_mixer_);
    multi_mixer_ = 0;
    if (on_device(m)) kit_.channel_free(m);
    card_record& card =
        engine_.tables().audio.vornacard[static_cast<std::size_t>(card_index::podcast_render)];
    card.mixerhandle = 0;
    engine_.play().render_mixer = 0;
    engine_.play().render_current_stream = 0;
    engine_.play().render_voice_intro_stream = 0;
    if (view_) view_->set_button_caption(text(1211));
    // Called last, when the handles are cleared and the phase is idle, so the watcher finds no
    // half-ended render.
    if (watcher_) watcher_->finished();
}

// ---- the render loop ------------------------------------------------------------------------------

void PodcastRenderer::loop_turn() {
    // A stop between two elements ends the render before the next one goes on air; the speech of slot
    // 0 being made holds everything else until it is back.
    if (stop_requested_) {
        // Dropping the wait also cancels the answer: the speech call-back returns without touching
        // slot 0 when speech_wait_ is false.
        speech_wait_ = false;
        end_of_loop();
        return;
    }
    // The phase stays at next_element, so the following steps come back here until the call-back
    // has cleared the wait.
    if (speech_wait_) return;
    // When the loop resumes after speech, slot 0 already holds the element made from it. Running
    // the shift again would remove that element before it was heard.
    if (!speech_resume_) {
        // 1.-3.
        stop_flag_ = 0;
        read_settings();
        list_.preparaoggetto();
        // The list moves up only when place 1 is ready or is empty. While place 1 is still being
        // opened or drawn, slot 0 stays as it is and the next step tries again, so an unprepared
        // element is not pushed on air.
        if ((at(1).item_flags & item_flag::prepared) || at(1).kind == element_kind::empty) {
            list_.context().remove(0);
            if (at(0).kind != element_kind::empty) move_into_slot0();
        }
        if (speech_wait_) return;
    }
    speech_resume_ = false;
    // 4.
    if (at(0).kind != element_kind::empty && (at(0).item_flags & item_flag::prepared)) {
        // If the phase is not playing afterwards, the element has no playing time of its own here:
        // an event, a voice parked for the next element, a bed, or a file that did not open. Slot
        // 0 is then cleared in the same step and the loop moves on without pulling audio.
        air_slot0();
        if (phase_ == Phase::playing) return;
        after_element();
        return;
    }
    end_of_loop();
}

// Makes the element that has just arrived in slot 0 fit to air: repairs its indexes, drops marks
// from its time in the list, expands a commercial break and has speech made. Slot 0 may be empty
// or waiting for speech when it returns, so loop_turn() tests both afterwards.
void PodcastRenderer::move_into_slot0() {
    playout_element& e = at(0);
    list_.preparaoggetto();
    SongTables& archive = list_.context().tables().archive;
    check_object_song_index(e, archive.song_count);
    if (e.kind != element_kind::song) e.song_index = 0;
    const auto last_break =
        static_cast<std::int32_t>(list_.context().tables().breaks.sequence_table.size()) - 1;
    // The break table may be shorter than when the element was made, so an index beyond it is
    // pulled back to the last entry. With 20 entries an index of 25 becomes 19.
    if (e.break_index > last_break) e.break_index = last_break;
    e.element_properties.flags &= ~0x800u;
    e.song_flags &= ~0x4u;
    e.item_flags &= ~(0x20u | item_flag::used_for_refrain);
    // An element that is not from a break gets -1, which fails the break_index >= 0 test that
    // guards the break table in air_slot0().
    if (!(e.item_flags & item_flag::from_break)) e.break_index = -1;
    if (e.kind == element_kind::event) {
        if (e.sub_type == 0)
            e.sub_type = static_cast<std::uint8_t>(event_code_of(e, list_.context().tables().config.texts));
        if (e.sub_type == event_code::commercial_break) {
            // The copy is needed because e refers to slot 0 itself, which is emptied before the
            // break is expanded. With slot 0 empty nothing airs in this turn, and the loop comes
            // back for the next element.
            const playout_element event = e;
            e.kind = element_kind::empty;
            list_.breaks().elabora_evento_sequenza(event, 1);
        }
    }
    // This may turn slot 0 into an event, which is why its kind is read afresh below and not taken
    // from before the call.
    list_.rimozione_casuali(0);
    if (at(0).kind == element_kind::speech) {
        // The speech is made now; the loop waits for it and then airs the media file it became.
        const std::uint32_t token = ++speech_token_;
        // Set before the request, because the call-back may run before generate_speech() returns.
        // In that case the wait is already over at the test below and the element airs in this
        // same turn.
        speech_wait_ = true;
        const auto done = [this, token, alive = std::weak_ptr<int>(alive_)](bool written) {
            // Three guards for a late answer: the renderer may be gone, the wait may have been
            // dropped by a stop, or the answer may belong to an earlier speech with an older
            // token. The lifetime is tested first, since the other two read members.
            if (alive.expired() || !speech_wait_ || token != speech_token_) return;
            playout_element& e = at(0);
            finish_speech_element(e, written, s_.overlay_level);
            // It airs in the render: it keeps its prepared mark.
            if (written) e.item_flags |= item_flag::prepared;
            write_debug_log("Speech on air " + std::string(written ? "written: " : "failed: ") +
                            cut_and_trim(read_field(e.file_name)));
            normalise_fade_time(e.cue_points, s_.default_fade);
            speech_wait_ = false;
            speech_resume_ = true;
        };
        // A request that is refused leaves an empty slot, so the render passes over the speech and
        // does not wait for an answer.
        if (!list_.ports().speech.generate_speech(at(0), 0, done)) {
            speech_wait_ = false;
            at(0).kind = element_kind::empty;
        }
        if (speech_wait_) return;
    }
    normalise_fade_time(at(0).cue_points, s_.default_fade);
}

// Decides what slot 0 means for the render. Songs, streams and most media files go to play_begin()
// and switch the phase to playing when they are attached. Modes 5 and 7 are parked in voice_ for
// the next element, and events act at once. A return with the phase unchanged makes loop_turn()
// clear the slot straight away.
void PodcastRenderer::air_slot0() {
    PodcastContext& c = list_.context();
    playout_element& e = at(0);
    // 4.1
    c.recompute_times();
    // Recorded before the lines below change flags, volume and cue modes, so the history keeps the
    // element as the list delivered it.
    list_.note_played(e);
    e.item_flags &= ~item_flag::from_minilist;
    apply_default_overlay_volume(e, s_.overlay_level);
    const ElementDescription d = c.describe(e);
    const cue_points& q = e.cue_points;
    const element_properties& p = e.element_properties;
    // 4.2
    write_debug_log("On air: " + std::to_string(e.kind) + "\r\n------->    " + d.line_text + "\r\n------->    " +
                    d.info_text + " - Flag2:" + std::to_string(e.item_flags) + "\r\n------->    " +
                    cut_and_trim(read_field(e.second_text)) + " - " + cut_and_trim(read_field(e.file_name)) +
                    " - Start:" + num(q.start) + " - Intro:" + num(q.intro) + " - Ritin:" + num(q.ref_in) +
                    " - Ritout:" + num(q.ref_out) + " - Outro:" + num(q.outro) + " - End:" + num(q.end) +
                    " - OrigLength:" + num(q.original_length) + " - Duration:" + num(e.duration) +
                    " - Fade out:" + num(q.fade_out) + " - BassHandle:" + num(std::int64_t{e.stream}) +
                    " - VideoHandle:" + num(std::int64_t{e.mixer_channel}) + "\r\n------->    Playlist: " +
                    cut_and_trim(read_field(e.minilist_name)) + " - Title: " + read_field(p.log_title) +
                    " - Comment: " + read_field(p.log_comment) + " - Timer:" + num(timer_of(c.now())));
    // 4.3
    if (view_) {
        const bool up = e.kind == element_kind::song && (s_.list_option_word & 0x400u);
        view_->show_element(up ? upper(d.line_text) : d.line_text, d.info_text, d.icon, d.back_colour,
                            d.text_colour);
        // A maximum of at least 1 keeps the progress range usable when the end is 0 or rounds to
        // 0.
        view_->show_progress(0, std::max(1, static_cast<int>(std::lround(q.end))));
    }
    // 4.4, 4.5
    side_file_title(e);
    c.display();
    // 4.6
    element_properties& pp = e.element_properties;
    // A volume of 0 means none was given. It first becomes 1.0, and a voice that stands at exactly
    // 1.0 then takes the overlay level. With a level of 0.4 a voice goes 0, 1.0, 0.4, while a
    // voice set to 0.8 keeps its 0.8.
    if (pp.volume == 0) pp.volume = 1.0f;
    if (e.kind == element_kind::media_file && voice_mode(pp.play_mode)) {
        if (pp.volume == 1.0f) pp.volume = s_.overlay_level;
        pp.start_mode = cue_point::start;
        pp.stop_mode = cue_point::end;
    }
    // 4.7
    switch (e.kind) {
        case element_kind::song: {
            // Must come before play_statistics(), which counts a play only for stop modes above 3
            // and would pass over a 0.
            if (pp.stop_mode == 0) pp.stop_mode = cue_point::end;
            play_statistics(e);
            saved_property_flags_ = pp.flags;
            const playout_element& next = at(1);
            const bool named_827 =
                next.kind == element_kind::event && cut_and_trim(read_field(next.file_name)) == text(827);
            // Both bits of 0x201 have to be set; one alone does nothing. No announcement goes in
            // when the next element is already the event named by text 827 or has opted out.
            if ((s_.announcement_bits & 0x201u) == 0x201u && !named_827 &&
                !(next.item_flags & item_flag::no_automatic_announcement)) {
                pp.flags |= property_flag::linked_to_next;
                list_.insert_announcement_event(1, true);
            }
            if (play_begin()) phase_ = Phase::playing;
            return;
        }
        case element_kind::media_file: {
            BreakTables& breaks = c.tables().breaks;
            const auto last_break = static_cast<std::int32_t>(breaks.sequence_table.size()) - 1;
            const auto last_customer = static_cast<std::int32_t>(breaks.customer_table.size()) - 1;
            // Notes when a drawn file or a break spot last went on air. Drawn files use table
            // entries 1 to 5000. For a spot, the sequence entry must still carry the break's time
            // of day, so that a table changed since the expansion does not date the wrong
            // customer's slot.
            if (e.item_flags & item_flag::drawn) {
                if (e.table_index >= 1 && e.table_index <= 5000)
                    c.tables().random.random_last_play[static_cast<std::size_t>(e.table_index)] = c.now();
            } else if ((e.item_flags & item_flag::from_break) && e.break_index >= 0 &&
                       e.break_index <= last_break &&
                       breaks.sequence_table[static_cast<std::size_t>(e.break_index)].time_of_day ==
                           e.break_time &&
                       e.customer_index > 0 && e.customer_index <= last_customer && e.spot_index >= 0 &&
                       e.spot_index < 40) {
                breaks.customer_table[static_cast<std::size_t>(e.customer_index)]
                    .slots[static_cast<std::size_t>(e.spot_index)]
                    .last_date = c.now();
            }
            // Zeroed first because intro_window() leaves its outputs alone when the next element
            // is no candidate. With both at 0, the room test below cannot succeed.
            intro_end_ = intro_start_ = 0;
            intro_window(1, intro_end_, intro_start_);
            prepare_object_times(e, start_time_settings(*c.tables().config.studio_settings));
            std::uint8_t mode = pp.play_mode;
            if (mode == 5 || mode == 7) {
                // The element after the voice has to be prepared before its intro can be measured,
                // since the decisions below depend on its cue points.
                list_.preparaoggetto();
                // A run of voices of one mode is joined into a single one. Each but the last is
                // added with last = false and parked, which leaves the shared mixer in voice_. The
                // last one finds that mixer there and writes the file, so e.duration below is the
                // length of the whole run.
                if (at(1).element_properties.play_mode == mode && voice_run_has_target()) {
                    multi_voice_file(e, false);
                } else {
                    if (voice_.stream == multi_mixer_ && on_device(multi_mixer_)) multi_voice_file(e, true);
                    const float A = intro_end_, B = intro_start_, D = e.duration;
                    if (mode == 5) {
                        // The voice should end just before the singing. With A = 12.0, B = 0 and D
                        // = 5.0 there are 7 s to spare, so with a cue lead of 0.5 the voice starts
                        // at 12.0 - 5.0 - 0.5 = 6.5 s into the next element. With less than 1 s to
                        // spare no delay is set.
                        if (A - B - D >= 1.0f) {
                            voice_intro_delay_ = A - D - s_.cue_lead;
                            write_debug_log("Voice Intro delayed: " + num(voice_intro_delay_) + " sec.");
                        } else if (s_.voice_intro_option_8 != 0) {
                            write_debug_log(text(936));
                        } else if (A > 0 || s_.voice_intro_option_6 == 0) {
                            // Without enough room the voice becomes mode 4, so it goes on air
                            // itself and the music follows. With no intro at all and
                            // voice_intro_option_6 set, it stays a voice intro and the reason is
                            // only logged.
                            pp.play_mode = 4;
                            write_debug_log(std::string("Change Voice Intro to Voice Track ") +
                                            ((e.item_flags & item_flag::prepared) ? "-1" : "0"));
                        } else {
                            write_debug_log(text(403));
                        }
                    } else if (at(1).kind == element_kind::song ||
                               (at(1).element_properties.flags & property_flag::companion_video) ||
                               (pp.flags & property_flag::companion_video)) {
                        // For mode 7 the value merely has to be above 0: play_begin() starts such
                        // a voice as soon as the next element is attached and does not use the
                        // number as a position.
                        voice_intro_delay_ = 0.5f;
                    }
                }
                // Read again because the branch above may have turned mode 5 into mode 4, which
                // must play now and not be parked.
                mode = pp.play_mode;
            }
            if (mode == 5 || mode == 7) {
                // The stream moves from slot 0 to voice_. An older voice is freed first, except
                // the multi-voice mixer, which may be the very stream e now carries. Resetting the
                // handles of e leaves voice_ as the sole holder.
                if (on_device(voice_.stream) && voice_.stream != multi_mixer_)
                    kit_.channel_free(voice_.stream);
                voice_ = e;
                reset_object_handles(e);
                return;
            }
            if (play_begin()) phase_ = Phase::playing;
            return;
        }
        case element_kind::stream:
            if (play_begin()) phase_ = Phase::playing;
            return;
        case element_kind::event:
            ferma_sottofondo(false);
            if (voice_mode(pp.play_mode)) {
                if (in_mixer(bed_.stream)) engine_.myfadeinout(bed_.stream, -1.0f, pp.volume, s_.voice_fade);
                pp.volume = 1.0f;
            }
            return;
        default:
            return;
    }
}

void PodcastRenderer::after_element() {
    playout_element& e = at(0);
    PodcastContext& c = list_.context();
    if (e.kind == element_kind::song) {
        voice_intro_delay_ = 0;
        const element_properties& p = e.element_properties;
        // For this pair of cue modes the song's last play goes back to the date carried by the
        // element. This has to happen before e.last_date is overwritten below.
        if (p.start_mode == 2 && p.stop_mode == 3) {
            if (song_record* song = c.tables().archive.song_at(e.song_index)) song->last_play = e.last_date;
        }
    }
    // 4.8
    e.last_date = c.now();
    e.duration = 0;
    const std::uint8_t mode = e.element_properties.play_mode;
    // A parked voice of mode 5 or 7 must keep its delay until the next element begins. After
    // anything else the delay is dropped, so that it cannot apply to a later element.
    if (mode != 5 && mode != 7) voice_intro_delay_ = 0;
    // Overwrites the handles without freeing them. The stream has by then been handed to the voice
    // or bed slot, is fading out in the mixer, or was freed.
    e = c.tables().lists.element_template[0];
    phase_ = Phase::next_element;
    end_of_loop();
}

// Chooses the finish phase for three reasons: a stop, no element left at place 1, or a mixer that
// no longer exists. Only the list running out shows the completion message.
bool PodcastRenderer::end_of_loop() {
    // 5.-8.
    if (stop_requested_) {
        phase_ = Phase::finish;
        return true;
    }
    if (at(1).kind == element_kind::empty) {
        list_.context().message(text(1211), cut_and_trim(output_path_) + "\r\n" + text(1224), -1);
        phase_ = Phase::finish;
        return true;
    }
    if (!on_device(mixer())) {
        phase_ = Phase::finish;
        return true;
    }
    return false;
}

// Chooses the title for the list beside the output: artist and title from the archive when the
// song is known, else the file's own title if the settings show it, else the element's title. An
// unchanged title writes nothing, so neighbours with the same title share one entry.
void PodcastRenderer::side_file_title(const playout_element& e) {
    PodcastContext& c = list_.context();
    std::string t = object_title_text(e);
    const song_record* song = e.song_index > 0 ? c.tables().archive.song_at(e.song_index) : nullptr;
    if (song) {
        t = cut_and_trim(read_field(song->artist)) + " - " + cut_and_trim(read_field(song->title));
        const element_properties& p = e.element_properties;
        // Capitals apply to a song that starts at mode 2 or lower and stops at mode 0 or at 4 and
        // above. A piece that ends at an inner cue keeps its normal spelling.
        if (s_.upper_case_titles && p.start_mode <= 2 && (p.stop_mode == 0 || p.stop_mode >= 4)) t = upper(t);
    } else if (object_shows_file_metadata(e, c.tables().config.studio_settings->show_file_metadata) != 0 &&
               !cut_and_trim(read_field(e.title)).empty()) {
        t = cut_and_trim(read_field(e.title));
    }
    if (t == last_title_) return;
    last_title_ = t;
    scrivi_tagtxt(output_path_, t, rendered_seconds());
}

void PodcastRenderer::play_statistics(playout_element& e) {
    const element_properties& p = e.element_properties;
    // Counts whole plays only. An excerpt that starts at mode 2 or later, or stops at mode 3 or
    // earlier, changes neither the count nor the date.
    if (!(p.start_mode < 2 && p.stop_mode > 3)) return;
    PodcastContext& c = list_.context();
    if (song_record* song = c.tables().archive.song_at(e.song_index)) {
        std::lock_guard lock(c.tables().archive.mutex);
        song->play_count = static_cast<std::int16_t>(song->play_count + 1);
        song->last_play = c.now();
    }
    bool refrain = false;
    for (int i = 1; i <= 512 && at(i).kind != element_kind::empty; ++i) {
        if (at(i).kind == element_kind::event &&
            event_code_of(at(i), c.tables().config.texts) == event_code::refrain) {
            refrain = true;
            break;
        }
    }
    // The marks saying that a song was used for a refrain are cleared only when no refrain event
    // is waiting further down the list. Place 0 is included whatever its kind; from place 1 on,
    // the walk ends at the first empty place.
    if (!refrain) {
        for (int i = 0; i <= 512 && (i == 0 || at(i).kind != element_kind::empty); ++i)
            if (at(i).kind == element_kind::song) at(i).item_flags &= ~item_flag::used_for_refrain;
    }
}

// ---- playfile_bass ---------------------------------------------------------------------------------

bool PodcastRenderer::play_begin() {
    // Holds the last step reached, so that play_abort() can log where an exception came from. The
    // numbers are labels and do not rise in order.
    int stage = 1;
    try {
        playout_element& E = at(0);
        element_properties& p = E.element_properties;
        cue_points& q = E.cue_points;
        // 1.
        if (p.play_mode == 4 && at(1).kind == element_kind::media_file &&
            at(1).element_properties.play_mode == 2) {
            // A bed directly behind a mode 4 voice starts together with the voice. It then leaves
            // the list even if it did not open, so that the music after it moves up to place 1,
            // where the mixing decisions look for it.
            playout_element& bed = at(1);
            if (!(bed.item_flags & item_flag::prepared) && engine_.sound_header1(bed, 19, false) != 0) {
                bed.item_flags |= item_flag::prepared;
                normalise_fade_time(bed.cue_points, s_.default_fade);
            }
            if (bed.item_flags & item_flag::prepared) {
                kit_.channel_set_attribute(bed.stream, audio::Attribute::volume,
                                           engine_.voice_intro_volume(bed));
                if (bed.element_properties.repeat) engine_.set_object_loop(bed);
                lanciabasevoicetrack(0, bed.stream);
                // The stream now belongs to the bed slot or is fading out, so the element must
                // stop naming it before it is removed.
                reset_object_handles(bed);
            }
            list_.context().remove(1);
        }
        // 2., 3.
        if (!on_device(E.stream)) {
            // An element that was not opened ahead of time, or whose stream has gone since, gets
            // one attempt here. If that fails, play_begin() returns false and the loop goes on to
            // the next element.
            if (engine_.sound_header1(E, 151, false) != 0 && on_device(E.stream)) {
                normalise_fade_time(q, s_.default_fade);
            } else {
                list_.context().log_once("Podcast: cannot open " + cut_and_trim(read_field(E.second_text)) +
                                         cut_and_trim(read_field(E.file_name)));
                list_.context().message("Podcast", text(420) + ":\r\n" +
                                                       cut_and_trim(read_field(E.second_text)) +
                                                       cut_and_trim(read_field(E.file_name)));
            }
        }
        if (!on_device(E.stream)) {
            E.item_flags |= item_flag::no_colour;
            return false;
        }
        // 4.
        prepare_object_times(E, start_time_settings(*list_.context().tables().config.studio_settings));
        // 5.
        stage = 13;
        if ((E.kind == element_kind::song || E.kind == element_kind::media_file) && q.start > 0.001f &&
            q.start < q.original_length) {
            // Playback begins early by the fade-in, so full level is reached at the start cue: a
            // start of 12.0 s with a fade-in of 0.5 s seeks to 11.5 s. A result of 0 or less needs
            // no seek, as the stream is already at its beginning.
            const double wanted = q.start - s_.fade_in;
            const std::int64_t b = bytes_of(E.stream, wanted);
            if (b > 0 && kit_.channel_get_position(E.stream) != b && !kit_.channel_set_position(E.stream, b))
                write_debug_log("Error on ChannelSetPosition: " + num(wanted) + "\r\n" +
                                bass_error_text(audio::AudioKit::last_error()) + "\r\n" +
                                read_field(E.file_name));
        }
        // 6.
        stage = 2;
        apply_default_overlay_volume(E, s_.overlay_level);
        // 7. The overlay files of its midstream tags: one that is not here is asked of the studio, and
        // the render waits (pulls nothing) while transfers run.
        if (p.play_mode != 2) {
            auto table = engine_.tables().audio.render_midstream.all();
            RenderTagChannel channel(engine_, E.stream);
            leggitagtxt(1, channel, table);
            // The flags go by table index, and the table has just been refilled for this element,
            // so flags left from the previous one would silence its tags.
            tag_fired_.fill(false);
            for (const midstream_entry& m : table) {
                const std::string name = cut_and_trim(read_field(m.text));
                if (m.kind != 2 || path_extension(name).empty()) continue;
                playout_element scratch = list_.context().tables().lists.element_template[0];
                scratch.kind = element_kind::media_file;
                write_field(scratch.file_name, name);
                // A trial opening to learn whether the overlay file is here. A missing one is
                // requested now, and overlay_wait_ makes play_turn() hold back the first pull
                // while transfers run.
                if (engine_.sound_header1(scratch, 0, false) == 0) {
                    list_.ports().requests.request_file(name, 4);
                    overlay_wait_ = true;
                }
            }
        }
        // 8.
        if (!outro_voice_mode(p.play_mode)) {
            // The element is not an outro voice, so a voice left from before fades out. A mode 4
            // voice is spared, because it is meant to finish over the intro of this element.
            if (in_mixer(voice_.stream) && voice_.element_properties.play_mode != 4) {
                write_debug_log("Fade Out Voice Track " + num(std::int64_t{voice_.stream}));
                engine_.myfadeinout(voice_.stream, -1.0f, -1.0f, s_.default_fade);
            }
        } else if (p.volume > 0) {
            // The volume of an outro voice is the level for what lies under it. The voice slot
            // then holds the previous music, so music and bed are lowered to p.volume, while the
            // voice itself is attached at its own level below.
            if (in_mixer(voice_.stream) && voice_.stream != E.stream) {
                engine_.myfadeinout(voice_.stream, -1.0f, p.volume, s_.voice_fade);
                write_debug_log("Change Volume Voice Track " + num(std::int64_t{voice_.stream}) + " to " +
                                num(p.volume));
            }
            if (in_mixer(bed_.stream) && bed_.stream != E.stream) {
                engine_.myfadeinout(bed_.stream, -1.0f, p.volume, s_.voice_fade);
                write_debug_log("Change Volume Background " + num(std::int64_t{bed_.stream}) + " to " +
                                num(p.volume));
            }
        }
        // 9.
        publish_current();
        const float v = engine_.voice_intro_volume(E);
        float from = v, fade = 0;
        // A song entered more than 1 s into its file rises from silence, because it begins in the
        // middle of the sound. One that starts at its beginning is attached at full level.
        if (E.kind == element_kind::song && s_.fade_in > 0 && position_of(E.stream) > 1.0) {
            from = 0;
            fade = s_.fade_in;
        }
        engine_.mixerattach(card_index::podcast_render, kAttachAutoFree, from, v, fade, E);
        // 10.
        voice_intro_at_ = 0;
        if (E.kind == element_kind::song || E.kind == element_kind::media_file) {
            if (p.stop_mode == 5 || p.stop_mode == 0) {
                const float F = q.fade_out;
                // A fade_out from -10 up to but not including 0 moves the end forward: an end of
                // 200 s with -3 becomes 197 s, so the 3 s fade finishes where the end was. The cue
                // is changed in the slot itself, so the later mix points follow it.
                if (p.play_mode < 2 && F >= -10 && F < 0 && q.end + F > 0) q.end += F;
            }
            if (p.repeat) engine_.set_object_loop(E);
            if (p.play_mode != 2) {
                if (voice_intro_delay_ > 0 && p.start_mode == 0) {
                    if (voice_.element_properties.play_mode == 5 && q.intro - q.start > 0) {
                        // The sync only leaves a note, and handle_noted() starts the voice after
                        // the pull. voice_intro_at_ is set when the sync could be placed, and it
                        // makes the pull stop just behind that position.
                        const std::int64_t b = bytes_of(E.stream, voice_intro_delay_);
                        if (b > 0 &&
                            kit_.channel_set_sync(E.stream, audio::sync_position | audio::sync_onetime, b,
                                                  noting_proc(0), 0x8019) != 0)
                            voice_intro_at_ = voice_intro_delay_;
                    } else if (voice_.element_properties.play_mode == 7) {
                        engine_.lanciavoiceintro(voice_, card_index::podcast_render);
                    }
                }
                const std::uint32_t t = static_cast<std::uint32_t>(E.channel_type);
                if (t == 0x10002 || t == 0x11200 || t == 0x10900 || t == 0x10901)
                    kit_.channel_set_sync(E.stream, audio::sync_ogg_change, 0,
                                          engine_.stream_meta_sync_proc(), 0);
            }
            // The cue syncs of a real-time render (back to real time at every cue) are not placed: the
            // offline render takes each decision at its own frame.
        }
        // 11.
        stage = 7;
        // A bed is already attached at this point. It moves to the bed slot, and false lets the
        // next element go on air over it without any audio being pulled in between.
        if (check_sottofondo()) return false;
        ferma_sottofondo(false);
        on_air_position_ = 0;
        // The outro is the first mix point. outro_and_mix_point() refines it once the length of
        // the following voice is known.
        mix_point_ = q.outro;
        last_tick_seconds_ = rendered_seconds();
        return true;
    } catch (...) {
        play_abort(stage);
        return false;
    }
}

// To be called from inside a catch block, because it reads the exception being handled. It frees
// slot 0, and the callers then return false so that the loop goes on with the next element.
void PodcastRenderer::play_abort(int stage) {
    const ErrorInfo info = error_info_of(std::current_exception());
    write_debug_log("Error on playfile_bass " + error_report_text(info, "") +
                    " - lastsub:" + std::to_string(stage));
    engine_.liberarisorseoggetto(at(0));
}

// Takes the decisions due at the present position and then pulls audio up to the next one. Because
// each decision falls at its own frame, the result does not depend on how fast the render runs.
// False means slot 0 is over.
bool PodcastRenderer::play_turn() {
    int stage = 8;
    try {
        playout_element& E = at(0);
        const element_properties& p = E.element_properties;
        const cue_points& q = E.cue_points;
        // The render waits for the overlay files the studio sends.
        if (overlay_wait_) {
            // Returning true without a pull keeps the element on air and its position unchanged
            // while the files arrive.
            if (list_.ports().transfers.transfers_busy()) return true;
            overlay_wait_ = false;
        }
        // 12.1
        if (rendered_seconds() - last_tick_seconds_ >= 1.0) {
            // Measured in rendered seconds. The following elements are therefore prepared at the
            // pace of the podcast, even when the render runs much faster than real time.
            last_tick_seconds_ = rendered_seconds();
            list_.preparaoggetto();
            list_.context().display();
        }
        // 12.2
        if (!in_mixer(E.stream)) {
            // A stream is attached so that it frees itself at its end, so one that ran out before
            // its end cue shows up here and ends the element.
            write_debug_log("BASS_Mixer_ChannelGetMixer=0");
            engine_.liberarisorseoggetto(E);
            return false;
        }
        // 12.3
        stage = 9;
        const std::int64_t bytes = kit_.channel_get_position(E.stream);
        if (bytes < 0) {
            write_debug_log("Error on ChannelGetPosition: " + bass_error_text(audio::AudioKit::last_error()) +
                            " " + read_field(E.file_name));
        } else {
            stage = 10;
            const double secs = kit_.channel_bytes_to_seconds(E.stream, bytes);
            if (secs < 0) {
                write_debug_log(
                    "Error on ChannelBytes2Seconds: " + bass_error_text(audio::AudioKit::last_error()) + " " +
                    read_field(E.file_name));
            } else {
                stage = 12;
                on_air_position_ = secs;
                // From here on the duration of the element on air is its remaining time. The tests
                // for outro voices and for the end of a voice track rely on that.
                E.duration = static_cast<float>(q.end - secs);
                if (view_) {
                    const int maximum = std::max(1, static_cast<int>(std::lround(q.end)));
                    if (maximum > secs) view_->show_progress(static_cast<int>(std::lround(secs)), maximum);
                    view_->show_clock(nascondizeri(sectotime(static_cast<float>(rendered_seconds())), true));
                }
            }
        }
        // Runs before the mixing decisions, so that a tag lying at the mix point or at the end
        // still sounds before slot 0 is given up.
        run_due_tags();
        // 12.4
        stage = 15;
        if (in_mixer(bed_.stream) && E.kind == element_kind::song && q.intro <= on_air_position_)
            ferma_sottofondo(false);
        // 12.5
        stage = 16;
        // Looks for an outro voice only while the voice slot is not sounding, since that slot must
        // be free to take this element over.
        if (!in_mixer(voice_.stream) && E.duration > 0 && p.play_mode < 2 &&
            (p.stop_mode == 0 || p.stop_mode == 5)) {
            stage = 20;
            if (outro_and_mix_point()) return false;
        }
        // 12.6
        stage = 21;
        // A repeating element has no end here unless it is a stream, and mode 6 has none either.
        // An end of 0 means that no end is known.
        if (p.play_mode != 6 && (p.repeat == 0 || E.kind == element_kind::stream) && q.end > 0 &&
            q.end <= on_air_position_) {
            end_of_element();
            return false;
        }
        // 12.7
        stage = 23;
        if (p.play_mode == 4 && end_of_voice_track()) return false;
        // 12.8
        stage = 24;
        if (stop_flag_ != 0) return false;
        // A failed pull has also set stop_requested_, so this ends the whole render and not just
        // the element.
        if (!pull(frames_to_next_decision())) {
            stop_flag_ = -1;
            return false;
        }
        handle_noted();
        return stop_flag_ == 0;
    } catch (...) {
        play_abort(stage);
        return false;
    }
}

// Joins the voices that follow shortly before they are needed, works out where the first must
// start and, once that point is reached, moves the playing element to the voice slot. True means
// slot 0 was handed over, so the voice airs in the next turn while the old element plays on.
bool PodcastRenderer::outro_and_mix_point() {
    playout_element& E = at(0);
    const cue_points& q = E.cue_points;
    const float S = static_cast<float>(std::abs(s_.talk_over));
    const float pos = static_cast<float>(on_air_position_);
    // Outro triggers.
    const playout_element& n1 = at(1);
    if (n1.element_properties.play_mode == 8) {
        float T = 0;
        for (int i = 1;
             i <= 512 && at(i).element_properties.play_mode == 8 && at(i).kind != element_kind::empty; ++i)
            T += at(i).cue_points.end - at(i).cue_points.start;
        T = std::min(T, q.end);
        // Voices of mode 8 finish together with the element. With an end of 200 s and voices of 4
        // s and 6 s, T is 10, so the joining happens once the position passes 180 s, which is 10 s
        // before they start.
        if (q.end - T - pos < 10) list_.createmultioutro(std::numeric_limits<float>::max());
    } else if (q.outro > 0) {
        if (q.outro - pos < 10) list_.createmultioutro(q.end - q.outro);
    } else if (s_.talk_over != 0) {
        const float W = q.end - S;
        if (W - pos < 10) list_.createmultioutro(W);
    }
    // Mix point.
    const playout_element& next = at(1);
    // Read after the joining above, because place 1 may now hold one element that is as long as
    // the whole run.
    const std::uint8_t nm = next.element_properties.play_mode;
    const float L = outro_voice_mode(nm) ? next.cue_points.end - next.cue_points.start : 0;
    if (!(L > 0)) return false;
    float I = 0;
    if (nm == 4) {
        // The music behind a voice track is at place 2, or at place 3 when a bed lies between. The
        // part of the voice that fits over its intro need not overlap the present element: a voice
        // of 8 s and an intro of 5.1 s give I = 5.0 and O = 3.0.
        const int music = at(2).element_properties.play_mode == 2 ? 3 : 2;
        const playout_element& m = at(music);
        if (m.element_properties.play_mode < 2 && m.element_properties.start_mode == 0)
            I = std::max(0.0f, m.cue_points.intro - m.cue_points.start - 0.1f);
    }
    const float O = L - I;
    float M = mix_point_;
    const bool flagged = (E.element_properties.flags & property_flag::companion_video) ||
                         (next.element_properties.flags & property_flag::companion_video);
    if (E.kind != element_kind::song && !flagged && nm == 8) {
        list_.context().remove(1);
        mix_point_ = 0;
        return false;
    }
    if ((nm == 3 || nm == 4) && q.outro == 0) {
        // Without an outro cue the smaller overlap wins. With an end of 200 s and O = 3, a
        // talk-over of 2 s gives 198 and one of 5 s gives 197. A talk_over of -61 leaves S out of
        // the choice, and the result is never earlier than the intro.
        M = (s_.talk_over != -61 && S <= O) ? q.end - S : q.end - O;
        if (q.intro > M) M = q.intro;
    } else if (nm == 4) {
        M = q.outro;
        // When whole_outro is off, a short voice starts later so that it fills the end: with outro
        // 190, end 200 and O = 3 it starts at 197 and not at 190.
        if (!s_.whole_outro && O < q.end - q.outro) M = q.end - O;
    } else if (nm == 3) {
        M = q.outro;
    } else if (nm == 8) {
        M = q.end - L;
    }
    mix_point_ = M;
    // A mix point of 0 means there is none. The value is stored before this test because
    // frames_to_next_decision() uses it to end a pull at that frame.
    if (M == 0 || pos < M) return false;
    // The voice starts now; E plays on from the voice slot.
    write_debug_log("Before Voice Outro/Track - Position:" + num(pos) + " - Outro:" + num(M) +
                    " - End:" + num(q.end) + " - OrigLength:" + num(q.original_length) +
                    " Nextduration:" + num(L) + " - Timer:" + num(timer_of(list_.context().now())));
    playout_element& bed = at(2);
    if (bed.element_properties.play_mode == 2 && at(3).element_properties.play_mode < 2 &&
        bed.kind != element_kind::empty) {
        if (!on_device(bed.stream)) engine_.sound_header1(bed, 23, false);
        if (on_device(bed.stream)) {
            const Handle b = bed.stream;
            kit_.channel_set_attribute(b, audio::Attribute::volume, engine_.voice_intro_volume(bed));
            if (bed.element_properties.repeat) engine_.set_object_loop(bed);
            const std::int64_t end = bytes_of(E.stream, q.end);
            if (end > 0) {
                // The bed should begin when the old music ends, but that music will then be in the
                // voice slot. A note of kind 1 carries the bed's handle, and watch_stream_ with
                // watch_seconds_ makes the pulls stop there.
                kit_.channel_set_sync(E.stream, audio::sync_position | audio::sync_onetime, end,
                                      noting_proc(1), b);
                watch_stream_ = E.stream;
                watch_seconds_ = q.end;
            } else {
                write_debug_log("Error on ChannelSeconds2Bytes: " +
                                bass_error_text(audio::AudioKit::last_error()));
            }
            // Covers music that is freed before it reaches its end. If both syncs fire, the second
            // has no effect, because lanciabasevoicetrack() returns when the bed is already in
            // place.
            kit_.channel_set_sync(E.stream, audio::sync_free, 0, noting_proc(1), b);
            kit_.channel_set_sync(next.stream, audio::sync_free, 0, noting_proc(2), b);
            // From here the notes alone carry the bed's handle, so the element gives it up before
            // it is removed from the list.
            reset_object_handles(bed);
            list_.context().remove(2);
        }
    }
    const std::int64_t end = bytes_of(E.stream, q.end);
    if (end > 0)
        kit_.channel_set_sync(E.stream, kMixtimeOnce, end, engine_.sfumaviacanale_proc(),
                              user_of(std::lround(q.fade_out * 1000.0f)));
    // The old voice is out of the mixer but may still be a valid stream. It has to be freed before
    // voice_ is overwritten, which would lose its handle.
    if (on_device(voice_.stream) && voice_.stream != E.stream) kit_.channel_free(voice_.stream);
    voice_ = E;
    reset_object_handles(E);
    return true;
}

bool PodcastRenderer::end_of_element() {
    playout_element& E = at(0);
    element_properties& p = E.element_properties;
    // Lets the element play on as a bed: an older bed is faded or freed, the slot changes hands,
    // and slot 0 gives up the handle. The companion flag of the next element is added because
    // ferma_sottofondo() spares a flagged bed when a song follows.
    const auto hand_over = [&] {
        if (in_mixer(bed_.stream)) ferma_sottofondo(true);
        if (on_device(bed_.stream) && bed_.stream != E.stream) kit_.channel_free(bed_.stream);
        bed_ = E;
        if (at(1).element_properties.flags & property_flag::companion_video)
            bed_.element_properties.flags |= property_flag::companion_video;
        reset_object_handles(E);
    };
    const bool stop_1_4 = p.stop_mode >= 1 && p.stop_mode <= 4;
    // An element of mode 1, or one that stops at an inner cue, has sound left after its stop
    // point. If an outro voice follows, it stays under that voice as a bed and is not faded out.
    if ((p.play_mode == 1 || stop_1_4) && outro_voice_mode(at(1).element_properties.play_mode)) {
        hand_over();
        return true;
    }
    // A copy, so that the log line can give the cue points as they stood even after the slot has
    // been handed over or released.
    const cue_points q = E.cue_points;
    if (p.play_mode == 1) {
        hand_over();
    } else {
        if (stop_1_4) E.cue_points.fade_out = s_.default_fade;
        sfuma(E, false);
    }
    write_debug_log("Mixed out - Position:" + num(on_air_position_) + " - Outro:" + num(mix_point_) +
                    " - End:" + num(q.end) + " - OrigLength:" + num(q.original_length) + " - Fade out:" +
                    num(E.cue_points.fade_out) + " - Timer:" + num(timer_of(list_.context().now())));
    return true;
}

// Lets the next music start under the last seconds of a voice track. J is the room before the
// singing, or before the refrain cue for an excerpt. With J = 8 and a voice of 20 s, the voice
// moves to the voice slot at 12 s and slot 0 becomes free for the music.
bool PodcastRenderer::end_of_voice_track() {
    playout_element& E = at(0);
    const playout_element& N = at(1);
    float J = 0;
    if (N.element_properties.play_mode < 2 && N.kind != element_kind::empty) {
        if (N.element_properties.start_mode == 2 || (N.element_properties.flags & 0x80u))
            J = N.cue_points.ref_in - N.cue_points.start - 0.1f;
        else if (N.element_properties.start_mode < 2)
            J = N.cue_points.intro - N.cue_points.start - 0.1f;
        // The cue points of an element that is not prepared cannot be relied on, so the voice then
        // plays to its end on its own.
        if (!(N.item_flags & item_flag::prepared)) J = 0;
    }
    // The pull stops where the remaining time equals J, and rounding to frames and floats may
    // leave it a hair above. The tolerance keeps the decision from slipping to a later turn.
    if (!(J >= 1 && E.duration <= J + 1e-4f && kit_.channel_is_active(E.stream) == audio::active_playing))
        return false;
    if (in_mixer(voice_.stream) && voice_.stream != E.stream)
        engine_.myfadeinout(voice_.stream, -1.0f, -1.0f, s_.default_fade);
    const std::int64_t end = bytes_of(E.stream, E.cue_points.end);
    if (end > 0) {
        const std::uint8_t nm = N.element_properties.play_mode;
        // The level the music gets back when the voice ends, passed as whole hundredths: 0.8
        // travels as 80. If the next element has mode 3, 4 or 5, full level is used, because the
        // volume of a voice is the level for what lies under it.
        const float G = (nm < 3 || nm > 5) ? N.element_properties.volume : 1.0f;
        const std::uintptr_t level = user_of(std::lround(G * 100.0f));
        kit_.channel_set_sync(E.stream, kMixtimeOnce, end, engine_.duck_current_sync_proc(), level);
        kit_.channel_set_sync(E.stream, kMixtimeOnce, end, engine_.sfumaviacanale_proc(),
                              user_of(std::lround(E.cue_points.fade_out * 1000.0f)));
        // Restores the level too when the voice is freed before its end position is reached;
        // otherwise the music would stay lowered.
        kit_.channel_set_sync(E.stream, audio::sync_free, 0, engine_.duck_current_sync_proc(), level);
    }
    if (on_device(voice_.stream) && voice_.stream != E.stream) kit_.channel_free(voice_.stream);
    voice_ = E;
    reset_object_handles(E);
    write_debug_log("After Voice Track - Position:" + num(on_air_position_) + " - Outro:" + num(mix_point_) +
                    " - End:" + num(E.cue_points.end) + " - OrigLength:" + num(E.cue_points.original_length) +
                    " - Timer:" + num(timer_of(list_.context().now())));
    return true;
}

// ---- pulling the render mixer ----------------------------------------------------------------------

std::int64_t PodcastRenderer::frames_to_next_decision() {
    const playout_element& E = at(0);
    const cue_points& q = E.cue_points;
    const double pos = on_air_position_;
    // Starts at one second, the interval of the recurring work, and each candidate can only
    // shorten it.
    double next = 1.0;  // the once-per-second work
    const auto consider = [&](double t) {
        const double d = t - pos;
        // Points at or behind the present position are ignored. Counting them would shrink the
        // pulls to single frames for the rest of the element.
        if (d > 1e-7 && d < next) next = d;
    };
    consider(q.end);
    consider(mix_point_);
    if (E.element_properties.play_mode != 2) {
        const auto table = engine_.tables().audio.render_midstream.all();
        for (std::size_t i = 0; i < table.size(); ++i)
            if (!tag_fired_[i] && sounding_tag(table[i].kind)) consider(table[i].position);
    }
    // A sync at a position fires when the stream moves past it: one frame beyond.
    constexpr double kPastSync = 1.5 / kRate;
    // Stops one and a half frames behind the sync, so that it has certainly fired when
    // handle_noted() looks for its note.
    if (voice_intro_at_ > 0) consider(voice_intro_at_ + kPastSync);
    // The joining of outro voices, 10 s before they start.
    consider(q.end - std::abs(s_.talk_over) - 10.0);
    if (q.outro > 0) consider(q.outro - 10.0);
    // A voice track's end: where the time left reaches the next music's intro.
    if (E.element_properties.play_mode == 4) {
        // The same calculation as in end_of_voice_track(), so that the pull ends on the frame
        // where that test becomes true.
        const playout_element& N = at(1);
        const float J = N.element_properties.start_mode == 2 ? N.cue_points.ref_in - N.cue_points.start - 0.1f
                                                             : N.cue_points.intro - N.cue_points.start - 0.1f;
        if (J >= 1) consider(q.end - J);
    }
    if (watch_stream_ != 0) {
        // The watched music may have left the mixer early, in which case there is nothing left to
        // wait for. Its own position is used below, since it is no longer the element on air.
        if (!in_mixer(watch_stream_)) {
            watch_stream_ = 0;
        } else {
            const double wp = position_of(watch_stream_);
            if (wp >= 0 && watch_seconds_ + kPastSync - wp > 1e-7)
                next = std::min(next, watch_seconds_ + kPastSync - wp);
        }
    }
    // Rounds up so that the pull reaches the decision. The small deduction keeps floating-point
    // noise such as 22050.0000001 from costing an extra frame. At least 1 frame is returned, so
    // the render moves forward, and at most what the buffer holds.
    const auto frames = static_cast<std::int64_t>(std::ceil(next * kRate - 1e-6));
    return std::clamp<std::int64_t>(frames, 1, kMaxPullFrames);
}

bool PodcastRenderer::pull(std::int64_t frames) {
    const Handle m = mixer();
    const auto bytes = static_cast<std::uint32_t>(frames * 2 * sizeof(float));
    // Reading from the mixer is what drives the render: the sources advance, their syncs fire and
    // the encoder attached to the mixer receives the audio.
    const std::int64_t got = kit_.channel_get_data(m, pull_buffer(), bytes);
    if (got < 0) {
        write_debug_log("Error on podcast render: " + bass_error_text(audio::AudioKit::last_error()));
        outcome_ = 2;
        stop_requested_ = true;
        return false;
    }
    // Counts what was delivered and not what was asked for, at 8 bytes a frame: two channels of
    // 4-byte floats.
    rendered_frames_ += got / static_cast<std::int64_t>(2 * sizeof(float));
    if (monitor_ != 0 && got > 0)
        kit_.stream_put_data(monitor_, buffer_.data(), static_cast<std::uint32_t>(got));
    // Syncs still waiting to be delivered are run now, so their notes are in the list when
    // play_turn() calls handle_noted().
    kit_.flush_syncs();
    // Checked after each pull, so an encoder that fails, for example on a full disk, ends the
    // render soon and not after the remaining hours have been mixed.
    if (std::shared_ptr<Encoder> enc = host_.encoder(job_.encoder_handle); enc && !enc->status().ok()) {
        const EncodeStatus st = enc->status();
        write_debug_log("Error on podcast encoder: " + st.text);
        list_.context().message(text(1211), cut_and_trim(output_path_) + "\r\n" +
                                                audio::encoder_error_text(st.code) + "\r\n" + st.text);
        outcome_ = 2;
        stop_requested_ = true;
        return false;
    }
    return true;
}

// Makes a sync procedure that merely writes down what happened. It runs in the middle of a mix,
// where changing slots or attaching streams would interfere, so the work is left to
// handle_noted(). It holds the note box and not the renderer.
audio::SyncProc PodcastRenderer::noting_proc(int kind) {
    return [box = noted_, kind](audio::SyncHandle, Handle channel, std::uint32_t, std::uintptr_t user) {
        std::lock_guard lock(box->mutex);
        box->items.push_back({kind, channel, user});
    };
}

void PodcastRenderer::handle_noted() {
    {
        std::lock_guard lock(noted_->mutex);
        // The notes are taken out under the lock and worked off after its release. The handlers
        // call the kit, which may fire further syncs that need the same lock to add their notes.
        noted_work_.swap(noted_->items);
        // Normally empty already; this drops notes left in the work list when an exception cut an
        // earlier round short.
        noted_->items.clear();
    }
    for (const Noted& n : noted_work_) {
        switch (n.kind) {
            case 0:
                voice_intro_at_ = 0;
                // The slots have changed since the element began, so the engine's copies are
                // renewed before it starts the voice intro.
                publish_current();
                engine_.lanciavoiceintro(voice_, card_index::podcast_render);
                voice_intro_delay_ = 0;
                break;
            case 1:
                // The end that was being watched has arrived. Clearing the watch stops it from
                // shortening the following pulls.
                if (n.channel == watch_stream_) watch_stream_ = 0;
                lanciabasevoicetrack(n.channel, static_cast<Handle>(n.user));
                break;
            case 2:
                engine_.myfadeinout(static_cast<Handle>(n.user), -1.0f, -1.0f, s_.default_fade);
                break;
            default:
                break;
        }
    }
    noted_work_.clear();
}

// ---- voices and the bed ----------------------------------------------------------------------------

bool PodcastRenderer::intro_window(int place, float& intro_end, float& start) {
    const playout_element& e = at(place);
    // A voice can lie over the intro only if the element is played from its beginning in mode 0 or
    // 1. On this path the outputs are left as they were, so callers must set them to 0 first.
    if (e.element_properties.play_mode > 1 || e.element_properties.start_mode != 0) return false;
    // Ends a tenth of a second before the intro cue, so that the voice does not touch the first
    // sung note. A start behind that point leaves no window and gives 0.
    intro_end = e.cue_points.intro - 0.1f;
    start = e.cue_points.start;
    if (start > intro_end) intro_end = 0;
    if (e.element_properties.flags & (0x80u | 0x20u)) {
        intro_end = start = 0;
        return false;
    }
    return true;
}

// Joining makes sense only if something follows for the voices to lie over. The first element of
// another mode decides: after mode 5 it must have an intro and a usable window, after mode 7
// anything will do.
bool PodcastRenderer::voice_run_has_target() {
    const std::uint8_t mode = at(1).element_properties.play_mode;
    for (int i = 2; i <= 512; ++i) {
        if (at(i).element_properties.play_mode == mode) continue;
        if (mode == 5) {
            float a = 0, b = 0;
            return at(i).cue_points.intro > 0 && intro_window(i, a, b);
        }
        return mode == 7;
    }
    return false;
}

// Adds one voice to the joined run, called once for each with last set on the final one. Until
// then e carries the mixer itself as its stream; the final call renders that mixer to a WAV file
// and turns e into an ordinary media file that plays it.
bool PodcastRenderer::multi_voice_file(playout_element& e, bool last) {
    try {
        if (!on_device(multi_mixer_)) {
            kit_.set_device(0);
            multi_mixer_ = kit_.mixer_create(kRate, 2, audio::stream_decode | audio::stream_float);
            multi_bytes_ = 0;
            multi_name_ = path_base_name(cut_and_trim(read_field(e.file_name))) + ".wav";
        }
        if (!on_device(e.stream)) engine_.sound_header1(e, 23, false);
        if (!on_device(e.stream)) return false;
        cue_points& q = e.cue_points;
        // The voice is entered early by the fade-in and placed earlier by the same amount, so its
        // start cue meets the end of the voice before. With start 3.0 and a fade-in of 0.5 it is
        // read from 2.5 and overlaps by 0.5 s. For the first voice the place is held at 0.
        const double at_seconds = (s_.fade_in > 0 && q.start > 1) ? q.start - s_.fade_in : q.start;
        kit_.channel_set_position(e.stream, bytes_of(e.stream, at_seconds));
        const std::int64_t lead = (s_.fade_in > 0 && q.start > 1) ? bytes_of(multi_mixer_, s_.fade_in) : 0;
        kit_.mixer_add_channel(multi_mixer_, e.stream, audio::stream_autofree | audio::mixchan_limit,
                               std::max<std::int64_t>(0, multi_bytes_ - lead), 0);
        engine_.impostafadeinout(e);
        multi_bytes_ += bytes_of(multi_mixer_, q.end - q.start);
        const float total = static_cast<float>(kit_.channel_bytes_to_seconds(multi_mixer_, multi_bytes_));
        // The element now stands for the whole run, so its inner cues no longer apply. This must
        // follow the placing and the length calculation above, which read the original cue points.
        q.start = q.intro = q.ref_in = q.ref_out = q.outro = 0;
        q.end = total;
        q.original_length = total;
        e.duration = total;
        e.stream = multi_mixer_;
        if (!last) return true;
        // The joined file: the mixer driven to its end into a WAV writer.
        const std::string folder = app_folder() + "Temp/";
        const std::string path = folder + multi_name_;
        EncoderSettings settings;
        settings.kind = EncoderKind::wav;
        settings.file_path = path;
        settings.pcm_16bit = true;
        Encoder wav(settings);
        if (!wav.open(PcmFormat{kRate, 2})) {
            write_debug_log("Error on multi_voice_file: " + wav.status().text);
            kit_.channel_free(multi_mixer_);
            multi_mixer_ = 0;
            return false;
        }
        std::int64_t left = multi_bytes_;
        // Reads exactly the sum of the voices' lengths. The test for 0 or less ends the loop if
        // the mixer runs dry sooner.
        while (left > 0) {
            const auto want =
                static_cast<std::uint32_t>(std::min<std::int64_t>(left, kMaxPullFrames * 2 * sizeof(float)));
            const std::int64_t got = kit_.channel_get_data(multi_mixer_, pull_buffer(), want);
            if (got <= 0) break;
            wav.write(buffer_.data(), static_cast<std::size_t>(got) / (2 * sizeof(float)));
            left -= got;
        }
        wav.close();
        // Freed before e.stream is cleared below, because until then e names this same mixer and a
        // reopening would find a stale handle.
        kit_.channel_free(multi_mixer_);
        multi_mixer_ = 0;
        write_field(e.second_text, folder);
        write_field(e.file_name, multi_name_);
        e.stream = 0;
        if (engine_.sound_header1(e, 23, false) != 0 && on_device(e.stream)) {
            q.original_length = static_cast<float>(
                kit_.channel_bytes_to_seconds(e.stream, kit_.channel_get_length(e.stream)));
        }
        e.cue_points.start = 0;
        e.cue_points.end = total;
        e.duration = total;
        write_debug_log("New MultiVoiceFile=" + path + " - End:" + num(total) +
                        " - OrigLength:" + num(e.cue_points.original_length));
        return true;
    } catch (...) {
        return false;
    }
}

// With f true the bed must go; with false the rules below decide whether the element on air
// tolerates it. A song, another break, a new bed or flag 0x4000 ends it, but a song spares a bed
// marked as companion.
void PodcastRenderer::ferma_sottofondo(bool f) {
    try {
        if (!in_mixer(bed_.stream)) return;
        const playout_element& s0 = at(0);
        if (!f) {
            f = (s0.kind == element_kind::song &&
                 !(bed_.element_properties.flags & property_flag::companion_video)) ||
                ((s0.item_flags & item_flag::from_break) && s0.break_index != bed_.break_index) ||
                s0.element_properties.play_mode == 2 || (s0.element_properties.flags & 0x4000u);
        }
        // play_turn() may ask for this at each turn while a song plays. The removing state keeps a
        // fade already under way from being started again each time, and the stream on air is not
        // faded as its own bed.
        if (f && s0.stream != bed_.stream &&
            engine_.get_channel_user_data(bed_.stream).fade_state != fade_state::removing) {
            write_debug_log("Fade Out Background " + num(std::int64_t{bed_.stream}));
            engine_.myfadeinout(bed_.stream, -1.0f, -1.0f, s_.default_fade);
        }
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on ferma_sottofondo: " + error_report_text(info, ""));
    }
}

// Moves a mode 2 element from slot 0 to the bed slot. True tells play_begin() that slot 0 is free
// again, so the next element airs at once over the bed.
bool PodcastRenderer::check_sottofondo() {
    try {
        playout_element& s0 = at(0);
        if (s0.element_properties.play_mode != 2) return false;
        list_.preparaoggetto();
        if (s0.stream != bed_.stream) {
            ferma_sottofondo(true);
            if (in_mixer(bed_.stream)) kit_.mixer_channel_remove(bed_.stream);
            if (on_device(bed_.mixer_channel)) kit_.mixer_channel_remove(bed_.mixer_channel);
            bed_ = s0;
        }
        // The bed slot now holds the stream. Slot 0 gives up the handle so that clearing it cannot
        // affect the bed.
        reset_object_handles(s0);
        return true;
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on check_sottofondo " + error_report_text(info, ""));
        return false;
    }
}

void PodcastRenderer::lanciabasevoicetrack(Handle c, Handle b) {
    try {
        // Being called again for the bed already in place does nothing, which makes the doubled
        // notes for end and free harmless.
        if (b == bed_.stream || !on_device(b)) return;
        // A bed is wanted only while an outro voice is on air. If the voice is already over when
        // the note arrives, or attaching fails, the bed is faded out at the end of the function.
        if (outro_voice_mode(at(0).element_properties.play_mode)) {
            write_debug_log("lanciabasevoicetrack: " + num(std::int64_t{c}) +
                            " - handle:" + num(std::int64_t{b}));
            if (in_mixer(bed_.stream)) {
                write_debug_log("Fade Out Background 2 " + num(std::int64_t{bed_.stream}));
                engine_.myfadeinout(bed_.stream, -1.0f, -1.0f, s_.default_fade);
            }
            float v = 1;
            kit_.channel_get_attribute(b, audio::Attribute::volume, v);
            // A channel at exactly 1 or 0 is taken as having no level of its own and gets the
            // overlay level. The channel is then set back to full, because the level is now handed
            // to mixerattach().
            if (v == 1.0f || v == 0.0f) v = s_.overlay_level;
            kit_.channel_set_attribute(b, audio::Attribute::volume, 1.0f);
            playout_element scratch = list_.context().tables().lists.element_template[0];
            scratch.stream = b;
            engine_.mixerattach(card_index::podcast_render, kAttachAutoFree, v, v, 0, scratch);
            if (in_mixer(b)) {
                if (on_device(bed_.stream)) kit_.channel_free(bed_.stream);
                // The voice on air serves as the model, so that the bed carries its break index
                // and flags for the comparisons in ferma_sottofondo(). The stream is then replaced
                // and the mixer channel cleared, since those belong to the voice.
                bed_ = at(0);
                if (at(1).element_properties.flags & property_flag::companion_video)
                    bed_.element_properties.flags |= property_flag::companion_video;
                bed_.stream = b;
                bed_.mixer_channel = 0;
                if (c != 0) engine_.myfadeinout(c, -1.0f, -1.0f, s_.default_fade);
                return;
            }
            write_debug_log("Error on lanciabasevoicetrack mixerattach: " +
                            bass_error_text(audio::AudioKit::last_error()) + " - " + num(std::int64_t{b}));
        }
        engine_.myfadeinout(b, -1.0f, -1.0f, s_.default_fade);
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on lanciabasevoicetrack: " + error_report_text(info, ""));
    }
}

void PodcastRenderer::run_due_tags() {
    playout_element& E = at(0);
    if (E.element_properties.play_mode == 2 || !in_mixer(E.stream)) return;
    const auto table = engine_.tables().audio.render_midstream.all();
    // A frame's half: the pull stops at the first frame at or after a tag.
    constexpr double kHalfFrame = 0.5 / kRate;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (tag_fired_[i] || !sounding_tag(table[i].kind) ||
            table[i].position > on_air_position_ + kHalfFrame)
            continue;
        // Marked before the tag runs, so that an exception in an overlay cannot make the same tag
        // fire again on a later turn.
        tag_fired_[i] = true;
        OverlaySettings settings;
        settings.fade_seconds = s_.default_fade;
        settings.volume = s_.overlay_level;
        settings.announcement_folder = app_folder() + "Download/AudioFiles/";
        settings.time_name = text(115);
        settings.date_name = text(58);
        RenderedOverlays rendered(*this, list_.ports().placeholders, list_.context().now());
        // The overlay files were asked of the studio before the element played (step 7): not again.
        const MidstreamOverlays overlays(engine_, engine_, std::move(settings), nullptr,
                                         list_.context().parts().draw, &rendered);
        const OverlayTarget target{E.stream, table, card_index::podcast_render, &overlay_stream_};
        write_debug_log("Midstream tag " + std::to_string(i) + " at " + num(table[i].position) + " - kind " +
                        std::to_string(table[i].kind));
        overlays.run_midstream_tag(target, static_cast<int>(i));
    }
}

void PodcastRenderer::lanciabasevoicetrack2(const std::string& path) {
    try {
        playout_element scratch = list_.context().tables().lists.element_template[0];
        scratch.kind = element_kind::media_file;
        write_field(scratch.second_text, path_folder(path));
        write_field(scratch.file_name, path_file_name(path));
        // The render does not wait for a bed that is missing here: the file is requested from the
        // studio, and the bed already playing stays.
        if (engine_.sound_header1(scratch, 19, false) == 0 || !on_device(scratch.stream)) {
            write_debug_log("lanciabasevoicetrack2: " + path + " does not open");
            list_.ports().requests.request_file(path_file_name(path), 4);
            return;
        }
        // A bed started by a tag has no length to match, so it loops until something fades it out.
        scratch.element_properties.repeat = 1;
        engine_.set_object_loop(scratch);
        ferma_sottofondo(true);
        write_debug_log("lanciabasevoicetrack2: " + num(std::int64_t{scratch.stream}));
        engine_.mixerattach(card_index::podcast_render, kAttachAutoFree, s_.overlay_level, s_.overlay_level,
                            0, scratch);
        if (in_mixer(scratch.stream)) {
            // The old bed must be faded before bed_ is overwritten below, because its handle is
            // known nowhere else.
            if (in_mixer(bed_.stream)) engine_.myfadeinout(bed_.stream, -1.0f, -1.0f, s_.default_fade);
        } else {
            write_debug_log("Error on lanciabasevoicetrack2 mixerattach: " +
                            bass_error_text(audio::AudioKit::last_error()) + " - " +
                            num(std::int64_t{scratch.stream}));
        }
        bed_ = scratch;
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on lanciabasevoicetrack2: " + error_report_text(info, ""));
    }
}

void PodcastRenderer::sfuma(playout_element& e, bool immediate) {
    try {
        // Fading the stream on air also ends its turn: the flag makes play_turn() return false,
        // and loop_turn() clears it before the next element.
        if (e.stream == at(0).stream) {
            stop_flag_ = -1;
        } else if (on_device(e.stream)) {
            write_debug_log("Fade Out handle=" + num(std::int64_t{e.stream}) + " - speed=" +
                            num(e.cue_points.fade_out) + " - Timer=" + num(timer_of(list_.context().now())));
        }
        const std::uint8_t k = e.kind;
        if (k == 3 || k == 4 || k == 5 || k == 9 || k == 10) {
            // The sign of fade_out only says whether the end was moved forward, so its absolute
            // value is the fade time: -3 and 3 both fade for 3 s.
            engine_.myfadeinout(e.stream, -1.0f, -1.0f, immediate ? 0.0f : std::fabs(e.cue_points.fade_out));
        } else {
            engine_.liberarisorseoggetto(e);
            ferma_sottofondo(true);
        }
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on sfuma: " + error_report_text(info, ""));
    }
}

}  // namespace vorna
