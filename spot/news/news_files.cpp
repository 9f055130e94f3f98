// The news files, the studio's news list and the news items of the breaks.
#include "spot/news/news_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "remote/prelisten/song_file_rename.h"

namespace vorna {

namespace {

// Turns the studio's news list into plain file names, builds the break element that stands for a
// news file, and renames or removes such elements in the breaks. The renaming and the removal
// share the test is_news_item, so both touch the same items, and both return a count from which
// the caller learns whether the breaks changed. Both sweep slots 1 to 39 and leave slot 0 alone.
constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 39;

// The end also loses CR and LF: the list is opened in binary mode, so a line of a CRLF file still
// carries its CR after getline.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::string news_folder(const std::string& app_folder) { return app_folder + "Download/News/"; }

// Walks the path part by part and keeps the last one: "C:\news\a.mp3" gives "a.mp3". Whole parts
// are compared with "..", so a name such as "a..b.mp3" passes.
std::optional<std::string> news_list_name(std::string_view line) {
    const std::string_view t = trimmed(line);
    if (t.empty()) return std::nullopt;
    if (t.find('\0') != std::string_view::npos) {
        write_debug_log("News list: a line with a NUL byte is refused");
        return std::nullopt;
    }
    std::size_t start = 0;
    std::string_view base = t;
    // The bound includes t.size() so that a trailing separator gives an empty last part: "news/"
    // ends with an empty base and yields no name.
    while (start <= t.size()) {
        const std::size_t cut = t.find_first_of("/\\", start);
        const std::string_view part = t.substr(start, cut == std::string_view::npos ? cut : cut - start);
        if (part == "..") {
            write_debug_log("News list: \"" + std::string(t) +
                            "\" leads out of the news folder and is refused");
            return std::nullopt;
        }
        if (cut == std::string_view::npos) {
            base = part;
            break;
        }
        start = cut + 1;
    }
    base = trimmed(base);
    if (base.empty() || base == ".") return std::nullopt;
    return std::string(base);
}

// An unreadable file gives nullopt and a readable one without matches an empty vector;
// refresh_news_list keeps its rows on the first and clears them on the second.
std::optional<std::vector<std::string>> read_news_list(const std::string& path, std::string_view search) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string wanted = ansi_lower_case(trimmed(search));
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (!wanted.empty() && ansi_lower_case(line).find(wanted) == std::string::npos) continue;
        if (std::optional<std::string> name = news_list_name(line)) names.push_back(std::move(*name));
    }
    return names;
}

bool valid_news_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 5 is needed: without it the view would stop at the NUL and a name holding one
    // would pass.
    return name.find_first_of(std::string_view(";\xFB/\\\0", 5)) == std::string_view::npos;
}

// Fields not set here, the duration among them, keep the values of base; callers that need the
// length run sound_header1 on the result.
playout_element news_element(const playout_element& base, const std::string& app_folder,
                             const std::string& name, std::int32_t today) {
    playout_element e = base;
    e.kind = element_kind::media_file;
    write_field(e.second_text, news_folder(app_folder));
    write_field(e.file_name, name);
    e.element_properties.timer_mode = kNewsMarker;
    e.validity_rule.hour_mask = 0x7FFFFFFF;
    e.validity_rule.first_day = today;
    return e;
}

std::string news_renamed_payload(const std::string& old_name, const std::string& new_name) {
    return media_replaced_payload(old_name, new_name, kNewsTransferKind);
}

bool is_news_item(const playout_element& e, const std::string& name) {
    // Accepts every timer_mode above 1, not just the kNewsMarker that news_element writes. The
    // name must match exactly, letter case included.
    return e.kind == element_kind::media_file && e.element_properties.timer_mode > 1 &&
           read_field(e.file_name) == name;
}

int rename_news_items(BreakTables& breaks, const std::string& old_name, const std::string& new_name) {
    int n = 0;
    for (sequence_record& s : breaks.sequence_table)
        for (int k = kFirstSlot; k <= kLastSlot; ++k)
            if (is_news_item(s.slots[k], old_name)) {
                write_field(s.slots[k].file_name, new_name);
                ++n;
            }
    return n;
}

int remove_news_items(BreakTables& breaks, const std::string& name) {
    int n = 0;
    for (sequence_record& s : breaks.sequence_table) {
        // k stays put after a removal because the next item has moved into slot k: with matches in
        // 5 and 6, slot 5 is tested twice. The loop ends only if the blank element put into slot
        // 39 fails is_news_item.
        for (int k = kFirstSlot; k <= kLastSlot;) {
            if (!is_news_item(s.slots[k], name)) {
                ++k;
                continue;
            }
            for (int j = k; j < kLastSlot; ++j) s.slots[j] = s.slots[j + 1];
            s.slots[kLastSlot] = playout_element{};
            ++n;
        }
    }
    return n;
}

}  // namespace vorna
