// The option texts the spot program hands its MP3 and AAC encoders (the recorder's takes), one row per
// preset number, beside the main program's (remote/audio/encoder_options.h): the spot program
// resamples MP3 to 44 kHz only at 48 kbit/s mono and 96 kbit/s stereo, and codes every AAC preset as
// AAC-LC (object type 2) at its constant bitrate.
#pragma once

#include <array>

#include "remote/audio/encoder_options.h"

namespace vorna {

inline constexpr std::array<EncoderOptionRow, 21> kSpotEncoderOptions = {{
    {15, "--noreplaygain -t -m m -b 24", ""},
    {16, "--noreplaygain -t -m m -b 32", ""},
    {17, "--noreplaygain -t -m m --resample 44 -b 48", ""},
    {18, "--noreplaygain -t -m j -b 48", ""},
    {19, "--noreplaygain -t -m m -b 64", ""},
    {20, "--noreplaygain -t -m j -b 64", ""},
    {21, "--noreplaygain -t -m m -b 96", ""},
    {22, "--noreplaygain -t -m j --resample 44 -b 96", ""},
    {23, "--noreplaygain -t -m j -b 128", ""},
    {24, "--noreplaygain -t -m j -b 192", ""},
    {25, "--noreplaygain -t -m j -b 256", ""},
    {26, "--noreplaygain -t -m j -b 320", ""},
    {33, "--bitrate 16000 --vbr 0 --object-type 2", ""},
    {34, "--bitrate 32000 --vbr 0 --object-type 2", ""},
    {35, "--bitrate 48000 --vbr 0 --object-type 2", ""},
    {36, "--bitrate 64000 --vbr 0 --object-type 2", ""},
    {37, "--bitrate 96000 --vbr 0 --object-type 2", ""},
    {38, "--bitrate 128000 --vbr 0 --object-type 2", ""},
    {39, "--bitrate 192000 --vbr 0 --object-type 2", ""},
    {40, "--bitrate 256000 --vbr 0 --object-type 2", ""},
    {41, "--bitrate 320000 --vbr 0 --object-type 2", ""},
}};

}  // namespace vorna
