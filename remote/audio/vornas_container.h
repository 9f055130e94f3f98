// The program's ".vornas" media container: a head, an optional 520-byte header, the body length, the
// enciphered audio file, and an optional trailing audio type.
//
//   0      i32   head: -1 = long form; any other value = the body length n (short form)
//   4      520   long form only: header, its first byte the audio type
//   524    i32   long form only: body length n
//   ...    n     the audio file, enciphered with the container key (text_cipher.h)
//   ...    4|132 optional: exactly 4 or 132 bytes left, their first i32 the audio type
//
// Threading: plain functions on the caller's thread; the cipher in use is taken once per call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/text_cipher.h"

namespace vorna {

inline constexpr std::int32_t kVornasLongForm = -1;
inline constexpr std::size_t kVornasHeaderSize = 520;

struct VornasContents {
    std::int32_t audio_type = 0;   // 1 wav, 3 wma, 4 ogg, 5 mp2, any other mp3
    std::int64_t body_length = 0;  // n as the container gives it (0 or less: nothing to unpack)
    std::vector<char> body;        // deciphered
};

// Reads and deciphers a container file (a local path). False with `error` set when the file cannot be
// read, is shorter than its head or header, or gives a body length beyond its end; nothing of the body
// is read past the file.
bool read_vornas_container(const std::string& local_path, const CipherKey& key, VornasContents& out,
                           std::string& error);

}  // namespace vorna
