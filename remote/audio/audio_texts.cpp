// Channel type names of the audio engine.
#include "remote/audio/audio_texts.h"

namespace vorna {

// Names a channel type by comparing the whole code, without masking off bits, so several codes can
// share a name but a code outside the list matches none of them.
std::string channel_type_name(std::uint32_t type) {
    switch (type) {
        case 0x10000:
        case 0x10800:
        case 0x10801:
            return "PCM";
        case 0x40000:
        case 0x50001:
        case 0x50003:
            return "WAV";
        case 0x50002:
            return "ADPCM";
        case 0x10003:
            return "MP1";
        case 0x10004:
            return "MP2";
        case 0x10005:
            return "MP3";
        case 0x10002:
            return "OGG";
        case 0x10B00:
            return "AAC";
        case 0x10B01:
            return "MP4";
        case 0x10900:
        case 0x10901:
            return "FLAC";
        case 0x10006:
            return "AIFF";
        case 0x11200:
            return "OPUS";
        case 0x10300:
        case 0x10301:
            return "WMA";
        case 0x11000:
            return "AC3";
        case 0x10008:
            return "MF";
        default:
            // A code without a name stays readable in a log line: 0x10007 comes out as "65543".
            return std::to_string(type);
    }
}

}  // namespace vorna
