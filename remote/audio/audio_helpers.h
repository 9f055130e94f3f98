// Small pure routines the audio engine shares: the channel map of a recording input, the first channel
// of a channel pair, and the extension of the audio unpacked from a media container. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorna {

// The channel map of a split stream for a recording input: mask bit p (1..4) selects pair p (device
// channels 2(p-1) and 2(p-1)+1, counted from 0); bit 31 leaves out the pair's first channel, bit 30
// its second. Only the lowest selected pair is mapped; the map ends with -1 ({-1} for no pair).
std::vector<std::int32_t> input_matrix_from_pairs(std::uint32_t pair_mask);

// First channel of channel pair 1..4: 2 gives 2, 3 gives 4, 4 gives 6, any other value 0.
int channel_pair_offset(int pair);

// Extension of the audio of a media container by its audio type code: 1 ".wav", 3 ".wma", 4 ".ogg",
// 5 ".mp2", any other ".mp3".
std::string unpacked_audio_extension(int audio_type);

}  // namespace vorna
