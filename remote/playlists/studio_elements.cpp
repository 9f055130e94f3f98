// The studio's lists: the list-file layout.
#include "remote/playlists/studio_elements.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "remote/playlists/element_lists.h"
#include "remote/records/record_bytes.h"

namespace vorna {

namespace {

constexpr float kFirstVersion = 8.35f;
constexpr float kLastVersion = 8.81f;

// The next header line (up to LF, a CR before it dropped); false when the bytes hold no more line.
bool next_line(std::string_view bytes, std::size_t& at, std::string& line) {
    const std::size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) return false;
    std::size_t end = lf;
    if (end > at && bytes[end - 1] == '\r') --end;
    line.assign(bytes.substr(at, end - at));
    at = lf + 1;
    return true;
}

// A number line of the header as a Long; a number out of range is logged and counts as 0.
std::int32_t header_number(const std::string& line, const char* what) {
    if (const auto value = vb_val_long(line)) return *value;
    write_debug_log(std::string("List contents: ") + what +
                    " out of range, taken as 0: " + line.substr(0, 40));
    return 0;
}

// Fields of a value line: texts in double quotes (no escaping) or bare values, split at ",".
std::vector<std::string> value_fields(std::string_view line) {
    std::vector<std::string> out;
    std::string field;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    out.push_back(std::move(field));
    return out;
}

}  // namespace

ListContents parse_list_contents(std::string_view bytes) {
    ListContents c;
    if (bytes.size() < 4) {
        c.error = "no version (" + std::to_string(bytes.size()) + " bytes)";
        return c;
    }
    std::memcpy(&c.version, bytes.data(), 4);
    if (!(c.version >= kFirstVersion && c.version <= kLastVersion)) {
        c.error = "version " + vb_cstr_single(c.version) + " not accepted";
        return c;
    }
    std::size_t at = 4;
    std::string line1, line2, line3;
    if (!next_line(bytes, at, line1) || !next_line(bytes, at, line2) || !next_line(bytes, at, line3)) {
        c.error = "header lines missing";
        return c;
    }
    const auto names = value_fields(line1);
    c.title = names.empty() ? std::string() : names[0];
    c.subtitle = names.size() > 1 ? names[1] : std::string();
    // A header number out of range counts as none.
    c.options = header_number(line2, "options");
    c.total_seconds = header_number(line3, "total seconds");

    const std::string_view records = bytes.substr(at);
    const std::size_t whole = records.size() / sizeof(playout_element);
    // The list has no gaps: an empty record (which a playlist file never holds) is left out.
    std::size_t used = 0;
    for (std::size_t i = 0; i < whole && c.elements.size() < static_cast<std::size_t>(kLastPlace); ++i) {
        playout_element e;
        std::memcpy(&e, records.data() + i * sizeof(playout_element), sizeof(playout_element));
        used = i + 1;
        if (e.kind == element_kind::empty) {
            ++c.empty_records;
            continue;
        }
        c.elements.push_back(e);
    }
    c.ignored_bytes = records.size() - used * sizeof(playout_element);
    c.ok = true;
    return c;
}

std::string list_contents_bytes(std::string_view title, std::string_view subtitle, std::int32_t options,
                                std::int32_t total_seconds, const std::vector<playout_element>& elements) {
    std::string out(4, '\0');
    const float version = kLastVersion;
    std::memcpy(out.data(), &version, 4);
    out += "\"" + std::string(title) + "\",\"" + std::string(subtitle) + "\"\r\n";
    out += std::to_string(options) + "\r\n" + std::to_string(total_seconds) + "\r\n";
    for (const playout_element& e : elements) out += record_bytes(e);
    return out;
}

}  // namespace vorna
