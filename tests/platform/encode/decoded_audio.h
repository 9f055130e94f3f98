// Test helpers: a test tone, a decoder of whole audio files through FFmpeg, and tone measurements.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace vorna::test {

// Interleaved float: channel c carries a sine of freq[c] at amplitude 0.5.
inline std::vector<float> sine_block(int rate, int channels, std::size_t frames, std::size_t start_frame = 0,
                                     std::vector<double> freqs = {440.0, 1000.0}) {
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double f = freqs[static_cast<std::size_t>(c) % freqs.size()];
            const double t = static_cast<double>(start_frame + i) / rate;
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(0.5 * std::sin(2.0 * M_PI * f * t));
        }
    }
    return out;
}

struct DecodedAudio {
    bool ok = false;
    std::string error;
    std::string codec;      // decoder name: "mp3float", "aac", "opus", "flac", "pcm_s16le", ...
    std::string container;  // demuxer name
    int sample_rate = 0;
    int channels = 0;
    int bits_per_raw_sample = 0;
    std::int64_t bit_rate = 0;   // the stream's or the container's
    std::vector<float> samples;  // interleaved
    std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    // One channel, as a plain sequence.
    std::vector<float> channel(int c) const {
        std::vector<float> v(frames());
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = samples[i * static_cast<std::size_t>(channels) + c];
        return v;
    }
};

inline DecodedAudio decode_audio_file(const std::string& path) {
    DecodedAudio d;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
        d.error = "cannot open " + path;
        return d;
    }
    avformat_find_stream_info(fmt, nullptr);
    const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (si < 0) {
        d.error = "no audio stream";
        avformat_close_input(&fmt);
        return d;
    }
    AVStream* st = fmt->streams[si];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, st->codecpar);
    avcodec_open2(ctx, codec, nullptr);
    d.codec = codec->name;
    d.container = fmt->iformat->name;
    d.sample_rate = ctx->sample_rate;
    d.channels = ctx->ch_layout.nb_channels;
    d.bits_per_raw_sample = st->codecpar->bits_per_raw_sample;
    d.bit_rate = st->codecpar->bit_rate ? st->codecpar->bit_rate : fmt->bit_rate;
    SwrContext* swr = nullptr;
    AVChannelLayout layout{};
    av_channel_layout_copy(&layout, &ctx->ch_layout);
    swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_FLT, ctx->sample_rate, &layout, ctx->sample_fmt,
                        ctx->sample_rate, 0, nullptr);
    swr_init(swr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto take = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            const std::size_t at = d.samples.size();
            d.samples.resize(at + static_cast<std::size_t>(frame->nb_samples) * d.channels);
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(d.samples.data() + at)};
            swr_convert(swr, out, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                        frame->nb_samples);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == si) {
            avcodec_send_packet(ctx, pkt);
            take();
        }
        av_packet_unref(pkt);
    }
    avcodec_send_packet(ctx, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    swr_free(&swr);
    av_channel_layout_uninit(&layout);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    d.ok = true;
    return d;
}

// Share of the signal's power that lies at the frequency f (Goertzel over the middle part, so the
// codec's start and end transients do not count). A clean tone gives close to 1.
inline double tone_purity(const std::vector<float>& x, int rate, double f) {
    if (x.size() < 4 * static_cast<std::size_t>(rate) / 10) return 0;
    const std::size_t begin = x.size() / 5, end = x.size() - x.size() / 5;
    double s_prev = 0, s_prev2 = 0, energy = 0;
    const double w = 2 * M_PI * f / rate, coeff = 2 * std::cos(w);
    for (std::size_t i = begin; i < end; ++i) {
        const double s = x[i] + coeff * s_prev - s_prev2;
        s_prev2 = s_prev;
        s_prev = s;
        energy += static_cast<double>(x[i]) * x[i];
    }
    const double n = static_cast<double>(end - begin);
    const double power = s_prev2 * s_prev2 + s_prev * s_prev - coeff * s_prev * s_prev2;
    // A sine of amplitude A over n samples gives power (A n / 2)^2 and energy A^2 n / 2.
    return energy > 0 ? (2.0 * power / n) / energy : 0;
}

}  // namespace vorna::test
