// The option texts the main program hands its MP3 and AAC encoders, one row per preset number: the
// data of creaencoder (encoder_start.h), which starts every program's encoders with its own table.
// The other families (Opus, FLAC, WAV) take their options by rule, the same in every program.
//
// The main program resamples MP3 to 44100 Hz from 48 kbit/s per channel on, and codes AAC up to
// 128 kbit/s as AAC+ (object type 5; 29, parametric stereo, when the job asks for it), above as
// AAC-LC (2).
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace vorna {

struct EncoderOptionRow {
    int preset;
    std::string_view options;     // as the encoder gets it, for a file and for a cast alike
    std::string_view parametric;  // AAC for a job with the parametric-stereo flag; "": options
};
using EncoderOptionTable = std::span<const EncoderOptionRow>;

inline constexpr std::array<EncoderOptionRow, 21> kStudioEncoderOptions = {{
    {15, "--noreplaygain -t -m m -b 24", ""},
    {16, "--noreplaygain -t -m m -b 32", ""},
    {17, "--noreplaygain -t  --resample 44100 -m m -b 48", ""},
    {18, "--noreplaygain -t -m j -b 48", ""},
    {19, "--noreplaygain -t  --resample 44100 -m m -b 64", ""},
    {20, "--noreplaygain -t -m j -b 64", ""},
    {21, "--noreplaygain -t  --resample 44100 -m m -b 96", ""},
    {22, "--noreplaygain -t  --resample 44100 -m j -b 96", ""},
    {23, "--noreplaygain -t  --resample 44100 -m j -b 128", ""},
    {24, "--noreplaygain -t  --resample 44100 -m j -b 192", ""},
    {25, "--noreplaygain -t  --resample 44100 -m j -b 256", ""},
    {26, "--noreplaygain -t  --resample 44100 -m j -b 320", ""},
    {33, "--bitrate 16000 --vbr 0 --object-type 5", "--bitrate 16000 --vbr 0 --object-type 29"},
    {34, "--bitrate 32000 --vbr 0 --object-type 5", "--bitrate 32000 --vbr 0 --object-type 29"},
    {35, "--bitrate 48000 --vbr 0 --object-type 5", "--bitrate 48000 --vbr 0 --object-type 29"},
    {36, "--bitrate 64000 --vbr 0 --object-type 5", "--bitrate 64000 --vbr 0 --object-type 29"},
    {37, "--bitrate 96000 --vbr 0 --object-type 5", "--bitrate 96000 --vbr 0 --object-type 29"},
    {38, "--bitrate 128000 --vbr 0 --object-type 5", "--bitrate 128000 --vbr 0 --object-type 29"},
    {39, "--bitrate 192000 --vbr 0 --object-type 2", ""},
    {40, "--bitrate 256000 --vbr 0 --object-type 2", ""},
    {41, "--bitrate 320000 --vbr 0 --object-type 2", ""},
}};

}  // namespace vorna
