// English texts of the audio kit's error codes, of encoder and cast errors, and the short names of
// channel types, as the audio engine writes them into its log lines and messages, and the numbers of
// the engine's own language texts. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/audio_types.h"

namespace vorna {

// "" for 0; "Unknown error " + the code as the runtime writes a number (a leading blank for 0 and
// above, so "Unknown error  4") for a code without a text. The kit's own table.
inline std::string bass_error_text(int code) { return audio::audio_error_text(code); }

// The texts of codes that mean something else after an encoder or cast call; every other code gives
// bass_error_text.
using audio::encoder_error_text;

// Language texts of the engine's own messages: the pre-listen output on the kit's null output, and a
// recorder without a sound input.
inline constexpr int kNullOutputText = 1721;
inline constexpr int kNoRecorderInputText = 1722;

// "PCM", "WAV", "MP3", ... for a channel type; the type in decimal when it has no name.
std::string channel_type_name(std::uint32_t type);

}  // namespace vorna
