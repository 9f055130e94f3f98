// FFmpeg demuxing, decoding and sample conversion behind the kit's streams.
#include "platform/audio/decoder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace vorna::audio {

namespace {

// Size of the AVIO buffer in open(). The av_malloc and avio_alloc_context calls there must be
// given the same value.
constexpr int io_buffer_size = 64 * 1024;

// Runs the process-wide FFmpeg set-up once, even when several threads open streams at the same
// moment. The log level is global to FFmpeg, so it also silences other users of the library in the
// process.
void init_network_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        avformat_network_init();
    });
}

std::string av_error_string(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof(buf));
    return buf;
}

// A window [offset, offset + length) of a file or of memory, read through AVIO.
struct ByteSource {
    // One of three backings is in use: file, memory or, with use_procs set, the caller's
    // procedures. begin and size describe a window for the first two; with procedures both stay 0
    // and just pos is kept up.
    std::FILE* file = nullptr;
    const std::uint8_t* memory = nullptr;
    std::uint64_t begin = 0;  // absolute offset of the window
    std::uint64_t size = 0;   // window size
    std::uint64_t pos = 0;    // relative to begin
    FileProcs procs;
    bool use_procs = false;
    // Set for the procedures case, so that source_read can stop before it enters a caller's read
    // that may block.
    std::atomic<bool>* abort = nullptr;

    // Owns the FILE and the duty to call close, but not the memory block.
    ~ByteSource() {
        if (file) std::fclose(file);
        if (use_procs && procs.close) procs.close();
    }
};

// AVIO read callback. It returns the bytes delivered or a negative AVERROR; the end is reported as
// AVERROR_EOF and not as 0, because AVIO expects that of a custom reader. A short read is fine:
// with size 1000 and pos 900, a request for 4096 bytes yields 100.
int source_read(void* opaque, std::uint8_t* buf, int size) {
    auto* s = static_cast<ByteSource*>(opaque);
    if (s->use_procs) {
        if (s->abort && s->abort->load()) return AVERROR_EXIT;
        std::uint32_t got = s->procs.read ? s->procs.read(buf, static_cast<std::uint32_t>(size)) : 0;
        if (got == 0) return AVERROR_EOF;
        s->pos += got;
        return static_cast<int>(got);
    }
    if (s->pos >= s->size) return AVERROR_EOF;
    auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), s->size - s->pos));
    std::size_t got = 0;
    if (s->memory) {
        std::memcpy(buf, s->memory + s->begin + s->pos, want);
        got = want;
    } else {
        // The file is positioned before each read, so pos alone decides where reading goes on.
        // open() relies on this when it changes pos for a moment to look at the start of an MP3.
        if (std::fseek(s->file, static_cast<long>(s->begin + s->pos), SEEK_SET) != 0) return AVERROR(EIO);
        got = std::fread(buf, 1, want, s->file);
    }
    if (got == 0) return AVERROR_EOF;
    s->pos += got;
    return static_cast<int>(got);
}

// AVIO seek callback. AVSEEK_SIZE asks for the size and moves nothing. Targets are relative to the
// window: with begin 500 and size 1000, SEEK_END with -100 gives 900, which source_read turns into
// file offset 1400. A target equal to size is accepted and makes the next read report the end.
std::int64_t source_seek(void* opaque, std::int64_t offset, int whence) {
    auto* s = static_cast<ByteSource*>(opaque);
    if (s->use_procs) {
        std::uint64_t total = s->procs.length ? s->procs.length() : 0;
        if (whence == AVSEEK_SIZE) return total > 0 ? static_cast<std::int64_t>(total) : -1;
        std::int64_t target = offset;
        if (whence == SEEK_CUR) target = static_cast<std::int64_t>(s->pos) + offset;
        if (whence == SEEK_END) {
            // Without a known length there is no end to count from.
            if (total == 0) return -1;
            target = static_cast<std::int64_t>(total) + offset;
        }
        // pos is updated after the caller's seek has succeeded, so a refused seek leaves it at the
        // old place.
        if (target < 0 || !s->procs.seek || !s->procs.seek(static_cast<std::uint64_t>(target))) return -1;
        s->pos = static_cast<std::uint64_t>(target);
        return target;
    }
    if (whence == AVSEEK_SIZE) return static_cast<std::int64_t>(s->size);
    std::int64_t target = offset;
    if (whence == SEEK_CUR) target = static_cast<std::int64_t>(s->pos) + offset;
    if (whence == SEEK_END) target = static_cast<std::int64_t>(s->size) + offset;
    if (target < 0 || static_cast<std::uint64_t>(target) > s->size) return -1;
    s->pos = static_cast<std::uint64_t>(target);
    return target;
}

// Monotonic milliseconds, so a change of the wall clock cannot shorten or stretch the opening
// deadline.
std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives up a blocking read when the kit asks for it, and the opening of a network stream once its
// time is up: a server that answers with headers that never end, or trickles a few bytes at a time,
// never trips the read time-out on its own.
int interrupt_callback(void* opaque) {
    const auto* guard = static_cast<const Decoder::Interrupt*>(opaque);
    if (guard->abort->load()) return 1;
    // 0 means no deadline; open() stores it once the stream is ready, which leaves the abort flag
    // as the one reason to interrupt.
    const std::int64_t deadline = guard->open_deadline_ms.load();
    return deadline > 0 && steady_ms() > deadline ? 1 : 0;
}

// FFmpeg names this demuxer with a comma-separated list of formats, hence the substring search
// instead of an exact compare.
bool is_mov_family(const AVFormatContext* fmt) {
    const char* name = fmt->iformat ? fmt->iformat->name : "";
    return std::strstr(name, "mp4") != nullptr || std::strstr(name, "mov") != nullptr;
}

// The codec decides first and the container merely refines the answer, so MP3 data inside a WAV
// file is reported as ctype_mp3. The wav and aiff checks are reached for codecs the switch does
// not list, such as PCM.
std::uint32_t channel_type_of(const AVFormatContext* fmt, const AVCodecParameters* par) {
    const char* name = fmt->iformat ? fmt->iformat->name : "";
    bool ogg = std::strcmp(name, "ogg") == 0;
    bool wav = std::strcmp(name, "wav") == 0 || std::strcmp(name, "w64") == 0;
    bool aiff = std::strcmp(name, "aiff") == 0;
    switch (par->codec_id) {
        case AV_CODEC_ID_MP3:
            return std::strcmp(name, "asf") == 0 ? 0x10301u : ctype_mp3;
        case AV_CODEC_ID_MP2:
            return ctype_mp2;
        case AV_CODEC_ID_MP1:
            return ctype_mp1;
        case AV_CODEC_ID_VORBIS:
            return ctype_ogg;
        case AV_CODEC_ID_OPUS:
            return ctype_opus;
        case AV_CODEC_ID_FLAC:
            return ogg ? ctype_ogg_flac : ctype_flac;
        case AV_CODEC_ID_AAC:
            return is_mov_family(fmt) ? ctype_mp4 : ctype_aac;
        case AV_CODEC_ID_ALAC:
            return ctype_mp4;
        case AV_CODEC_ID_WMAV1:
        case AV_CODEC_ID_WMAV2:
        case AV_CODEC_ID_WMAPRO:
        case AV_CODEC_ID_WMALOSSLESS:
        case AV_CODEC_ID_WMAVOICE:
            return ctype_wma;
        case AV_CODEC_ID_AC3:
        case AV_CODEC_ID_EAC3:
            return ctype_ac3;
        default:
            break;
    }
    if (wav) {
        // Tested ahead of the descriptor name, because the float codecs are called "pcm_" too and
        // would otherwise come out as ctype_wav_pcm.
        if (par->codec_id == AV_CODEC_ID_PCM_F32LE || par->codec_id == AV_CODEC_ID_PCM_F64LE)
            return ctype_wav_float;
        const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id);
        if (d && std::strncmp(d->name, "pcm_", 4) == 0) return ctype_wav_pcm;
        if (d && std::strncmp(d->name, "adpcm", 5) == 0) return ctype_adpcm;
        return ctype_wav;
    }
    if (aiff) return ctype_aiff;
    return ctype_mf;
}

// Maps an FFmpeg failure to the kit's codes. Network addresses get the finer split; for them an
// unlisted code means the stream cannot be reached, while for local input an unlisted code means
// the content cannot be decoded.
AudioError error_of_open(int code, const DecoderInput& input) {
    if (input.kind == DecoderInput::Kind::url) {
        if (code == AVERROR_PROTOCOL_NOT_FOUND) return err_protocol;
        if (code == AVERROR(ETIMEDOUT)) return err_timeout;
        // AVERROR_EXIT is what FFmpeg returns when interrupt_callback stops a call, as it does
        // when the opening deadline passes.
        if (code == AVERROR_EXIT) return err_timeout;
        if (code == AVERROR(EACCES) || code == AVERROR_HTTP_UNAUTHORIZED || code == AVERROR_HTTP_FORBIDDEN)
            return err_denied;
        if (code == AVERROR_HTTP_NOT_FOUND) return err_file_open;
        if (code == AVERROR_INVALIDDATA) return err_file_format;
        return err_no_internet;
    }
    if (code == AVERROR(ENOENT) || code == AVERROR(EACCES) || code == AVERROR(EISDIR) || code == AVERROR(EIO))
        return err_file_open;
    return err_file_format;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

Mp3Gapless read_mp3_gapless(const std::uint8_t* head, std::size_t size) {
    // Finds the first MPEG frame and reads the Xing/Info header inside it, then the delay and
    // padding behind that. Bounds are checked before each group of fields, and a header that is
    // cut short returns whatever was filled in up to there, so callers must test the fields they
    // use.
    Mp3Gapless result;
    std::size_t p = 0;
    if (size >= 10 && std::memcmp(head, "ID3", 3) == 0) {
        // ID3v2 stores its size in four bytes of 7 bits each. Bytes 00 00 02 01 give 2 * 128 + 1 =
        // 257, so the audio starts at 10 + 257 = 267, or at 277 when the flag for a 10-byte footer
        // is set.
        std::size_t tag = (static_cast<std::size_t>(head[6] & 0x7F) << 21) | ((head[7] & 0x7F) << 14) |
                          ((head[8] & 0x7F) << 7) | (head[9] & 0x7F);
        p = 10 + tag + ((head[5] & 0x10) ? 10 : 0);
    }
    // the first frame header
    while (p + 4 <= size && !(head[p] == 0xFF && (head[p + 1] & 0xE0) == 0xE0)) ++p;
    // Also taken when the tag is longer than the bytes passed in, for instance because of a large
    // cover picture.
    if (p + 4 > size) return result;
    int version_bits = (head[p + 1] >> 3) & 3;  // 3 = MPEG-1
    int layer_bits = (head[p + 1] >> 1) & 3;    // 1 = layer III
    bool crc = (head[p + 1] & 1) == 0;
    int mode = (head[p + 3] >> 6) & 3;  // 3 = mono
    // Just layer III carries this header.
    if (layer_bits != 1) return result;
    bool mpeg1 = version_bits == 3;
    result.samples_per_frame = mpeg1 ? 1152 : 576;
    // The header sits behind the side information, whose size depends on version and mode. For
    // MPEG-1 stereo without a checksum it starts at p + 4 + 32 = p + 36.
    std::size_t side = mpeg1 ? (mode == 3 ? 17 : 32) : (mode == 3 ? 9 : 17);
    std::size_t x = p + 4 + (crc ? 2 : 0) + side;
    if (x + 8 > size) return result;
    if (std::memcmp(head + x, "Xing", 4) != 0 && std::memcmp(head + x, "Info", 4) != 0) return result;
    std::uint32_t flags = (static_cast<std::uint32_t>(head[x + 4]) << 24) | (head[x + 5] << 16) |
                          (head[x + 6] << 8) | head[x + 7];
    // The optional fields follow in a fixed order, and an absent one takes no room, so q has to
    // step over exactly those flagged. With all four present q ends at x + 8 + 4 + 4 + 100 + 4 = x
    // + 120.
    std::size_t q = x + 8;
    if (flags & 1) {
        if (q + 4 > size) return result;
        result.frames = (static_cast<std::int64_t>(head[q]) << 24) | (head[q + 1] << 16) |
                        (head[q + 2] << 8) | head[q + 3];
        q += 4;
    }
    if (flags & 2) q += 4;
    if (flags & 4) q += 100;
    if (flags & 8) q += 4;
    if (q + 24 > size) return result;
    // LAME extension: 9 bytes of encoder name, then fields; delay and padding are 12 bits each at +21
    std::size_t d = q + 21;
    // Two 12-bit numbers share three bytes: 24 03 E8 in hex gives delay 0x240 = 576 and padding
    // 0x3E8 = 1000.
    result.delay = (head[d] << 4) | (head[d + 1] >> 4);
    result.padding = ((head[d + 1] & 0x0F) << 8) | head[d + 2];
    return result;
}

// Owns the FFmpeg objects of one stream and the state shared by fill(), which appends converted
// samples to pending, read(), which takes them out, and seek(), which resets them. There is no
// locking here, so these calls must not overlap.
struct Decoder::Impl {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    AVIOContext* io = nullptr;      // our reader of a file, memory or the caller's procedures
    AVIOContext* url_io = nullptr;  // FFmpeg's reader of a network address
    std::unique_ptr<ByteSource> source;
    SwrContext* swr = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream_index = -1;
    // Unit of the packet and frame timestamps. Positions elsewhere in the class are sample frames
    // at rate_, and fill() and seek() convert between the two.
    AVRational time_base{1, 1};
    std::int64_t start_pts = 0;   // pts of frame 0 in the stream's time base
    // -1 means no limit.
    std::int64_t end_limit = -1;  // frames after which output stops (container duration)
    // The input the converter was built for; fill() compares each decoded frame with these three
    // fields and rebuilds swr when one differs.
    int swr_in_format = -1;
    AVChannelLayout swr_in_layout{};
    int swr_in_rate = 0;
    std::vector<float> pending;       // converted frames not yet handed out
    // Counts frames while pending counts floats, so it is multiplied by channels_ before it is
    // used as an index.
    std::size_t pending_offset = 0;   // in frames
    std::int64_t pending_pos = 0;     // position of pending[pending_offset]
    // -1 when no seek is waiting to be completed by read().
    std::int64_t discard_until = -1;  // after a seek: drop frames before this
    bool draining = false;            // the demuxer has ended, the decoder is being flushed
    // Makes fill() return false at once; a successful repositioning in seek() clears it.
    bool finished = false;
    // -1 makes fill() take the position from the next frame's timestamp.
    std::int64_t next_pts_frames = -1;  // running position when frames carry no pts
    std::string last_icy;
    unsigned metadata_changes = 0;  // Decoder::meta_* bits

    // The format context goes before the AVIO contexts, since it still points at one of them. The
    // source is a member and is destroyed after this body, so the callbacks' data outlives the
    // reader that uses it.
    ~Impl() {
        if (swr) swr_free(&swr);
        av_channel_layout_uninit(&swr_in_layout);
        if (frame) av_frame_free(&frame);
        if (packet) av_packet_free(&packet);
        if (codec) avcodec_free_context(&codec);
        if (fmt) avformat_close_input(&fmt);
        if (io) {
            // FFmpeg may have replaced the buffer handed over in open(), so the current pointer is
            // freed and not the original one. avio_context_free does not release it.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (url_io) avio_closep(&url_io);
    }
};

Decoder::Decoder() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Decoder::~Decoder() = default;

std::unique_ptr<Decoder> Decoder::open(const DecoderInput& input, const NetworkOptions& net,
                                       AudioError& error, std::string& detail) {
    // Opens in stages: byte source, container, audio stream, codec, then length and bit rate. A
    // failure returns null with error set, and detail where there is more to say; the unique_ptr
    // releases what was built so far.
    init_network_once();
    std::unique_ptr<Decoder> d(new Decoder());
    Impl& m = *d->impl_;
    m.fmt = avformat_alloc_context();
    if (!m.fmt) {
        error = err_memory;
        return nullptr;
    }
    // The callback is installed before the first network access, so that connecting can be
    // interrupted as well.
    d->interrupt_.abort = &d->abort_;
    m.fmt->interrupt_callback.callback = interrupt_callback;
    m.fmt->interrupt_callback.opaque = &d->interrupt_;
    AVDictionary* options = nullptr;
    std::string url;
    std::uint64_t window_size = 0;
    switch (input.kind) {
        case DecoderInput::Kind::url: {
            url = input.location;
            d->network_ = true;
            // FFmpeg takes these times in microseconds: 10000 ms becomes 10000000. The widening to
            // 64 bits comes before the multiplication so that long time-outs do not overflow an
            // int.
            av_dict_set(&options, "timeout",
                        std::to_string(static_cast<std::int64_t>(net.connect_timeout_ms) * 1000).c_str(), 0);
            av_dict_set(&options, "rw_timeout",
                        std::to_string(static_cast<std::int64_t>(net.read_timeout_ms) * 1000).c_str(), 0);
            if (!net.agent.empty()) av_dict_set(&options, "user_agent", net.agent.c_str(), 0);
            // Asks the server to mix title packets into the stream; they are read back below and
            // in fill() as icy_metadata_packet.
            av_dict_set(&options, "icy", "1", 0);
            av_dict_set(&options, "reconnect", "1", 0);
            // One deadline for the whole opening: 5000 ms to connect and 10000 ms to read allow 15
            // seconds. The minimum of 1 keeps zero or negative settings from placing it in the
            // past.
            d->interrupt_.open_deadline_ms =
                steady_ms() + std::max(1, net.connect_timeout_ms) + std::max(1, net.read_timeout_ms);
            break;
        }
        case DecoderInput::Kind::path:
        case DecoderInput::Kind::memory:
        case DecoderInput::Kind::procs: {
            auto src = std::make_unique<ByteSource>();
            if (input.kind == DecoderInput::Kind::path) {
                src->file = std::fopen(input.location.c_str(), "rb");
                if (!src->file) {
                    error = err_file_open;
                    detail = std::strerror(errno);
                    return nullptr;
                }
                std::fseek(src->file, 0, SEEK_END);
                long end = std::ftell(src->file);
                // A failed ftell gives -1 and is treated as size 0, which ends in the "file is
                // empty" error below.
                std::uint64_t total = end > 0 ? static_cast<std::uint64_t>(end) : 0;
                // The offset is clamped to the end and a length of 0 means up to the end. For a
                // file of 1000 bytes, offset 900 and length 300 leave a window of 100 bytes.
                src->begin = std::min(input.offset, total);
                src->size = total - src->begin;
                if (input.length > 0) src->size = std::min(src->size, input.length);
            } else if (input.kind == DecoderInput::Kind::memory) {
                if (!input.memory) {
                    error = err_illegal_parameter;
                    return nullptr;
                }
                // Just the raw pointer is kept here, so the buffer must outlive the decoder.
                src->memory = input.memory->data();
                std::uint64_t total = input.memory->size();
                src->begin = std::min(input.offset, total);
                src->size = total - src->begin;
                if (input.length > 0) src->size = std::min(src->size, input.length);
            } else {
                // From here the ByteSource is responsible for close, which is also called when a
                // later step of the opening fails.
                src->procs = input.procs;
                src->use_procs = true;
                src->abort = &d->abort_;
                d->network_ = true;
            }
            window_size = src->size;
            // Size 0 says nothing about a source read through procedures, so those are let
            // through.
            if (!src->use_procs && window_size == 0) {
                error = err_file_format;
                detail = "the file is empty";
                return nullptr;
            }
            auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_size));
            bool can_seek = !src->use_procs || static_cast<bool>(src->procs.seek);
            // A null seek callback tells FFmpeg the source is forward only; seekable_ is derived
            // from that further down. The opaque pointer stays valid when src is moved into
            // m.source, because the object itself does not move.
            m.io = avio_alloc_context(buffer, io_buffer_size, 0, src.get(), source_read, nullptr,
                                      can_seek ? source_seek : nullptr);
            if (!m.io) {
                // The AVIO context does not exist, so the buffer still belongs to this function.
                av_free(buffer);
                error = err_memory;
                return nullptr;
            }
            if (!can_seek) m.io->seekable = 0;
            m.fmt->pb = m.io;
            // Keeps avformat_close_input from closing the reader, which ~Impl releases itself.
            m.fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
            m.source = std::move(src);
            break;
        }
    }
    // Tells a passed deadline from an abort requested by the kit; both interrupt FFmpeg in the
    // same way.
    const auto timed_out = [&] {
        const std::int64_t deadline = d->interrupt_.open_deadline_ms.load();
        return deadline > 0 && steady_ms() > deadline && !d->abort_.load();
    };
    int rc = 0;
    if (!url.empty()) {
        // The address is opened first on its own, so that a server that answers with a web page
        // (a portal, a login page, an error page with status 200) is told from a broken connection.
        rc = avio_open2(&m.url_io, url.c_str(), AVIO_FLAG_READ, &m.fmt->interrupt_callback, &options);
        if (rc < 0) {
            av_dict_free(&options);
            error = error_of_open(rc, input);
            detail = timed_out() ? "no sound within the time-out" : av_error_string(rc);
            return nullptr;
        }
        std::uint8_t* mime = nullptr;
        // The option belongs to the protocol object inside the AVIO context, hence the search
        // through children. The returned string is a copy that must be freed with av_free.
        if (av_opt_get(m.url_io, "mime_type", AV_OPT_SEARCH_CHILDREN, &mime) >= 0 && mime) {
            const std::string type = reinterpret_cast<const char*>(mime);
            av_free(mime);
            std::string lower;
            for (char c : type)
                lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            // Compared as a prefix, since the type may be followed by parameters such as ";
            // charset=utf-8".
            if (lower.rfind("text/html", 0) == 0 || lower.rfind("application/xhtml", 0) == 0) {
                av_dict_free(&options);
                error = err_file_format;
                detail = "the address answers with a web page (" + type + ")";
                return nullptr;
            }
        }
        m.fmt->pb = m.url_io;
        m.fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVFormatContext* fmt = m.fmt;
    // Reading goes through the pb set above. The address is still passed, because the format may
    // be guessed from it and playlists resolve relative entries against it.
    rc = avformat_open_input(&fmt, url.empty() ? nullptr : url.c_str(), nullptr, &options);
    // Entries that FFmpeg did not use stay in the dictionary and have to be freed on success and
    // failure alike.
    av_dict_free(&options);
    if (rc < 0) {
        m.fmt = nullptr;  // freed by avformat_open_input
        error = error_of_open(rc, input);
        detail = timed_out() ? "no sound within the time-out" : av_error_string(rc);
        return nullptr;
    }
    m.fmt = fmt;
    // A format guessed at (a few bytes that happen to fit an exotic format) is no audio file. Raw MP3
    // and AAC have no magic number and a short file of them scores as low, so those are let through.
    if (m.fmt->probe_score <= AVPROBE_SCORE_RETRY && m.fmt->iformat &&
        std::strcmp(m.fmt->iformat->name, "mp3") != 0 && std::strcmp(m.fmt->iformat->name, "aac") != 0) {
        error = err_file_format;
        detail = std::string("the content only resembles ") + m.fmt->iformat->name;
        return nullptr;
    }
    // Reads ahead to learn the rate and channels of formats without a full header. FFmpeg keeps
    // the packets it read and returns them from av_read_frame later, so no sound is lost.
    rc = avformat_find_stream_info(m.fmt, nullptr);
    if (rc < 0) {
        error = timed_out() ? err_timeout : err_file_format;
        detail = timed_out() ? "no sound within the time-out" : av_error_string(rc);
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    m.stream_index = av_find_best_stream(m.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m.stream_index == AVERROR_DECODER_NOT_FOUND) {
        error = err_codec;
        detail = "no decoder for the audio";
        return nullptr;
    }
    if (m.stream_index < 0) {
        error = err_not_audio;
        detail = "no audio stream";
        return nullptr;
    }
    // Lets the demuxer drop video, cover pictures and further audio tracks early. fill() still
    // checks the stream index, as a demuxer may deliver such packets anyway.
    for (unsigned i = 0; i < m.fmt->nb_streams; ++i) {
        if (static_cast<int>(i) != m.stream_index) m.fmt->streams[i]->discard = AVDISCARD_ALL;
    }
    AVStream* st = m.fmt->streams[m.stream_index];
    m.codec = avcodec_alloc_context3(codec);
    if (!m.codec || avcodec_parameters_to_context(m.codec, st->codecpar) < 0) {
        error = err_memory;
        return nullptr;
    }
    // The decoder needs the unit of the packet timestamps to time its frames, for example when it
    // trims samples at the start.
    m.codec->pkt_timebase = st->time_base;
    rc = avcodec_open2(m.codec, codec, nullptr);
    if (rc < 0) {
        error = err_codec;
        detail = av_error_string(rc);
        return nullptr;
    }
    m.frame = av_frame_alloc();
    m.packet = av_packet_alloc();
    if (!m.frame || !m.packet) {
        error = err_memory;
        return nullptr;
    }
    m.time_base = st->time_base;
    // The opened codec's values are preferred to the container's. rate_ and channels_ are fixed
    // from here on, and fill() converts later changes in the stream to them.
    d->rate_ = m.codec->sample_rate > 0 ? m.codec->sample_rate : st->codecpar->sample_rate;
    d->channels_ = m.codec->ch_layout.nb_channels > 0 ? m.codec->ch_layout.nb_channels
                                                      : st->codecpar->ch_layout.nb_channels;
    // More than 8 channels is an unsupported format, while a missing rate or channel count means
    // the file is not usable.
    if (d->rate_ <= 0 || d->channels_ <= 0 || d->channels_ > 8) {
        error = d->channels_ > 8 ? err_format : err_file_format;
        detail = "unusable audio format";
        return nullptr;
    }
    d->ctype_ = channel_type_of(m.fmt, st->codecpar);
    d->bits_ = st->codecpar->bits_per_raw_sample > 0 ? st->codecpar->bits_per_raw_sample
                                                     : st->codecpar->bits_per_coded_sample;
    std::int64_t bit_rate = st->codecpar->bit_rate > 0 ? st->codecpar->bit_rate : m.fmt->bit_rate;
    d->seekable_ = m.fmt->pb ? (m.fmt->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0 : false;
    m.start_pts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    // what the headers said is no change
    m.fmt->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
    st->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
    d->segmented_ = m.fmt->iformat && std::strcmp(m.fmt->iformat->name, "hls") == 0;

    // length estimate
    std::int64_t length = -1;
    bool from_stream = false;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        from_stream = true;
        // A duration of 450000 in units of 1/90000 s is 5 seconds, or 220500 frames at 44100 Hz.
        length = av_rescale_q(st->duration, st->time_base, AVRational{1, d->rate_});
        if (st->codecpar->codec_id == AV_CODEC_ID_OPUS || st->codecpar->codec_id == AV_CODEC_ID_VORBIS) {
            length -= st->codecpar->initial_padding;
        }
        length -= st->codecpar->trailing_padding;
        if (is_mov_family(m.fmt)) {
            m.end_limit = length;  // the edit list's length: the codec's end padding is cut
            d->length_exact_ = true;
        }
    } else if (m.fmt->duration != AV_NOPTS_VALUE && m.fmt->duration > 0) {
        // The container's duration is in microseconds: 2500000 at 44100 Hz gives 110250 frames.
        // length_exact_ is not set for it.
        length = av_rescale(m.fmt->duration, d->rate_, AV_TIME_BASE);
    }
    // The frame count in an MP3 header replaces the duration found above. The bytes are read past
    // AVIO, so pos has to be put back or the demuxer would go on from the wrong place. Network
    // sources are left out, as they may not be able to go back.
    if (st->codecpar->codec_id == AV_CODEC_ID_MP3 && m.source && !m.source->use_procs) {
        std::vector<std::uint8_t> head(16384);
        std::uint64_t saved = m.source->pos;
        m.source->pos = 0;
        int got = source_read(m.source.get(), head.data(), static_cast<int>(head.size()));
        m.source->pos = saved;
        if (got > 0) {
            Mp3Gapless g = read_mp3_gapless(head.data(), static_cast<std::size_t>(got));
            if (g.frames > 0 && g.delay >= 0) {
                // 1000 frames of 1152 samples with delay 576 and padding 1000 make 1152000 - 1576
                // = 1150424.
                length = g.frames * g.samples_per_frame - g.delay - g.padding;
            } else if (g.frames > 0) {
                length = g.frames * g.samples_per_frame - 529;
            }
        }
    }
    if (length < 0 && !d->network_ && st->codecpar->codec_id >= AV_CODEC_ID_PCM_S16LE &&
        st->codecpar->codec_id < AV_CODEC_ID_ADPCM_IMA_QT && st->codecpar->block_align > 0) {
        length = static_cast<std::int64_t>(window_size) / st->codecpar->block_align;
    }
    if (const AVCodecDescriptor* desc = avcodec_descriptor_get(st->codecpar->codec_id);
        desc && std::strncmp(desc->name, "pcm_", 4) == 0 && from_stream) {
        d->length_exact_ = true;
    }
    d->length_ = length;
    // Average rate from size and length: 1000000 bytes over 2205000 frames at 44100 Hz (50
    // seconds) is 160000 bits per second, reported as 160. Addresses and procedures have
    // window_size 0 and keep what FFmpeg says.
    if (bit_rate <= 0 && length > 0 && window_size > 0) {
        bit_rate = static_cast<std::int64_t>(window_size * 8.0 * d->rate_ / static_cast<double>(length));
    }
    d->bitrate_kbps_ = bit_rate > 0 ? static_cast<double>(bit_rate) / 1000.0 : 0.0;
    if (m.fmt->pb) {
        std::uint8_t* icy = nullptr;
        if (av_opt_get(m.fmt->pb, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN, &icy) >= 0 && icy) {
            // Remembers the title present at the opening, so that fill() does not report it as a
            // change.
            m.last_icy = reinterpret_cast<char*>(icy);
            av_free(icy);
        }
    }
    d->interrupt_.open_deadline_ms = 0;  // opened: from now on only the read time-out counts
    error = err_ok;
    return d;
}

bool Decoder::fill() {
    // Decodes until at least one converted frame has been appended to pending, and returns false
    // when there is no more. The loop asks the decoder first and feeds it another packet when it
    // wants input, because one packet can yield several frames or none.
    Impl& m = *impl_;
    if (m.finished) return false;
    for (;;) {
        int rc = avcodec_receive_frame(m.codec, m.frame);
        if (rc == 0) {
            AVFrame* f = m.frame;
            // the position of this frame's first sample
            std::int64_t pos;
            std::int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
            // The timestamp is used for the first frame after opening or a seek. Later positions
            // are counted on from the samples, so rounded or jumping timestamps cause no gaps.
            if (pts != AV_NOPTS_VALUE && m.next_pts_frames < 0) {
                // The reverse of the conversion in seek(): with start_pts 1000 and a time base of
                // 1/1000, pts 1500 is half a second, or frame 22050 at 44100 Hz.
                pos = av_rescale_q(pts - m.start_pts, m.time_base, AVRational{1, rate_});
                if (pos < 0) pos = 0;
            } else {
                pos = m.next_pts_frames >= 0 ? m.next_pts_frames : 0;
            }
            m.next_pts_frames = pos + f->nb_samples;
            // convert to interleaved float in the first channel count and rate
            if (!m.swr || f->format != m.swr_in_format || f->sample_rate != m.swr_in_rate ||
                av_channel_layout_compare(&f->ch_layout, &m.swr_in_layout) != 0) {
                // Formats can change in the middle of a stream, for example between chained Ogg
                // parts. The converter is rebuilt for the new input while its output stays at
                // rate_ and channels_, so callers see no change.
                if (m.swr) swr_free(&m.swr);
                AVChannelLayout out_layout{};
                av_channel_layout_default(&out_layout, channels_);
                AVChannelLayout in_layout{};
                if (f->ch_layout.nb_channels > 0) {
                    av_channel_layout_copy(&in_layout, &f->ch_layout);
                } else {
                    av_channel_layout_default(&in_layout, channels_);
                }
                if (in_layout.nb_channels == channels_) {
                    // keep the channel order the file has: convert the format only
                    av_channel_layout_uninit(&out_layout);
                    av_channel_layout_copy(&out_layout, &in_layout);
                }
                int sr = f->sample_rate > 0 ? f->sample_rate : rate_;
                int err = swr_alloc_set_opts2(&m.swr, &out_layout, AV_SAMPLE_FMT_FLT, rate_, &in_layout,
                                              static_cast<AVSampleFormat>(f->format), sr, 0, nullptr);
                av_channel_layout_uninit(&out_layout);
                if (err < 0 || swr_init(m.swr) < 0) {
                    av_channel_layout_uninit(&in_layout);
                    m.finished = true;
                    return false;
                }
                av_channel_layout_uninit(&m.swr_in_layout);
                // A plain struct copy that hands over whatever in_layout owns; it must not be
                // uninitialised here as well.
                m.swr_in_layout = in_layout;
                m.swr_in_format = f->format;
                m.swr_in_rate = sr;
            }
            // An upper bound that includes samples held back by the resampler. pending grows to it
            // and is cut to the real count after the conversion.
            int max_out = swr_get_out_samples(m.swr, f->nb_samples);
            // Removes frames already handed out. pending_pos needs no change, since it describes
            // the first frame not yet taken, which now moves to index 0.
            if (m.pending_offset > 0) {
                m.pending.erase(m.pending.begin(), m.pending.begin() + static_cast<std::ptrdiff_t>(
                                                                           m.pending_offset * channels_));
                m.pending_offset = 0;
            }
            std::size_t old = m.pending.size();
            std::int64_t pending_frames_before = static_cast<std::int64_t>(old / channels_);
            m.pending.resize(old + static_cast<std::size_t>(std::max(max_out, 0)) * channels_);
            auto* out_ptr = reinterpret_cast<std::uint8_t*>(m.pending.data() + old);
            int got = swr_convert(m.swr, &out_ptr, max_out,
                                  const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
            av_frame_unref(f);
            if (got < 0) got = 0;
            m.pending.resize(old + static_cast<std::size_t>(got) * channels_);
            // With older frames still waiting, pending_pos keeps describing the first of those.
            if (pending_frames_before == 0) m.pending_pos = pos;
            // The resampler may keep all of a short frame for itself; then the loop goes on to the
            // next one.
            if (got > 0) return true;
            continue;
        }
        if (rc == AVERROR_EOF) {
            m.finished = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            m.finished = true;
            return false;
        }
        // A decoder being flushed should not ask for input; stopping here keeps the loop from
        // spinning if it does.
        if (m.draining) {
            m.finished = true;
            return false;
        }
        rc = av_read_frame(m.fmt, m.packet);
        // An error or an abort is handled like the end of the file: the null packet makes the
        // decoder release the frames it still holds, and after those it reports AVERROR_EOF.
        if (rc < 0) {
            m.draining = true;
            avcodec_send_packet(m.codec, nullptr);
            continue;
        }
        if (m.packet->stream_index != m.stream_index) {
            av_packet_unref(m.packet);
            continue;
        }
        // FFmpeg sets these flags and leaves clearing them to the user, so they are reset here or
        // one change would be reported again with each packet.
        if (m.fmt->event_flags & AVFMT_EVENT_FLAG_METADATA_UPDATED) {
            m.fmt->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
            m.metadata_changes |= meta_stream;
        }
        AVStream* st = m.fmt->streams[m.stream_index];
        if (st->event_flags & AVSTREAM_EVENT_FLAG_METADATA_UPDATED) {
            st->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
            m.metadata_changes |= meta_stream;
        }
        if (network_ && m.fmt->pb) {
            std::uint8_t* icy = nullptr;
            if (av_opt_get(m.fmt->pb, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN, &icy) >= 0 && icy) {
                std::string now = reinterpret_cast<char*>(icy);
                av_free(icy);
                // The option returns the latest packet again and again, so just a different text
                // counts as a new title.
                if (now != m.last_icy) {
                    m.last_icy = now;
                    m.metadata_changes |= meta_title;
                }
            }
        }
        rc = avcodec_send_packet(m.codec, m.packet);
        av_packet_unref(m.packet);
        // A damaged packet is skipped and decoding goes on with the next one; other errors end the
        // stream.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
            m.finished = true;
            return false;
        }
    }
}

int Decoder::read(float* out, int max_frames) {
    // Copies up to max_frames interleaved frames and returns the number copied. Fewer than asked
    // for means that the end was met, and 0 that there is nothing left.
    Impl& m = *impl_;
    int done = 0;
    while (done < max_frames) {
        std::size_t have = m.pending.size() / channels_ - m.pending_offset;
        if (have == 0) {
            if (!fill()) break;
            continue;
        }
        // drop what lies before a seek target
        if (m.discard_until >= 0) {
            // Seeking to 1000 with 300 frames waiting at 600 drops them all, as they end at 900.
            // The next 300 start at 900, so 100 are skipped and 200 remain, the first of them at
            // 1000.
            if (m.pending_pos + static_cast<std::int64_t>(have) <= m.discard_until) {
                m.pending_offset += have;
                m.pending_pos += static_cast<std::int64_t>(have);
                continue;
            }
            if (m.pending_pos < m.discard_until) {
                auto skip = static_cast<std::size_t>(m.discard_until - m.pending_pos);
                m.pending_offset += skip;
                m.pending_pos += static_cast<std::int64_t>(skip);
                have -= skip;
            }
            m.discard_until = -1;
            // If the demuxer landed behind the target, this takes the real position instead of the
            // requested one.
            position_ = m.pending_pos;
        }
        std::size_t take = std::min<std::size_t>(have, static_cast<std::size_t>(max_frames - done));
        if (m.end_limit >= 0) {
            if (position_ >= m.end_limit) {
                m.finished = true;
                m.pending.clear();
                m.pending_offset = 0;
                break;
            }
            // The last block is cut at the limit: with end_limit 5000 and position_ 4900, 100
            // frames are copied at most.
            take = std::min<std::size_t>(take, static_cast<std::size_t>(m.end_limit - position_));
        }
        std::memcpy(out + static_cast<std::size_t>(done) * channels_,
                    m.pending.data() + m.pending_offset * channels_, take * channels_ * sizeof(float));
        m.pending_offset += take;
        m.pending_pos += static_cast<std::int64_t>(take);
        position_ += static_cast<std::int64_t>(take);
        done += static_cast<int>(take);
        if (m.pending_offset * channels_ >= m.pending.size()) {
            m.pending.clear();
            m.pending_offset = 0;
        }
    }
    // A pending discard means the source ended before the seek target, so position_ is not the end
    // of the sound and must not become the length.
    if (done == 0 && m.finished && !length_exact_ && m.discard_until < 0) {
        length_ = position_;  // the end has been reached: now the length is known
        length_exact_ = true;
    }
    return done;
}

bool Decoder::seek(std::int64_t frame) {
    // Moves the demuxer and records the target; the frames in between are dropped by the next
    // read(). A negative frame is refused, and asking for the current position costs nothing.
    Impl& m = *impl_;
    if (frame < 0) return false;
    if (frame == position_ && m.discard_until < 0) return true;
    if (!seekable_) {
        // forward only: decode and drop
        if (frame < position_) return false;
        // position_ stays where it is until read() reaches the target.
        m.discard_until = frame;
        return true;
    }
    AVStream* st = m.fmt->streams[m.stream_index];
    // start a little before the target so that codecs with a bit reservoir or pre-roll settle
    std::int64_t preroll = 0;
    const AVCodecDescriptor* desc = avcodec_descriptor_get(st->codecpar->codec_id);
    bool lossless = desc && (desc->props & AV_CODEC_PROP_LOSSLESS);
    // At 44100 Hz a lossy codec starts at least 4410 frames early, so a seek to 10000 decodes from
    // 5590 at the latest. Lossless codecs need no run-up.
    if (!lossless) preroll = std::max<std::int64_t>(st->codecpar->seek_preroll, rate_ / 10);
    std::int64_t from = std::max<std::int64_t>(0, frame - preroll);
    std::int64_t ts = av_rescale_q(from, AVRational{1, rate_}, st->time_base) + m.start_pts;
    int rc = av_seek_frame(m.fmt, m.stream_index, ts, AVSEEK_FLAG_BACKWARD);
    // The second try also accepts a place that is not a key frame, for files where no key frame
    // can be found.
    if (rc < 0) rc = av_seek_frame(m.fmt, m.stream_index, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    // The buffered frames and position_ are still untouched at this point.
    if (rc < 0) return false;
    // Drops what the decoder holds from the old place. It also lifts the end-of-stream state left
    // by the null packet in fill(), without which no further packets would be accepted.
    avcodec_flush_buffers(m.codec);
    m.pending.clear();
    m.pending_offset = 0;
    m.draining = false;
    m.finished = false;
    m.next_pts_frames = -1;
    m.discard_until = frame;
    // Reports the target right away, before a frame of it has been decoded.
    position_ = frame;
    return true;
}

bool Decoder::prescan() {
    // Measures the length by decoding the whole stream and throwing the samples away, so the cost
    // grows with the length of the file. Stereo takes a buffer of 16384 floats.
    std::vector<float> scratch(static_cast<std::size_t>(8192) * channels_);
    std::int64_t saved_limit = impl_->end_limit;
    if (!seek(0)) return false;
    for (;;) {
        int got = read(scratch.data(), 8192);
        if (got <= 0) break;
    }
    // With the stream read to its end, the position equals the number of frames it holds.
    std::int64_t total = position_;
    impl_->end_limit = saved_limit;
    length_ = total;
    length_exact_ = true;
    return seek(0);  // a source that cannot go back cannot be prescanned
}

unsigned Decoder::take_metadata_changes() {
    // Hands over the collected bits and clears them, so a change is reported once. The field is a
    // plain integer that fill() writes, so this must not run at the same time as read().
    unsigned changes = impl_->metadata_changes;
    impl_->metadata_changes = 0;
    return changes;
}

std::vector<std::pair<std::string, std::string>> Decoder::tags() const {
    // Lists the container's tags, then those of the audio stream, then the network title. Nothing
    // is merged, so a key present in both places appears twice, the container's first.
    std::vector<std::pair<std::string, std::string>> result;
    const Impl& m = *impl_;
    auto add_all = [&](const AVDictionary* dict) {
        const AVDictionaryEntry* e = nullptr;
        while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX))) result.emplace_back(e->key, e->value);
    };
    if (m.fmt) {
        add_all(m.fmt->metadata);
        if (m.stream_index >= 0) add_all(m.fmt->streams[m.stream_index]->metadata);
    }
    if (!m.last_icy.empty()) {
        // "StreamTitle='...';StreamUrl='...';"
        const std::string& s = m.last_icy;
        std::size_t p = s.find("StreamTitle='");
        if (p != std::string::npos) {
            // The length of the text searched for, which leaves p at the first character of the
            // title.
            p += 13;
            // Looks for quote and semicolon together, so that an apostrophe inside the title does
            // not end it: StreamTitle='Don't Stop'; gives Don't Stop. Without the closing pair the
            // rest of the text is taken.
            std::size_t q = s.find("';", p);
            result.emplace_back("StreamTitle",
                                s.substr(p, q == std::string::npos ? std::string::npos : q - p));
        }
        result.emplace_back("icy", s);
    }
    return result;
}

std::vector<DecoderFormat> decoder_formats() {
    // A fixed list that is not asked of FFmpeg. open() does not consult it: local files are
    // recognised by their content, whatever their extension.
    return {
        {"MPEG audio", "*.mp3;*.mp2;*.mp1"},
        {"AAC / MP4 audio", "*.aac;*.m4a;*.mp4;*.m4b"},
        {"Ogg Vorbis", "*.ogg;*.oga"},
        {"Opus", "*.opus"},
        {"FLAC", "*.flac"},
        {"WAV / AIFF", "*.wav;*.aif;*.aiff"},
        {"Windows Media Audio", "*.wma;*.asf"},
        {"WebM / Matroska audio", "*.webm;*.mka;*.mkv"},
    };
}

}  // namespace vorna::audio
