// Waveform peaks, their summary and the picture drawn from them.
#include "platform/waveform/peaks.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorna::waveform {

namespace {

// Both signs use the same scale, so -1 becomes -32767 and -32768 does not occur. Louder samples
// are clamped first, as they would not fit. 0.5 gives 16383.5, which lround takes to 16384.
std::int16_t to_short(float v) {
    const float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lround(s));
}

// Uses the same divisor as to_short, so 32767 comes back as exactly 1 and a stored peak is off by
// no more than the rounding.
float from_short(std::int16_t v) { return static_cast<float>(v) / 32767.0f; }

// The lowest and highest of n samples, folded into low and high (four lanes at a time where the
// processor has SSE2: the peaks of every block of a decoded file go through here).
void fold(const float* s, std::size_t n, float& low, float& high) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Every lane starts from the low and high passed in, so peaks found by earlier calls survive.
    // Each turn takes eight samples into two independent pairs of registers, which are merged
    // afterwards. With n = 19, two turns take 16 samples and the loop below takes the last 3.
    if (n >= 8) {
        __m128 lo = _mm_set1_ps(low), hi = _mm_set1_ps(high);
        __m128 lo2 = lo, hi2 = hi;
        for (; i + 8 <= n; i += 8) {
            const __m128 a = _mm_loadu_ps(s + i), b = _mm_loadu_ps(s + i + 4);
            lo = _mm_min_ps(lo, a);
            hi = _mm_max_ps(hi, a);
            lo2 = _mm_min_ps(lo2, b);
            hi2 = _mm_max_ps(hi2, b);
        }
        alignas(16) float l[4], h[4];
        _mm_store_ps(l, _mm_min_ps(lo, lo2));
        _mm_store_ps(h, _mm_max_ps(hi, hi2));
        low = std::min(std::min(l[0], l[1]), std::min(l[2], l[3]));
        high = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
    }
#endif
    // Does the remainder, or all the samples when there are fewer than eight or no SSE2.
    float lo = low, hi = high;
    for (; i < n; ++i) {
        lo = std::min(lo, s[i]);
        hi = std::max(hi, s[i]);
    }
    low = lo;
    high = hi;
}

}  // namespace

// Doubles the block until the rounded-up number of blocks fits. 1,000,000 frames from 64 with at
// most 4,096 blocks: 15,625, then 7,813, then 3,907 blocks, so 256. A max_blocks of 0 means no
// limit, and the stop at 1 << 30 keeps the doubling within int.
int PeakSummary::block_for(std::int64_t frames, int min_block, std::size_t max_blocks) {
    int block = std::max(1, min_block);
    if (max_blocks == 0) return block;
    while (frames > 0 && static_cast<std::uint64_t>((frames + block - 1) / block) > max_blocks &&
           block < (1 << 30))
        block *= 2;
    return block;
}

PeakSummary::PeakSummary(int block, std::size_t max_blocks)
    : block_(std::max(1, block)), max_blocks_(std::max<std::size_t>(2, max_blocks)) {}

// Keeps block_ as it is, including a size grown by halve(). The open peak starts inverted, low at
// 1 and high at -1, so that the first sample sets both ends.
void PeakSummary::clear() {
    low_.clear();
    high_.clear();
    frames_ = 0;
    in_block_ = 0;
    open_low_ = 1.0f;
    open_high_ = -1.0f;
}

void PeakSummary::push_block() {
    // The vectors never reserve beyond the bound: they grow by doubling only while that stays below it.
    if (low_.size() == low_.capacity() && low_.capacity() * 2 > max_blocks_ + 1) {
        low_.reserve(max_blocks_ + 1);
        high_.reserve(max_blocks_ + 1);
    }
    low_.push_back(to_short(open_low_));
    high_.push_back(to_short(open_high_));
    in_block_ = 0;
    open_low_ = 1.0f;
    open_high_ = -1.0f;
    // Must come after the open block is reset, because halve() may put an odd last block into it.
    if (low_.size() > max_blocks_) halve();
}

// Merges neighbours in place; index i is written only after 2i and 2i + 1 were read, so nothing is
// lost. Five blocks of 256 become two of 512, and the fifth becomes 256 frames of the open block.
void PeakSummary::halve() {
    const std::size_t pairs = low_.size() / 2;
    const bool odd = low_.size() % 2 != 0;
    const std::int16_t last_low = low_.back(), last_high = high_.back();
    for (std::size_t i = 0; i < pairs; ++i) {
        low_[i] = std::min(low_[2 * i], low_[2 * i + 1]);
        high_[i] = std::max(high_[2 * i], high_[2 * i + 1]);
    }
    low_.resize(pairs);
    high_.resize(pairs);
    if (odd) {
        // The odd last block of the old size is the first half of the block now open.
        open_low_ = std::min(open_low_, from_short(last_low));
        open_high_ = std::max(open_high_, from_short(last_high));
        // Still the old block size here; it is doubled only below.
        in_block_ += block_;
    }
    block_ *= 2;
}

void PeakSummary::add(const float* samples, std::int64_t frames, int channels) {
    if (!samples || frames <= 0 || channels <= 0) return;
    std::int64_t done = 0;
    while (done < frames) {
        // Takes no more than the open block still needs. block_ is read anew each turn because
        // push_block() may double it. With blocks of 256 and 200 frames open, 300 new frames split
        // into 56, which close the block, and 244, which stay open.
        const std::int64_t take = std::min<std::int64_t>(frames - done, block_ - in_block_);
        // All channels of the interleaved samples fold into one peak.
        fold(samples + done * channels, static_cast<std::size_t>(take * channels), open_low_, open_high_);
        in_block_ += take;
        done += take;
        if (in_block_ >= block_) push_block();
    }
    frames_ += frames;
}

// Joins a summary of the frames that follow directly. This one must end on a block boundary and
// both need the same block size, or the blocks would not line up. The 1 leaves room for the open
// block taken over from next. On false nothing has changed.
bool PeakSummary::append(const PeakSummary& next) {
    if (in_block_ != 0 || next.block_ != block_) return false;
    if (low_.size() + next.low_.size() + 1 > max_blocks_) return false;
    low_.insert(low_.end(), next.low_.begin(), next.low_.end());
    high_.insert(high_.end(), next.high_.begin(), next.high_.end());
    in_block_ = next.in_block_;
    open_low_ = next.open_low_;
    open_high_ = next.open_high_;
    frames_ += next.frames_;
    return true;
}

// The range is half open and widened to whole blocks: with blocks of 256, frames 300 to 600 read
// blocks 1 and 2, that is 256 to 767. An end past the data is cut, a start past it gives false,
// and out is then untouched.
bool PeakSummary::range_peak(std::int64_t from, std::int64_t to, Peak& out) const {
    const std::int64_t count = static_cast<std::int64_t>(low_.size());
    const bool open = in_block_ > 0;
    const std::int64_t last_block = count + (open ? 1 : 0) - 1;
    if (to <= from || last_block < 0 || from < 0) return false;
    const std::int64_t b0 = from / block_;
    const std::int64_t b1 = std::min<std::int64_t>((to - 1) / block_, last_block);
    if (b0 > b1) return false;
    Peak p{1.0f, -1.0f};
    for (std::int64_t b = b0; b <= b1; ++b) {
        if (b < count) {
            p.low = std::min(p.low, from_short(low_[static_cast<std::size_t>(b)]));
            p.high = std::max(p.high, from_short(high_[static_cast<std::size_t>(b)]));
        } else {
            // The index after the stored blocks stands for the open one, whose peak is still in
            // floats.
            p.low = std::min(p.low, open_low_);
            p.high = std::max(p.high, open_high_);
        }
    }
    out = p;
    return true;
}

ColumnPeaks::ColumnPeaks(int width, std::int64_t start, std::int64_t frames)
    : columns_(static_cast<std::size_t>(std::max(0, width))),
      start_(std::max<std::int64_t>(0, start)),
      frames_(std::max<std::int64_t>(1, frames)) {}

// Rounds down, so 10 frames over 3 columns start at 0, 3 and 6, and column 3 gives the end, 10. It
// divides by the number of columns; add and fill_from do not reach it when there are none.
std::int64_t ColumnPeaks::column_start(int c) const {
    return start_ + static_cast<std::int64_t>(c) * frames_ / static_cast<std::int64_t>(columns_.size());
}

void ColumnPeaks::add(const float* samples, std::int64_t first, std::int64_t frames, int channels) {
    const std::int64_t w = static_cast<std::int64_t>(columns_.size());
    if (!samples || w == 0 || frames <= 0 || channels <= 0) return;
    // first is the position of samples[0] in the whole file; the part outside the shown range is
    // cut off at both ends.
    std::int64_t f = std::max(first, start_);
    const std::int64_t end = std::min(first + frames, start_ + frames_);
    while (f < end) {
        const std::int64_t rel = f - start_;
        // The exact inverse of column_start's rounding. With 3 columns and 10 frames, frame 3
        // gives (4 * 3 - 1) / 10 = 1, the column that starts there; a plain 3 * 3 / 10 would give
        // 0.
        const int c = static_cast<int>(std::min(w - 1, ((rel + 1) * w - 1) / frames_));
        const std::int64_t column_end = std::min(end, column_start(c + 1));
        // At least one frame, so that the loop moves on.
        const std::int64_t n = std::max<std::int64_t>(1, column_end - f);
        Peak& p = columns_[static_cast<std::size_t>(c)];
        fold(samples + (f - first) * channels, static_cast<std::size_t>(n * channels), p.low, p.high);
        f += n;
    }
}

void ColumnPeaks::fill_from(const PeakSummary& summary) {
    const int w = width();
    for (int c = 0; c < w; ++c) {
        Peak p;
        // Where there are more columns than frames, a column can start and end on the same frame;
        // it is then given one frame. Columns past the end of the summary keep what they had.
        if (summary.range_peak(column_start(c), std::max(column_start(c + 1), column_start(c) + 1), p)) {
            // Widened to contain zero, so the drawn bar touches the centre line: 0.2 to 0.6
            // becomes 0 to 0.6.
            p.low = std::min(p.low, 0.0f);
            p.high = std::max(p.high, 0.0f);
            columns_[static_cast<std::size_t>(c)] = p;
        }
    }
}

QImage draw_columns(const std::vector<Peak>& columns, int height, const PictureColours& colours) {
    const int w = static_cast<int>(columns.size());
    if (w <= 0 || height <= 0) return {};
    QImage image(w, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(colours.back);
    const double half = height / 2.0;
    const int centre = std::clamp(static_cast<int>(half), 0, height - 1);
    auto* centre_line = reinterpret_cast<QRgb*>(image.scanLine(centre));
    // Drawn before the wave, which then covers it where there is sound.
    for (int x = 0; x < w; ++x) centre_line[x] = colours.centre;
    for (int x = 0; x < w; ++x) {
        const Peak& p = columns[static_cast<std::size_t>(x)];
        // Rows count downwards, so the high peak gives the top. At height 100 a high of 0.5 gives
        // row 25, and a low of -1 gives 100, clamped to 99. A peak still inverted puts top below
        // bottom and is skipped.
        const int top = std::clamp(
            static_cast<int>(std::lround(half - std::clamp(p.high, -1.0f, 1.0f) * half)), 0, height - 1);
        const int bottom = std::clamp(
            static_cast<int>(std::lround(half - std::clamp(p.low, -1.0f, 1.0f) * half)), 0, height - 1);
        if (bottom <= top) continue;  // silence: the centre line alone
        for (int y = top; y <= bottom; ++y) reinterpret_cast<QRgb*>(image.scanLine(y))[x] = colours.wave;
    }
    return image;
}

}  // namespace vorna::waveform
