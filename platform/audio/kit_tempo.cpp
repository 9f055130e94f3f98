// Tempo streams (SoundTouch on a decoded file stream, on a decoding worker) and BPM detection.
#include <soundtouch/BPMDetect.h>
#include <soundtouch/SoundTouch.h>

#include <cmath>
#include <cstring>

#include "platform/audio/kit_internal.h"

namespace vorna::audio::detail {

TempoStream::TempoStream(Impl& kit) : RingStream(kit), touch(std::make_unique<soundtouch::SoundTouch>()) {}

// Defined where SoundTouch is a complete type, which a unique_ptr needs to delete it.
TempoStream::~TempoStream() = default;

// Fills one ring block with stretched audio. This call is the consumer of the source's ring and
// the producer of its own, so nothing else may consume from the source meanwhile. It returns true
// when it made progress and false when there is nothing to do yet.
bool TempoStream::produce() {
    if (!source) return false;
    std::uint32_t gen = want_gen.load(std::memory_order_acquire);
    if (gen != producer_gen) {
        std::int64_t frame = want_frame.load(std::memory_order_acquire);
        producer_gen = gen;
        // The seek is passed on to the source, and SoundTouch is cleared so that audio from before
        // the seek does not leak into the new generation.
        source->request_seek(frame);
        touch->clear();
        src_pos = static_cast<double>(frame);
        source_done = false;
        flushed = false;
        return true;
    }
    if (eof_gen.load(std::memory_order_acquire) == producer_gen) return false;
    std::uint32_t h = head.load(std::memory_order_relaxed);
    std::uint32_t t = tail.load(std::memory_order_acquire);
    if (h - t >= ring_blocks) return false;
    float tempo = attrs[attr_tempo].load();
    // Settings are handed to SoundTouch only when they change. The tempo is a change in percent,
    // so 50 plays one and a half times as fast.
    if (tempo != applied_tempo) {
        touch->setTempoChange(std::max(-95.0f, std::min(5000.0f, tempo)));
        applied_tempo = tempo;
    }
    float pitch = attrs[attr_tempo_pitch].load();
    if (pitch != applied_pitch) {
        touch->setPitchSemiTones(std::max(-60.0f, std::min(60.0f, pitch)));
        applied_pitch = pitch;
    }
    // With no time allowed, consume() returns `stalled` on an empty ring instead of putting the
    // worker to sleep.
    const RenderCtx no_wait = RenderCtx::within(std::chrono::nanoseconds(0));
    // Feeds SoundTouch until it has a full block of output. It holds back some input for its own
    // processing, so several rounds can pass before any output appears.
    while (static_cast<int>(touch->numSamples()) < max_block && !flushed) {
        if (source_done) {
            // Pushes out the audio SoundTouch still holds. `flushed` makes this happen once per
            // generation, and later calls only collect what is left.
            touch->flush();
            flushed = true;
            break;
        }
        GenStatus st = GenStatus::ok;
        std::int64_t p = 0;
        int got = source->consume(scratch.get(), max_block, no_wait, st, p);
        // Queued before the status is looked at, because the last frames can arrive together with
        // `ended`.
        if (got > 0) touch->putSamples(scratch.get(), static_cast<unsigned>(got));
        if (st == GenStatus::ended) {
            source_done = true;
        } else if (got == 0) {
            break;  // the source's decoder has not caught up yet; it wakes the workers
        }
    }
    int avail = static_cast<int>(touch->numSamples());
    if (avail == 0) {
        // The end is marked only when the flushed output has been collected in full. Without a
        // flush, no output just means more input is needed.
        if (flushed) {
            eof_gen.store(producer_gen, std::memory_order_release);
            data_signal.notify();
            return true;
        }
        return false;
    }
    RingBlock& b = blocks[h % ring_blocks];
    float* dst = storage.get() + static_cast<std::size_t>(h % ring_blocks) * max_block * chans;
    int got = static_cast<int>(touch->receiveSamples(dst, static_cast<unsigned>(std::min(avail, max_block))));
    // The number of source frames behind one output frame. At a tempo of 50 it is 1.5, so a block
    // of 1024 output frames covers 1536 source frames. Pitch does not enter, since it leaves the
    // duration alone.
    double ratio = 1.0 + applied_tempo / 100.0;
    b.start = static_cast<std::int64_t>(std::llround(src_pos));
    b.frames = got;
    b.rate = ratio;
    b.gen = producer_gen;
    // Kept as a double and rounded only for the block's start, so rounding errors do not add up
    // from block to block.
    src_pos += got * ratio;
    head.store(h + 1, std::memory_order_release);
    data_signal.notify();
    return true;
}

}  // namespace vorna::audio::detail

namespace vorna::audio {

namespace {

// Feeds the chosen stretch to SoundTouch's detector. Returns -1 on an error and 0 when no tempo
// was found, which counts as success.
float detect_bpm(detail::Impl& kit, const DecoderInput& input, double start_seconds, double end_seconds,
                 int min_bpm, int max_bpm) {
    detail::Impl* impl_ = &kit;
    if (end_seconds <= start_seconds || start_seconds < 0) return impl_->refuse(err_illegal_parameter, -1.0f);
    AudioError error = err_ok;
    std::string detail_text;
    // a decoder of its own, so the channel's position is not disturbed
    std::unique_ptr<Decoder> d = Decoder::open(input, impl_->network_options(), error, detail_text);
    if (!d) {
        impl_->log_failure("cannot open for tempo detection", input.location, error, detail_text);
        impl_->fail(error);
        return -1.0f;
    }
    const int rate = d->rate();
    const int chans = d->channels();
    auto from = static_cast<std::int64_t>(start_seconds * rate);
    auto to = static_cast<std::int64_t>(end_seconds * rate);
    // A negative length means it is unknown. The end is then left as asked, and the read loop
    // stops when the decoder runs out.
    if (d->length() >= 0) to = std::min(to, d->length());
    if (from > 0 && !d->seek(from)) return impl_->refuse(err_position, -1.0f);
    soundtouch::BPMDetect detector(chans, rate);
    std::vector<float> buf(static_cast<std::size_t>(4096) * chans);
    std::int64_t at = from;
    while (at < to) {
        int want = static_cast<int>(std::min<std::int64_t>(4096, to - at));
        int got = d->read(buf.data(), want);
        // An early end or a read error is not reported: the tempo is worked out from what was read
        // so far.
        if (got <= 0) break;
        detector.inputSamples(buf.data(), got);
        at += got;
    }
    float bpm = detector.getBpm();
    if (bpm <= 0.0f) return impl_->succeed(0.0f);
    // fold into the asked range by octaves
    for (int i = 0; i < 4 && bpm < static_cast<float>(min_bpm); ++i) bpm *= 2.0f;
    for (int i = 0; i < 4 && bpm > static_cast<float>(max_bpm); ++i) bpm /= 2.0f;
    return impl_->succeed(bpm);
}

}  // namespace

float AudioKit::bpm_detect(Handle channel, double start_seconds, double end_seconds, int min_bpm,
                           int max_bpm) {
    DecoderInput input;
    {
        // The reference lives only in this block. The input is copied out, so the channel is not
        // held during the long decoding that follows.
        detail::ChannelRef ref = impl_->resolve(channel);
        if (!ref) return impl_->refuse(err_handle, -1.0f);
        detail::Channel* ch = ref.get();
        // A tempo stream has no input of its own, so its source's is used. The source can be null,
        // which the next check covers.
        if (ch->kind == detail::Kind::tempo) ch = static_cast<detail::TempoStream*>(ch)->source;
        if (!ch || ch->kind != detail::Kind::file) return impl_->refuse(err_not_file, -1.0f);
        input = static_cast<detail::FileStream*>(ch)->input;
    }
    return detect_bpm(*impl_, input, start_seconds, end_seconds, min_bpm, max_bpm);
}

float AudioKit::bpm_detect_file(const std::string& path, double start_seconds, double end_seconds,
                                int min_bpm, int max_bpm) {
    DecoderInput input;
    input.kind = DecoderInput::Kind::path;
    input.location = path;
    return detect_bpm(*impl_, input, start_seconds, end_seconds, min_bpm, max_bpm);
}

}  // namespace vorna::audio
