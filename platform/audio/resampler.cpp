// The windowed-sinc kernel and history handling of the resampler.
#include "platform/audio/resampler.h"

#include <cmath>
#include <vector>

namespace vorna::audio {

namespace {

// Builds a Kaiser-windowed sinc table once and uses it to weight input frames around each output
// instant. Setup sizes the buffers and resets the position; after that, the streaming loop in the
// header compacts the history, pulls input and asks for weights per output frame. Positions are
// absolute input indices, and buf_start_ maps them to the buffer. Setup must come first, since the
// weights and history live in memory it allocates.
constexpr int table_resolution = 512;  // kernel points per zero crossing

// Sums the power series of the modified Bessel function I0, each term made from the one before, so
// no factorials are needed.
double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// sinc(u) * kaiser(u / Z) for u in [0, Z], sampled table_resolution times per unit.
const std::vector<float>& kernel_table() {
    static const std::vector<float> table = [] {
        constexpr int z = resampler_detail::zero_crossings;
        constexpr double beta = 9.0;
        // 16 * 512 + 2 = 8194 points. The last two are zero, so interpolation just below u = 16
        // can read table[i + 1] = table[8192].
        std::vector<float> t(static_cast<std::size_t>(z) * table_resolution + 2);
        double norm = bessel_i0(beta);
        for (std::size_t i = 0; i < t.size(); ++i) {
            double u = static_cast<double>(i) / table_resolution;
            if (u >= z) {
                t[i] = 0.0f;
                continue;
            }
            double s = u == 0.0 ? 1.0 : std::sin(M_PI * u) / (M_PI * u);
            double r = u / z;
            double w = bessel_i0(beta * std::sqrt(1.0 - r * r)) / norm;
            t[i] = static_cast<float>(s * w);
        }
        return t;
    }();
    return table;
}

}  // namespace

void Resampler::setup(int channels, int max_pull) {
    channels_ = channels;
    max_pull_ = max_pull;
    // Room for the widest window plus one full pull: with max_pull 512 this is 2 * 64 + 2 + 512 =
    // 642 frames.
    capacity_ = 2 * resampler_detail::max_half_width + 2 + max_pull;
    buf_.reset(new float[static_cast<std::size_t>(capacity_) * channels]);
    weights_.reset(new float[2 * resampler_detail::max_half_width]);
    // Builds the shared table now, so that the first process() call does not have to.
    kernel_table();
    reset();
}

void Resampler::reset() {
    // the history before the first input frame is silence
    buf_start_ = -resampler_detail::max_half_width;
    buf_len_ = resampler_detail::max_half_width;
    if (buf_) std::memset(buf_.get(), 0, static_cast<std::size_t>(buf_len_) * channels_ * sizeof(float));
    in_total_ = 0;
    ended_ = false;
    time_int_ = 0;
    time_frac_ = 0;
}

int Resampler::buffered_input() const {
    // Clamped at zero because a step of several input frames can carry time_int_ past the last one
    // received.
    return static_cast<int>(std::max<std::int64_t>(0, in_total_ - time_int_));
}

void Resampler::compact(std::int64_t abs_index) {
    if (abs_index <= buf_start_) return;
    int drop = static_cast<int>(std::min<std::int64_t>(abs_index - buf_start_, buf_len_));
    if (drop <= 0) return;
    // only move when space is needed, to keep the copying low
    if (buf_len_ + max_pull_ <= capacity_ && drop < max_pull_) return;
    std::memmove(buf_.get(), buf_.get() + static_cast<std::size_t>(drop) * channels_,
                 static_cast<std::size_t>(buf_len_ - drop) * channels_ * sizeof(float));
    buf_start_ += drop;
    buf_len_ -= drop;
}

void Resampler::compute_weights(double frac, double fc, int half) {
    const std::vector<float>& table = kernel_table();
    const int taps = 2 * half;
    const double limit = static_cast<double>(resampler_detail::zero_crossings);
    double sum = 0.0;
    float* w = weights_.get();
    for (int k = 0; k < taps; ++k) {
        // With half = 17 and frac = 0.25, k = 16 gives d = -0.25 and k = 17 gives 0.75. At fc =
        // 0.96 the first becomes u = 0.24 and pos = 122.88, so v lies 88% of the way from
        // table[122] to table[123].
        double d = static_cast<double>(k - half + 1) - frac;  // distance from the output instant
        double u = std::fabs(d) * fc;
        float v = 0.0f;
        if (u < limit) {
            double pos = u * table_resolution;
            auto i = static_cast<std::size_t>(pos);
            double f = pos - static_cast<double>(i);
            v = static_cast<float>(table[i] + (table[i + 1] - table[i]) * f);
        }
        w[k] = v;
        sum += v;
    }
    // Scaling the weights to a sum of 1 keeps a constant signal at its level whatever the fraction
    // or cut-off.
    if (sum > 0.0) {
        auto inv = static_cast<float>(1.0 / sum);
        for (int k = 0; k < taps; ++k) w[k] *= inv;
    }
}

}  // namespace vorna::audio
