// Little-endian values, bounded readers and writers, and the f32 version headers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/records/byte_io.h"

using namespace vorna;

namespace {
using Bytes = std::vector<std::uint8_t>;

// A small record image as a decoder of the programs would read it: i32, f32 seconds, text 8, f64 date.
struct Sample {
    std::int32_t number = 0;
    float seconds = 0;
    std::string name;
    double date = 0;
};
// Length of the encoded record, 24 bytes. It is summed by hand because sizeof(Sample) would count
// the std::string object and padding instead of the 8 text bytes.
constexpr std::size_t kSampleSize = 4 + 4 + 8 + 8;

// Reads all four fields without checking in between: a failed read hands back zero or an empty
// text, so callers test r.ok() once at the end. The order must match the writes in the truncation
// test.
Sample decode_sample(ByteReader& r) {
    Sample s;
    s.number = r.i32();
    s.seconds = r.f32();
    s.name = r.text(8);
    s.date = r.f64();
    return s;
}
}  // namespace

TEST(ByteIo, ValuesAreLittleEndianAtTheirOffsets) {
    // The 0xEE fill makes a stray write visible. Each value starts where the one before ends
    // (1+2=3, 3+4=7, 7+4=11, 11+8=19), so all of them sit at odd, unaligned offsets.
    Bytes buf(32, 0xEE);
    ASSERT_TRUE(store_le<std::uint16_t>(buf, 1, 0x1234));
    ASSERT_TRUE(store_le<std::int32_t>(buf, 3, -2));
    ASSERT_TRUE(store_le<float>(buf, 7, 1.81f));
    ASSERT_TRUE(store_le<double>(buf, 11, 46086.5));  // 2026-03-05 12:00
    ASSERT_TRUE(store_le<std::uint64_t>(buf, 19, 0x0102030405060708ull));
    // -2 is 0xFFFFFFFE and 1.81f is 0x3FE7AE14, both stored low byte first.
    const Bytes expected_head = {0xEE, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x14, 0xAE, 0xE7, 0x3F};
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 11), expected_head);
    EXPECT_EQ(buf[19], 0x08);
    EXPECT_EQ(buf[26], 0x01);
    EXPECT_EQ(buf[27], 0xEE);  // nothing written past the value

    EXPECT_EQ(load_le<std::uint16_t>(buf, 1), 0x1234);
    EXPECT_EQ(load_le<std::int32_t>(buf, 3), -2);
    EXPECT_EQ(load_le<float>(buf, 7), 1.81f);
    EXPECT_EQ(load_le<double>(buf, 11), 46086.5);
    // The cast is needed: as a signed byte 0xEE is -18, which would not equal the int 238.
    EXPECT_EQ(load_le<std::int8_t>(buf, 0), static_cast<std::int8_t>(0xEE));
}

TEST(ByteIo, AccessesPastTheEndFailWithoutTouchingTheBuffer) {
    Bytes buf(8, 0xAA);
    // Bytes 5 to 8 are wanted, but the last index is 7.
    EXPECT_FALSE(load_le<std::uint32_t>(buf, 5).has_value());
    EXPECT_FALSE(load_le<std::uint8_t>(buf, 8).has_value());
    // Adding the 8-byte width to this offset wraps round to 5, which looks as if it were inside
    // the buffer. A bounds check written as offset + size <= length would let it through.
    EXPECT_FALSE(load_le<std::uint64_t>(buf, std::numeric_limits<std::size_t>::max() - 2).has_value());
    EXPECT_TRUE(load_le<std::uint64_t>(buf, 0).has_value());
    EXPECT_FALSE(store_le<std::uint32_t>(buf, 6, 0));
    EXPECT_FALSE(store_le<std::uint16_t>(buf, std::numeric_limits<std::size_t>::max(), 0));
    EXPECT_EQ(buf, Bytes(8, 0xAA));
}

TEST(ByteIo, ReaderOnEveryTruncationOfARecordFailsCleanly) {
    Bytes full(kSampleSize);
    ByteWriter w(full);
    w.i32(-7);
    w.f32(12.5f);
    // Two blanks and six letters fill the width of 8 exactly. The reader drops the leading blanks,
    // hence "Jingle" below.
    w.text(8, "  Jingle");
    w.f64(46086.25);
    ASSERT_TRUE(w.ok());
    ASSERT_EQ(w.position(), kSampleSize);

    ByteReader whole(full);
    const Sample s = decode_sample(whole);
    EXPECT_TRUE(whole.ok());
    EXPECT_EQ(s.number, -7);
    EXPECT_EQ(s.seconds, 12.5f);
    EXPECT_EQ(s.name, "Jingle");
    EXPECT_EQ(s.date, 46086.25);
    EXPECT_EQ(whole.remaining(), 0u);

    // Every shorter buffer (a copy of exactly that length, so a stray read would be caught by the
    // sanitizers) fails; the values read before the cut are kept, later ones are zero.
    for (std::size_t len = 0; len < kSampleSize; ++len) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
        ByteReader r(cut);
        const Sample t = decode_sample(r);
        EXPECT_FALSE(r.ok()) << len;
        // A failed read also uses up what is left. With len 6 the i32 takes 4 bytes and the f32
        // finds only 2, yet remaining() is 0 and not 2.
        EXPECT_EQ(r.remaining(), 0u) << len;
        EXPECT_EQ(t.number, len >= 4 ? -7 : 0) << len;
        // The date ends at byte 24, so no shorter buffer holds all of it.
        EXPECT_EQ(t.date, 0.0) << len;
        // The text lies in bytes 8 to 15. A partly present one comes back empty, not shortened:
        // len 12 still holds "  Ji" but gives "".
        if (len < 16) {
            EXPECT_EQ(t.name, "") << len;
        }
    }
}

TEST(ByteIo, WriterStopsAtTheEndAndKeepsFailing) {
    Bytes buf(6, 0x55);
    ByteWriter w(buf);
    EXPECT_TRUE(w.u16(0xBEEF));
    EXPECT_FALSE(w.u64(1));    // does not fit: nothing written
    EXPECT_FALSE(w.u8(0x11));  // would fit, but the writer has failed
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(buf, (Bytes{0xEF, 0xBE, 0x55, 0x55, 0x55, 0x55}));

    Bytes field(6, 0x55);
    ByteWriter t(field);
    EXPECT_TRUE(t.text(6, "ABCDEFGH"));  // cut at the width
    EXPECT_EQ(field, (Bytes{'A', 'B', 'C', 'D', 'E', 'F'}));
    // A new writer starts again at offset 0, over the letters left by the first one, so the zeros
    // show that padding overwrites old content.
    ByteWriter z(field);
    EXPECT_TRUE(z.text(6, "AB"));  // zero-padded
    EXPECT_EQ(field, (Bytes{'A', 'B', 0, 0, 0, 0}));
}

TEST(ByteIo, RecordImagesCopyByteForByte) {
#pragma pack(push, 1)
    // Without the packing, the compiler would normally put three bytes after kind to align id, and
    // the image would no longer be 9 bytes.
    struct Packed {
        std::uint8_t kind;
        std::int32_t id;
        float len;
    };
#pragma pack(pop)
    static_assert(sizeof(Packed) == 9);
    const Packed p{3, 0x01020304, 2.0f};
    Bytes out(9);
    ByteWriter w(out);
    ASSERT_TRUE(w.write_record(p));
    EXPECT_EQ(out, (Bytes{3, 4, 3, 2, 1, 0x00, 0x00, 0x00, 0x40}));
    Packed back{};
    ByteReader r(out);
    ASSERT_TRUE(r.read_record(back));
    // The fields of a packed record are not aligned: each is copied out before it is compared (a
    // reference to one would be misaligned).
    const std::int32_t id = back.id, expected_id = p.id;
    const float len = back.len;
    EXPECT_EQ(id, expected_id);
    EXPECT_EQ(len, 2.0f);
    // One byte short of a record: the read must fail as a whole and leave the target's preset
    // nines alone.
    ByteReader short_r(std::span<const std::uint8_t>(out).first(8));
    Packed untouched{9, 9, 9.0f};
    EXPECT_FALSE(short_r.read_record(untouched));
    const std::int32_t untouched_id = untouched.id;
    EXPECT_EQ(untouched_id, 9);
}

TEST(Version, HeaderBytesAndAcceptedRanges) {
    EXPECT_EQ(version_bytes(kSettingsFileVersion), (std::array<std::uint8_t, 4>{0x14, 0xAE, 0xE7, 0x3F}));
    EXPECT_EQ(version_bytes(kStudioDataVersion), (std::array<std::uint8_t, 4>{0xC3, 0xF5, 0x0C, 0x41}));
    // The fifth byte shows that data after the four header bytes does not disturb reading the
    // version.
    const Bytes file = {0xC3, 0xF5, 0x0C, 0x41, 0x00};
    ASSERT_TRUE(read_version(file).has_value());
    EXPECT_TRUE(version_is(*read_version(file), 8.81f));
    EXPECT_FALSE(read_version(Bytes{0xC3, 0xF5, 0x0C}).has_value());

    struct Case {
        float version;
        bool playlist, archive;
    };
    // The rows probe both sides of the limits: 8.35 and 8.81 are playlist versions while 8.34 and
    // 8.82 are not, and archives refuse 8.4 but take 8.43. NaN belongs to neither range.
    const Case cases[] = {
        {8.81f, true, true},   {8.35f, true, false}, {8.43f, true, true},   {8.34f, false, false},
        {8.82f, false, false}, {8.4f, true, false},  {1.81f, false, false}, {std::nanf(""), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kPlaylistVersions.contains(c.version), c.playlist) << c.version;
        EXPECT_EQ(kArchiveVersions.contains(c.version), c.archive) << c.version;
    }
    // Whatever tolerance the comparison has, it must stay below the 0.01 between these two.
    EXPECT_FALSE(version_is(1.8f, kSettingsFileVersion));
}
