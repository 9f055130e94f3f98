// The mixing thread's work on one channel: commands, rendering with exact syncs, DSPs, sinks,
// slides, levels, seeking and freeing.
#include <cmath>
#include <cstring>

#include "platform/audio/kit_internal.h"

namespace vorna::audio::detail {

namespace {

// Only a file stream with its own decoder that cannot seek is held to its place; a file stream
// without a decoder here counts as able to go back.
bool can_go_back(const Channel& ch) {
    if (ch.kind != Kind::file) return true;
    const auto& fs = static_cast<const FileStream&>(ch);
    return !(fs.dedicated && fs.decoder && !fs.decoder->seekable());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// commands

void Impl::apply(const Command& c) {
    // Carries out one queued command on the mixing thread. The channel may have been freed since
    // the command was queued, so the cases check dead first, and those that carry a record or
    // payload hand it on for release instead of linking it.
    Channel* ch = c.ch;
    switch (c.op) {
        case Op::free:
            if (ch) do_free(ch);
            break;
        case Op::play:
            if (ch && !ch->dead) {
                // A stream that cannot go back (a radio stream) plays on from where it is.
                if (c.a && can_go_back(*ch)) apply_seek(*ch, 0, 0);
                // on_null marks membership of null_roots, so playing a channel that is already
                // listed only changes its state. Pause leaves it listed, while stop takes it out.
                if (!ch->on_null && null_root_count < max_null_roots) {
                    null_roots[null_root_count++] = ch;
                    ch->on_null = true;
                    // The first root restarts the tick time from now, so that the idle time before
                    // it is not made up for.
                    if (null_root_count == 1) next_tick = std::chrono::steady_clock::now();
                }
                ch->play_state = active_playing;
                ch->active.store(active_playing);
            }
            break;
        case Op::pause:
            if (ch && !ch->dead && ch->on_null) {
                ch->play_state = active_paused;
                ch->active.store(active_paused);
            }
            break;
        case Op::stop:
            if (ch && !ch->dead) {
                if (ch->on_null) drop_null_root(ch);
                ch->play_state = active_stopped;
                ch->active.store(active_stopped);
                if (ch->live_flags.load() & stream_autofree) do_free(ch);
            }
            break;
        case Op::seek:
            if (ch && !ch->dead) apply_seek(*ch, c.a, c.u);
            break;
        case Op::set_attr:
            if (ch && !ch->dead) {
                int i = static_cast<int>(c.u);
                // The slide is cancelled before the store, otherwise the next rendered block would
                // overwrite the new value.
                ch->slides[i].active = false;
                ch->sliding[i].store(false);
                ch->attrs[i].store(c.f);
                // A tempo stream that is not being played has read ahead at the old tempo; what comes
                // next must be made at the new one. A playing one keeps going and catches up.
                if (ch->kind == Kind::tempo && (i == attr_tempo || i == attr_tempo_pitch) &&
                    ch->play_state != active_playing && !ch->as_source)
                    ch->reposition(ch->pos);
            }
            break;
        case Op::slide:
            if (ch && !ch->dead) {
                int i = static_cast<int>(c.u);
                Slide& s = ch->slides[i];
                // Starting from the current value lets a new slide take over from a running one
                // without a jump.
                s.from = ch->attrs[i].load();
                s.to = c.f;
                // advance_slides divides by total, so it must not be 0. A slide of zero length
                // reaches its target after the first rendered block.
                s.total = std::max<std::int64_t>(1, c.a);
                s.done = 0;
                s.active = true;
                ch->sliding[i].store(true);
            }
            break;
        case Op::add_sync: {
            auto* rec = static_cast<SyncRecord*>(c.ptr);
            if (!ch || ch->dead) {
                released_syncs.push(rec);
                relay_wake.notify();
                break;
            }
            // New syncs go to the head of the list, so among syncs for the same event the newest
            // fires first.
            rec->next = ch->syncs;
            ch->syncs = rec;
            break;
        }
        case Op::remove_sync:
            // The command names no record: whatever carries the removed flag by now is unlinked.
            // remove_dsp works the same way.
            if (ch && !ch->dead) sweep_syncs(*ch);
            break;
        case Op::add_dsp: {
            auto* rec = static_cast<DspRecord*>(c.ptr);
            if (!ch || ch->dead) {
                released_dsps.push(rec);
                relay_wake.notify();
                break;
            }
            // Higher priorities run first and equal ones keep the order they were added in: a new
            // 3 in a list of 5, 3, 1 goes between the 3 and the 1.
            DspRecord** link = &ch->dsps;
            while (*link && (*link)->priority >= rec->priority) link = &(*link)->next;
            rec->next = *link;
            *link = rec;
            break;
        }
        case Op::remove_dsp:
            if (ch && !ch->dead) sweep_dsps(*ch);
            break;
        case Op::attach_sink: {
            auto* slot = static_cast<SinkSlot*>(c.ptr);
            if (!ch || ch->dead) {
                slot->attached.store(false);
                break;
            }
            slot->next = ch->sinks;
            ch->sinks = slot;
            slot->attached.store(true);
            break;
        }
        case Op::detach_sink: {
            auto* slot = static_cast<SinkSlot*>(c.ptr);
            if (ch && !ch->dead) {
                for (SinkSlot** link = &ch->sinks; *link; link = &(*link)->next) {
                    if (*link == slot) {
                        *link = slot->next;
                        // The count drops only if the slot was still in the list; do_free empties
                        // the list by itself.
                        ch->sink_count.fetch_sub(1);
                        break;
                    }
                }
            }
            slot->attached.store(false);
            break;
        }
        case Op::add_source: {
            auto* e = static_cast<SourceEntry*>(c.ptr);
            auto* m = static_cast<Mixer*>(c.other);
            // A refused source undoes what was already noted for it: the mixer's api_count goes
            // down and the channel's mixer_handle is cleared, unless the channel sits in a mixer
            // already. The entry is then thrown away.
            if (!ch || ch->dead || !m || m->dead || m->count >= max_sources || ch->as_source) {
                if (ch && !ch->dead && !ch->as_source) ch->mixer_handle.store(0);
                if (m && !m->dead) m->api_count.fetch_sub(1);
                trash(e);
                break;
            }
            // The max_sources check above also protects generate, which copies this list into an
            // array of that size.
            m->sources[m->count++] = e;
            ch->as_source = e;
            ch->parent = m;
            // Clearing both flags lets a channel that had ended before fire its end syncs again
            // from the mixer.
            ch->ended = false;
            ch->end_fired = false;
            break;
        }
        case Op::remove_source:
            // Leaving a mixer does not free the channel, even with auto-free set.
            if (ch && !ch->dead && ch->as_source) unlink_source(ch->as_source, false);
            break;
        case Op::source_flags:
            if (ch && !ch->dead && ch->as_source) ch->as_source->flags = c.u;
            break;
        case Op::set_envelope: {
            auto* p = static_cast<EnvelopePayload*>(c.ptr);
            if (ch && !ch->dead && ch->as_source) {
                ch->as_source->env = p->envelope;
                // The level held from an earlier removed envelope is dropped, so without an active
                // envelope the source is back at full gain.
                ch->as_source->hold = 1.0f;
                // A position of -1 tells readers that no envelope is running.
                ch->env_pos_pub.store(p->envelope.active ? 0 : -1);
                if (p->envelope.active) ch->env_value_pub.store(p->envelope.value_at(0));
            }
            if (c.a == 0) trash(p);  // not a payload on the caller's stack
            break;
        }
        case Op::set_matrix: {
            auto* p = static_cast<MatrixPayload*>(c.ptr);
            if (ch && !ch->dead && ch->as_source) ch->as_source->matrix = p->matrix;
            if (c.a == 0) trash(p);  // not a payload on the caller's stack
            break;
        }
        case Op::split_add: {
            auto* split = static_cast<SplitStream*>(ch);
            auto* buffer = static_cast<SplitBuffer*>(c.ptr);
            Channel* source = c.other;
            if (!split || split->dead) {
                trash(buffer);
                break;
            }
            if (!source || source->dead) {
                trash(buffer);
                split->buffer = nullptr;
                break;
            }
            // All splits of a source share one buffer. The first split brings it, and the spare
            // one each later split brings is thrown away.
            if (!source->split_buffer) {
                source->split_buffer = buffer;
                buffer->source = source;
            } else {
                trash(buffer);
            }
            SplitBuffer* b = source->split_buffer;
            if (b->count < max_splits) b->splits[b->count++] = split;
            split->buffer = b;
            // A new split starts at the write position, so it hears only what the source produces
            // from now on.
            split->read_pos = b->written;
            break;
        }
        case Op::split_reset:
            if (ch && !ch->dead) {
                // Called on a split, the reset moves that split to the newest data; called on a
                // source, it moves all its splits together.
                if (ch->kind == Kind::split) {
                    auto* sp = static_cast<SplitStream*>(ch);
                    if (sp->buffer) sp->read_pos = sp->buffer->written;
                } else if (ch->split_buffer) {
                    for (int i = 0; i < ch->split_buffer->count; ++i)
                        ch->split_buffer->splits[i]->read_pos = ch->split_buffer->written;
                }
            }
            break;
        case Op::push_clear:
            if (ch && !ch->dead && ch->kind == Kind::push) {
                auto* p = static_cast<PushStream*>(ch);
                p->ring.clear_from_consumer();
                p->end_marked.store(false);
                // Clearing the end state along with the data lets the stream take new data and
                // fire its end syncs again.
                p->ended = false;
                p->end_fired = false;
            }
            break;
        case Op::render:
            serve_render(*static_cast<RenderRequest*>(c.ptr), c.done);
            return;  // serve_render signals
        case Op::advance: {
            const RenderCtx exact = RenderCtx::exact_render();
            std::int64_t left = c.a;
            // At a rate of 48000 and 10 ms blocks this is 480 frames, so advancing by 1000 runs
            // blocks of 480, 480 and 40. The minimum of 1 keeps the loop moving at very low rates.
            const int block = std::max(1, null_rate.load() * options.block_ms / 1000);
            while (left > 0) {
                int n = static_cast<int>(std::min<std::int64_t>(left, block));
                render_null_block(n, exact);
                // Deferred work is carried out after rendering and again after the outputs are
                // driven, so it takes effect before the next block and not in the middle of one.
                apply_deferred();
                serve_outputs();
                drive_null_outputs(n);
                apply_deferred();
                left -= n;
            }
            break;
        }
        case Op::endpoint_add: {
            auto* ep = static_cast<Endpoint*>(c.ptr);
            if (output_count < max_endpoints) {
                outputs[output_count++] = ep;
                if (!ep->null_output) ++device_output_count;
            }
            // A channel has at most one driver. If it already has one, the new endpoint starts
            // without a source.
            if (ch && !ch->dead && !ch->driver) {
                ep->source = ch;
                ch->driver = ep;
            }
            break;
        }
        case Op::endpoint_remove: {
            auto* ep = static_cast<Endpoint*>(c.ptr);
            for (int i = 0; i < output_count; ++i) {
                if (outputs[i] == ep) {
                    for (int k = i; k + 1 < output_count; ++k) outputs[k] = outputs[k + 1];
                    --output_count;
                    if (!ep->null_output) --device_output_count;
                    break;
                }
            }
            // The endpoint and its channel point at each other, so both links are cut together.
            if (ep->source) {
                ep->source->driver = nullptr;
                ep->source->driven.store(false);
                ep->source = nullptr;
            }
            break;
        }
        case Op::endpoint_source: {
            auto* ep = static_cast<Endpoint*>(c.ptr);
            // The old source is let go before the new one is checked, so setting the same channel
            // again passes the driver test below.
            if (ep->source) {
                ep->source->driver = nullptr;
                ep->source->driven.store(false);
            }
            ep->source = nullptr;
            // A channel inside a mixer is refused, because the mixer already pulls its frames and
            // a second reader would take some of them.
            if (ch && !ch->dead && !ch->driver && !ch->as_source) {
                ep->source = ch;
                ch->driver = ep;
            }
            // Nothing left over from the previous source may run into the new one.
            ep->resampler.reset();
            break;
        }
        // Does nothing itself; the signal below tells the waiter that this thread has got here.
        case Op::barrier:
            break;
    }
    if (c.done) c.done->signal();
}

// ---------------------------------------------------------------------------------------------------
// rendering

int Impl::render(Channel& ch, float* out, int frames, const RenderCtx& ctx, GenStatus& status) {
    // Fills out in segments that stop at the next position sync, so that a sync can fire between
    // two exact frames. It returns the frames made, and status tells whether a short result means
    // the end or a stall; frames made before either are still returned.
    status = GenStatus::ok;
    if (ch.dead) {
        status = GenStatus::ended;
        return 0;
    }
    if (ch.rendering) {  // a procedure reading its own channel
        status = GenStatus::stalled;
        return 0;
    }
    ch.rendering = true;
    int done = 0;
    int idle_rounds = 0;
    while (done < frames && !ch.dead) {
        // sync_guard holds the last position whose syncs were handled, so a stall or a new call at
        // the same position does not fire them twice. A seek sets it to -1, which makes them due
        // again even if the position is unchanged.
        if (ch.sync_guard != ch.pos) {
            // arrived at a new position: syncs placed exactly here fire before its frame is produced
            ch.sync_guard = ch.pos;
            if (ch.syncs) {
                std::uint64_t seeks = ch.seek_counter;
                ch.position_pub.store(ch.pos, std::memory_order_release);  // what a mixtime sync reads
                fire_position_syncs(ch);
                // The seek counter shows that a sync moved the channel, even back to the same
                // place. The limit stops a sync that keeps seeking to itself: after 15 restarts in
                // a row without a frame, rendering goes on.
                if (ch.seek_counter != seeks && ++idle_rounds < 16) continue;
            }
        }
        int seg = frames - done;
        if (ch.syncs) {
            std::int64_t next = next_sync_position(ch);
            if (next > ch.pos) {
                // pos_rate turns a distance in positions into output frames. With a sync 240
                // positions ahead and a rate of 2, the segment is 120 frames. The minimum of 1
                // guarantees progress.
                double until = std::ceil(static_cast<double>(next - ch.pos) / ch.pos_rate());
                if (until < seg) seg = std::max(1, static_cast<int>(until));
            }
        }
        GenStatus gs = GenStatus::ok;
        float* dst = out + static_cast<std::size_t>(done) * ch.chans;
        int got = ch.generate(dst, seg, ctx, gs);
        // Frames are processed before the status is looked at, since a generator may deliver its
        // last frames together with the end.
        if (got > 0) {
            post_process(ch, dst, got);
            done += got;
            idle_rounds = 0;
        }
        if (gs == GenStatus::ended) {
            std::uint64_t seeks = ch.seek_counter;
            // The end syncs fire once per run to the end; a seek clears the flag, so each lap of a
            // loop fires them again.
            if (!ch.end_fired) {
                ch.end_fired = true;
                ch.position_pub.store(ch.pos, std::memory_order_release);
                fire_syncs(ch, sync_end, 0);
            }
            if (ch.dead) break;
            if (ch.seek_counter != seeks && ++idle_rounds < 16) continue;  // an end sync moved it
            // A looping stream that makes no frames after being restarted twice is treated as
            // ended, which keeps an empty one from looping here forever. Mixers are not looped.
            if ((ch.live_flags.load() & stream_loop) && ch.kind != Kind::mixer && ++idle_rounds < 3) {
                apply_seek(ch, 0, 0);
                continue;
            }
            ch.ended = true;
            status = GenStatus::ended;
            break;
        }
        if (gs == GenStatus::stalled) {
            status = GenStatus::stalled;
            break;
        }
        // A generator that gives neither frames nor a reason is tried again a limited number of
        // times, then counts as stalled.
        if (got == 0 && ++idle_rounds > 16) {
            status = GenStatus::stalled;
            break;
        }
    }
    ch.position_pub.store(ch.pos, std::memory_order_release);
    if (!ch.dead) {
        if (ch.ended) {
            // Channels in null_roots otherwise keep the state that play, pause or stop gave them;
            // only the end overrides it. For the rest, the state follows the result of this call.
            ch.active.store(active_stopped);
        } else if (!ch.on_null) {
            ch.active.store(status == GenStatus::stalled ? active_stalled : active_playing);
        }
    }
    ch.rendering = false;
    return done;
}

// The order matters: DSP volume first, then the DSPs, then the sinks and levels, which therefore
// get the processed sound but none of the mixer's volume, pan or envelope. Slides move last, so
// the whole segment is made with one set of values.
void Impl::post_process(Channel& ch, float* data, int frames) {
    const std::size_t samples = static_cast<std::size_t>(frames) * ch.chans;
    float vd = ch.attrs[attr_volume_dsp].load(std::memory_order_relaxed);
    if (vd != 1.0f) {
        for (std::size_t i = 0; i < samples; ++i) data[i] *= vd;
    }
    bool removed_dsp = false;
    for (DspRecord* d = ch.dsps; d; d = d->next) {
        if (d->removed.load(std::memory_order_relaxed)) continue;
        bool keep = true;
        try {
            keep = d->proc(d->handle, ch.handle, data, frames, ch.chans);
        } catch (...) {
            // A procedure that throws is counted but stays in the chain, because keep is still
            // true.
            failed_callbacks.fetch_add(1);
        }
        if (!keep) {
            d->removed.store(true);
            removed_dsp = true;
        }
    }
    // Unlinking waits until the walk is over, since the loop still needs each record's next
    // pointer.
    if (removed_dsp) sweep_dsps(ch);
    for (SinkSlot* s = ch.sinks; s; s = s->next) {
        if (!s->attached.load(std::memory_order_relaxed) || s->failed.load(std::memory_order_relaxed) ||
            s->paused.load(std::memory_order_relaxed)) {
            continue;
        }
        bool ok = false;
        try {
            ok = s->sink->write(data, static_cast<std::size_t>(frames));
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            // A failed write or an exception marks the sink, and later segments skip it, though it
            // stays in the list.
            s->failed.store(true);
        } else {
            s->frames.fetch_add(frames, std::memory_order_relaxed);
        }
    }
    ch.levels.push(data, frames, ch.chans, 1.0f);
    advance_slides(ch, frames);
}

// Moves each running slide on by the frames just made. From 1 to 0 over 1000 frames, the value
// after the first 480 is 0.52. Values change once per segment, not per frame.
void Impl::advance_slides(Channel& ch, int frames) {
    for (int i = 0; i < attr_count; ++i) {
        Slide& s = ch.slides[i];
        if (!s.active) continue;
        s.done += frames;
        // The cap keeps a segment that runs past the end of the slide from overshooting the
        // target.
        double t = std::min(1.0, static_cast<double>(s.done) / static_cast<double>(s.total));
        ch.attrs[i].store(static_cast<float>(s.from + (s.to - s.from) * t));
        if (s.done >= s.total) {
            // The slide is closed before its syncs fire, so a procedure sees it as finished.
            s.active = false;
            ch.sliding[i].store(false);
            // Indexed by attribute, so the entries must stay in the order of the attributes. The
            // code is passed to the sync as its data.
            static constexpr std::uint32_t codes[attr_count] = {1,  2,  3,       8,       13,
                                                                17, 19, 0x10000, 0x10001, 0x10002};
            fire_syncs(ch, sync_slide, codes[i]);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// syncs

void Impl::fire_one(SyncRecord* s, Handle channel, std::uint32_t data) {
    // Marked before the call, so the record cannot fire a second time while its procedure runs.
    // The sweep after the walk unlinks it.
    if (s->onetime) s->removed.store(true);
    // Mixtime procedures run right here on the mixing thread, so rendering waits for them; an
    // exception is counted and goes no further.
    if (s->mixtime) {
        try {
            if (s->proc) s->proc(s->handle, channel, data, s->user);
        } catch (...) {
            failed_callbacks.fetch_add(1);
        }
        return;
    }
    // Other syncs are handed to the relay as an event that names the record by index and serial,
    // not by pointer.
    SyncEvent e;
    e.index = handle_index(s->handle);
    e.serial = s->serial.load();
    e.channel = channel;
    e.data = data;
    // A full queue drops the event and counts it, because the mixing thread must not wait for
    // room.
    if (!events.try_push(e)) {
        dropped_events.fetch_add(1);
    }
    relay_wake.notify();
}

// Fires every live sync of one kind, then sweeps once. One-time syncs are only flagged during the
// walk, so the list keeps its shape until the loop is done.
void Impl::fire_syncs(Channel& ch, std::uint32_t kind, std::uint32_t data) {
    bool any = false;
    for (SyncRecord* s = ch.syncs; s; s = s->next) {
        if (s->kind != kind || s->removed.load(std::memory_order_relaxed)) continue;
        fire_one(s, ch.handle, data);
        any = true;
    }
    if (any) sweep_syncs(ch);
}

// Only an exact match of position fires, which is why render ends its segments at the position
// next_sync_position returns.
void Impl::fire_position_syncs(Channel& ch) {
    bool any = false;
    for (SyncRecord* s = ch.syncs; s; s = s->next) {
        if (s->kind != sync_position || s->param != ch.pos || s->removed.load(std::memory_order_relaxed))
            continue;
        fire_one(s, ch.handle, 0);
        any = true;
    }
    if (any) sweep_syncs(ch);
}

// Looks strictly ahead, since syncs at the current position have already had their turn in render.
// It returns -1 if there are none, which render's comparison with pos rejects.
std::int64_t Impl::next_sync_position(Channel& ch) const {
    std::int64_t best = -1;
    for (SyncRecord* s = ch.syncs; s; s = s->next) {
        if (s->kind != sync_position || s->param <= ch.pos || s->removed.load(std::memory_order_relaxed))
            continue;
        if (best < 0 || s->param < best) best = s->param;
    }
    return best;
}

// Walks by the address of the link, so the head of the list needs no special case. After a removal
// the link stays put, because it already leads to the next record.
void Impl::sweep_syncs(Channel& ch) {
    for (SyncRecord** link = &ch.syncs; *link;) {
        SyncRecord* s = *link;
        if (s->removed.load(std::memory_order_relaxed)) {
            *link = s->next;
            // The record is unlinked before it is pushed; from then on it belongs to the relay and
            // is not touched here again.
            released_syncs.push(s);
            relay_wake.notify();
        } else {
            link = &s->next;
        }
    }
}

// Works like sweep_syncs, with the DSP records going to a list of their own.
void Impl::sweep_dsps(Channel& ch) {
    for (DspRecord** link = &ch.dsps; *link;) {
        DspRecord* d = *link;
        if (d->removed.load(std::memory_order_relaxed)) {
            *link = d->next;
            released_dsps.push(d);
            relay_wake.notify();
        } else {
            link = &d->next;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// seeking and freeing

void Impl::apply_seek(Channel& ch, std::int64_t frame, std::uint32_t epoch) {
    // The generator moves first, then the channel's own state is brought into line with it. Both
    // end flags are cleared, so a stream that had finished can play and end again.
    ch.reposition(frame);
    ch.pos = frame;
    ch.ended = false;
    ch.end_fired = false;
    ch.sync_guard = -1;
    ++ch.seek_counter;
    if (ch.as_source) {
        // The resampler may hold input from before the jump, and the mixer skips entries marked as
        // ended, so both are reset.
        ch.as_source->resampler.reset();
        ch.as_source->ended = false;
    }
    ch.position_pub.store(frame, std::memory_order_release);
    // Published after the position, so a reader that sees its epoch applied also sees the new
    // position. Seeks made by a loop or a restart pass 0 and are not acknowledged.
    if (epoch) ch.seek_applied.store(epoch, std::memory_order_release);
    // Fired last, when a mixtime procedure already finds the channel at its new place.
    fire_syncs(ch, sync_set_position, 0);
}

// Takes an entry out of its mixer and keeps the order of the rest. free_autofree is true only when
// the mixer itself is being freed; other callers let the channel live on or free it themselves.
void Impl::unlink_source(SourceEntry* e, bool free_autofree) {
    Channel* ch = e->ch;
    Mixer* m = ch->parent;
    if (m) {
        for (int i = 0; i < m->count; ++i) {
            if (m->sources[i] == e) {
                for (int k = i; k + 1 < m->count; ++k) m->sources[k] = m->sources[k + 1];
                --m->count;
                m->api_count.fetch_sub(1);
                break;
            }
        }
    }
    // Cleared before a possible do_free below, which would otherwise try to unlink the same entry
    // again.
    ch->as_source = nullptr;
    ch->parent = nullptr;
    ch->env_pos_pub.store(-1);
    Handle mine = m ? m->handle : 0;
    // the program may have added it elsewhere since; only clear what still names this mixer
    ch->mixer_handle.compare_exchange_strong(mine, 0);
    trash(e);
    // The entry is still read here after trash, which relies on trash putting off the actual
    // delete.
    if (free_autofree && ((e->flags | ch->live_flags.load()) & stream_autofree)) do_free(ch);
}

// Closes the gap in null_roots and clears on_null, so a later play can list the channel again. The
// flag is cleared even if no entry was found.
void Impl::drop_null_root(Channel* ch) {
    for (int r = 0; r < null_root_count; ++r) {
        if (null_roots[r] == ch) {
            for (int k = r; k + 1 < null_root_count; ++k) null_roots[k] = null_roots[k + 1];
            --null_root_count;
            break;
        }
    }
    ch->on_null = false;
}

void Impl::do_free(Channel* ch) {
    // Setting dead before anything else ends the circles between linked channels: a file stream
    // frees its tempo stream, which may try to free the file stream again and returns here.
    if (ch->dead) return;
    ch->dead = true;
    // The handle goes early, before the links to mixers, roots and endpoints are taken apart.
    release_handle(ch);
    // leave whatever plays it
    if (ch->as_source) unlink_source(ch->as_source, false);
    ch->mixer_handle.store(0);
    if (ch->on_null) drop_null_root(ch);
    if (ch->driver) {
        ch->driver->source = nullptr;
        ch->driver = nullptr;
    }
    // a mixer lets its sources go; auto-free sources are freed with it
    if (ch->kind == Kind::mixer) {
        auto* m = static_cast<Mixer*>(ch);
        // Each unlink lowers count, which ends the loop. Taking the last entry first means nothing
        // has to be shifted.
        while (m->count > 0) {
            SourceEntry* e = m->sources[m->count - 1];
            unlink_source(e, true);
        }
    }
    // splits reading this channel end; a split leaves its source's list
    if (ch->split_buffer) {
        SplitBuffer* b = ch->split_buffer;
        // The buffer outlives its source while splits still hold it. Whichever side leaves last
        // throws it away: the source here if there are no splits, or the last split below.
        b->source = nullptr;
        ch->split_buffer = nullptr;
        if (b->count == 0) trash(b);
    }
    if (ch->kind == Kind::split) {
        auto* sp = static_cast<SplitStream*>(ch);
        if (SplitBuffer* b = sp->buffer) {
            for (int i = 0; i < b->count; ++i) {
                if (b->splits[i] == sp) {
                    for (int k = i; k + 1 < b->count; ++k) b->splits[k] = b->splits[k + 1];
                    --b->count;
                    break;
                }
            }
            if (b->count == 0 && !b->source) trash(b);
            sp->buffer = nullptr;
        }
    }
    // A tempo stream that frees its source goes to the relay first: the relay takes the tempo stream
    // off its decoding worker and hands the source back before it may delete the source, so the
    // source must not reach the relay in an earlier batch than its tempo stream.
    Channel* freed_source = nullptr;
    if (ch->kind == Kind::tempo) {
        auto* t = static_cast<TempoStream*>(ch);
        if (t->free_source && t->source) {
            freed_source = t->source;
            t->source->owner_tempo.store(nullptr);  // it ends with its tempo stream: no way back
        }
    }
    if (ch->kind == Kind::file) {
        auto* fs = static_cast<FileStream*>(ch);
        // The tempo stream is freed at this point, before the file stream itself is trashed
        // further down, so it again goes first.
        TempoStream* t = fs->owner_tempo.load();
        if (t && !t->dead) do_free(t);  // a tempo stream ends with its source
    }
    // The syncs are still linked at this point, so the free syncs fire although the channel is
    // already marked dead.
    fire_syncs(*ch, sync_free, 0);
    // sinks: the ones that close with the channel are noted for whoever closes them (the thread that
    // freed it, or the relay); the others wait for their owner to detach them
    ch->freed_sink_count = 0;
    for (SinkSlot* s = ch->sinks; s; s = s->next) {
        s->attached.store(false);
        if (s->autoclose && ch->freed_sink_count < max_sinks_per_channel) {
            // The slot's serial is stored as it is now, next to the pointer. Slots beyond the
            // array's size are detached but not noted.
            ch->freed_sinks[ch->freed_sink_count++] = Channel::FreedSink{s, s->serial.load()};
        }
    }
    ch->sinks = nullptr;
    // The type's own cleanup runs after the links to mixers, endpoints, splits and sinks are gone,
    // and before the channel is trashed.
    ch->on_free();
    ch->active.store(active_stopped);
    trash(ch);
    // Only now, with the tempo stream already trashed, is its source freed. Its owner_tempo was
    // cleared above, so it does not come back to this channel.
    if (freed_source) do_free(freed_source);
}

}  // namespace vorna::audio::detail
