// Mixing: sources with delays, lengths, envelopes, volume and pan ramps, matrices and resampling,
// the limit source, non-stop and ending mixers.
#include <cmath>
#include <cstring>

#include "platform/audio/kit_internal.h"

namespace vorna::audio::detail {

namespace {

// out[frame][o] += sum_i matrix[o][i] * in[frame][i] * gain(frame) * pan(o), gain a linear ramp.
void accumulate(float* out, int oc, const float* in, int ic, int frames, float g0, float g1, float pan,
                const Matrix& mx) {
    // The ramp stops one step short of g1: four frames from 0 to 1 get gains 0, 0.25, 0.5 and
    // 0.75. A following block that starts at g1 therefore joins without a repeated step.
    if (frames <= 0) return;
    float pl = 1.0f, pr = 1.0f;
    // Pan only turns the far side down and never boosts the near one: 0.5 gives left 0.5 and right
    // 1.0. Mono output ignores pan.
    if (oc >= 2 && pan != 0.0f) {
        pl = std::min(1.0f, 1.0f - pan);
        pr = std::min(1.0f, 1.0f + pan);
    }
    const float dg = (g1 - g0) / static_cast<float>(frames);
    if (mx.identity && ic == 2 && oc == 2) {
        for (int f = 0; f < frames; ++f) {
            float g = g0 + dg * static_cast<float>(f);
            out[2 * f] += in[2 * f] * g * pl;
            out[2 * f + 1] += in[2 * f + 1] * g * pr;
        }
        return;
    }
    // Mono copied unchanged to both sides needs no matrix loop; other mono matrices take the
    // general path below.
    if (ic == 1 && oc == 2 && mx.in == 1 && mx.m[0] == 1.0f && mx.m[1] == 1.0f) {
        for (int f = 0; f < frames; ++f) {
            float v = in[f] * (g0 + dg * static_cast<float>(f));
            out[2 * f] += v * pl;
            out[2 * f + 1] += v * pr;
        }
        return;
    }
    for (int f = 0; f < frames; ++f) {
        float g = g0 + dg * static_cast<float>(f);
        const float* x = in + static_cast<std::size_t>(f) * ic;
        float* y = out + static_cast<std::size_t>(f) * oc;
        for (int o = 0; o < oc; ++o) {
            // Rows are packed with ic entries each, so the matrix must have been built for exactly
            // this input channel count.
            const float* row = mx.m + o * ic;
            float acc = 0.0f;
            for (int i = 0; i < ic; ++i) acc += row[i] * x[i];
            // Even outputs follow the left pan gain and odd ones the right, whatever the number of
            // channels.
            float p = oc >= 2 ? ((o % 2 == 0) ? pl : pr) : 1.0f;
            y[o] += acc * g * p;
        }
    }
}

}  // namespace

// Adds up to n frames of one source to out, in segments cut where its length or envelope ends. The
// result is how many frames from the start of the block are accounted for, silence included;
// generate uses it to shorten the block when the limit source stalls.
int Impl::mix_source(Mixer& m, SourceEntry& e, float* out, int n, const RenderCtx& ctx) {
    Channel& ch = *e.ch;
    e.last_status = GenStatus::ok;
    if (e.ended || ch.dead) return 0;
    // A paused source adds nothing and keeps its delay, length and envelope where they are, yet
    // reports the whole block as covered.
    if (e.flags & mixchan_paused) return n;
    int covered = 0;
    if (e.delay > 0) {
        // The delay is skipped rather than written, since out is already zeroed. With a delay of
        // 100 and a block of 480, the source starts at frame 100 of this block.
        auto d = static_cast<int>(std::min<std::int64_t>(e.delay, n));
        e.delay -= d;
        covered = d;
    }
    // accumulate steps through the matrix by channel count, so one made for other counts is
    // replaced before use.
    if (e.matrix.in != ch.chans || e.matrix.out != m.chans) {
        e.matrix = default_matrix(ch.chans, m.chans, (e.flags & mixchan_downmix) != 0);
    }
    int rounds = 0;
    while (covered < n && !ch.dead && !e.ended) {
        // A pass can end without covering a frame, for instance when an envelope wraps, so the
        // number of passes per block is bounded.
        if (++rounds > 64) break;
        int seg = n - covered;
        // Zero means the length is used up; a negative length means no limit and is never counted
        // down.
        if (e.length_left == 0) {
            e.ended = true;
            e.end_offset = covered;
            break;
        }
        if (e.length_left > 0) seg = static_cast<int>(std::min<std::int64_t>(seg, e.length_left));
        if (e.env.active && !e.env.end_reported) {
            std::int64_t to_end = e.env.last_position() - e.env.pos;
            if (to_end <= 0) {
                // the envelope reached its last node
                e.env.end_reported = true;
                // Read before the syncs run, so that a removed envelope leaves the source at the
                // level it ended on: one ending at 0.3 goes on at 0.3 through hold.
                float last = e.env.value_at(e.env.pos);
                fire_syncs(ch, sync_mixer_envelope, envelope_volume);
                if (e.env.active && e.env.end_reported) {  // not replaced by the sync
                    // A loop needs a last node beyond 0, or the envelope would be at its end again
                    // at once. Without loop or remove it stays active and its position runs on
                    // past the last node.
                    if (e.env.loop && e.env.last_position() > 0) {
                        e.env.pos = 0;
                        e.env.end_reported = false;
                    } else if (e.env.remove) {
                        e.env.active = false;
                        e.hold = last;
                        ch.env_pos_pub.store(-1);
                    }
                }
                continue;
            }
            seg = static_cast<int>(std::min<std::int64_t>(seg, to_end));
        }
        // Volume is read here and again after rendering, because render advances the slides. The
        // two values become the ends of the gain ramp, which keeps a slide from stepping at
        // segment borders.
        const float v0 = ch.attrs[attr_volume].load(std::memory_order_relaxed);
        const float env0 = e.env.active ? e.env.value_at(e.env.pos) : e.hold;
        const float pan = ch.attrs[attr_pan].load(std::memory_order_relaxed);
        const auto rate =
            static_cast<std::int64_t>(std::lround(ch.attrs[attr_frequency].load(std::memory_order_relaxed)));
        float* src = m.scratch.get();
        GenStatus gs = GenStatus::ok;
        int got = 0;
        if (!e.resampling && rate == m.freq) {
            got = render(ch, src, seg, ctx, gs);
        } else {
            // Once a source has been resampled it stays on this path, even if its rate returns to
            // the mixer's. The resampler is cleared only on the way in.
            if (!e.resampling) {
                e.resampler.reset();
                e.resampling = true;
            }
            // The rate is kept at 1 or more, and each pull from the channel at max_block frames or
            // fewer. The second callback reports whether the latest pull ended the channel.
            got = e.resampler.process(
                src, seg, std::max<std::int64_t>(1, rate), m.freq,
                [&](float* dst, int k) { return render(ch, dst, std::min(k, max_block), ctx, gs); },
                [&] { return gs == GenStatus::ended; });
        }
        if (ch.dead) break;
        const float v1 = ch.attrs[attr_volume].load(std::memory_order_relaxed);
        std::int64_t env_after = e.env.pos + got;
        const float env1 = e.env.active ? e.env.value_at(env_after) : e.hold;
        float* dst = out + static_cast<std::size_t>(covered) * m.chans;
        const float g0 = v0 * env0;
        const float g1 = v1 * env1;
        accumulate(dst, m.chans, src, ch.chans, got, g0, g1, pan, e.matrix);
        // Levels are taken before matrix and pan, with the louder end of the ramp standing for the
        // whole segment.
        if (got > 0) ch.mix_levels.push(src, got, ch.chans, std::max(std::fabs(g0), std::fabs(g1)));
        covered += got;
        if (e.env.active) {
            e.env.pos = env_after;
            ch.env_pos_pub.store(e.env.pos);
            ch.env_value_pub.store(env1);
        }
        // Counted in the mixer's frames, after resampling, not in the source's own.
        if (e.length_left > 0) e.length_left -= got;
        if (got < seg) {
            if (gs == GenStatus::ended) {
                e.ended = true;
                e.end_offset = covered;
            } else {
                // If the source stalls after 200 of 480 frames, the limit source returns 200 and
                // any other returns 480.
                e.last_status = GenStatus::stalled;
                if (!(e.flags & mixchan_limit)) covered = n;  // a stalled source is silent, the mixer goes on
            }
            break;
        }
    }
    // A length that runs out exactly at the end of the block is marked here, so that generate can
    // unlink the source in this same call.
    if (!e.ended && e.length_left == 0) {
        e.ended = true;
        e.end_offset = covered;
    }
    return covered;
}

// Mixes the limit source first, because it may shorten the block, then the others over the same
// number of frames. Only after that are ended sources freed or unlinked, and the status is chosen
// last, from what is left.
int Mixer::generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) {
    // Sources add to the buffer, and delays and stalls leave it untouched, so it has to start as
    // silence.
    std::memset(out, 0, static_cast<std::size_t>(frames) * chans * sizeof(float));
    status = GenStatus::ok;
    bool any_active = false;
    SourceEntry* limit = nullptr;
    for (int i = 0; i < count; ++i) {
        SourceEntry* e = sources[i];
        if (e->ended || (e->flags & mixchan_paused) || e->ch->dead) continue;
        any_active = true;
        // If several sources carry the flag, the last one in the list is the limit.
        if (e->flags & mixchan_limit) limit = e;
    }
    if (!any_active) {
        if (nonstop) {
            pos += frames;
            return frames;
        }
        status = (end_when_empty && count == 0) ? GenStatus::ended : GenStatus::stalled;
        return 0;
    }
    int n = frames;
    if (limit) {
        int covered = kit.mix_source(*this, *limit, out, n, ctx);
        // Only a stall shortens the block; a limit source that ends does not. At 0 the others are
        // not mixed at all, so they keep their place while the limit waits.
        if (limit->last_status == GenStatus::stalled) n = covered;
    }
    // the sources may change the list (a sync removing or freeing a channel is carried out later), so
    // walk a copy
    SourceEntry* list[max_sources];
    int listed = count;
    std::memcpy(list, sources, sizeof(SourceEntry*) * static_cast<std::size_t>(count));
    if (n > 0) {
        for (int i = 0; i < listed; ++i) {
            if (list[i] == limit) continue;
            kit.mix_source(*this, *list[i], out, n, ctx);
        }
    }
    bool still_active = false;
    int reach = 0;
    for (int i = 0; i < listed; ++i) {
        SourceEntry* e = list[i];
        if (e->ch->dead) continue;
        if (!e->ended) {
            if (!(e->flags & mixchan_paused)) still_active = true;
        } else {
            reach = std::max(reach, static_cast<int>(std::min<std::int64_t>(e->end_offset, n)));
        }
    }
    // When nothing is left playing, the block is cut at the latest end: sources ending at 120 and
    // 300 give 300 frames. A non-stop mixer always gives the full n.
    int produced = (nonstop || still_active) ? n : std::min(n, reach);
    // sources that ended: an auto-free one is freed, the others stay in the mixer, ended
    for (int i = 0; i < listed; ++i) {
        SourceEntry* e = list[i];
        if (!e->ended || e->ch->dead) continue;
        if ((e->flags | e->ch->live_flags.load()) & stream_autofree) {
            kit.do_free(e->ch);
        } else if (e->length_left == 0) {
            // its length in the mixer is used up: it leaves the mixer
            kit.unlink_source(e, false);
        }
    }
    pos += produced;
    // Checked after the unlinking above, so a mixer that has just lost its last source can report
    // its end now.
    if (produced == 0) status = (end_when_empty && count == 0) ? GenStatus::ended : GenStatus::stalled;
    return produced;
}

}  // namespace vorna::audio::detail
