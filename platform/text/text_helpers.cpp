// Path parts, conversions, search and replace, cleaning and the small text tests.
#include "platform/text/text_helpers.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/code_page.h"

namespace vorna {
namespace {

// Logs "Error on <name> <description>" for the exception being handled.
void log_helper_error(std::string_view name) {
    // Call this only inside a catch block: std::current_exception() is null anywhere else. The
    // callers catch with (...), so the exception's type is worked out here.
    const ErrorInfo info = error_info_of(std::current_exception());
    write_debug_log("Error on " + std::string(name) + " " + info.description);
}

// Whichever separator stands last wins, so "C:\Music/a.mp3" splits at index 8. The result is npos
// when neither occurs, and callers test for that before they cut.
std::size_t last_separator(std::string_view path) { return path.find_last_of("\\/"); }

// Plain arithmetic keeps this independent of the locale: 'A' (0x41) becomes 'a' (0x61), and bytes
// above 0x7F pass through unchanged.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    // The length test comes first because the loop indexes text by the prefix's positions.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ascii_lower(text[i]) != ascii_lower(prefix[i])) return false;
    return true;
}

// Only " " counts as blank here, so a text holding a single tab is not blank and is still
// converted.
bool blank_or_empty(std::string_view text) { return trim_blanks(text).empty(); }

// The replacement loop shared by filtraqualcosa and replace_text_from. `haystack` is what is searched
// (the text itself, or its folded form for a search ignoring case; same length and positions).
// On a failure `out` holds the text as far as it was built and the exception propagates.
void replace_into(std::string& out, std::string_view text, std::string_view haystack, std::string_view find,
                  std::string_view replacement, std::size_t from, std::int64_t max_count) {
    out.clear();
    // from must not lie beyond the end of text, or substr throws outside the try block.
    // filtraqualcosa passes 0, and replace_text_from returns early for a start past the end.
    out.append(text.substr(0, from));
    std::size_t pos = from;
    std::int64_t done = 0;
    try {
        while (max_count < 0 || done < max_count) {
            // The hit is found in haystack but used to cut text, so untouched parts keep their
            // original letters. find must not be empty: it would match at pos each time and the
            // loop would not advance. Both callers rule that out.
            const std::size_t hit = haystack.find(find, pos);
            if (hit == std::string_view::npos) break;
            // The length the whole text would have after this replacement: built part, gap,
            // replacement, rest. For "a-b-c" with "-" replaced by "++", the first hit at 1 gives 0
            // + 1 + 2 + 3 = 6, the length of "a++b-c".
            const std::size_t grown =
                out.size() + (hit - pos) + replacement.size() + (text.size() - hit - find.size());
            if (grown > kMaxTextLength) throw Error(14, "Out of string space");
            out.append(text.substr(pos, hit - pos));
            out.append(replacement);
            pos = hit + find.size();
            ++done;
        }
    } catch (...) {
        // The length error is thrown before anything is appended for the current hit, so pos still
        // stands just after the last finished match. Adding the rest from there gives a complete
        // text with fewer replacements, not a truncated one.
        out.append(text.substr(pos));
        throw;
    }
    out.append(text.substr(pos));
}

// Turns the callers' counts into the loop's form: -1 for no limit, otherwise the number of
// replacements. A count of -5 becomes 0, which both callers answer by returning the text
// unchanged.
std::int64_t replace_limit(std::int32_t count) {
    if (count == -1 || count == kReplaceAll) return -1;
    return count > 0 ? count : 0;
}

}  // namespace

// ---- basic forms -----------------------------------------------------------------------------------

std::string_view cut_at_zero(std::string_view text) {
    // The result is a view into the caller's buffer, not a copy, so it must not outlive that
    // buffer. The same holds for trim_blanks.
    const std::size_t z = text.find('\0');
    return z == std::string_view::npos ? text : text.substr(0, z);
}

std::string_view trim_blanks(std::string_view text) {
    const std::size_t b = text.find_first_not_of(' ');
    // A text of blanks alone has to leave here, since the length below would be computed from
    // npos. For "  ab " the positions are b = 2 and e = 3, giving length 2.
    if (b == std::string_view::npos) return {};
    const std::size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

// The cut must come before the trim: in "a.mp3  " followed by a zero byte and padding, the blanks
// reach the end of the text only once the padding is gone.
std::string cut_and_trim(std::string_view text) { return std::string(trim_blanks(cut_at_zero(text))); }

// ---- path parts ------------------------------------------------------------------------------------

std::string path_folder(std::string_view path) {
    const std::string p = cut_and_trim(path);
    const std::size_t s = last_separator(p);
    // Keeping the separator means that path_folder followed by path_file_name gives back the cut
    // and trimmed path.
    return s == std::string::npos ? std::string() : p.substr(0, s + 1);
}

std::string path_file_name(std::string_view path) {
    const std::string p = cut_and_trim(path);
    const std::size_t s = last_separator(p);
    // When the separator is the last character, s + 1 equals the size, which substr accepts and
    // answers with the empty text.
    return s == std::string::npos ? p : p.substr(s + 1);
}

std::string path_base_name(std::string_view path) {
    const std::string name = path_file_name(path);
    // The dot is sought in the file name alone, so for "C:\x.y\file" the dot in the folder is not
    // taken and the result is "file".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string path_extension(std::string_view path) {
    const std::string p = cut_and_trim(path);
    const std::size_t dot = p.rfind('.');
    // ".jpeg" fits whole, while ".torrent" is cut to ".torr". media_kind shortens the result
    // further, to four characters.
    return dot == std::string::npos ? std::string() : p.substr(dot, 5);
}

// ---- code-page conversions -------------------------------------------------------------------------

std::string Decodews(const char16_t* text) {
    // Building a string view from a null pointer is undefined, so null is answered before the view
    // is made.
    if (!text) return {};
    return Decodews(std::u16string_view(text));
}

std::string Decodews(std::u16string_view text) {
    try {
        const std::size_t z = text.find(u'\0');
        return utf16_to_ansi(z == std::u16string_view::npos ? text : text.substr(0, z));
    } catch (...) {
        // The failure ends here. The caller gets the same empty text as for empty input, and only
        // the log tells the two apart. The three conversions below do likewise.
        log_helper_error("Decodews");
        return {};
    }
}

std::string DecodeUTF8(std::string_view text) {
    try {
        const std::string_view t = cut_at_zero(text);
        // Blanks serve only for this test. The conversion gets t untrimmed, so " a " keeps the
        // blanks around its letter.
        if (blank_or_empty(t)) return {};
        return utf8_to_ansi(t);
    } catch (...) {
        log_helper_error("DecodeUTF8");
        return {};
    }
}

std::string EncodeUTF8(std::string_view text) {
    try {
        const std::string_view t = cut_at_zero(text);
        if (blank_or_empty(t)) return {};
        return ansi_to_utf8(t);
    } catch (...) {
        log_helper_error("EncodeUTF8");
        return {};
    }
}

std::string EncodeASCII(std::string_view text) {
    try {
        const std::string_view t = cut_at_zero(text);
        if (blank_or_empty(t)) return {};
        // The route goes through UTF-16: the code page is decoded first, then each character is
        // mapped to ASCII.
        return utf16_to_ascii(ansi_to_utf16(t));
    } catch (...) {
        log_helper_error("EncodeASCII");
        return {};
    }
}

std::string number_text(double value, int significant_digits) {
    std::array<char, 64> buffer{};
    // to_chars ignores the locale and drops trailing zeros in this format. With 15 digits the
    // longest results, such as "-1.23456789012345e-300" with 22 characters, fit the buffer easily.
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::general, significant_digits);
    std::string text(buffer.data(), r.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    // Negative zero prints as "-0" and loses its sign here. A tiny value such as -1e-20 keeps it,
    // because the precision counts significant digits, not decimals.
    if (text == "-0") text = "0";
    return text;
}

std::string Wide(std::string_view text) {
    // "A" gives the bytes 41 00 and then 00 00. Unlike the Encode functions, this does not cut the
    // text at a zero byte first.
    std::string bytes = utf16_to_le_bytes(ansi_to_utf16(text));
    bytes.append(2, '\0');
    return bytes;
}

// A std::string converts equally well to a string view and to TextValue, so without this overload
// such a call would be ambiguous.
std::string Wide(const std::string& text) { return Wide(std::string_view(text)); }

// Without this overload a string literal would pick Wide(bool), since pointer to bool is a
// built-in conversion and ranks above the one to string_view. Null is read as the empty text.
std::string Wide(const char* text) { return Wide(std::string_view(text ? text : "")); }

std::string Wide(double value) { return Wide(std::string_view(number_text(value, 15))); }

// Seven digits hide the noise of widening: 0.1f as a double would print as "0.100000001490116"
// with 15 digits, but gives "0.1" here.
std::string Wide(float value) { return Wide(std::string_view(number_text(value, 7))); }

std::string Wide(bool value) { return Wide(std::string_view(value ? "True" : "False")); }

std::string Wide(const TextValue& value) {
    // std::visit passes the held alternative with its exact type, so a bool reaches the
    // "True"/"False" form and an int64 the integer template in the header.
    struct Visitor {
        std::string operator()(std::monostate) const {
            throw Error(256, "Parameter: Wrong Data Type", "Wide");
        }
        std::string operator()(const std::string& s) const { return Wide(std::string_view(s)); }
        std::string operator()(std::int64_t v) const { return Wide(v); }
        std::string operator()(double v) const { return Wide(v); }
        std::string operator()(bool v) const { return Wide(v); }
    };
    return std::visit(Visitor{}, value);
}

std::string wide_bytes_to_text(std::string_view bytes) {
    // An odd length would leave half a UTF-16 unit at the end, so such input is refused as a
    // whole.
    if (bytes.empty() || bytes.size() % 2 != 0) return {};
    std::u16string units = le_bytes_to_utf16(bytes);
    // This undoes the terminator that Wide appends: 41 00 00 00 gives "A". Further zero characters
    // before it stay.
    if (!units.empty() && units.back() == u'\0') units.pop_back();
    return utf16_to_ansi(units);
}

// ---- search and replace ----------------------------------------------------------------------------

std::string filtraqualcosa(std::string text, std::string_view find, std::string_view replacement,
                           std::int32_t max_count) {
    const std::int64_t limit = replace_limit(max_count);
    if (find.empty() || limit == 0) return text;
    std::string out;
    try {
        replace_into(out, text, text, find, replacement, 0, limit);
    } catch (...) {
        log_helper_error("filtraqualcosa");
    }
    // Reached after a failure too: out then holds what replace_into had built, so the partial
    // result is returned, not an empty text.
    return out;
}

std::string replace_text_from(std::string text, std::string_view find, std::string_view replacement,
                              std::int32_t start, std::int32_t count, std::int32_t compare) {
    const std::int64_t limit = replace_limit(count);
    // Positions count from 1, so start 3 becomes index 2, while 1, 0 and negative values all mean
    // the beginning.
    const std::size_t from = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
    if (find.empty() || limit == 0 || from >= text.size()) return text;
    std::string out;
    try {
        if (compare == 1) {
            // Both sides are folded, but the pieces are cut from the original text. With find
            // "live" and start 6, "Live LIVE" keeps its first word and only the second is
            // replaced.
            const std::string folded = ansi_lower_case(text);
            const std::string folded_find = ansi_lower_case(find);
            replace_into(out, text, folded, folded_find, replacement, from, limit);
        } else {
            replace_into(out, text, text, find, replacement, from, limit);
        }
    } catch (...) {
        log_helper_error("replace_text_from");
    }
    return out;
}

std::string filtrapunteggiatura(std::string text, std::initializer_list<std::string_view> marks) {
    try {
        // The order of marks can change the result, since each pass works on what the previous one
        // left. On "acb", the marks "ab" then "c" leave "ab", while "c" then "ab" leave nothing.
        for (std::string_view mark : marks) text = filtraqualcosa(std::move(text), mark, {}, kReplaceAll);
    } catch (...) {
        log_helper_error("filtrapunteggiatura");
    }
    return text;
}

std::string filtrapunteggiatura(std::string text, const std::vector<std::string>& marks) {
    try {
        for (const std::string& mark : marks) text = filtraqualcosa(std::move(text), mark, {}, kReplaceAll);
    } catch (...) {
        log_helper_error("filtrapunteggiatura");
    }
    return text;
}

void split_on_chars(std::string_view text, std::string_view separators, std::vector<std::string>& parts) {
    std::array<bool, 256> splits{};
    splits['\n'] = true;
    // The cast matters for bytes from 0x80 up: where char is signed they would be negative indexes
    // into the table.
    for (char c : separators) splits[static_cast<unsigned char>(c)] = true;
    // Clearing comes before the empty test so that old parts do not survive an empty text. text
    // must not be a view into parts, since its storage is released here.
    parts.clear();
    if (text.empty()) return;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!splits[static_cast<unsigned char>(text[i])]) continue;
        // Neighbouring separators give empty parts: "a,,b" split on "," gives "a", "" and "b".
        parts.emplace_back(text.substr(begin, i - begin));
        begin = i + 1;
    }
    parts.emplace_back(text.substr(begin));
}

std::vector<std::string> split_on_chars(std::string_view text, std::string_view separators) {
    std::vector<std::string> parts;
    split_on_chars(text, separators, parts);
    return parts;
}

// ---- cleaning and tests ----------------------------------------------------------------------------

void clean_file_name(std::string& text) {
    static constexpr std::string_view kRemoved[] = {"%",  "<", ">",  ":", ";", "\"", "\r",
                                                    "\n", "/", "\\", "|", "?", "*"};
    for (std::string_view mark : kRemoved) text = filtraqualcosa(std::move(text), mark, {}, kReplaceAll);
    // The tests follow the removal because it can produce a reserved name: "co?n" has become "con"
    // by now and is cleared.
    if (text == "." || text == ".." || is_device_name(text)) text.clear();
}

bool is_device_name(std::string_view name) {
    // Windows takes the part before the first dot, without the blanks at its end, as the name.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    std::string lowered;
    for (char c : base) lowered += ascii_lower(c);
    for (std::string_view device : {"con", "prn", "aux", "nul"})
        if (lowered == device) return true;
    // The size test guards lowered[3] and also rules out longer names: "com1" is a device, "com10"
    // is not.
    return lowered.size() == 4 && (lowered.starts_with("com") || lowered.starts_with("lpt")) &&
           lowered[3] >= '1' && lowered[3] <= '9';
}

std::string strip_brackets(std::string_view input) {
    std::string text(input);
    // Removes one group and reports whether it did. The form with a leading blank is preferred
    // wherever it stands. "Song (Live) [HD]" becomes "Song [HD]", then "Song".
    auto strip_pass = [&text](std::string_view spaced, std::string_view open, char close) {
        std::size_t at = text.find(spaced);
        if (at == std::string::npos) at = text.find(open);
        if (at == std::string::npos) return false;
        const std::size_t end = text.find(close, at);
        if (end == std::string::npos) return false;
        // The group has to be a copy, because text is moved into the call and then replaced.
        // Identical groups elsewhere in the text go in the same call.
        const std::string group = text.substr(at, end - at + 1);
        text = filtraqualcosa(std::move(text), group, {}, kReplaceAll);
        return true;
    };
    bool found = true;
    while (found) {
        found = strip_pass(" (", "(", ')');
        // strip_pass stands left of || so that the square brackets are handled even when a round
        // group was just removed. Each success shortens text, so the loop ends.
        found = strip_pass(" [", "[", ']') || found;
    }
    return std::string(trim_blanks(text));
}

std::uint64_t stable_hash(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;
    // Bytes are read as unsigned char so that 0xE9 enters as 233; a signed char would be
    // sign-extended and flip the upper bits too. The unsigned product wraps modulo 2^64 by
    // definition.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string stable_hash_text(std::string_view text) {
    // Sixteen digits and the terminating zero. Smaller hashes are padded with leading zeros, so
    // the name's length is fixed.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(stable_hash(text)));
    return out;
}

std::string ascii_safe_name(std::string_view text, std::int32_t mode) {
    const std::string ascii = EncodeASCII(text);
    std::string out;
    for (char c : ascii) {
        // The limit counts characters kept, not read, so dropped characters do not use up the 60.
        if (out.size() >= 60) break;
        const bool strict = (c >= '0' && c <= '9') || c == '=' || c == '@' || (c >= 'A' && c <= 'Z') ||
                            (c >= 'a' && c <= 'z');
        const bool loose = c == ' ' || c == '!' || c == '#' || c == '\'' || c == '+' || c == '-';
        if (strict || (mode == -1 && loose)) out += c;
    }
    return out;
}

std::string& estraiunastringa(std::string& result, std::string_view start_marker, std::string_view end_marker,
                              std::string_view text) {
    try {
        const std::size_t at = ansi_find(text, start_marker, 0, true);
        if (at == std::string_view::npos) return result;
        const std::size_t begin = at + start_marker.size();
        if (end_marker.empty()) {
            // substr stops at the end of the text, so a shorter remainder is returned whole.
            result = std::string(text.substr(begin, 128));
            return result;
        }
        // Searching from begin lets both markers be the same: "|abc|" with "|" twice gives begin
        // 1, end 4 and the field "abc".
        const std::size_t end = ansi_find(text, end_marker, begin, true);
        if (end == std::string_view::npos) return result;
        result = std::string(text.substr(begin, end - begin));
    } catch (...) {
        write_debug_log("Error on estraiunastringa: " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
    return result;
}

std::string estraiunastringa(std::string_view start_marker, std::string_view end_marker,
                             std::string_view text) {
    std::string result;
    estraiunastringa(result, start_marker, end_marker, text);
    return result;
}

bool has_placeholder(std::string_view text) {
    const std::size_t first = text.find('%');
    return first != std::string_view::npos && text.find('%', first + 1) != std::string_view::npos;
}

bool has_song_placeholder(std::string_view text) {
    const std::size_t a = text.find('%');
    if (a == std::string_view::npos) return false;
    // Starting at a + 2 leaves at least one character between the signs. For "%sy10%", a is 0 and
    // b is 5, so between is 4 and the field is "sy".
    const std::size_t b = text.find('%', a + 2);
    if (b == std::string_view::npos) return false;
    const std::size_t between = b - a - 1;
    if (between < 1 || between > 5) return false;
    const std::string_view field = text.substr(a + 1, 2);
    for (std::string_view f : {"ar", "sa", "sc", "sd", "sg", "sy"})
        if (field == f) return true;
    return false;
}

bool is_stream_url(std::string_view text) {
    // A network share such as "//server/x" passes this test but fails the scheme test below.
    if (text.find("//") == std::string_view::npos) return false;
    for (std::string_view scheme : {"http", "ftp", "udp", "rt", "srt", "tcp"})
        if (starts_with_ignoring_ascii_case(text, scheme)) return true;
    return false;
}

std::int32_t media_kind(std::string_view path) {
    // Four characters include the dot, so ".webm" is compared as ".web" and ".jpeg" as ".jpe".
    std::string ext = path_extension(path).substr(0, 4);
    for (char& c : ext) c = ascii_lower(c);
    std::int32_t kind = 0;
    for (std::string_view v : {".mp4", ".web", ".mpg", ".avi", ".m4v", ".mkv", ".wmv", ".mov"})
        if (ext == v) kind = 1;
    for (std::string_view p : {".jpg", ".jpe", ".png", ".bmp"})
        if (ext == p) kind = 2;
    if (path.substr(0, 10) == "av://lavfi") kind = 2;
    return kind;
}

void split_host_port(std::string_view address, std::string& host, std::int32_t& port) {
    const std::size_t scheme = address.find("://");
    const std::size_t begin = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t colon = address.find(':', begin);
    if (colon == std::string_view::npos) {
        host = std::string(address);
        port = 0;
        return;
    }
    host = std::string(address.substr(begin, colon - begin));
    port = 0;
    // Five characters bound the port at 99999, so the sum cannot overflow. host has been written
    // by now, so address must not be a view of it.
    const std::string_view digits = address.substr(colon + 1, 5);
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        port = port * 10 + (c - '0');
    }
}

std::string ipv4_text(std::uint32_t value) {
    return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 0xFF) + "." +
           std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

std::int32_t set_bit(std::int32_t value, std::int32_t bit, bool flag) {
    if (bit < 0 || bit > 31) return value;
    // The work is done unsigned because a shift by 32 or more is undefined, hence the guard, and
    // bit 31 is the sign bit. Clearing bit 0 of 5 gives 4; setting bit 31 of 0 gives -2147483648.
    const std::uint32_t mask = std::uint32_t{1} << bit;
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(flag ? (v | mask) : (v & ~mask));
}

// ---- memory hand-off -------------------------------------------------------------------------------

std::unique_ptr<char[]> copy_text_to_memory(std::string_view text) {
    auto block = std::make_unique<char[]>(text.size() + 1);  // value-initialised: all zero
    // The last byte is left out of the copy and stays zero. Zero bytes inside the text are copied
    // too, so a reader of zero-terminated strings stops at the first one.
    std::memcpy(block.get(), text.data(), text.size());
    return block;
}

}  // namespace vorna
