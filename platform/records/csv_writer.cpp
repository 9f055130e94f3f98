// CSV rows and their atomic file.
#include "platform/records/csv_writer.h"

#include <cstdint>
#include <span>

#include "platform/records/record_file.h"

namespace vorna {

// Builds CSV text in memory and saves it in one step. Rows pass field by field through the quoting
// rule into one buffer, which the constructor may start with a byte-order mark. Saving hands the
// whole buffer to the atomic writer and does not clear it, so a later save writes earlier rows
// again.
std::string csv_field(std::string_view text, char separator) {
    const bool quote =
        text.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos ||
        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

CsvWriter::CsvWriter(CsvOptions options) : options_(options) {
    if (options_.byte_order_mark) text_ = "\xEF\xBB\xBF";
}

void CsvWriter::add_row(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) text_ += options_.separator;
        // The quoting test must see the separator used for joining: with ';' the field "One; Two"
        // gets quotes, while "One, Two" stays bare.
        text_ += csv_field(fields[i], options_.separator);
    }
    text_ += "\r\n";
}

bool CsvWriter::save(const std::string& path, ErrorInfo* error) const {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text_.data());
    return write_file_atomic(path, std::span<const std::uint8_t>(data, text_.size()), error);
}

}  // namespace vorna
