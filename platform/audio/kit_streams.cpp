// The streams' data: decoded files read ahead into rings, push streams, procedure streams, silence
// and split streams.
#include <cmath>
#include <cstring>

#include "platform/audio/kit_internal.h"

namespace vorna::audio::detail {

// ---------------------------------------------------------------------------------------------------
// ring streams

void RingStream::allocate_ring() {
    // Each of the ring_blocks slots gets room for max_block interleaved frames, so slot i starts
    // at sample i * max_block * chans even when an earlier block is short.
    storage.reset(new float[static_cast<std::size_t>(ring_blocks) * max_block * chans]);
}

// Counts output frames ready since the last seek. The tail is loaded before the head, so the head
// seen is never behind it. Blocks of an older generation are left out, and read_offset is taken
// off because the front block is counted whole: three blocks of 1024 with 300 already read give
// 2772.
std::int64_t RingStream::buffered_frames() const {
    std::uint32_t t = tail.load(std::memory_order_acquire);
    std::uint32_t h = head.load(std::memory_order_acquire);
    std::int64_t total = 0;
    std::uint32_t gen = want_gen.load(std::memory_order_acquire);
    for (std::uint32_t i = t; i != h; ++i) {
        const RingBlock& b = blocks[i % ring_blocks];
        if (b.gen == gen) total += b.frames;
    }
    return std::max<std::int64_t>(0, total - read_offset);
}

// Copies up to `frames` frames out of the ring and waits for the producer when it runs dry. A
// short count comes with `ended` or `stalled`, and the frames already copied remain valid.
// pos_after is written only when something was copied, so the caller presets it.
int RingStream::consume(float* out, int frames, const RenderCtx& ctx, GenStatus& status,
                        std::int64_t& pos_after) {
    int done = 0;
    status = GenStatus::ok;
    const auto deadline =
        ctx.exact ? std::chrono::steady_clock::now() + std::chrono::seconds(30) : ctx.deadline;
    while (done < frames) {
        std::uint32_t t = tail.load(std::memory_order_relaxed);
        std::uint32_t h = head.load(std::memory_order_acquire);
        if (t == h) {
            std::uint32_t gen = want_gen.load(std::memory_order_relaxed);
            // The token is taken before the end mark and the head are checked. A notify that lands
            // after those checks changes the counter, and the wait below then returns at once.
            std::uint32_t token = data_signal.token();
            if (eof_gen.load(std::memory_order_acquire) == gen) {
                // The producer publishes its last block before the end mark, so the head is read
                // again once the mark is seen. Otherwise that block could be lost.
                if (head.load(std::memory_order_acquire) != t) continue;
                status = GenStatus::ended;
                break;
            }
            if (head.load(std::memory_order_acquire) != t) continue;
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                status = GenStatus::stalled;
                break;
            }
            if (producer_signal) producer_signal->notify();
            auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
            // The sleep is capped at 20 ms, after which the ring, the generation and the deadline
            // are looked at again.
            data_signal.wait(token, std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(20)));
            continue;
        }
        RingBlock& b = blocks[t % ring_blocks];
        if (b.gen != want_gen.load(std::memory_order_relaxed)) {
            // decoded before the last seek
            read_offset = 0;
            tail.store(t + 1, std::memory_order_release);
            if (producer_signal) producer_signal->notify();
            continue;
        }
        // Limited by both the room left in `out` and the rest of this block. A block read in part
        // stays at the tail, and read_offset remembers where to go on.
        int n = std::min(frames - done, b.frames - read_offset);
        const float* src =
            storage.get() + (static_cast<std::size_t>(t % ring_blocks) * max_block + read_offset) * chans;
        std::memcpy(out + static_cast<std::size_t>(done) * chans, src,
                    static_cast<std::size_t>(n) * chans * sizeof(float));
        read_offset += n;
        done += n;
        consumer_rate = b.rate;
        // The position is in source frames, so output frames are scaled by the block's rate: a
        // start of 48000, a rate of 1.5 and 100 frames read give 48150.
        pos_after = b.start + static_cast<std::int64_t>(std::llround(read_offset * b.rate));
        if (read_offset >= b.frames) {
            read_offset = 0;
            // Storing the tail hands the slot back to the producer, which may overwrite it at
            // once, so this must come after the copy.
            tail.store(t + 1, std::memory_order_release);
            if (producer_signal) producer_signal->notify();
        }
    }
    return done;
}

// Starts a new generation instead of emptying the ring: consume() drops the outdated blocks as it
// meets them. read_offset belongs to the consuming side, so that side must make this call.
void RingStream::request_seek(std::int64_t frame) {
    read_offset = 0;
    // The frame is stored before the generation goes up, so a producer that sees the new
    // generation reads this frame or that of a still later seek.
    want_frame.store(frame, std::memory_order_release);
    want_gen.fetch_add(1, std::memory_order_acq_rel);
    if (producer_signal) producer_signal->notify();
}

int RingStream::generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) {
    // Starts from the current position so that it stays put when consume() delivers nothing.
    std::int64_t p = pos;
    int got = consume(out, frames, ctx, status, p);
    pos = p;
    return got;
}

void RingStream::reposition(std::int64_t frame) {
    request_seek(frame);
    pos = frame;
}

// ---------------------------------------------------------------------------------------------------
// decoded files

FileStream::~FileStream() {
    // The flag is set before the notify so that a woken reader sees it and leaves its loop. The
    // join must finish before the members that the thread uses are destroyed.
    stop_reader.store(true);
    if (decoder) decoder->abort();
    own_signal.notify();
    if (reader.joinable()) reader.join();
}

void FileStream::read_loop() {
    while (!stop_reader.load()) {
        // Taken before produce(), so a seek or a freed slot signalled while it runs makes the wait
        // below return at once.
        std::uint32_t token = own_signal.token();
        bool did = false;
        try {
            did = produce();
        } catch (...) {
            // An exception must not leave the thread function, as that would end the process.
            // Marking the end for this generation lets the consumer finish rather than wait for
            // data, and a later seek starts a new generation and tries again.
            failed.store(true);
            eof_gen.store(producer_gen);
            data_signal.notify();
        }
        if (!did) own_signal.wait(token, std::chrono::milliseconds(50));
    }
}

void FileStream::on_free() {
    if (decoder && dedicated) decoder->abort();
}

// Does one step of work, either a seek or one decoded block, and returns false when there is
// nothing to do: the end was reached or the ring is full.
bool FileStream::produce() {
    std::uint32_t gen = want_gen.load(std::memory_order_acquire);
    if (gen != producer_gen) {
        std::int64_t frame = want_frame.load(std::memory_order_acquire);
        producer_gen = gen;
        if (!decoder->seek(frame)) {
            // A failed seek counts as the end of this generation, so the consumer gets `ended` and
            // does not wait for blocks.
            eof_gen.store(producer_gen, std::memory_order_release);
            data_signal.notify();
        }
        return true;
    }
    if (eof_gen.load(std::memory_order_acquire) == producer_gen) return false;
    std::uint32_t h = head.load(std::memory_order_relaxed);
    std::uint32_t t = tail.load(std::memory_order_acquire);
    // The unsigned difference is the number of filled slots. The slot at the head is free below
    // this limit and unseen by the consumer until the head moves, so it can be decoded into
    // directly.
    if (h - t >= ring_blocks) return false;
    RingBlock& b = blocks[h % ring_blocks];
    float* dst = storage.get() + static_cast<std::size_t>(h % ring_blocks) * max_block * chans;
    // Read before decoding, because the read moves the decoder's position past the block.
    std::int64_t start = decoder->position();
    int got = decoder->read(dst, max_block);
    // The decoder's length can change while it reads, so it is compared after each block and
    // published for other threads.
    if (decoder->length() != last_length) {
        last_length = decoder->length();
        length_frames.store(last_length, std::memory_order_release);
    }
    // The tags are copied under the lock before the flags are raised, so whoever reacts to the
    // flags finds the new tags in the snapshot.
    if (unsigned changes = decoder->take_metadata_changes()) {
        {
            std::lock_guard<std::mutex> lock(tags_mutex);
            tags_snapshot = decoder->tags();
        }
        meta_pending.fetch_or(changes);
    }
    if (got > 0) {
        b.start = start;
        b.frames = got;
        b.gen = producer_gen;
        b.rate = 1.0;
        // The release store publishes the samples and the block's fields together, so all of them
        // must be written before it.
        head.store(h + 1, std::memory_order_release);
    } else {
        // Zero frames is a plain end and a negative count is also recorded as a failure. Both stop
        // production until the next seek.
        if (got < 0) failed.store(true);
        eof_gen.store(producer_gen, std::memory_order_release);
    }
    data_signal.notify();
    if (lockfree::Signal* extra = extra_data_signal.load()) extra->notify();
    return true;
}

int FileStream::generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) {
    int got = RingStream::generate(out, frames, ctx, status);
    // The exchange takes and clears the flags in one step, so a change reported by the producer
    // meanwhile is kept for the next call.
    if (unsigned changes = meta_pending.exchange(0)) {
        // the kind of sync follows the stream: titles of a radio stream, a new logical Ogg stream, a new
        // segment of a segmented stream
        if (changes & Decoder::meta_title) kit.fire_syncs(*this, sync_meta, 0);
        if (changes & Decoder::meta_stream) {
            bool ogg = ctype == ctype_ogg || ctype == ctype_opus || ctype == ctype_ogg_flac;
            kit.fire_syncs(*this, ogg ? sync_ogg_change : (segmented ? sync_hls_segment : sync_meta), 0);
        }
    }
    return got;
}

// ---------------------------------------------------------------------------------------------------
// push streams

int PushStream::generate(float* out, int frames, const RenderCtx&, GenStatus& status) {
    std::size_t got = ring.read(out, static_cast<std::size_t>(frames) * chans);
    // The ring counts samples, not frames: 960 samples of a stereo stream are 480 frames.
    int n = static_cast<int>(got / chans);
    pos += n;
    if (n < frames)
        status = (end_marked.load(std::memory_order_acquire) && ring.available() == 0) ? GenStatus::ended
                                                                                       : GenStatus::stalled;
    return n;
}

void PushStream::reposition(std::int64_t frame) {
    // setting a push stream's position drops what is queued
    ring.clear_from_consumer();
    // The end mark goes with the dropped data, so the stream can be fed again.
    end_marked.store(false);
    pos = frame;
}

// ---------------------------------------------------------------------------------------------------
// procedure streams and silence

int ProcStream::generate(float* out, int frames, const RenderCtx&, GenStatus& status) {
    // Once the end has been reported, the procedure is not called again.
    if (proc_ended) {
        status = GenStatus::ended;
        return 0;
    }
    const int bpf = bytes_per_frame();
    std::uint32_t r = 0;
    try {
        // A missing procedure, like one that throws, ends the stream with no data.
        r = proc ? proc(handle, scratch.get(), static_cast<std::uint32_t>(frames * bpf)) : proc_end;
    } catch (...) {
        r = proc_end;
    }
    // The result holds a byte count and the end flag together, so the last call can deliver data
    // too. Incomplete frames are dropped: at 4 bytes per frame, 1002 bytes make 250 frames. The
    // count is also held to what was asked for.
    std::uint32_t bytes = r & ~proc_end;
    int n = std::min(frames, static_cast<int>(bytes / static_cast<std::uint32_t>(bpf)));
    if (float_samples) {
        std::memcpy(out, scratch.get(), static_cast<std::size_t>(n) * chans * sizeof(float));
    } else {
        const auto* s = reinterpret_cast<const std::int16_t*>(scratch.get());
        // Maps 16-bit samples to the range from -1.0 up to just below 1.0: -32768 gives -1.0 and
        // 16384 gives 0.5.
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) * chans; ++i) out[i] = s[i] / 32768.0f;
    }
    pos += n;
    if (r & proc_end) {
        proc_ended = true;
        status = GenStatus::ended;
    } else if (n < frames) {
        status = GenStatus::stalled;
    }
    return n;
}

int SilentStream::generate(float* out, int frames, const RenderCtx&, GenStatus& status) {
    int n = frames;
    // A negative total means endless silence. With a total of 1000 and a position of 900, a
    // request for 512 frames gives 100 and ends the stream.
    if (total >= 0)
        n = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(frames, total - pos)));
    std::memset(out, 0, static_cast<std::size_t>(n) * chans * sizeof(float));
    pos += n;
    if (n < frames) status = GenStatus::ended;
    return n;
}

// ---------------------------------------------------------------------------------------------------
// split streams

void SplitBuffer::fill_to(Impl& kit, std::int64_t frame, const RenderCtx& ctx) {
    // `written` counts the frames pulled so far and does not wrap; only the index into the ring
    // does. The split that asks first pulls the source forward, and the others then find those
    // frames already there.
    while (source && !source->dead && !source_ended && written < frame) {
        int n = static_cast<int>(std::min<std::int64_t>(frame - written, max_block));
        GenStatus st = GenStatus::ok;
        int got = kit.render(*source, pull.get(), n, ctx, st);
        for (int f = 0; f < got; ++f) {
            std::size_t at = static_cast<std::size_t>((written + f) % capacity) * chans;
            std::memcpy(data.get() + at, pull.get() + static_cast<std::size_t>(f) * chans,
                        chans * sizeof(float));
        }
        written += got;
        if (st == GenStatus::ended) source_ended = true;
        // A short render means the source has no more for now, so the loop gives up instead of
        // spinning.
        if (got < n) break;
    }
}

int SplitStream::generate(float* out, int frames, const RenderCtx& ctx, GenStatus& status) {
    SplitBuffer* b = buffer;
    if (!b) {
        status = GenStatus::ended;
        return 0;
    }
    b->fill_to(kit, read_pos + frames, ctx);
    // Frames older than one capacity have been overwritten. With a capacity of 48000 and 60000
    // written, a reader at 5000 jumps to 12000.
    if (read_pos < b->written - b->capacity) read_pos = b->written - b->capacity;  // fell too far behind
    int n = static_cast<int>(std::min<std::int64_t>(frames, b->written - read_pos));
    for (int f = 0; f < n; ++f) {
        const float* src = b->data.get() + static_cast<std::size_t>((read_pos + f) % b->capacity) * b->chans;
        float* dst = out + static_cast<std::size_t>(f) * chans;
        // map[c] names the source channel for output channel c, so each entry used must be below
        // the buffer's channel count.
        for (int c = 0; c < chans; ++c) dst[c] = src[map[c]];
    }
    read_pos += n;
    pos += n;
    if (n < frames) {
        // A source that is gone does not end the split by itself: what is still buffered is played
        // out first, and until then a short read is `stalled`.
        bool gone = !b->source || b->source->dead || b->source_ended;
        status = gone && read_pos >= b->written ? GenStatus::ended : GenStatus::stalled;
    }
    return n;
}

}  // namespace vorna::audio::detail
