// A streaming sample-rate converter with a ratio that may change between blocks (windowed sinc).
//
// The mixer converts each source from its playing rate (the frequency attribute) to the mixer's rate
// with it, and a device converts its mixer to the device rate. The ratio is kept as a fraction of whole
// rates, so an input of N frames gives exactly ceil(N * out / in) frames and durations are kept. All
// memory is taken by setup(); process() never allocates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vorna::audio {

class Resampler {
public:
    // Allocates the history for `channels` and input blocks of up to `max_pull` frames. Not real-time.
    void setup(int channels, int max_pull);
    // Forgets the history (after a seek): the next output starts at the next input frame.
    void reset();
    int channels() const { return channels_; }

    // Produces up to out_frames frames converting from in_rate to out_rate. pull(dst, frames) fills up
    // to `frames` input frames and returns how many it gave; `source_ended` tells the resampler that no
    // more input follows (the tail is then completed with zeros). Returns frames produced; fewer than
    // asked means the input ran out (ended, or gave nothing now).
    template <class Pull, class Ended>
    int process(float* out, int out_frames, std::int64_t in_rate, std::int64_t out_rate, Pull&& pull,
                Ended&& ended);

    // Input frames taken but not yet passed to the output (the look-ahead).
    int buffered_input() const;

private:
    void compute_weights(double frac, double fc, int half);
    // Drops frames before abs_index from the history.
    void compact(std::int64_t abs_index);
    float* frame(std::int64_t abs_index) { return buf_.get() + (abs_index - buf_start_) * channels_; }

    int channels_ = 0;
    int max_pull_ = 0;
    int capacity_ = 0;  // frames
    std::unique_ptr<float[]> buf_;
    std::unique_ptr<float[]> weights_;
    std::int64_t buf_start_ = 0;  // absolute input index of buf_[0]
    int buf_len_ = 0;             // frames held
    std::int64_t in_total_ = 0;   // input frames received
    bool ended_ = false;
    std::int64_t time_int_ = 0;  // absolute input position of the next output: time_int_ + time_frac_/den
    std::int64_t time_frac_ = 0;
    std::int64_t last_den_ = 0;
};

// ---- template implementation ----

namespace resampler_detail {
inline constexpr int zero_crossings = 16;
inline constexpr int max_half_width = 64;
}  // namespace resampler_detail

template <class Pull, class Ended>
int Resampler::process(float* out, int out_frames, std::int64_t in_rate, std::int64_t out_rate, Pull&& pull,
                       Ended&& ended) {
    using namespace resampler_detail;
    if (in_rate <= 0 || out_rate <= 0 || channels_ == 0) return 0;
    if (last_den_ != out_rate) {
        // keep the fractional position when the output rate changes
        if (last_den_ > 0) time_frac_ = time_frac_ * out_rate / last_den_;
        last_den_ = out_rate;
    }
    double fc = in_rate > out_rate ? static_cast<double>(out_rate) / static_cast<double>(in_rate) : 1.0;
    fc *= 0.96;  // a little below the lower Nyquist frequency
    int half = std::min(static_cast<int>(zero_crossings / fc) + 1, max_half_width);
    const int ch = channels_;
    int produced = 0;
    while (produced < out_frames) {
        const std::int64_t need_end = time_int_ + half + 1;  // one past the highest input index used
        while (buf_start_ + buf_len_ < need_end) {
            compact(time_int_ - max_half_width + 1);
            if (!ended_) {
                // take only what the outputs still asked for need, so the source runs little ahead
                const std::int64_t left = out_frames - produced;
                const std::int64_t last_needed =
                    time_int_ + (time_frac_ + (left - 1) * in_rate) / out_rate + half + 1;
                std::int64_t need = std::max<std::int64_t>(need_end, last_needed) - (buf_start_ + buf_len_);
                int want = static_cast<int>(std::min<std::int64_t>({need, capacity_ - buf_len_, max_pull_}));
                int got = want > 0 ? pull(buf_.get() + static_cast<std::size_t>(buf_len_) * ch, want) : 0;
                if (got > 0) {
                    buf_len_ += got;
                    in_total_ += got;
                    continue;
                }
                if (!ended()) return produced;  // no input at the moment
                ended_ = true;
            }
            if (time_int_ >= in_total_) return produced;  // every input frame has been passed on
            int zeros = static_cast<int>(
                std::min<std::int64_t>(need_end - (buf_start_ + buf_len_), capacity_ - buf_len_));
            std::memset(buf_.get() + static_cast<std::size_t>(buf_len_) * ch, 0,
                        static_cast<std::size_t>(zeros) * ch * sizeof(float));
            buf_len_ += zeros;
        }
        if (ended_ && time_int_ >= in_total_) return produced;
        compute_weights(static_cast<double>(time_frac_) / static_cast<double>(out_rate), fc, half);
        float* dst = out + static_cast<std::size_t>(produced) * ch;
        const float* w = weights_.get();
        const float* src = frame(time_int_ - half + 1);
        const int taps = 2 * half;
        if (ch == 2) {
            float l = 0.0f, r = 0.0f;
            for (int k = 0; k < taps; ++k) {
                l += src[2 * k] * w[k];
                r += src[2 * k + 1] * w[k];
            }
            dst[0] = l;
            dst[1] = r;
        } else {
            for (int c = 0; c < ch; ++c) {
                float acc = 0.0f;
                for (int k = 0; k < taps; ++k) acc += src[k * ch + c] * w[k];
                dst[c] = acc;
            }
        }
        ++produced;
        time_frac_ += in_rate;
        time_int_ += time_frac_ / out_rate;
        time_frac_ %= out_rate;
    }
    return produced;
}

}  // namespace vorna::audio
