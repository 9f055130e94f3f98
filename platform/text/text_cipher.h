// The keyed text cipher: the connection password's stored form, frame passwords, container bodies.
//
// One routine, replaceable as a whole (set_text_cipher), maps a text and an 8-byte key to a text of the
// same length. Its users:
//   - the settings keep the connection password enciphered (the trimmed text the operator typed) and
//     show it deciphered; the address book keeps the same stored form in its fourth column;
//   - every frame to the studio carries the stored form as its password, and a frame from the studio is
//     accepted when its password is the stored form or the stored form deciphered;
//   - ".vornas" containers hold an enciphered audio file; their key is an 8-byte stored constant
//     enciphered with the program's key (derive_cipher_key), and the body is deciphered with it.
//
// The routine in use by default (StandardTextCipher) is its own inverse: applying it twice with the
// same key gives the text back, so encipher and decipher are the same transformation. It keeps the
// class of every byte, which is what lets a stored form live wherever a plain text lives:
//   - bytes that carry structure stay as they are: 0x00-0x20 (zero, controls, CR, LF, blank), '"',
//     ',', '&', '|', 0x7F-0xA0 and 0xA3 (the pound sign that frame terminators are made of). So a
//     stored form has no zero byte and no blank at either end where the plain text had none (fixed
//     fields keep it whole), holds no "||||", "&&&&" or 0xA3 run it did not have (frames split right),
//     and no quote, comma or line break (value lines of the address book stay whole);
//   - the other printable ASCII characters map among themselves, and so do the bytes 0xA1-0xFF
//     (without 0xA3): a stored form of a typed password is again typeable text that survives the
//     conversion to the user interface and back.
// Within each class the byte at position i (from 0) is reflected through a key stream value s(i):
// index -> (s(i) - index) mod class size, an involution. The key stream comes from the key and the
// position only, so a long body can be deciphered in pieces (the position argument).
//
// This keeps the stored password from being read at a glance; it is not a protection against someone
// who has the settings file and the key. The key is a setting of the installation: start-up passes
// kDefaultTextCipherKey (or the installation's own value) to whoever keeps the settings, and the
// routines take it as an argument.
//
// Threading: the routines are pure; set_text_cipher/text_cipher may be called on any thread (the
// routine in use is swapped under a lock and callers keep the one they obtained).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vorna {

using CipherKey = std::array<std::uint8_t, 8>;

// The password key of a new installation (a setting; the studio server must use the same value).
inline constexpr CipherKey kDefaultTextCipherKey = {0x56, 0x52, 0x4E, 0x53, 0x74, 0x75, 0x64, 0x31};

class TextCipher {
public:
    virtual ~TextCipher() = default;
    // Transform bytes in place. position is the offset of bytes[0] in the whole text, so a text may be
    // processed in consecutive pieces. Must keep the length; decipher(encipher(x)) == x.
    virtual void encipher(std::span<char> bytes, const CipherKey& key, std::uint64_t position = 0) const = 0;
    virtual void decipher(std::span<char> bytes, const CipherKey& key, std::uint64_t position = 0) const = 0;
};

// The routine described above (self-inverse, class-keeping).
class StandardTextCipher final : public TextCipher {
public:
    void encipher(std::span<char> bytes, const CipherKey& key, std::uint64_t position = 0) const override;
    void decipher(std::span<char> bytes, const CipherKey& key, std::uint64_t position = 0) const override;
};

// The routine in use (StandardTextCipher until replaced; nullptr restores it).
void set_text_cipher(std::shared_ptr<const TextCipher> cipher);
std::shared_ptr<const TextCipher> text_cipher();

// The routine in use applied to a whole text.
std::string encipher_text(std::string_view text, const CipherKey& key);
std::string decipher_text(std::string_view text, const CipherKey& key);

// A key made from a stored 8-byte constant enciphered with key (how container keys are built).
CipherKey derive_cipher_key(const CipherKey& constant, const CipherKey& key);

// A key from up to 8 bytes of a settings text (missing bytes are zero); the reverse gives 8 bytes.
CipherKey cipher_key_from_bytes(std::string_view bytes);
std::string cipher_key_bytes(const CipherKey& key);

}  // namespace vorna
