// The waveform renderer: the worker that draws still pictures, the file summary it keeps for zooms,
// and the real-time thread.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/audio/decoder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/waveform/waveform_kit.h"

namespace vorna::waveform {

namespace {

// Turns audio files and channels into waveform pictures on background threads. Requests for still
// pictures are checked and queued, and one worker takes them in order, decodes block by block into
// pixel columns or a file summary, and hands the result to the request's callback. The worker
// keeps the summary of the last file it decoded whole, so a later zoom may need no decoding; no
// lock covers it because only the worker touches it. The scrolling picture has a thread of its
// own, which is told to stop through a shared flag and then joined.
constexpr int kReadFrames = 16384;  // one block of decoding between two progress calls

// Swaps the byte order from red-lowest to QRgb and drops the top byte: 0x00C08020 has red 0x20,
// green 0x80 and blue 0xC0, and becomes 0xFF2080C0.
Rgba opaque(std::uint32_t colorref) {
    return qRgb(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                static_cast<int>((colorref >> 16) & 0xFF));
}

// Each part of the colour less 40, not below 0.
Rgba darker(Rgba c) {
    auto less = [](int v) { return v > 40 ? v - 40 : 0; };
    return qRgb(less(qRed(c)), less(qGreen(c)), less(qBlue(c)));
}

WaveformOptions base_options(int width, int height, std::uint32_t colour, std::int64_t user) {
    WaveformOptions o;
    o.width = width;
    o.height = height;
    o.colour = opaque(colour);
    o.dark_colour = darker(o.colour);
    o.back_colour = qRgb(60, 50, 60);
    o.line_colour = qRgb(255, 255, 255);
    o.user = user;
    return o;
}

PictureColours colours_of(const WaveformOptions& o) { return {o.colour, o.dark_colour, o.back_colour}; }

// The lower bound on the width also protects the later divisions by o.width, which do not check it
// again.
bool sizes_ok(const WaveformOptions& o) {
    return o.width >= 1 && o.height >= 1 && o.width <= kMaxWidth && o.height <= kMaxHeight;
}

// What tells one version of a file from another.
struct FileIdentity {
    std::string path;
    // Stays -1 when stat fails; draw_file then refuses to match the kept summary, even for the
    // same path.
    std::int64_t size = -1;
    std::int64_t mtime_ns = -1;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const std::string& path) {
    FileIdentity id;
    id.path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.size = static_cast<std::int64_t>(st.st_size);
        id.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return id;
}

// Hands a progress call to the callback; false when the generation must stop.
bool go_on(const FrameCallback& callback, std::int64_t user) {
    WaveformFrame progress;
    progress.user = user;
    return callback(progress);
}

// Makes the last call of a generation, with a picture or an error code. The callback's answer is
// ignored, since nothing follows that it could stop.
void deliver(const FrameCallback& callback, std::int64_t user, QImage picture, int error) {
    WaveformFrame frame;
    frame.user = user;
    frame.picture = std::move(picture);
    frame.error = error;
    callback(frame);
}

}  // namespace

// A file wins when both sources are given. The start frame is kept for a file only: a channel is
// read from wherever it stands. A frames value of 0 or less asks for everything up to the end of
// the source.
WaveformOptions still_picture_options(const std::string& file, audio::Handle channel, int width, int height,
                                      std::uint32_t colour, std::int64_t start_frame, std::int64_t frames,
                                      std::int64_t user) {
    WaveformOptions o = base_options(width, height, colour, user);
    if (!file.empty()) {
        o.file = file;
        o.start_frame = start_frame;
    } else {
        o.channel = channel;
    }
    o.frames = frames;
    return o;
}

WaveformOptions real_time_options(audio::Handle push, int width, int height, std::uint32_t colour, int rate,
                                  std::int64_t user) {
    WaveformOptions o = base_options(width, height, colour, user);
    o.channel = push;
    // Ten seconds across the full width: 441000 frames at 44100 Hz.
    o.frames = static_cast<std::int64_t>(rate) * 10;
    return o;
}

// The summary of the last file drawn, with the identity of the file it was made from.
struct WaveformRenderer::Summary {
    FileIdentity file;
    int rate = 0;
    int channels = 0;
    PeakSummary peaks;
};

WaveformRenderer::WaveformRenderer(audio::AudioKit* kit) : kit_(kit) {
    // Started in the body, when all members the worker uses have been constructed.
    worker_ = std::thread([this] { worker(); });
}

// Pictures still queued are dropped without a callback. The one being drawn is not interrupted
// from here: the join waits until it finishes or its callback answers false.
WaveformRenderer::~WaveformRenderer() {
    stop_real_time();
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// All checks come before the queue, so a non-zero result means that the callback will not be
// called. A missing callback is reported as no_source too.
int WaveformRenderer::create_picture(const WaveformOptions& options, FrameCallback callback) {
    if (!sizes_ok(options)) return waveform_error::size;
    if (options.file.empty() && (options.channel == 0 || !kit_)) return waveform_error::no_source;
    if (!callback) return waveform_error::no_source;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{options, std::move(callback)});
    }
    wake_.notify_one();
    return 0;
}

void WaveformRenderer::wait_idle() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, as the last job leaves it before it is drawn; busy_ covers
    // that time.
    idle_.wait(lock, [this] { return (jobs_.empty() && !busy_) || ending_; });
}

void WaveformRenderer::worker() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
            if (ending_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock as the pop, so wait_idle cannot see an empty queue and an
            // idle worker while this job is in hand. The lock is then released for the drawing,
            // and new requests can be queued meanwhile.
            busy_ = true;
        }
        if (!guarded("waveform_worker", [&] { draw(job); })) {
            // An unexpected failure ends that picture only; its caller hears of it.
            guarded("waveform_worker",
                    [&] { deliver(job.callback, job.options.user, {}, waveform_error::decode); });
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
    idle_.notify_all();
}

void WaveformRenderer::draw(Job& job) {
    if (!job.options.file.empty()) {
        draw_file(job);
    } else {
        draw_channel(job);
    }
}

// Takes one of three ways: draw from the kept summary, decode the whole file into a new summary
// when columns are wide or the length is unknown, or decode just the frames in view when columns
// are narrower than a summary block. The last way leaves the kept summary in place for later
// zooms.
void WaveformRenderer::draw_file(Job& job) {
    const WaveformOptions& o = job.options;
    // Taken before decoding, so if the file's size or time changes during the decode, the summary
    // will not match at the next request.
    const FileIdentity id = identity_of(o.file);
    const std::int64_t start = std::max<std::int64_t>(0, o.start_frame);
    // Reads summary_, so a new summary must be moved there before this is called.
    auto picture_from_summary = [&](std::int64_t frames) {
        ColumnPeaks columns(o.width, start, frames);
        columns.fill_from(summary_->peaks);
        return draw_columns(columns.columns(), o.height, colours_of(o));
    };
    // A zoom into the file drawn last: its summary serves when a column spans a block or more.
    if (summary_ && summary_->file == id && id.size >= 0) {
        const std::int64_t frames = o.frames > 0 ? o.frames : summary_->peaks.frames() - start;
        // At 472 pixels and 256 frames a block, the view must hold at least 120832 frames; below
        // that, several columns would share one block and show steps. A start past the end gives a
        // negative count and fails here as well.
        if (frames > 0 && frames / o.width >= summary_->peaks.block()) {
            deliver(job.callback, o.user, picture_from_summary(frames), 0);
            return;
        }
    }

    audio::DecoderInput input;
    input.kind = audio::DecoderInput::Kind::path;
    input.location = o.file;
    audio::AudioError error = audio::err_ok;
    std::string detail;
    std::unique_ptr<audio::Decoder> decoder = audio::Decoder::open(input, {}, error, detail);
    if (!decoder || decoder->channels() <= 0) {
        write_debug_log("Waveform: cannot open " + o.file + " - " + detail);
        deliver(job.callback, o.user, {}, waveform_error::open);
        return;
    }
    const int chans = decoder->channels();
    const std::int64_t known = decoder->length();
    // Remains 0 when the length is unknown or the start lies past the known end; the count is then
    // settled after the whole file has been decoded.
    std::int64_t frames = o.frames > 0 ? o.frames : (known > start ? known - start : 0);
    std::vector<float> buffer(static_cast<std::size_t>(kReadFrames) * static_cast<std::size_t>(chans));
    const bool coarse = frames <= 0 || frames / o.width >= kSummaryBlock;

    if (coarse) {
        // The whole file once: its summary, from which this view and later zooms are drawn.
        const std::size_t max_blocks = kSummaryBytes / (2 * sizeof(std::int16_t));
        const int block = PeakSummary::block_for(known, kSummaryBlock, max_blocks);
        summary_.reset();  // the old summary goes before the new one grows
        summary_bytes_.store(0);
        auto summary = std::make_unique<Summary>();
        summary->file = id;
        summary->rate = decoder->rate();
        summary->channels = chans;
        summary->peaks = PeakSummary(block, max_blocks);
        // A file of a minute or more is decoded in two halves at once: the second half on a helper
        // thread with a decoder of its own, joined to the first at a block boundary.
        std::int64_t split = 0;
        std::unique_ptr<audio::Decoder> second;
        // The limit of half the blocks leaves room for the joined summary. If either half had to
        // merge its blocks, the block sizes could differ and append would refuse the tail.
        if (decoder->seekable() && known >= std::int64_t{60} * decoder->rate() &&
            static_cast<std::size_t>(known / block) < max_blocks / 2) {
            // Rounded down to a whole block, because append needs the first half to end on a block
            // boundary. With 10000000 frames and blocks of 256, 5000000 / 256 gives 19531 blocks,
            // so the split is at 4999936.
            split = known / 2 / block * block;
            second = audio::Decoder::open(input, {}, error, detail);
            // If the second decoder cannot open, match the channels or reach the split, split
            // returns to 0 and this thread decodes the whole file alone.
            if (!second || second->channels() != chans || !second->seek(split)) {
                second.reset();
                split = 0;
            }
        }
        PeakSummary tail(block, max_blocks);
        std::atomic<bool> stop_tail{false};
        std::thread helper;
        if (second) {
            // The helper has its own decoder and buffer and is the sole user of tail until it is
            // joined, so no lock is needed. It makes no progress calls; those come from the worker
            // thread.
            helper = std::thread([&] {
                std::vector<float> b(buffer.size());
                while (!stop_tail.load()) {
                    const int got = second->read(b.data(), kReadFrames);
                    if (got <= 0) break;  // the end, or a file cut short
                    tail.add(b.data(), got, chans);
                }
            });
        }
        // Stops and joins the helper on every way out, early returns and exceptions included. It
        // is declared after everything the helper refers to, so it is destroyed first; destroying
        // a thread that is still joinable would end the program.
        struct Joiner {
            std::thread& t;
            std::atomic<bool>& stop;
            ~Joiner() {
                stop.store(true);
                if (t.joinable()) t.join();
            }
        } joiner{helper, stop_tail};
        bool failed = false;
        // Decodes up to frame `until`, or to the end of the file when it is 0. False means only
        // that the callback asked to stop; the end of the data and a decoding error both answer
        // true, and `failed` is set when the error came before any frame.
        auto decode = [&](std::int64_t until) {
            for (;;) {
                int want = kReadFrames;
                if (until > 0) {
                    const std::int64_t left = until - summary->peaks.frames();
                    if (left <= 0) return true;
                    // The last read is cut short so that the first half ends exactly on the split
                    // and does not run into the tail's frames.
                    want = static_cast<int>(std::min<std::int64_t>(kReadFrames, left));
                }
                const int got = decoder->read(buffer.data(), want);
                if (got < 0) {
                    failed = summary->peaks.frames() == 0;
                    return true;  // a file cut short: what was decoded is drawn
                }
                if (got == 0) return true;
                summary->peaks.add(buffer.data(), got, chans);
                if (!go_on(job.callback, o.user)) return false;
            }
        };
        // A stopped generation leaves no summary behind: the old one is already gone and the
        // unfinished one is discarded here.
        if (!decode(split)) return;
        if (split > 0) {
            // After the join, tail belongs to this thread and is complete.
            if (helper.joinable()) helper.join();
            // Joined at the block boundary; otherwise this thread decodes on from where it stands.
            if (summary->peaks.frames() != split || !summary->peaks.append(tail)) {
                if (!decode(0)) return;
            }
        }
        if (summary->peaks.frames() == 0) {
            deliver(job.callback, o.user, {}, failed ? waveform_error::decode : waveform_error::empty);
            return;
        }
        summary_ = std::move(summary);
        summary_bytes_.store(summary_->peaks.bytes());
        // With no frame count given, the view runs from the start to the last frame decoded, which
        // may be fewer than the decoder announced.
        if (frames <= 0) frames = summary_->peaks.frames() - start;
        if (frames <= 0) {
            deliver(job.callback, o.user, {}, waveform_error::empty);
            return;
        }
        deliver(job.callback, o.user, picture_from_summary(frames), 0);
        return;
    }

    // A close view: only its own frames, column by column.
    if (start > 0 && !decoder->seek(start)) {
        deliver(job.callback, o.user, {}, waveform_error::empty);
        return;
    }
    ColumnPeaks columns(o.width, start, frames);
    std::int64_t at = start, done = 0;
    bool failed = false;
    while (done < frames) {
        const int want = static_cast<int>(std::min<std::int64_t>(kReadFrames, frames - done));
        const int got = decoder->read(buffer.data(), want);
        if (got < 0) {
            // An error after some frames counts as the end of the data: the columns filled so far
            // are drawn and the rest stay flat.
            failed = done == 0;
            break;
        }
        if (got == 0) break;
        columns.add(buffer.data(), at, got, chans);
        at += got;
        done += got;
        if (!go_on(job.callback, o.user)) return;
    }
    if (done == 0) {
        deliver(job.callback, o.user, {}, failed ? waveform_error::decode : waveform_error::empty);
        return;
    }
    deliver(job.callback, o.user, draw_columns(columns.columns(), o.height, colours_of(o)), 0);
}

// Reads the channel forward from its current position and keeps no summary, so every picture of a
// channel uses up the data it shows.
void WaveformRenderer::draw_channel(Job& job) {
    const WaveformOptions& o = job.options;
    audio::ChannelInfo info;
    if (!kit_ || !kit_->channel_get_info(o.channel, info) || info.chans <= 0) {
        deliver(job.callback, o.user, {}, waveform_error::no_source);
        return;
    }
    const int chans = info.chans;
    std::int64_t frames = o.frames;
    if (frames <= 0) {
        const std::int64_t bytes = kit_->channel_get_length(o.channel);
        // Lengths are in bytes of 4-byte float samples: with two channels a frame takes 8 bytes,
        // so 8000 bytes are 1000 frames.
        frames = bytes > 0 ? bytes / (4 * chans) : 0;
    }
    if (frames <= 0) {
        deliver(job.callback, o.user, {}, waveform_error::empty);
        return;
    }
    ColumnPeaks columns(o.width, 0, frames);
    std::vector<float> buffer(static_cast<std::size_t>(kReadFrames) * static_cast<std::size_t>(chans));
    std::int64_t done = 0;
    while (done < frames) {
        const std::int64_t want = std::min<std::int64_t>(kReadFrames, frames - done);
        const std::int64_t got = kit_->channel_get_data(
            o.channel, buffer.data(), static_cast<std::uint32_t>(want * chans * 4) | audio::data_float);
        // The end of the channel and an error are treated alike: what has arrived is drawn, or
        // empty is reported when there was nothing.
        if (got <= 0) break;
        const std::int64_t n = got / (4 * chans);
        columns.add(buffer.data(), done, n, chans);
        done += n;
        if (!go_on(job.callback, o.user)) return;
    }
    if (done == 0) {
        deliver(job.callback, o.user, {}, waveform_error::empty);
        return;
    }
    deliver(job.callback, o.user, draw_columns(columns.columns(), o.height, colours_of(o)), 0);
}

int WaveformRenderer::create_real_time(const WaveformOptions& options, FrameCallback callback) {
    if (!sizes_ok(options)) return waveform_error::size;
    if (!kit_ || options.channel == 0 || !callback) return waveform_error::no_source;
    // Must come before the lock below, since it takes the same mutex. It also joins the old
    // thread, so two real-time pictures never overlap here.
    stop_real_time();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(real_time_mutex_);
    real_time_stop_ = stop;
    // The thread holds its own reference to the flag, which therefore outlives the reset in
    // stop_real_time.
    real_time_thread_ = std::thread([this, job = Job{options, std::move(callback)}, stop]() mutable {
        guarded("waveform_real_time", [&] { real_time(std::move(job), stop); });
    });
    return 0;
}

// The thread is moved out under the lock but joined outside it, so the mutex is not held while a
// callback finishes. Once the join returns, that picture's callback will not run again. The
// callback ends its picture by answering false, not by calling this, because a thread cannot join
// itself.
void WaveformRenderer::stop_real_time() {
    std::thread ending;
    {
        std::lock_guard lock(real_time_mutex_);
        if (real_time_stop_) real_time_stop_->store(true);
        ending = std::move(real_time_thread_);
        real_time_stop_.reset();
    }
    real_time_wake_.notify_all();
    if (ending.joinable()) ending.join();
}

void WaveformRenderer::real_time(Job job, std::shared_ptr<std::atomic<bool>> stop) {
    const WaveformOptions& o = job.options;
    audio::ChannelInfo info;
    if (!kit_->channel_get_info(o.channel, info) || info.chans <= 0) return;
    const int chans = info.chans;
    // A 472 pixel picture of 441000 frames gets 934 frames a column; the division rounds down, and
    // the lower bound of 1 keeps the fill loop moving when there are fewer frames than pixels.
    const std::int64_t per_column = std::max<std::int64_t>(1, o.frames / o.width);
    // The last width columns, oldest first, and the column being filled.
    std::deque<Peak> ring(static_cast<std::size_t>(o.width));
    // Begins at 0 for both ends, so a column's bar always includes the centre line.
    Peak open;
    std::int64_t in_open = 0;
    std::vector<float> buffer(static_cast<std::size_t>(4096) * static_cast<std::size_t>(chans));
    std::mutex wait_mutex;
    while (!stop->load()) {
        bool changed = false;
        // Drains everything the stream holds before drawing, so one wake-up gives at most one
        // picture, however many columns were completed.
        for (;;) {
            const std::int64_t got = kit_->channel_get_data(
                o.channel, buffer.data(), static_cast<std::uint32_t>(buffer.size() * 4) | audio::data_float);
            if (got < 0) {
                if (audio::AudioKit::last_error() == audio::err_handle) return;  // the stream is gone
                // Other errors end just this round; the stream is tried again after the pause.
                break;
            }
            if (got == 0) break;
            const std::int64_t n = got / (4 * chans);
            for (std::int64_t f = 0; f < n;) {
                // One read may fill several columns: 4096 frames at 934 a column complete four and
                // leave 360 in the open one, which is carried into the next read.
                const std::int64_t take = std::min(n - f, per_column - in_open);
                const float* s = buffer.data() + f * chans;
                for (std::int64_t i = 0; i < take * chans; ++i) {
                    open.low = std::min(open.low, s[i]);
                    open.high = std::max(open.high, s[i]);
                }
                in_open += take;
                f += take;
                if (in_open >= per_column) {
                    ring.pop_front();
                    ring.push_back(open);
                    open = Peak{};
                    in_open = 0;
                    changed = true;
                }
            }
        }
        // Without a completed column the picture would be unchanged, so nothing is drawn and the
        // callback is not called.
        if (changed) {
            WaveformFrame frame;
            frame.user = o.user;
            frame.picture =
                draw_columns(std::vector<Peak>(ring.begin(), ring.end()), o.height, colours_of(o));
            if (!job.callback(frame)) return;
        }
        std::unique_lock lock(wait_mutex);
        // Sleeps until the next frame is due, or less when stop_real_time notifies; the predicate
        // ignores wake-ups without a stop.
        real_time_wake_.wait_for(lock, std::chrono::milliseconds(real_time_ms_),
                                 [&] { return stop->load(); });
    }
}

}  // namespace vorna::waveform
