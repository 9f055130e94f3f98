// RIFF WAVE writer: 16-bit PCM (format 1) or 32-bit IEEE float (format 3, with its fact chunk).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/encode/encoder_core.h"

namespace vorna {

namespace {

// The low byte goes first, the order RIFF uses: 0x1234 is stored as 34 12. put32 does the same
// over four bytes.
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_tag(std::vector<std::uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

class WavCore final : public EncoderCore {
public:
    // Builds the whole header in memory and writes it at once, noting the offsets finish() needs
    // to fill in the sizes. The header takes 44 bytes for 16-bit samples and 58 for float, whose
    // fmt chunk is 2 bytes longer and is followed by a 12-byte fact chunk.
    EncodeStatus start(const EncodePlan& plan, ByteTarget& target, const std::string&) override {
        plan_ = plan;
        target_ = &target;
        const std::uint16_t bytes = plan.float_samples ? 4 : 2;
        const std::uint16_t block = static_cast<std::uint16_t>(bytes * plan.channels);
        std::vector<std::uint8_t> h;
        put_tag(h, "RIFF");
        put32(h, 0xFFFFFFFFu);  // sizes unknown until the end; a stream keeps them open
        put_tag(h, "WAVE");
        put_tag(h, "fmt ");
        put32(h, plan.float_samples ? 18 : 16);
        put16(h, plan.float_samples ? 3 : 1);
        put16(h, static_cast<std::uint16_t>(plan.channels));
        put32(h, static_cast<std::uint32_t>(plan.sample_rate));
        // Bytes per second: 44100 Hz in 16-bit stereo has a block of 4 bytes, so 176400.
        put32(h, static_cast<std::uint32_t>(plan.sample_rate) * block);
        put16(h, block);
        put16(h, static_cast<std::uint16_t>(bytes * 8));
        if (plan.float_samples) {
            put16(h, 0);  // no extension
            put_tag(h, "fact");
            put32(h, 4);
            // Stays 0 for 16-bit output, which is how finish() knows that there is no fact chunk
            // to fill in.
            fact_offset_ = h.size();
            put32(h, 0xFFFFFFFFu);
        }
        put_tag(h, "data");
        data_size_offset_ = h.size();
        put32(h, 0xFFFFFFFFu);
        header_size_ = h.size();
        buffer_.reserve(buffer_capacity);
        return target.write(h.data(), h.size());
    }

    // Converts the block into buffer_ and writes to the target only when the buffer is full, so
    // samples may still be waiting here until finish().
    EncodeStatus encode(const float* samples, std::size_t frames) override {
        const std::size_t total = frames * static_cast<std::size_t>(plan_.channels);
        frames_ += frames;
        const std::size_t width = plan_.float_samples ? 4 : 2;
        std::size_t i = 0;
        while (i < total) {
            // The capacity is a multiple of both sample widths, so the buffer fills exactly and no
            // sample is split between two writes. A frame may be split, which does no harm in a
            // continuous stream of bytes.
            if (buffer_.size() + width > buffer_capacity) {
                EncodeStatus s = flush();
                if (!s.ok()) return s;
            }
            const std::size_t n = std::min(total - i, (buffer_capacity - buffer_.size()) / width);
            const std::size_t at = buffer_.size();
            buffer_.resize(at + n * width);
            std::uint8_t* d = buffer_.data() + at;
            if (plan_.float_samples) {
                std::memcpy(d, samples + i, n * 4);  // the host is little-endian like the file
            } else {
                for (std::size_t k = 0; k < n; ++k) {
                    // Full scale is 32768, so 0.5 becomes 16384 and -1.0 becomes -32768. 1.0 would
                    // give 32768, one more than 16 bits hold, and is limited to 32767.
                    const float v = std::nearbyint(samples[i + k] * 32768.0f);
                    const auto q = static_cast<std::uint16_t>(
                        static_cast<std::int16_t>(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v)));
                    d[2 * k] = static_cast<std::uint8_t>(q);
                    d[2 * k + 1] = static_cast<std::uint8_t>(q >> 8);
                }
            }
            i += n;
        }
        return {};
    }

    // The order matters: the buffered samples must reach the target before the header is patched,
    // because patch() moves the write position. A target that cannot seek keeps the 0xFFFFFFFF
    // sizes from start().
    EncodeStatus finish() override {
        EncodeStatus s = flush();
        if (!s.ok()) return s;
        if (!target_->seekable()) return {};
        const std::uint64_t data_bytes =
            frames_ * static_cast<std::uint64_t>(plan_.channels) * (plan_.float_samples ? 4u : 2u);
        // Files past 4 GiB keep the largest size the header can hold.
        const auto cap = [](std::uint64_t v) {
            return static_cast<std::uint32_t>(v > 0xFFFFFFFFull ? 0xFFFFFFFFull : v);
        };
        if (data_bytes & 1) {
            const std::uint8_t pad = 0;  // chunks are word-aligned
            if (!(s = target_->write(&pad, 1)).ok()) return s;
        }
        // The RIFF size leaves out its own tag and size field, hence the 8: 100 frames of 16-bit
        // stereo are 400 data bytes, and 44 - 8 + 400 gives 436.
        if (!(s = patch(4, cap(header_size_ - 8 + data_bytes + (data_bytes & 1)))).ok()) return s;
        if (!(s = patch(data_size_offset_, cap(data_bytes))).ok()) return s;
        // The fact chunk counts samples per channel, so the frame count goes in without
        // multiplying by the channels.
        if (fact_offset_ && !(s = patch(fact_offset_, cap(frames_))).ok()) return s;
        return {};
    }

private:
    // The buffer is emptied even when the write fails, so a failed block is dropped and not sent
    // again. clear() keeps the reserved memory for the next block.
    EncodeStatus flush() {
        if (buffer_.empty()) return {};
        EncodeStatus s = target_->write(buffer_.data(), buffer_.size());
        buffer_.clear();
        return s;
    }

    // Overwrites one 32-bit header field and goes back to the end, so that a later write appends
    // instead of running over the header.
    EncodeStatus patch(std::size_t offset, std::uint32_t value) {
        if (target_->seek(static_cast<std::int64_t>(offset), SEEK_SET) < 0)
            return EncodeStatus::failure(encode_error::unknown, "WAV: cannot seek to the header");
        std::uint8_t b[4];
        for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(value >> (8 * i));
        EncodeStatus s = target_->write(b, 4);
        target_->seek(0, SEEK_END);
        return s;
    }

    static constexpr std::size_t buffer_capacity = 64 * 1024;
    EncodePlan plan_;
    ByteTarget* target_ = nullptr;
    std::vector<std::uint8_t> buffer_;
    // Samples per channel taken by encode() so far; finish() works out the data size from it.
    std::uint64_t frames_ = 0;
    std::size_t header_size_ = 0, data_size_offset_ = 0, fact_offset_ = 0;
};

}  // namespace

std::unique_ptr<EncoderCore> make_wav_core() { return std::make_unique<WavCore>(); }

}  // namespace vorna
