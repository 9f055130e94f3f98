// The keyed text cipher: length kept, self-inverse, byte classes kept, stored forms survive fields.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/text/fixed_field.h"
#include "platform/text/text_cipher.h"

using namespace vorna;
using namespace std::string_literals;

namespace {

// The bytes that the cipher must leave exactly as they are: controls and the blank, the marks that
// delimit stored text, the range 0x7F to 0xA0, and 0xA3.
bool structural(unsigned char b) {
    return b <= 0x20 || b == '"' || b == ',' || b == '&' || b == '|' || (b >= 0x7F && b <= 0xA0) || b == 0xA3;
}
// Class 0 stays fixed, class 1 is the rest below 0x80 and class 2 the rest above it. So 'A' may
// turn into another class 1 byte but not into a comma (0) or 0xE9 (2).
int byte_class(unsigned char b) {
    if (structural(b)) return 0;
    return b < 0x80 ? 1 : 2;
}

constexpr CipherKey kOtherKey = {1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

TEST(TextCipher, EveryByteAtEveryPositionRoundTripsAndKeepsItsClass) {
    // Each byte value at many positions: the stream changes per position, so cover a few blocks.
    for (int offset = 0; offset < 64; ++offset) {
        std::string text;
        // The offset rotates the 256 values: with offset 1 the text starts at 0x01 and ends with
        // 0x00. Over the 64 rounds a value therefore meets 64 different stream positions.
        for (int b = 0; b < 256; ++b) text += static_cast<char>((b + offset) & 0xFF);
        const std::string stored = encipher_text(text, kDefaultTextCipherKey);
        // Fatal on a mismatch, because the loop below indexes both texts with the same position.
        ASSERT_EQ(stored.size(), text.size());
        EXPECT_EQ(decipher_text(stored, kDefaultTextCipherKey), text);
        EXPECT_EQ(encipher_text(stored, kDefaultTextCipherKey), text);  // one routine both ways
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto p = static_cast<unsigned char>(text[i]), s = static_cast<unsigned char>(stored[i]);
            ASSERT_EQ(byte_class(p), byte_class(s)) << "offset " << offset << " position " << i;
            if (structural(p)) {
                ASSERT_EQ(p, s);
            }
            // A new zero byte would look like padding in a fixed field and cut the stored text
            // short.
            if (p != 0) {
                ASSERT_NE(s, 0);
            }
        }
    }
}

TEST(TextCipher, KeyMattersAndPiecesEqualTheWhole) {
    const std::string password = "Studio-Pa55word!";
    const std::string a = encipher_text(password, kDefaultTextCipherKey);
    const std::string b = encipher_text(password, kOtherKey);
    EXPECT_NE(a, password);
    EXPECT_NE(a, b);
    EXPECT_NE(decipher_text(a, kOtherKey), password);

    std::mt19937 rng(7);
    // 10007 is no multiple of 333: thirty full pieces cover 9990 bytes and the last one has 17.
    // The pieces also start out of step with the eight-byte key.
    std::string body(10007, '\0');
    for (char& c : body) c = static_cast<char>(rng());
    std::string whole = body;
    StandardTextCipher cipher;
    cipher.encipher(whole, kOtherKey);
    std::string pieces = body;
    std::span<char> all(pieces);
    for (std::size_t at = 0; at < pieces.size(); at += 333) {
        const std::size_t n = std::min<std::size_t>(333, pieces.size() - at);
        // The third argument is the piece's place in the whole text. Without it the stream would
        // start afresh for each piece and the result would differ from the single pass.
        cipher.encipher(all.subspan(at, n), kOtherKey, at);
    }
    EXPECT_EQ(pieces, whole);
    cipher.decipher(whole, kOtherKey);
    EXPECT_EQ(whole, body);
}

TEST(TextCipher, StoredPasswordsSurviveFieldsFramesAndValueLines) {
    // Random typed passwords (printable, no blank at the ends): the stored form must come back whole
    // from a zero-padded 16-byte field and carry nothing that splits a frame or a value line.
    std::mt19937 rng(11);
    for (int n = 0; n < 2000; ++n) {
        // Lengths run from 1 to 16, so the longest password fills the field with no closing zero.
        std::string typed(1 + rng() % 16, ' ');
        // 94 values from 0x21 reach 0x7E, the last printable character.
        for (char& c : typed) c = static_cast<char>(0x21 + rng() % 94);
        const std::string stored = encipher_text(typed, kDefaultTextCipherKey);
        char field[16];
        write_field(field, stored);
        ASSERT_EQ(read_field(field), stored) << typed;
        // Typed separators stay in place, so the positions are compared instead of expecting none.
        // Equal positions show that the cipher neither adds an earlier separator nor loses the
        // first one.
        ASSERT_EQ(stored.find("||||"), typed.find("||||"));
        ASSERT_EQ(stored.find("&&&&"), typed.find("&&&&"));
        ASSERT_EQ(stored.find_first_of("\",\r\n"), typed.find_first_of("\",\r\n"));
        ASSERT_EQ(decipher_text(stored, kDefaultTextCipherKey), typed);
    }
}

TEST(TextCipher, DerivedKeyAndReplaceableRoutine) {
    const CipherKey constant = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x7E};
    const CipherKey derived = derive_cipher_key(constant, kDefaultTextCipherKey);
    EXPECT_NE(derived, constant);
    // Deriving a key is the same as enciphering the constant's eight bytes as text under the other
    // key.
    EXPECT_EQ(cipher_key_bytes(derived), encipher_text(cipher_key_bytes(constant), kDefaultTextCipherKey));
    EXPECT_EQ(cipher_key_from_bytes("ab"), (CipherKey{'a', 'b', 0, 0, 0, 0, 0, 0}));

    // A routine of another installation replaces the standard one everywhere.
    struct AddOne final : TextCipher {
        void encipher(std::span<char> bytes, const CipherKey&, std::uint64_t) const override {
            for (char& c : bytes) ++c;
        }
        void decipher(std::span<char> bytes, const CipherKey&, std::uint64_t) const override {
            for (char& c : bytes) --c;
        }
    };
    set_text_cipher(std::make_shared<AddOne>());
    EXPECT_EQ(encipher_text("abc", kDefaultTextCipherKey), "bcd");
    EXPECT_EQ(decipher_text("bcd", kDefaultTextCipherKey), "abc");
    // The routine is shared by all callers, so a null pointer brings the standard one back before
    // other tests run.
    set_text_cipher(nullptr);
    EXPECT_EQ(decipher_text(encipher_text("abc", kOtherKey), kOtherKey), "abc");
    EXPECT_NE(encipher_text("abc", kOtherKey), "bcd");
}
