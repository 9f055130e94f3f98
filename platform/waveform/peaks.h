// Waveform peaks: the lowest and highest sample of each stretch of frames, summed over the channels,
// kept at a block size that a whole file's summary fits in, and the pixel columns and the picture
// drawn from them.
//
// Pure code: no threads, no I/O. The renderer (waveform_kit.h) feeds it from its worker thread.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorna::waveform {

// One stretch of frames: its lowest and highest sample over every channel, -1..1.
struct Peak {
    float low = 0.0f;
    float high = 0.0f;
};

// The summary of a whole source: one peak per `block` frames (the last block may be shorter), as
// 16-bit values (4 bytes a block). It never holds more than `max_blocks` blocks: when one more would
// not fit, neighbouring pairs merge and the block doubles.
class PeakSummary {
public:
    // The smallest power of two from min_block up that keeps `frames` within max_blocks blocks.
    static int block_for(std::int64_t frames, int min_block, std::size_t max_blocks);

    PeakSummary() = default;
    PeakSummary(int block, std::size_t max_blocks);

    int block() const { return block_; }
    std::int64_t frames() const { return frames_; }
    std::size_t blocks() const { return low_.size(); }
    std::size_t bytes() const { return (low_.capacity() + high_.capacity()) * sizeof(std::int16_t); }
    void clear();

    // Appends interleaved frames (channels samples a frame).
    void add(const float* samples, std::int64_t frames, int channels);

    // Appends the summary of the frames that follow this one's last: false (and nothing changed) when
    // this one ends inside a block, the blocks differ or the bound would be passed.
    bool append(const PeakSummary& next);

    // The peak of frames [from, to) as the blocks that touch it know it; none when the range holds
    // no block.
    bool range_peak(std::int64_t from, std::int64_t to, Peak& out) const;

private:
    void push_block();
    void halve();

    int block_ = 256;
    std::size_t max_blocks_ = 0;
    std::vector<std::int16_t> low_, high_;
    std::int64_t frames_ = 0;
    std::int64_t in_block_ = 0;                  // frames of the open block
    float open_low_ = 1.0f, open_high_ = -1.0f;  // an empty block
};

// Pixel columns of a range of frames: column c covers frames [start + c * frames / width,
// start + (c + 1) * frames / width). Columns that no data reached stay flat (silence).
class ColumnPeaks {
public:
    ColumnPeaks(int width, std::int64_t start, std::int64_t frames);

    int width() const { return static_cast<int>(columns_.size()); }
    // Adds interleaved frames that begin at frame `first` of the source.
    void add(const float* samples, std::int64_t first, std::int64_t frames, int channels);
    // Fills every column from a summary.
    void fill_from(const PeakSummary& summary);
    const std::vector<Peak>& columns() const { return columns_; }
    std::vector<Peak>& columns() { return columns_; }

private:
    std::int64_t column_start(int c) const;

    std::vector<Peak> columns_;
    std::int64_t start_ = 0;
    std::int64_t frames_ = 1;
};

// The colours of a picture (0xAARRGGBB).
struct PictureColours {
    QRgb wave = qRgb(0, 255, 0);    // the waveform
    QRgb centre = qRgb(0, 215, 0);  // the centre line (the waveform colour, darker)
    QRgb back = qRgb(60, 50, 60);   // the background
};

// A picture of width x height: the background, a centre line, and per column a vertical bar from the
// column's lowest to its highest sample (full scale is the picture's height).
QImage draw_columns(const std::vector<Peak>& columns, int height, const PictureColours& colours);

}  // namespace vorna::waveform
