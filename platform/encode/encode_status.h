// Result codes and texts of the encoders: a code the callers can show, and a text for the log.
#pragma once

#include <string>

namespace vorna {

// The codes are numbered as the audio kit numbers its errors, so a caller that gets a failed encoder
// shows the kit's own error text for the code (bass_error_text / encoder_error_text).
namespace encode_error {
inline constexpr int none = 0;
inline constexpr int memory = 1;              // out of memory inside the codec library
inline constexpr int sample_format = 6;       // channel count or sample layout the codec cannot take
inline constexpr int illegal_parameter = 20;  // an option text the encoder does not accept, or a bad value
inline constexpr int illegal_rate = 25;       // a sample rate the codec cannot encode
inline constexpr int create_file = 33;        // the output file could not be created or renamed into place
inline constexpr int not_available = 37;      // asked of an encoder that is not open
inline constexpr int codec = 44;              // the codec (or the codec variant asked for) is not available
inline constexpr int ended = 45;              // the encoder has died or was closed: no more data may be fed
inline constexpr int unknown = -1;            // any other failure (a write error, a library error)
}  // namespace encode_error

struct EncodeStatus {
    int code = encode_error::none;
    std::string text;  // English, for the log: what failed and why; empty when code is none

    bool ok() const { return code == encode_error::none; }
    static EncodeStatus failure(int code, std::string text) { return EncodeStatus{code, std::move(text)}; }
};

}  // namespace vorna
