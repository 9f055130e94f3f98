// Reading the ".vornas" container: head, header, body length, the deciphered body and the audio type.
#include "remote/audio/vornas_container.h"

#include <cstring>
#include <fstream>
#include <span>

namespace vorna {

namespace {

// Builds the value from the lowest byte up, so the host's byte order does not matter. The cast
// through unsigned char keeps a byte of 0x80 or more from spreading its sign over the higher bits.
// FF FF FF FF gives -1, the long form's head.
std::int32_t le32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return static_cast<std::int32_t>(v);
}

}  // namespace

bool read_vornas_container(const std::string& local_path, const CipherKey& key, VornasContents& out,
                           std::string& error) {
    out = VornasContents{};
    std::ifstream f(local_path, std::ios::binary | std::ios::ate);
    if (!f) {
        error = "File not found";
        return false;
    }
    // The file was opened at its end, so the position is its size.
    const std::int64_t size = static_cast<std::int64_t>(f.tellg());
    f.seekg(0);
    char word[4];
    if (size < 4 || !f.read(word, 4)) {
        error = "Input past end of file";
        return false;
    }
    std::int64_t offset = 4;
    std::int32_t n = le32(word);
    if (n == kVornasLongForm) {
        char header[kVornasHeaderSize];
        // With offset still 4, the long form needs at least 4 + 520 + 4 = 528 bytes.
        if (size < offset + static_cast<std::int64_t>(kVornasHeaderSize) + 4 ||
            !f.read(header, sizeof header) || !f.read(word, 4)) {
            error = "Input past end of file";
            return false;
        }
        out.audio_type = static_cast<unsigned char>(header[0]);
        n = le32(word);
        offset += static_cast<std::int64_t>(kVornasHeaderSize) + 4;
    }
    out.body_length = n;
    if (n <= 0) return true;
    // Checked before the resize, so a damaged length does not cause a huge allocation.
    if (static_cast<std::int64_t>(n) > size - offset) {
        error = "Bad record length: the body of " + std::to_string(n) + " bytes exceeds the file";
        out.body_length = 0;
        return false;
    }
    out.body.resize(static_cast<std::size_t>(n));
    if (!f.read(out.body.data(), n)) {
        error = "Input past end of file";
        out.body.clear();
        out.body_length = 0;
        return false;
    }
    offset += n;
    const std::int64_t left = size - offset;
    // A trailing type replaces the header's. A short-form file of 1008 bytes with n = 1000 leaves
    // 1008 - 1004 = 4, so it is read; other remainders are ignored.
    if ((left == 4 || left == 132) && f.read(word, 4)) out.audio_type = le32(word);
    text_cipher()->decipher(std::span<char>(out.body.data(), out.body.size()), key);
    return true;
}

}  // namespace vorna
