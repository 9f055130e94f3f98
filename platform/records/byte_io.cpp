// Fixed-width text fields of the bounded byte reader and writer.
#include "platform/records/byte_io.h"

#include "platform/text/fixed_field.h"

namespace vorna {

std::string ByteReader::text(std::size_t width) {
    if (!take(width)) return {};
    std::string out = read_field(reinterpret_cast<const char*>(bytes_.data() + pos_), width);
    // Moves by the full width however short the text is: 3 characters in a 20-byte field still
    // advance 20, to where the next field begins.
    pos_ += width;
    return out;
}

bool ByteWriter::text(std::size_t width, std::string_view value) {
    if (!take(width)) return false;
    write_field(reinterpret_cast<char*>(bytes_.data() + pos_), width, value);
    pos_ += width;
    return true;
}

bool ByteWriter::zeros(std::size_t n) {
    if (!take(n)) return false;
    // take(0) succeeds on an empty buffer too, whose data() may be null, and memset must not get
    // null even for zero bytes.
    if (n) std::memset(bytes_.data() + pos_, 0, n);
    pos_ += n;
    return true;
}

}  // namespace vorna
