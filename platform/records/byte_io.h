// Little-endian values at offsets of byte buffers, bounded readers and writers, and the f32 version
// headers that begin the data files.
//
// Every access is checked against the buffer: a value that does not fit gives a defined failure
// (nullopt, false, or a reader/writer that has failed and stays failed), never a read or write
// outside the buffer. All of this is plain data and safe on any thread for buffers the caller owns.
#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorna {

// The number types stored in records: u8..u64, i8..i64, f32, f64.
template <class T>
concept LeValue = (std::is_integral_v<T> || std::is_floating_point_v<T>)&&!std::is_same_v<T, bool> &&
                  (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

// A record that may be copied to and from its file image byte for byte.
template <class T>
concept FixedRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;

namespace detail {
template <std::size_t N>
using uint_of_size = std::conditional_t<
    N == 1, std::uint8_t,
    std::conditional_t<N == 2, std::uint16_t, std::conditional_t<N == 4, std::uint32_t, std::uint64_t>>>;

template <class U>
constexpr U byteswap_bits(U v) {
    U out = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        out = static_cast<U>((out << 8) | (v & 0xFF));
        v = static_cast<U>(v >> 8);
    }
    return out;
}
}  // namespace detail

// The value of sizeof(T) little-endian bytes at p (p must hold them).
template <LeValue T>
T decode_le(const std::uint8_t* p) {
    using U = detail::uint_of_size<sizeof(T)>;
    U bits;
    std::memcpy(&bits, p, sizeof(U));
    if constexpr (std::endian::native == std::endian::big) bits = detail::byteswap_bits(bits);
    return std::bit_cast<T>(bits);
}

// Writes the value's sizeof(T) little-endian bytes at p.
template <LeValue T>
void encode_le(std::uint8_t* p, T value) {
    using U = detail::uint_of_size<sizeof(T)>;
    U bits = std::bit_cast<U>(value);
    if constexpr (std::endian::native == std::endian::big) bits = detail::byteswap_bits(bits);
    std::memcpy(p, &bits, sizeof(U));
}

// The value at offset, or nullopt when the buffer ends before offset + sizeof(T).
template <LeValue T>
std::optional<T> load_le(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
    return decode_le<T>(bytes.data() + offset);
}

// Stores the value at offset; false (buffer untouched) when it does not fit.
template <LeValue T>
bool store_le(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    encode_le<T>(bytes.data() + offset, value);
    return true;
}

// Views of a record's bytes (for writing it out or copying a file image into it).
template <FixedRecord T>
std::span<const std::uint8_t> record_bytes(const T& record) {
    return {reinterpret_cast<const std::uint8_t*>(&record), sizeof(T)};
}
template <FixedRecord T>
std::span<std::uint8_t> record_bytes(T& record) {
    return {reinterpret_cast<std::uint8_t*>(&record), sizeof(T)};
}
template <FixedRecord T>
std::span<const std::uint8_t> records_bytes(std::span<const T> records) {
    return {reinterpret_cast<const std::uint8_t*>(records.data()), records.size_bytes()};
}

// Where a ByteReader or ByteWriter stands in its buffer, and the failure rule both keep: from the
// first step that does not fit on, the cursor has failed and every later step fails too.
template <class Byte>
class ByteCursor {
public:
    // Moves to an absolute offset (the end itself is allowed).
    bool seek(std::size_t offset) {
        if (failed_ || offset > bytes_.size()) return fail();
        pos_ = offset;
        return true;
    }

    bool ok() const { return !failed_; }
    std::size_t position() const { return pos_; }

protected:
    explicit ByteCursor(std::span<Byte> bytes) : bytes_(bytes) {}

    // Whether the next n bytes fit (the step then moves pos_ past them).
    bool take(std::size_t n) {
        if (failed_ || bytes_.size() - pos_ < n) return fail();
        return true;
    }
    bool fail() {
        failed_ = true;
        return false;
    }

    std::span<Byte> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Reads values one after the other from a buffer. Once a read does not fit, the reader has failed:
// that read and every later one give zero (or an empty text) and leave outputs untouched, so a
// decoder can read a whole record and test ok() once at the end.
class ByteReader : public ByteCursor<const std::uint8_t> {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : ByteCursor(bytes) {}

    template <LeValue T>
    T read() {
        if (!take(sizeof(T))) return T{};
        const T v = decode_le<T>(bytes_.data() + pos_);
        pos_ += sizeof(T);
        return v;
    }
    std::uint8_t u8() { return read<std::uint8_t>(); }
    std::uint16_t u16() { return read<std::uint16_t>(); }
    std::uint32_t u32() { return read<std::uint32_t>(); }
    std::uint64_t u64() { return read<std::uint64_t>(); }
    std::int8_t i8() { return read<std::int8_t>(); }
    std::int16_t i16() { return read<std::int16_t>(); }
    std::int32_t i32() { return read<std::int32_t>(); }
    std::int64_t i64() { return read<std::int64_t>(); }
    float f32() { return read<float>(); }
    double f64() { return read<double>(); }

    // Copies out.size() bytes; all or nothing.
    bool read_bytes(std::span<std::uint8_t> out) {
        if (!take(out.size())) return false;
        if (!out.empty()) std::memcpy(out.data(), bytes_.data() + pos_, out.size());
        pos_ += out.size();
        return true;
    }
    // A fixed-width text field: up to its first zero byte, trimmed of blanks.
    std::string text(std::size_t width);
    // The next sizeof(T) bytes as the record's image; all or nothing.
    template <FixedRecord T>
    bool read_record(T& out) {
        return read_bytes(record_bytes(out));
    }

    bool skip(std::size_t n) {
        if (!take(n)) return false;
        pos_ += n;
        return true;
    }
    std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
};

// Writes values one after the other into a fixed buffer, with the same failure rule as ByteReader:
// a value that does not fit is not written, and nothing is written after it.
class ByteWriter : public ByteCursor<std::uint8_t> {
public:
    explicit ByteWriter(std::span<std::uint8_t> bytes) : ByteCursor(bytes) {}

    template <LeValue T>
    bool write(T value) {
        if (!take(sizeof(T))) return false;
        encode_le<T>(bytes_.data() + pos_, value);
        pos_ += sizeof(T);
        return true;
    }
    bool u8(std::uint8_t v) { return write(v); }
    bool u16(std::uint16_t v) { return write(v); }
    bool u32(std::uint32_t v) { return write(v); }
    bool u64(std::uint64_t v) { return write(v); }
    bool i8(std::int8_t v) { return write(v); }
    bool i16(std::int16_t v) { return write(v); }
    bool i32(std::int32_t v) { return write(v); }
    bool i64(std::int64_t v) { return write(v); }
    bool f32(float v) { return write(v); }
    bool f64(double v) { return write(v); }

    bool write_bytes(std::span<const std::uint8_t> in) {
        if (!take(in.size())) return false;
        if (!in.empty()) std::memcpy(bytes_.data() + pos_, in.data(), in.size());
        pos_ += in.size();
        return true;
    }
    // A fixed-width text field: the text cut at the width, the rest zero.
    bool text(std::size_t width, std::string_view value);
    bool zeros(std::size_t n);
    template <FixedRecord T>
    bool write_record(const T& record) {
        return write_bytes(record_bytes(record));
    }
};

// Appends a value's little-endian bytes to a growing buffer.
template <LeValue T>
void append_le(std::vector<std::uint8_t>& out, T value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    encode_le<T>(out.data() + at, value);
}

// ---- f32 version headers -------------------------------------------------------------------------

// The settings files of both programs carry 1.81 (bytes 14 AE E7 3F); the studio's data files
// (playlists, songs, customers, breaks, the studio configuration block) carry 8.81 (C3 F5 0C 41).
inline constexpr float kSettingsFileVersion = 1.81f;
inline constexpr float kStudioDataVersion = 8.81f;
inline constexpr std::size_t kVersionSize = 4;

// The versions a reader accepts, lowest and highest included. The comparison is made on the 32-bit
// values, so a file that carries exactly 8.81 is inside 8.35..8.81 (as a 64-bit comparison against
// the decimal 8.81 it would not be: 8.81f is 8.8100004...). Not-a-number is never inside.
struct VersionRange {
    float lowest;
    float highest;
    constexpr bool contains(float version) const { return version >= lowest && version <= highest; }
};
inline constexpr VersionRange kPlaylistVersions{8.35f, 8.81f};  // playlists, minilists, groups
inline constexpr VersionRange kArchiveVersions{8.43f, 8.81f};   // songs, customers, breaks, agenda

inline bool version_in_range(float version, float lowest, float highest) {
    return VersionRange{lowest, highest}.contains(version);
}
// Exact equality of the stored 32-bit value (the settings and studio-block readers ask this).
inline bool version_is(float version, float expected) { return version == expected; }

inline std::array<std::uint8_t, kVersionSize> version_bytes(float version) {
    std::array<std::uint8_t, kVersionSize> out{};
    encode_le<float>(out.data(), version);
    return out;
}
// The version in the first 4 bytes, or nullopt when the buffer is shorter.
inline std::optional<float> read_version(std::span<const std::uint8_t> bytes) {
    return load_le<float>(bytes, 0);
}

}  // namespace vorna
