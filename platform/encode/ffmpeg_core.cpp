// MP3, AAC, Opus and FLAC encoding on libavcodec/libavformat, and the resampling input converter.
#include <cmath>
#include <cstring>
#include <string>

#include "platform/encode/encoder_core.h"

#include "platform/ffmpeg/ffmpeg_routines.h"

namespace vorna {

namespace {

std::string av_error_text(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    ff::av_strerror(err, buf, sizeof buf);
    return buf;
}

int code_of_av_error(int err) {
    return err == AVERROR(ENOMEM) ? encode_error::memory : encode_error::unknown;
}

EncodeStatus av_failure(const EncodePlan& plan, const char* what, int err) {
    return EncodeStatus::failure(code_of_av_error(err), std::string(encoder_kind_name(plan.kind)) + ": " +
                                                            what + ": " + av_error_text(err));
}

// The AVIO bridge: the muxer writes and seeks through the ByteTarget. A target's own error is kept so
// the log says what really failed (the muxer only sees an I/O error).
struct IoBridge {
    ByteTarget* target = nullptr;
    EncodeStatus error;
};

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int io_write(void* opaque, const uint8_t* buf, int size) {
#else
int io_write(void* opaque, uint8_t* buf, int size) {
#endif
    auto* io = static_cast<IoBridge*>(opaque);
    try {
        EncodeStatus s = io->target->write(buf, static_cast<std::size_t>(size));
        if (!s.ok()) {
            if (io->error.ok()) io->error = std::move(s);
            return AVERROR(EIO);
        }
        return size;
    } catch (const std::exception& e) {
        if (io->error.ok())
            io->error = EncodeStatus::failure(encode_error::unknown, std::string("output: ") + e.what());
        return AVERROR(EIO);
    } catch (...) {
        if (io->error.ok()) io->error = EncodeStatus::failure(encode_error::unknown, "output: unknown error");
        return AVERROR(EIO);
    }
}

int64_t io_seek(void* opaque, int64_t offset, int whence) {
    auto* io = static_cast<IoBridge*>(opaque);
    if (whence & AVSEEK_SIZE) return io->target->size();
    const int64_t r = io->target->seek(offset, whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(EIO) : r;
}

class FfmpegCore final : public EncoderCore {
public:
    ~FfmpegCore() override { release(); }

    EncodeStatus start(const EncodePlan& plan, ByteTarget& target, const std::string& name) override {
        plan_ = plan;
        io_.target = &target;
        if (std::string why; !ff::available(&why))
            return EncodeStatus::failure(encode_error::codec,
                                         std::string(encoder_kind_name(plan.kind)) + ": " + why);
        const AVCodec* codec = ff::avcodec_find_encoder_by_name(plan.codec.c_str());
        if (!codec)
            return EncodeStatus::failure(encode_error::codec, std::string(encoder_kind_name(plan.kind)) +
                                                                  ": the encoder " + plan.codec +
                                                                  " is not installed");
        ctx_ = ff::avcodec_alloc_context3(codec);
        if (!ctx_) return EncodeStatus::failure(encode_error::memory, "out of memory");
        ctx_->sample_rate = plan.sample_rate;
        ff::av_channel_layout_default(&ctx_->ch_layout, plan.channels);
        ctx_->time_base = AVRational{1, plan.sample_rate};
        ctx_->bit_rate = plan.bit_rate;
        if (plan.compression_level >= 0) ctx_->compression_level = plan.compression_level;
        if (plan.rate_control == RateControl::variable && plan.vbr_quality >= 0) {
            ctx_->flags |= AV_CODEC_FLAG_QSCALE;
            ctx_->global_quality = static_cast<int>(std::lround(plan.vbr_quality * FF_QP2LAMBDA));
        }
        if (!choose_sample_format(codec))
            return EncodeStatus::failure(
                encode_error::sample_format,
                std::string(encoder_kind_name(plan.kind)) + ": no usable sample format");
        if (plan.bits_per_sample == 24) ctx_->bits_per_raw_sample = 24;

        if (ff::avformat_alloc_output_context2(&fmt_, nullptr, plan.container.c_str(), nullptr) < 0 || !fmt_)
            return EncodeStatus::failure(encode_error::codec, std::string(encoder_kind_name(plan.kind)) +
                                                                  ": the container " + plan.container +
                                                                  " is not available");
        if (!name.empty()) fmt_->url = ff::av_strdup(name.c_str());
        if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) ctx_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        AVDictionary* copts = nullptr;
        for (const auto& [k, v] : plan.codec_options) ff::av_dict_set(&copts, k.c_str(), v.c_str(), 0);
        int err = ff::avcodec_open2(ctx_, codec, &copts);
        const bool leftover = ff::av_dict_count(copts) > 0;
        ff::av_dict_free(&copts);
        if (err < 0) {
            // The encoder refuses what the plan's checks let through: a rate or layout it cannot take.
            return EncodeStatus::failure(
                err == AVERROR(EINVAL) ? encode_error::illegal_parameter : code_of_av_error(err),
                std::string(encoder_kind_name(plan.kind)) + ": " + plan.codec + " at " +
                    std::to_string(plan.sample_rate) + " Hz, " + std::to_string(plan.channels) +
                    " channel(s): " + av_error_text(err));
        }
        if (leftover)
            return EncodeStatus::failure(
                encode_error::illegal_parameter,
                std::string(encoder_kind_name(plan.kind)) + ": the encoder lacks an option");

        stream_ = ff::avformat_new_stream(fmt_, nullptr);
        if (!stream_) return EncodeStatus::failure(encode_error::memory, "out of memory");
        stream_->time_base = ctx_->time_base;
        if ((err = ff::avcodec_parameters_from_context(stream_->codecpar, ctx_)) < 0)
            return av_failure(plan, "stream parameters", err);

        constexpr int io_buffer_size = 64 * 1024;
        auto* buffer = static_cast<unsigned char*>(ff::av_malloc(io_buffer_size));
        if (!buffer) return EncodeStatus::failure(encode_error::memory, "out of memory");
        pb_ = ff::avio_alloc_context(buffer, io_buffer_size, 1, &io_, nullptr, io_write,
                                     target.seekable() ? io_seek : nullptr);
        if (!pb_) {
            ff::av_free(buffer);
            return EncodeStatus::failure(encode_error::memory, "out of memory");
        }
        pb_->seekable = target.seekable() ? AVIO_SEEKABLE_NORMAL : 0;
        fmt_->pb = pb_;
        fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (plan.metadata_padding >= 0) fmt_->metadata_header_padding = plan.metadata_padding;

        AVDictionary* mopts = nullptr;
        for (const auto& [k, v] : plan.container_options) ff::av_dict_set(&mopts, k.c_str(), v.c_str(), 0);
        err = ff::avformat_write_header(fmt_, &mopts);
        ff::av_dict_free(&mopts);
        if (err < 0) return io_failure("writing the header", err);
        // The header goes out as its own bytes, so a stream target can keep it for a late listener.
        ff::avio_flush(pb_);
        if (!io_.error.ok()) return io_.error;

        frame_ = ff::av_frame_alloc();
        packet_ = ff::av_packet_alloc();
        if (!frame_ || !packet_) return EncodeStatus::failure(encode_error::memory, "out of memory");
        frame_size_ = ctx_->frame_size > 0 ? ctx_->frame_size : 4096;
        frame_->nb_samples = frame_size_;
        frame_->format = ctx_->sample_fmt;
        frame_->sample_rate = ctx_->sample_rate;
        if ((err = ff::av_channel_layout_copy(&frame_->ch_layout, &ctx_->ch_layout)) < 0 ||
            (err = ff::av_frame_get_buffer(frame_, 0)) < 0)
            return av_failure(plan, "frame buffer", err);
        fill_ = 0;
        return {};
    }

    EncodeStatus encode(const float* samples, std::size_t frames) override {
        const int ch = plan_.channels;
        while (frames > 0) {
            if (fill_ == 0) {
                const int err = ff::av_frame_make_writable(frame_);
                if (err < 0) return av_failure(plan_, "frame buffer", err);
            }
            const int n = static_cast<int>(
                std::min<std::size_t>(frames, static_cast<std::size_t>(frame_size_ - fill_)));
            store(samples, n);
            samples += static_cast<std::size_t>(n) * static_cast<std::size_t>(ch);
            frames -= static_cast<std::size_t>(n);
            fill_ += n;
            if (fill_ == frame_size_) {
                EncodeStatus s = send_frame(frame_size_);
                if (!s.ok()) return s;
            }
        }
        return {};
    }

    EncodeStatus finish() override {
        if (fill_ > 0) {
            EncodeStatus s = send_frame(fill_);
            if (!s.ok()) return s;
        }
        int err = ff::avcodec_send_frame(ctx_, nullptr);
        if (err < 0 && err != AVERROR_EOF) return av_failure(plan_, "flushing the encoder", err);
        EncodeStatus s = drain_packets();
        if (!s.ok()) return s;
        err = ff::av_write_trailer(fmt_);
        if (err < 0) return io_failure("writing the end of the file", err);
        ff::avio_flush(pb_);
        if (!io_.error.ok()) return io_.error;
        return {};
    }

private:
    bool choose_sample_format(const AVCodec* codec) {
        // Preference per plan: float planar or packed for the lossy codecs, integers for FLAC.
        AVSampleFormat wanted[3] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16};
        if (plan_.kind == EncoderKind::flac) {
            wanted[0] = plan_.bits_per_sample == 24 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
            wanted[1] = wanted[2] = wanted[0];
        }
        for (AVSampleFormat w : wanted) {
            for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
                if (*f == w) {
                    ctx_->sample_fmt = w;
                    return true;
                }
            }
        }
        return false;
    }

    // Interleaved float into the frame at fill_, in the codec's sample format.
    void store(const float* in, int n) {
        const int ch = plan_.channels;
        switch (ctx_->sample_fmt) {
            case AV_SAMPLE_FMT_FLTP:
                for (int c = 0; c < ch; ++c) {
                    float* dst = reinterpret_cast<float*>(frame_->extended_data[c]) + fill_;
                    const float* src = in + c;
                    for (int i = 0; i < n; ++i) dst[i] = src[static_cast<std::size_t>(i) * ch];
                }
                break;
            case AV_SAMPLE_FMT_FLT:
                std::memcpy(reinterpret_cast<float*>(frame_->data[0]) + static_cast<std::size_t>(fill_) * ch,
                            in, sizeof(float) * static_cast<std::size_t>(n) * ch);
                break;
            case AV_SAMPLE_FMT_S16: {
                int16_t* dst =
                    reinterpret_cast<int16_t*>(frame_->data[0]) + static_cast<std::size_t>(fill_) * ch;
                const std::size_t total = static_cast<std::size_t>(n) * ch;
                for (std::size_t i = 0; i < total; ++i) {
                    const float v = std::nearbyint(in[i] * 32768.0f);
                    dst[i] = static_cast<int16_t>(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
                }
                break;
            }
            case AV_SAMPLE_FMT_S32: {
                // 24-bit samples in the top bits of 32, as FFmpeg's FLAC encoder reads them.
                int32_t* dst =
                    reinterpret_cast<int32_t*>(frame_->data[0]) + static_cast<std::size_t>(fill_) * ch;
                const std::size_t total = static_cast<std::size_t>(n) * ch;
                for (std::size_t i = 0; i < total; ++i) {
                    const double v = std::nearbyint(static_cast<double>(in[i]) * 8388608.0);
                    const double c = v > 8388607.0 ? 8388607.0 : (v < -8388608.0 ? -8388608.0 : v);
                    dst[i] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(c)) << 8);
                }
                break;
            }
            default:
                break;
        }
    }

    EncodeStatus send_frame(int samples) {
        frame_->nb_samples = samples;
        frame_->pts = next_pts_;
        next_pts_ += samples;
        const int err = ff::avcodec_send_frame(ctx_, frame_);
        fill_ = 0;
        frame_->nb_samples = frame_size_;
        if (err < 0) return av_failure(plan_, "encoding", err);
        return drain_packets();
    }

    EncodeStatus drain_packets() {
        for (;;) {
            int err = ff::avcodec_receive_packet(ctx_, packet_);
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return {};
            if (err < 0) return av_failure(plan_, "encoding", err);
            packet_->stream_index = 0;
            ff::av_packet_rescale_ts(packet_, ctx_->time_base, stream_->time_base);
            err = ff::av_write_frame(fmt_, packet_);
            ff::av_packet_unref(packet_);
            if (err < 0) return io_failure("writing", err);
        }
    }

    EncodeStatus io_failure(const char* what, int err) {
        if (!io_.error.ok()) return io_.error;
        return av_failure(plan_, what, err);
    }

    void release() {
        ff::av_frame_free(&frame_);
        ff::av_packet_free(&packet_);
        ff::avcodec_free_context(&ctx_);
        if (fmt_) {
            ff::avformat_free_context(fmt_);
            fmt_ = nullptr;
        }
        if (pb_) {
            ff::av_freep(&pb_->buffer);
            ff::avio_context_free(&pb_);
        }
    }

    EncodePlan plan_;
    IoBridge io_;
    AVCodecContext* ctx_ = nullptr;
    AVFormatContext* fmt_ = nullptr;
    AVIOContext* pb_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int frame_size_ = 0;
    int fill_ = 0;
    int64_t next_pts_ = 0;
};

}  // namespace

std::unique_ptr<EncoderCore> make_ffmpeg_core() { return std::make_unique<FfmpegCore>(); }

// ---- InputConverter ----

InputConverter::~InputConverter() { reset(); }

void InputConverter::reset() {
    if (swr_) ff::swr_free(&swr_);
    swr_ = nullptr;
}

EncodeStatus InputConverter::configure(const PcmFormat& from, const PcmFormat& to) {
    reset();
    from_ = from;
    to_ = to;
    if (from.sample_rate == to.sample_rate && from.channels == to.channels) return {};
    if (std::string why; !ff::available(&why))
        return EncodeStatus::failure(encode_error::codec, "resampler: " + why);
    AVChannelLayout in_layout{}, out_layout{};
    ff::av_channel_layout_default(&in_layout, from.channels);
    ff::av_channel_layout_default(&out_layout, to.channels);
    int err = ff::swr_alloc_set_opts2(&swr_, &out_layout, AV_SAMPLE_FMT_FLT, to.sample_rate, &in_layout,
                                      AV_SAMPLE_FMT_FLT, from.sample_rate, 0, nullptr);
    ff::av_channel_layout_uninit(&in_layout);
    ff::av_channel_layout_uninit(&out_layout);
    if (err >= 0) err = ff::swr_init(swr_);
    if (err < 0) {
        reset();
        return EncodeStatus::failure(code_of_av_error(err), "resampler " + std::to_string(from.sample_rate) +
                                                                " Hz/" + std::to_string(from.channels) +
                                                                " to " + std::to_string(to.sample_rate) +
                                                                " Hz/" + std::to_string(to.channels) + ": " +
                                                                av_error_text(err));
    }
    return {};
}

EncodeStatus InputConverter::convert(const float* in, std::size_t frames, const float*& out,
                                     std::size_t& out_frames) {
    const int capacity = ff::swr_get_out_samples(swr_, static_cast<int>(frames));
    if (capacity < 0)
        return EncodeStatus::failure(encode_error::unknown, "resampler: " + av_error_text(capacity));
    const std::size_t need = static_cast<std::size_t>(capacity) * static_cast<std::size_t>(to_.channels);
    if (buffer_.size() < need) buffer_.resize(need);
    uint8_t* out_planes[1] = {reinterpret_cast<uint8_t*>(buffer_.data())};
    const uint8_t* in_planes[1] = {reinterpret_cast<const uint8_t*>(in)};
    const int n =
        ff::swr_convert(swr_, out_planes, capacity, in ? in_planes : nullptr, static_cast<int>(frames));
    if (n < 0) return EncodeStatus::failure(encode_error::unknown, "resampler: " + av_error_text(n));
    out = buffer_.data();
    out_frames = static_cast<std::size_t>(n);
    return {};
}

EncodeStatus InputConverter::drain(const float*& out, std::size_t& out_frames) {
    out = nullptr;
    out_frames = 0;
    if (!swr_) return {};
    return convert(nullptr, 0, out, out_frames);
}

}  // namespace vorna
