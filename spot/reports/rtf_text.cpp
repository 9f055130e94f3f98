/*
 * Cuts RTF into tokens that keep their raw bytes, and works on the visible text on top of them.
 * Reading, searching and replacing all start with rtf_tokens; walk then follows the groups and
 * passes on the visible characters, as text for rtf_plain_text or as token and offset for the
 * placeholder search. rtf_replace_first uses those positions to edit raw in the touched tokens
 * only and joins everything again, so control words between the placeholder's letters survive. No
 * state is kept between calls.
 */
#include "spot/reports/rtf_text.h"

#include "platform/text/code_page.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace vorna {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The -1 for a byte that is no hex digit is what stops rtf_tokens from taking it into a \'xx
// symbol.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Groups whose text is not part of the document.
bool skipped_destination(const RtfToken& t) {
    if (t.kind == RtfToken::control_symbol) return t.raw == "\\*";
    if (t.kind != RtfToken::control_word) return false;
    // A word counts here only as the first token of its group; walk makes that check before it
    // asks.
    static constexpr std::array<std::string_view, 12> kWords = {
        "fonttbl", "colortbl",  "stylesheet",        "info",      "pict",      "header",
        "footer",  "listtable", "listoverridetable", "generator", "themedata", "latentstyles"};
    for (std::string_view w : kWords)
        if (t.word == w) return true;
    return false;
}

// One visible character: a byte of a text token (token, offset), or a character that no text token
// holds (token -1), which no placeholder matches.
struct Visible {
    // Left 0 when token is -1; find_visible tests the token before it reads this.
    char c;
    int token;
    std::size_t offset;
};

// Walks the document's visible text. `emit` gets each visible character.
template <class Emit>
void walk(const std::vector<RtfToken>& tokens, Emit&& emit) {
    struct Group {
        bool skip;
        int uc;
    };
    std::vector<Group> groups{{false, 1}};
    bool fresh = false;  // the token right after "{"
    int fallback = 0;    // characters still to skip after \uN
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        const RtfToken& t = tokens[static_cast<std::size_t>(i)];
        const bool first = fresh;
        fresh = false;
        if (t.kind == RtfToken::group_open) {
            // A group starts with its parent's skip and uc, so everything nested in a skipped
            // destination is skipped too; popping brings the parent's values back.
            groups.push_back(groups.back());
            fresh = true;
            // A brace ends a pending fallback: characters beyond the group's edge are not
            // swallowed.
            fallback = 0;
            continue;
        }
        if (t.kind == RtfToken::group_close) {
            // A surplus "}" leaves the bottom entry in place.
            if (groups.size() > 1) groups.pop_back();
            fallback = 0;
            continue;
        }
        if (first && skipped_destination(t)) groups.back().skip = true;
        if (groups.back().skip) continue;
        if (t.kind == RtfToken::text) {
            for (std::size_t k = 0; k < t.raw.size(); ++k) {
                const char c = t.raw[k];
                // Raw line ends are tested before the fallback, so they do not use up any of its
                // count.
                if (c == '\r' || c == '\n') continue;
                if (fallback > 0) {
                    --fallback;
                    continue;
                }
                emit(Visible{c, i, k}, std::string_view(&t.raw[k], 1));
            }
            continue;
        }
        if (t.kind == RtfToken::control_symbol) {
            const char s = t.raw.size() > 1 ? t.raw[1] : 0;
            if (s == '\'') {
                // A \'xx counts as one fallback character, whatever its byte.
                if (fallback > 0) {
                    --fallback;
                    continue;
                }
                // Four raw bytes mean that both hex digits were there: \'e9 gives 14 * 16 + 9 =
                // 233. With fewer digits a "?" stands in.
                const char byte = t.raw.size() == 4
                                      ? static_cast<char>(hex_value(t.raw[2]) * 16 + hex_value(t.raw[3]))
                                      : '?';
                emit(Visible{0, -1, 0}, std::string_view(&byte, 1));
            } else if (s == '\\' || s == '{' || s == '}') {
                emit(Visible{0, -1, 0}, std::string_view(&t.raw[1], 1));
            } else if (s == '~') {
                emit(Visible{0, -1, 0}, " ");
            } else if (s == '\r' || s == '\n') {
                emit(Visible{0, -1, 0}, "\r\n");
            }
            continue;
        }
        // A control word.
        if (t.word == "par" || t.word == "line") {
            emit(Visible{0, -1, 0}, "\r\n");
        } else if (t.word == "tab") {
            emit(Visible{0, -1, 0}, "\t");
        } else if (t.word == "uc" && t.has_number) {
            groups.back().uc = t.number;
        } else if (t.word == "u" && t.has_number) {
            const char16_t unit = static_cast<char16_t>(static_cast<std::uint16_t>(t.number));
            const std::string ansi = utf16_to_ansi(std::u16string_view(&unit, 1));
            emit(Visible{0, -1, 0}, std::string_view(ansi));
            fallback = groups.back().uc;
        }
    }
}

std::vector<Visible> visible_chars(const std::vector<RtfToken>& tokens) {
    std::vector<Visible> out;
    walk(tokens, [&](const Visible& v, std::string_view) { out.push_back(v); });
    return out;
}

// std::tolower is undefined for negative values other than EOF, hence the unsigned char on the way
// in.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The index in `vis` of the first occurrence, or -1.
long find_visible(const std::vector<Visible>& vis, std::string_view placeholder) {
    // The size test comes first so that the loop below cannot run past the end of vis.
    if (placeholder.empty() || vis.size() < placeholder.size()) return -1;
    // Neighbours in vis may lie in different tokens, so NA\b ME matches "name" across the control
    // word. A line break, tab or escaped character has token -1 and ends a match.
    for (std::size_t i = 0; i + placeholder.size() <= vis.size(); ++i) {
        std::size_t k = 0;
        while (k < placeholder.size() && vis[i + k].token >= 0 &&
               lower(vis[i + k].c) == lower(placeholder[k]))
            ++k;
        if (k == placeholder.size()) return static_cast<long>(i);
    }
    return -1;
}

}  // namespace

// Each branch moves i on by at least one byte and puts exactly the bytes it passed into raw;
// rtf_join depends on that to give the input back.
std::vector<RtfToken> rtf_tokens(std::string_view rtf) {
    std::vector<RtfToken> out;
    std::size_t i = 0;
    const std::size_t n = rtf.size();
    while (i < n) {
        const char c = rtf[i];
        RtfToken t;
        if (c == '{' || c == '}') {
            t.kind = c == '{' ? RtfToken::group_open : RtfToken::group_close;
            t.raw = std::string(1, c);
            ++i;
        } else if (c == '\\') {
            std::size_t j = i + 1;
            if (j < n && is_letter(rtf[j])) {
                while (j < n && is_letter(rtf[j])) ++j;
                t.kind = RtfToken::control_word;
                t.word = std::string(rtf.substr(i + 1, j - i - 1));
                std::size_t d = j;
                // A "-" belongs to the number only when a digit follows; otherwise it starts the
                // next text token.
                if (d < n && rtf[d] == '-' && d + 1 < n && is_digit(rtf[d + 1])) ++d;
                // At most 11 characters, the sign included, go into the number; further digits
                // become text. \fs24 gives word "fs" and number 24.
                if (d < n && is_digit(rtf[d])) {
                    while (d < n && is_digit(rtf[d]) && d - j < 11) ++d;
                    t.has_number = true;
                    t.number =
                        static_cast<int>(std::strtol(std::string(rtf.substr(j, d - j)).c_str(), nullptr, 10));
                }
                if (d < n && rtf[d] == ' ') ++d;  // the delimiter belongs to the word
                j = d;
            } else if (j < n && rtf[j] == '\'') {
                // Its two hex digits, as many as there are.
                t.kind = RtfToken::control_symbol;
                ++j;
                for (int k = 0; k < 2 && j < n && hex_value(rtf[j]) >= 0; ++k) ++j;
            } else {
                t.kind = RtfToken::control_symbol;
                // A lone "\" at the very end gives a raw of one byte, which is why walk checks the
                // size before it reads the symbol.
                j = std::min(n, j + 1);
            }
            t.raw = std::string(rtf.substr(i, j - i));
            i = j;
        } else if (c == '\r' || c == '\n') {
            t.kind = RtfToken::text;
            t.raw = std::string(1, c);
            ++i;
        } else {
            std::size_t j = i;
            while (j < n && rtf[j] != '\\' && rtf[j] != '{' && rtf[j] != '}' && rtf[j] != '\r' &&
                   rtf[j] != '\n')
                ++j;
            t.kind = RtfToken::text;
            t.raw = std::string(rtf.substr(i, j - i));
            i = j;
        }
        out.push_back(std::move(t));
    }
    return out;
}

std::string rtf_join(const std::vector<RtfToken>& tokens) {
    std::string out;
    for (const RtfToken& t : tokens) out += t.raw;
    return out;
}

std::string rtf_plain_text(std::string_view rtf) {
    std::string out;
    walk(rtf_tokens(rtf), [&](const Visible&, std::string_view text) { out += text; });
    return out;
}

std::string rtf_escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            // CR LF is one line end, so its LF is passed over here and gives no second \par.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\par ";
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x80) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool rtf_contains(std::string_view rtf, std::string_view placeholder) {
    return find_visible(visible_chars(rtf_tokens(rtf)), placeholder) >= 0;
}

bool rtf_replace_first(std::string& rtf, std::string_view placeholder, std::string_view value) {
    std::vector<RtfToken> tokens = rtf_tokens(rtf);
    const std::vector<Visible> vis = visible_chars(tokens);
    const long at = find_visible(vis, placeholder);
    // Without a match the caller's string is left as it was.
    if (at < 0) return false;
    // Mark the placeholder's bytes, then rebuild the text tokens it touched: the value stands in for the
    // first character, the others go.
    std::vector<std::vector<bool>> gone(tokens.size());
    for (std::size_t k = 0; k < placeholder.size(); ++k) {
        const Visible& v = vis[static_cast<std::size_t>(at) + k];
        // The index cannot be negative: find_visible accepts only characters with a token.
        auto& g = gone[static_cast<std::size_t>(v.token)];
        // Flags are made only for touched tokens; an empty vector below means the token keeps its
        // raw.
        if (g.empty()) g.assign(tokens[static_cast<std::size_t>(v.token)].raw.size(), false);
        g[v.offset] = true;
    }
    const Visible& first = vis[static_cast<std::size_t>(at)];
    std::string escaped = rtf_escape_text(value);
    for (std::size_t ti = 0; ti < tokens.size(); ++ti) {
        if (gone[ti].empty()) continue;
        const std::string& raw = tokens[ti].raw;
        std::string kept;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            // For "Dear NAME," and the value "Rossi", offsets 5 to 8 are marked; offset 5 gives
            // "Rossi", 6 to 8 give nothing, and the result is "Dear Rossi,".
            if (static_cast<int>(ti) == first.token && k == first.offset) {
                kept += escaped;
            } else if (!gone[ti][k]) {
                kept += raw[k];
            }
        }
        // The new raw may now hold control words such as \par, so these tokens are good for
        // joining only, not for another walk.
        tokens[ti].raw = std::move(kept);
    }
    rtf = rtf_join(tokens);
    return true;
}

}  // namespace vorna
