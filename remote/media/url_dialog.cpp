// The URL dialog's saving.
#include "remote/media/url_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"

namespace vorna {
namespace {

// Finds address clashes in the URL table, writes the dialog's fields into one entry, and turns an
// entry into its information line or its studio record. The caller owns the table and these
// functions keep no state of their own, so the order is the caller's: save_url_entry first, and
// url_entry_payload only once that answered saved. save_url_entry leaves the table untouched on
// every other outcome, because all its checks stand before its first write.
bool same_address(std::string_view a, std::string_view b) {
    // The length test must come first: std::equal reads as many characters of b as a has. The
    // unsigned char parameters keep bytes above 127 from reaching std::tolower as negative
    // numbers.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::int32_t url_address_taken(std::span<const url_entry> table, int index, std::string_view address,
                               bool skip_temporary) {
    const std::string_view wanted = trim_blanks(address);
    // Slot 0 is never looked at, and a table shorter than 256 ends the search early: with 100
    // entries the last one compared is 99.
    for (int i = 1; i <= 255 && static_cast<std::size_t>(i) < table.size(); ++i) {
        if (i == index) continue;
        const url_entry& e = table[static_cast<std::size_t>(i)];
        if (skip_temporary && e.temporary_mark == -1) continue;
        const std::string other = read_field(e.address);
        if (!other.empty() && same_address(trim_blanks(other), wanted)) return i;
    }
    return 0;
}

UrlSaveResult save_url_entry(std::span<url_entry> table, int index, const UrlDialogFields& f,
                             int access_level, const std::string& empty_name) {
    UrlSaveResult r;
    if (index < 1 || index > 255 || static_cast<std::size_t>(index) >= table.size()) {
        r.outcome = UrlSave::no_address;
        return r;
    }
    std::string address(trim_blanks(f.address));
    if (address.empty()) {
        r.outcome = UrlSave::no_address;
        return r;
    }
    if (address.find("://") == std::string::npos) address = "http://" + address;
    if (const std::int32_t other = url_address_taken(table, index, address, false); other > 0) {
        r.outcome = UrlSave::duplicate;
        r.other_name = read_field(table[static_cast<std::size_t>(other)].name);
        return r;
    }
    // Rights come after the duplicate check, so an operator without them still learns of a
    // duplicate first.
    if (access_level < 1) {
        r.outcome = UrlSave::no_rights;
        return r;
    }
    url_entry& e = table[static_cast<std::size_t>(index)];
    // A kind outside the range is pulled to the nearest end: -1 becomes 0, 5 becomes 2.
    e.kind = static_cast<std::uint8_t>(std::clamp(f.kind, 0, 2));
    const std::string name(trim_blanks(f.name));
    write_field(e.name, name.empty() ? empty_name : name);
    write_field(e.address, address);
    write_field(e.user_name, f.user_name);
    write_field(e.password, f.password);
    write_field(e.meta_start_text, f.meta_start_text);
    e.meta_start_timeout = f.meta_start_timeout;
    write_field(e.meta_stop_text, f.meta_stop_text);
    write_field(e.player_options, f.player_options);
    e.live_flag = f.live ? 1 : 0;
    e.own_index = index;
    return r;
}

std::string url_info_text(const url_entry& e, const LanguageTexts& texts) {
    std::vector<std::string> parts;
    const std::string name = read_field(e.name);
    if (const std::string t = read_field(e.info_texts[0]); !t.empty() && t != name) parts.push_back(t);
    if (const std::string t = read_field(e.info_texts[1]); !t.empty()) parts.push_back(t);
    if (const std::string t = read_field(e.info_texts[2]); !t.empty())
        parts.push_back(cut_and_trim(texts.text(1107)) + ": " + t);
    if (const std::string t = read_field(e.genre); !t.empty())
        parts.push_back(cut_and_trim(texts.text(35)) + ": " + t);
    std::string out;
    // The separator goes in front of each part but the first, so one part stands alone and no
    // parts give an empty text.
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " - " : "") + parts[i];
    return out;
}

std::string url_entry_payload(url_entry& entry, std::int32_t index) {
    // Set before the bytes are copied below, so the record carries it; the caller's entry is
    // changed too.
    entry.own_index = index;
    std::string payload;
    payload.reserve(2 + sizeof entry);
    payload += static_cast<char>(CMD_COMMAND);
    payload += static_cast<char>(CMD_URL_ENTRY);
    // The entry goes out as its raw memory, so any change to the layout of url_entry changes the
    // record the studio receives.
    payload.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return payload;
}

}  // namespace vorna
