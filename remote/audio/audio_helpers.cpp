// Channel maps, channel pairs and container audio extensions.
#include "remote/audio/audio_helpers.h"

namespace vorna {

// Turns a channel-pair mask, a pair number or an audio type code into its result by plain bit
// tests and switches, with no state kept between calls.
std::vector<std::int32_t> input_matrix_from_pairs(std::uint32_t pair_mask) {
    std::vector<std::int32_t> map;
    for (int pair = 1; pair <= 4; ++pair) {
        if (!(pair_mask & (1u << pair))) continue;
        const std::int32_t first = 2 * (pair - 1);
        // For mask 0x40000004 the loop stops at pair 2: first is 2, bit 30 drops channel 3, and
        // the map becomes {2, -1}.
        if (!(pair_mask & (1u << 31))) map.push_back(first);
        if (!(pair_mask & (1u << 30))) map.push_back(first + 1);
        break;
    }
    map.push_back(-1);
    return map;
}

int channel_pair_offset(int pair) {
    switch (pair) {
        case 2:
            return 2;
        case 3:
            return 4;
        case 4:
            return 6;
        default:
            return 0;
    }
}

std::string unpacked_audio_extension(int audio_type) {
    switch (audio_type) {
        case 1:
            return ".wav";
        case 3:
            return ".wma";
        case 4:
            return ".ogg";
        case 5:
            return ".mp2";
        default:
            return ".mp3";
    }
}

}  // namespace vorna
