// Option texts of the command-line encoders mapped onto FFmpeg encoder and muxer settings.
#include "platform/encode/encode_plan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vorna {

namespace {

// Turns the option text of a command-line encoder into a plan of codec, container, rate, channels
// and bitrate. plan_encoder checks the source's sample rate and channel count, then hands over to
// the planner of the requested family. The planners read the text word by word through
// OptionReader and return at the first word or value they cannot accept. Settings that depend on
// each other, such as the MP3 sample rate and bitrate, are worked out only after the last word is
// read, so the order of unrelated options does not matter.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r' && text[j] != '\n')
            ++j;
        if (j > i) words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// The whole word must be a number: "12k" stops at the k, so p is not at the end and the result is
// false. The isfinite test turns away "inf" and "nan", which from_chars accepts.
bool parse_number(std::string_view word, double& value) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc{} && p == end && std::isfinite(value);
}

// Fractions such as "3.5" fail because the parse stops at the point; a number too large for long
// long fails through ec.
bool parse_int(std::string_view word, long long& value) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc{} && p == end;
}

// Writes whole numbers without a fraction and trims the others: 20 gives "20", and 2.5 becomes
// "2.500000", then "2.5". The 1e15 bound keeps the cast to long long in range.
std::string fmt_number(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Walks the words of an option text; every family reads its options through one of these.
class OptionReader {
public:
    // The words are views into text, so the text must outlive the reader.
    OptionReader(EncoderKind kind, std::string_view text) : kind_(kind), words_(split_words(text)) {}
    bool next(std::string_view& word) {
        if (pos_ >= words_.size()) return false;
        word = words_[pos_++];
        return true;
    }
    // The value after an option; false (with the error set) when the text ends first.
    bool value(std::string_view option, std::string_view& out, EncodeStatus& error) {
        // The next word is taken as the value even when it looks like an option: "-b --cbr" fails
        // because "--cbr" is not a whole number.
        if (pos_ >= words_.size()) {
            error = bad(std::string(option) + " needs a value");
            return false;
        }
        out = words_[pos_++];
        return true;
    }
    bool number(std::string_view option, double& out, EncodeStatus& error) {
        std::string_view w;
        if (!value(option, w, error)) return false;
        if (!parse_number(w, out)) {
            error = bad(std::string(option) + " " + std::string(w) + ": not a number");
            return false;
        }
        return true;
    }
    bool integer(std::string_view option, long long& out, EncodeStatus& error) {
        std::string_view w;
        if (!value(option, w, error)) return false;
        if (!parse_int(w, out)) {
            error = bad(std::string(option) + " " + std::string(w) + ": not a whole number");
            return false;
        }
        return true;
    }
    EncodeStatus bad(const std::string& what) const {
        return EncodeStatus::failure(encode_error::illegal_parameter,
                                     std::string(encoder_kind_name(kind_)) + " options: " + what);
    }
    EncodeStatus unknown(std::string_view word) const {
        return bad("unknown option \"" + std::string(word) + "\"");
    }

private:
    EncoderKind kind_;
    std::vector<std::string_view> words_;
    std::size_t pos_ = 0;
};

EncodeStatus rate_error(EncoderKind kind, int rate, const std::string& why) {
    return EncodeStatus::failure(encode_error::illegal_rate, std::string(encoder_kind_name(kind)) + ": " +
                                                                 std::to_string(rate) + " Hz " + why);
}

// ---- MP3 (lame's options) ----

constexpr std::array<int, 9> mp3_rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::array<int, 14> mpeg1_bitrates = {32,  40,  48,  56,  64,  80,  96,
                                                112, 128, 160, 192, 224, 256, 320};
// Must keep the same length as mpeg1_bitrates, because plan_mp3 searches either table with that
// one's size.
constexpr std::array<int, 14> mpeg2_bitrates = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

bool is_mp3_rate(int r) { return std::find(mp3_rates.begin(), mp3_rates.end(), r) != mp3_rates.end(); }

// lame's --resample takes kHz ("44.1", "44") or Hz ("44100"); its kHz forms round to the MPEG rates.
int mp3_resample_rate(double v) {
    // Values from 1000 up are taken as Hz, smaller ones as kHz.
    if (v >= 1000) return static_cast<int>(std::lround(v));
    // The cast drops the fraction, so 44.1 and 44 both give 44100, and 22.05 gives 22050.
    switch (static_cast<int>(v)) {
        case 8:
            return 8000;
        case 11:
            return 11025;
        case 12:
            return 12000;
        case 16:
            return 16000;
        case 22:
            return 22050;
        case 24:
            return 24000;
        case 32:
            return 32000;
        case 44:
            return 44100;
        case 48:
            return 48000;
        default:
            // Other kHz values are scaled as they are, for example 96 to 96000; the caller then
            // refuses what is not in mp3_rates.
            return static_cast<int>(std::lround(v * 1000));
    }
}

// Collects the options into locals first, then derives channels, sample rate and bitrate in that
// order, since each step uses the one before: the channel count decides the bitrate per channel,
// which can halve the rate, and the final rate decides which bitrates are allowed.
EncodeStatus plan_mp3(const EncodeRequest& rq, EncodePlan& p) {
    OptionReader rd(EncoderKind::mp3, rq.options);
    EncodeStatus err;
    char mode = 'j';
    bool info_tag = true;
    // 0 means not given, and the rate is then chosen from the source.
    int resample = 0;
    long long bitrate = 0;  // kbit/s, 0 = not given
    long long max_bitrate = 0;
    std::string_view w;
    p.rate_control = RateControl::constant;
    while (rd.next(w)) {
        if (w == "--noreplaygain") {
            // lame's ReplayGain analysis only fills the info tag; the FFmpeg encoder never runs it.
        } else if (w == "-t") {
            info_tag = false;
        } else if (w == "--resample") {
            double v;
            if (!rd.number(w, v, err)) return err;
            resample = mp3_resample_rate(v);
            if (!is_mp3_rate(resample))
                return rate_error(EncoderKind::mp3, resample, "is not an MP3 sample rate (8000 to 48000 Hz)");
        } else if (w == "-m") {
            std::string_view m;
            if (!rd.value(w, m, err)) return err;
            if (m.size() != 1 || std::string_view("mjsfda").find(m[0]) == std::string_view::npos)
                return rd.bad("-m " + std::string(m) + ": the modes are m, j, s, f, d and a");
            mode = m[0];
        } else if (w == "-b") {
            // Shares its variable with --abr, so the later of the two sets the bitrate; -b by
            // itself does not change the rate control.
            if (!rd.integer(w, bitrate, err)) return err;
            if (bitrate < 8 || bitrate > 320)
                return rd.bad("-b " + std::to_string(bitrate) + ": 8 to 320 kbit/s");
        } else if (w == "-B") {
            // The value is unused but has to be read, otherwise the number would come up as an
            // unknown option on the next turn.
            if (!rd.integer(w, max_bitrate, err)) return err;
        } else if (w == "--cbr") {
            // The last of --cbr, --abr and -V decides the rate control.
            p.rate_control = RateControl::constant;
        } else if (w == "--abr") {
            if (!rd.integer(w, bitrate, err)) return err;
            if (bitrate < 8 || bitrate > 320)
                return rd.bad("--abr " + std::to_string(bitrate) + ": 8 to 320 kbit/s");
            p.rate_control = RateControl::average;
        } else if (w == "-V") {
            double q;
            if (!rd.number(w, q, err)) return err;
            // Fractional qualities are accepted, so the upper bound lies just under 10.
            if (q < 0 || q > 9.999) return rd.bad("-V " + fmt_number(q) + ": 0 to 9");
            p.vbr_quality = q;
            p.rate_control = RateControl::variable;
        } else if (w == "-q") {
            long long q;
            if (!rd.integer(w, q, err)) return err;
            if (q < 0 || q > 9) return rd.bad("-q " + std::to_string(q) + ": 0 to 9");
            p.compression_level = static_cast<int>(q);
        } else if (w == "-h") {
            // -h and -f write the same field as -q, so the last of the three counts.
            p.compression_level = 2;
        } else if (w == "-f") {
            p.compression_level = 7;
        } else {
            return rd.unknown(w);
        }
    }
    (void)max_bitrate;  // the FFmpeg encoder has no VBR ceiling; a VBR file stays within the MPEG maximum

    p.codec = "libmp3lame";
    p.container = "mp3";
    // Mono when asked (a stereo source is mixed down), else the source's layout up to stereo.
    p.channels = (mode == 'm' || rq.source.channels == 1) ? 1 : 2;
    // Modes s, d and m turn joint stereo off; m has already set one channel above.
    p.codec_options.emplace_back("joint_stereo", (mode == 'j' || mode == 'f' || mode == 'a') ? "1" : "0");
    // In FFmpeg, libmp3lame codes at a constant bitrate unless this option makes the given rate an
    // average.
    if (p.rate_control == RateControl::average) p.codec_options.emplace_back("abr", "1");

    if (resample) {
        p.sample_rate = resample;
    } else {
        // lame's own choice: the source rate when it is an MPEG rate, else the nearest MPEG-1 rate
        // below it; low bitrates (under 48 kbit/s per channel) are coded at the half rate (MPEG-2),
        // which is why callers that want 44.1 kHz there pass --resample.
        const int src = rq.source.sample_rate;
        int base = 0;
        if (is_mp3_rate(src)) {
            base = src;
        } else if (src > 48000) {
            base = 48000;
        } else {
            // The table ascends, so the last rate not above the source remains: 37800 gives 32000.
            // A source under 8000 Hz matches none and falls to 8000 below.
            for (int r : mp3_rates)
                if (r <= src) base = r;
            if (base == 0) base = 8000;
        }
        // Without a given bitrate this uses 128, the same default that is filled in further down;
        // the two must stay equal.
        const long long per_channel = bitrate ? bitrate / p.channels : 128 / p.channels;
        // Example: 44100 Hz stereo at 64 kbit/s has 32 per channel, so the rate becomes 22050; at
        // 96 it has 48 and stays at 44100. Only 32000, 44100 and 48000 reach the halving, and
        // their halves are all in mp3_rates. Variable bitrate skips this.
        if (p.rate_control != RateControl::variable && base >= 32000 && per_channel < 48) base /= 2;
        p.sample_rate = base;
    }

    if (p.rate_control != RateControl::variable) {
        // 128 is in both bitrate tables, so the default passes the check below at either kind of
        // rate.
        if (bitrate == 0) bitrate = 128;
        if (p.rate_control == RateControl::constant) {
            // Rates from 32000 Hz up use the MPEG-1 table, lower ones the MPEG-2 table: 144 kbit/s
            // is accepted at 24000 Hz and refused at 44100, while 320 is the other way round. An
            // average bitrate is not held to the tables, since it need not be a frame bitrate.
            const bool mpeg1 = p.sample_rate >= 32000;
            const int* list = mpeg1 ? mpeg1_bitrates.data() : mpeg2_bitrates.data();
            if (std::find(list, list + mpeg1_bitrates.size(), static_cast<int>(bitrate)) ==
                list + mpeg1_bitrates.size())
                return EncodeStatus::failure(encode_error::illegal_parameter,
                                             "MP3: " + std::to_string(bitrate) +
                                                 " kbit/s cannot be coded at " +
                                                 std::to_string(p.sample_rate) + " Hz");
        }
        // kbit/s to bit/s. With variable bitrate the field is left untouched and a given -b has no
        // effect.
        p.bit_rate = bitrate * 1000;
    }
    // Version 0 makes FFmpeg's MP3 muxer write no ID3v2 tag; the info frame is written unless -t
    // was given.
    p.container_options.emplace_back("id3v2_version", "0");
    p.container_options.emplace_back("write_xing", info_tag ? "1" : "0");
    return {};
}

// ---- AAC (the AAC encoder's options) ----

constexpr std::array<int, 13> aac_rates = {7350,  8000,  11025, 12000, 16000, 22050, 24000,
                                           32000, 44100, 48000, 64000, 88200, 96000};

// Produces AAC-LC at constant bitrate with the source's channel count unchanged. The bitrate limit
// depends on the chosen sample rate, so it is tested after that choice.
EncodeStatus plan_aac(const EncodeRequest& rq, EncodePlan& p) {
    OptionReader rd(EncoderKind::aac, rq.options);
    EncodeStatus err;
    // In bit/s, unlike the kbit/s of the MP3 and Opus options; 0 means not given.
    long long bitrate = 0;
    long long object_type = 2;
    std::string_view w;
    while (rd.next(w)) {
        if (w == "--bitrate") {
            if (!rd.integer(w, bitrate, err)) return err;
            if (bitrate <= 0) return rd.bad("--bitrate " + std::to_string(bitrate) + ": must be above 0");
        } else if (w == "--vbr") {
            long long v;
            if (!rd.integer(w, v, err)) return err;
            // Refused instead of ignored, so a caller asking for variable bitrate does not
            // silently get a constant one.
            if (v != 0)
                return rd.bad("--vbr " + std::to_string(v) +
                              ": only constant bitrate (--vbr 0) is available");
        } else if (w == "--object-type") {
            if (!rd.integer(w, object_type, err)) return err;
        } else {
            return rd.unknown(w);
        }
    }
    switch (object_type) {
        case 2:
        case 129:
            break;
        case 5:
        case 29:
            // There is no HE-AAC encoder on this system: the stream is plain AAC-LC at the same bitrate.
            p.notes.push_back("AAC: HE-AAC" + std::string(object_type == 29 ? "v2" : "") + " (object type " +
                              std::to_string(object_type) + ") is not available here, encoding AAC-LC");
            break;
        default:
            return EncodeStatus::failure(
                encode_error::codec,
                "AAC: object type " + std::to_string(object_type) + " is not available (2 = AAC-LC)");
    }
    p.codec = "aac";
    p.rate_control = RateControl::constant;
    p.channels = rq.source.channels;
    // The nearest AAC rate to the source's.
    int best = aac_rates[0];
    // The strict comparison keeps the lower rate on a tie: 14000 Hz is 2000 away from both 12000
    // and 16000 and gives 12000.
    for (int r : aac_rates)
        if (std::abs(r - rq.source.sample_rate) < std::abs(best - rq.source.sample_rate)) best = r;
    p.sample_rate = best;
    if (bitrate == 0) bitrate = 128000;
    // AAC allows 6144 bits per channel in a frame of 1024 samples. At 44100 Hz that is 264600
    // bit/s per channel, so 529200 for stereo.
    const long long max_per_channel = 6144LL * p.sample_rate / 1024;
    if (bitrate > max_per_channel * p.channels)
        return EncodeStatus::failure(encode_error::illegal_parameter,
                                     "AAC: " + std::to_string(bitrate) + " bit/s is more than " +
                                         std::to_string(max_per_channel * p.channels) +
                                         " bit/s possible at " + std::to_string(p.sample_rate) + " Hz");
    p.bit_rate = bitrate;
    p.codec_options.emplace_back("profile", "aac_low");
    const std::string ext = lower_extension(rq.file_path);
    // ".mp4" selects the mp4 muxer, and ".m4a", ".m4b" and ".m4r" select ipod. Any other
    // extension, or no path at all, gives a raw ADTS stream, whose frames each carry their own
    // header and need no index.
    p.container =
        (!rq.file_path.empty() && (ext == ".m4a" || ext == ".mp4" || ext == ".m4b" || ext == ".m4r"))
            ? (ext == ".mp4" ? "mp4" : "ipod")
            : "adts";
    return {};
}

// ---- Opus (opusenc's options) ----

EncodeStatus plan_opus(const EncodeRequest& rq, EncodePlan& p) {
    OptionReader rd(EncoderKind::opus, rq.options);
    EncodeStatus err;
    // 0 stands for not given, so "--bitrate 0" behaves as if the option were absent.
    double kbps = 0;
    std::string vbr = "on";
    std::string_view w;
    p.rate_control = RateControl::variable;
    p.codec = "libopus";
    p.container = "ogg";
    p.channels = std::min(rq.source.channels, 2);
    while (rd.next(w)) {
        if (w == "--bitrate") {
            if (!rd.number(w, kbps, err)) return err;
        } else if (w == "--vbr") {
            // The text for the codec option and p.rate_control are set as a pair in these three
            // branches and must agree; the last such option wins.
            vbr = "on";
            p.rate_control = RateControl::variable;
        } else if (w == "--cvbr") {
            vbr = "constrained";
            p.rate_control = RateControl::constrained;
        } else if (w == "--hard-cbr") {
            vbr = "off";
            p.rate_control = RateControl::constant;
        } else if (w == "--comp") {
            long long c;
            if (!rd.integer(w, c, err)) return err;
            if (c < 0 || c > 10) return rd.bad("--comp " + std::to_string(c) + ": 0 to 10");
            p.compression_level = static_cast<int>(c);
        } else if (w == "--framesize") {
            double f;
            if (!rd.number(w, f, err)) return err;
            // Comparing doubles exactly works here because 2.5 and the whole numbers have exact
            // binary forms.
            if (f != 2.5 && f != 5 && f != 10 && f != 20 && f != 40 && f != 60)
                return rd.bad("--framesize " + fmt_number(f) + ": 2.5, 5, 10, 20, 40 or 60");
            p.codec_options.emplace_back("frame_duration", fmt_number(f));
        } else {
            return rd.unknown(w);
        }
    }
    if (kbps != 0) {
        // The upper limit is 256 kbit/s per channel: 256 for mono and 512 for stereo. The channel
        // count is the one already capped at 2, so a six-channel source is also held to 512.
        if (kbps < 6 || kbps > 256.0 * p.channels)
            return rd.bad("--bitrate " + fmt_number(kbps) + ": 6 to " + std::to_string(256 * p.channels) +
                          " kbit/s for " + std::to_string(p.channels) + " channel(s)");
        // Fractions of a kbit survive: 96.5 becomes 96500 bit/s. Without --bitrate the plan's
        // field keeps its initial value.
        p.bit_rate = static_cast<std::int64_t>(std::lround(kbps * 1000));
    }
    p.codec_options.emplace_back("vbr", vbr);
    // Opus runs at 48 kHz; its lower native rates are kept as they are, anything else is resampled.
    const int src = rq.source.sample_rate;
    // A 44100 or 22050 Hz source therefore goes to 48000, while 24000 stays.
    p.sample_rate =
        (src == 8000 || src == 12000 || src == 16000 || src == 24000 || src == 48000) ? src : 48000;
    return {};
}

// ---- FLAC (flac's options) ----

EncodeStatus plan_flac(const EncodeRequest& rq, EncodePlan& p) {
    OptionReader rd(EncoderKind::flac, rq.options);
    std::string_view w;
    p.codec = "flac";
    p.container = "flac";
    while (rd.next(w)) {
        if (w == "--ogg") {
            p.container = "ogg";
        } else if (w == "--no-padding") {
            p.metadata_padding = 0;
        } else if (w == "--no-seektable") {
            // The FFmpeg muxer writes no seek table.
        } else if (w == "--limit-min-bitrate") {
            // flac's guard against tiny frames of digital silence for streaming; the FFmpeg encoder has
            // no such switch and its silent frames decode the same.
        } else if (w.size() == 2 && w[0] == '-' && w[1] >= '0' && w[1] <= '8') {
            // The digit is the level itself, so "-5" gives 5. --best and --fast are the two ends,
            // 8 and 0, and the last one given counts.
            p.compression_level = w[1] - '0';
        } else if (w == "--best") {
            p.compression_level = 8;
        } else if (w == "--fast") {
            p.compression_level = 0;
        } else {
            return rd.unknown(w);
        }
    }
    p.rate_control = RateControl::lossless;
    p.channels = rq.source.channels;
    p.sample_rate = rq.source.sample_rate;
    // plan_encoder lets rates up to 768000 Hz through, so this narrower limit is needed here:
    // 705600 Hz passes there and is refused at this point.
    if (p.sample_rate > 655350)
        return rate_error(EncoderKind::flac, p.sample_rate, "is above FLAC's 655350 Hz");
    // FLAC stores integer samples, so a source that is not 16-bit PCM gets 24 bits, not the 32-bit
    // float that plan_wav uses.
    p.bits_per_sample = rq.pcm_16bit ? 16 : 24;
    return {};
}

EncodeStatus plan_wav(const EncodeRequest& rq, EncodePlan& p) {
    OptionReader rd(EncoderKind::wav, rq.options);
    std::string_view w;
    // WAV takes no options, so a single word is enough to refuse the text; an empty or blank text
    // passes.
    if (rd.next(w)) return rd.unknown(w);
    // With no codec name, the sample format is described by bits_per_sample and float_samples
    // below: 16-bit integers or 32-bit floats.
    p.codec.clear();
    p.container = "wav";
    p.rate_control = RateControl::lossless;
    p.channels = rq.source.channels;
    p.sample_rate = rq.source.sample_rate;
    p.bits_per_sample = rq.pcm_16bit ? 16 : 32;
    p.float_samples = !rq.pcm_16bit;
    return {};
}

}  // namespace

const char* encoder_kind_name(EncoderKind kind) {
    switch (kind) {
        case EncoderKind::mp3:
            return "MP3";
        case EncoderKind::aac:
            return "AAC";
        case EncoderKind::opus:
            return "Opus";
        case EncoderKind::flac:
            return "FLAC";
        case EncoderKind::wav:
            return "WAV";
    }
    // Reached only by a value outside the enumerators, so callers can always build a message from
    // the result.
    return "?";
}

// Returns the extension with its dot, in lower case: "X.MP4" gives ".mp4". Only the letters A to Z
// are changed, independent of the locale.
std::string lower_extension(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "/a.b/file" has its dot at 2 and its
    // slash at 4, so the result is empty.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// The common checks run before any planner, so the planners can rely on 1 to 8 channels and a rate
// of 1000 to 768000 Hz. A planner that fails may already have filled part of the plan, so the plan
// counts only when status reports success.
EncodePlanResult plan_encoder(const EncodeRequest& rq) {
    EncodePlanResult r;
    r.plan.kind = rq.kind;
    if (rq.source.sample_rate < 1000 || rq.source.sample_rate > 768000) {
        r.status = rate_error(rq.kind, rq.source.sample_rate, "is not a sample rate the encoders take");
        return r;
    }
    if (rq.source.channels < 1 || rq.source.channels > 8) {
        r.status =
            EncodeStatus::failure(encode_error::sample_format, std::string(encoder_kind_name(rq.kind)) +
                                                                   ": " + std::to_string(rq.source.channels) +
                                                                   " channels cannot be encoded (1 to 8)");
        return r;
    }
    switch (rq.kind) {
        case EncoderKind::mp3:
            r.status = plan_mp3(rq, r.plan);
            break;
        case EncoderKind::aac:
            r.status = plan_aac(rq, r.plan);
            break;
        case EncoderKind::opus:
            r.status = plan_opus(rq, r.plan);
            break;
        case EncoderKind::flac:
            r.status = plan_flac(rq, r.plan);
            break;
        case EncoderKind::wav:
            r.status = plan_wav(rq, r.plan);
            break;
    }
    return r;
}

}  // namespace vorna
