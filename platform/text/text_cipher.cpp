// The standard keyed text cipher and the process-wide choice of the routine in use.
#include "platform/text/text_cipher.h"

#include <mutex>

namespace vorna {
namespace {

// Byte classes: 0 stays as it is, 1 printable ASCII without the structural marks, 2 the upper bytes
// 0xA1-0xFF without 0xA3.
struct ClassTables {
    // index_of is a byte's place within its class and members leads back from class and place, so
    // members[class_of[b]][index_of[b]] == b.
    std::array<std::uint8_t, 256> class_of{};
    std::array<std::uint8_t, 256> index_of{};
    std::array<std::array<std::uint8_t, 256>, 3> members{};
    std::array<std::uint32_t, 3> size{};
};

constexpr ClassTables make_tables() {
    ClassTables t{};
    for (int b = 0; b < 256; ++b) {
        std::uint8_t c = 0;
        if (b >= 0x21 && b <= 0x7E && b != '"' && b != ',' && b != '&' && b != '|') c = 1;
        if (b >= 0xA1 && b != 0xA3) c = 2;
        t.class_of[b] = c;
        // The count so far is the place of the new member: '!' gets 0 and '#' gets 1, because '"'
        // between them is in class 0.
        t.index_of[b] = static_cast<std::uint8_t>(t.size[c]);
        t.members[c][t.size[c]] = static_cast<std::uint8_t>(b);
        ++t.size[c];
    }
    return t;
}

constexpr ClassTables kTables = make_tables();
// 94 printable characters less four marks, and 95 upper bytes less one. These sizes are the moduli
// in reflect, so another size would change the enciphered texts.
static_assert(kTables.size[1] == 90 && kTables.size[2] == 94);

constexpr std::uint64_t mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t key_word(const CipherKey& key) {
    std::uint64_t k = 0;
    // key[0] ends up in the lowest byte, whatever the byte order of the machine.
    for (int i = 7; i >= 0; --i) k = (k << 8) | key[i];
    return mix(k);
}

// Reflects every byte of its class through the key stream value of its position.
void reflect(std::span<char> bytes, const CipherKey& key, std::uint64_t position) {
    const std::uint64_t k = key_word(key);
    // One mixed word serves four positions with 16 bits each: position 6 starts in block 1 at lane
    // 2, which is bits 32 to 47.
    std::uint64_t block = position / 4;
    std::uint64_t word = mix(k ^ block);
    unsigned lane = static_cast<unsigned>(position % 4);
    for (char& ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        const std::uint8_t c = kTables.class_of[b];
        if (c != 0) {
            const std::uint32_t s = static_cast<std::uint32_t>(word >> (16 * lane)) & 0xFFFF;
            const std::uint32_t m = kTables.size[c];
            // Adding m keeps the unsigned difference from wrapping. With m = 90 and s = 100, index
            // 25 becomes (10 + 90 - 25) % 90 = 75, and 75 becomes 25 again.
            const std::uint32_t index = (s % m + m - kTables.index_of[b]) % m;
            ch = static_cast<char>(kTables.members[c][index]);
        }
        // The lane also advances over bytes left unchanged, so the stream depends on position
        // alone and separate pieces line up.
        if (++lane == 4) {
            lane = 0;
            word = mix(k ^ ++block);
        }
    }
}

struct Installed {
    std::mutex mutex;
    // Never null, here or after set_text_cipher, so the helpers below call through it without a
    // test.
    std::shared_ptr<const TextCipher> cipher = std::make_shared<StandardTextCipher>();
};

Installed& installed() {
    static Installed i;
    return i;
}

}  // namespace

void StandardTextCipher::encipher(std::span<char> bytes, const CipherKey& key, std::uint64_t position) const {
    reflect(bytes, key, position);
}

void StandardTextCipher::decipher(std::span<char> bytes, const CipherKey& key, std::uint64_t position) const {
    reflect(bytes, key, position);
}

void set_text_cipher(std::shared_ptr<const TextCipher> cipher) {
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    i.cipher = cipher ? std::move(cipher) : std::make_shared<StandardTextCipher>();
}

std::shared_ptr<const TextCipher> text_cipher() {
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    return i.cipher;
}

std::string encipher_text(std::string_view text, const CipherKey& key) {
    std::string out(text);
    // The returned shared_ptr lives until the call ends, so a replacement on another thread cannot
    // destroy the routine in use. The position is 0, so a later piece of a longer text needs the
    // routine itself.
    text_cipher()->encipher(out, key);
    return out;
}

std::string decipher_text(std::string_view text, const CipherKey& key) {
    std::string out(text);
    text_cipher()->decipher(out, key);
    return out;
}

CipherKey derive_cipher_key(const CipherKey& constant, const CipherKey& key) {
    std::string bytes(constant.begin(), constant.end());
    text_cipher()->encipher(bytes, key);
    CipherKey derived{};
    // Reads eight bytes back, which relies on the routine keeping the length.
    for (std::size_t i = 0; i < derived.size(); ++i) derived[i] = static_cast<std::uint8_t>(bytes[i]);
    return derived;
}

CipherKey cipher_key_from_bytes(std::string_view bytes) {
    CipherKey key{};
    for (std::size_t i = 0; i < key.size() && i < bytes.size(); ++i)
        key[i] = static_cast<std::uint8_t>(bytes[i]);
    return key;
}

std::string cipher_key_bytes(const CipherKey& key) { return std::string(key.begin(), key.end()); }

}  // namespace vorna
