// The spot tails' list and commands.
#include "spot/elements/spot_tails.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/studiolink/studio_frame.h"

namespace vorna {

namespace {

// Keeps the list of spot tails that the studio reports and builds the command payloads that act on
// them. A list reply starts the rows afresh, further replies add to them and the end reply sorts
// them, so the order is settled only after the end. The payload builders are static and work from
// a path and name passed in, not from the stored rows. Text that would break the command's fields
// is refused before a payload is made.
constexpr char kListSeparator = '\xFB';

std::string without_extension(std::string_view name) {
    // Cuts at the last dot: "a.b.wav" becomes "a.b".
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string extension_of(std::string_view path) {
    // The folder goes first, so a dot in a folder name is not taken for an extension.
    const std::string name = path_file_name(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// A studio path from the reply: no separator bytes of the protocol in it.
bool path_allowed(std::string_view path) {
    // The length 3 is needed to include the zero byte, at which a plain literal would end.
    return !path.empty() && path.find_first_of(std::string_view(";&\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<playout_element> SpotTails::prelisten_element(std::string_view path) {
    const std::string folder = path_folder(path), name = path_file_name(path);
    bool up = false;
    // Checks whole parts between either kind of slash, so a part ".." is refused while a file
    // called "a..b" passes.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = path.find_first_of("\\/", start);
        const std::string_view part =
            path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        up |= part == "..";
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // The longest folder or name accepted is 127 bytes.
    if (up || name.empty() || path.find('\0') != std::string_view::npos || folder.size() >= 128 ||
        name.size() >= 128) {
        write_debug_log("Tail pre-listen: \"" + std::string(path) + "\" is refused");
        return std::nullopt;
    }
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.second_text, folder);
    write_field(e.file_name, name);
    return e;
}

void SpotTails::clear() {
    rows_.clear();
    folder_.clear();
}

void SpotTails::on_reply(std::uint8_t code, std::string_view parameters) {
    if (code == CMD_TAIL_LIST_END) {
        if (rows_.size() > 1)
            std::sort(rows_.begin(), rows_.end(),
                      [](const TailRow& a, const TailRow& b) { return a.name < b.name; });
        return;
    }
    // The first list reply carries paths too, so after emptying the rows it goes on to the same
    // parsing as the later ones.
    if (code == CMD_TAIL_LIST) rows_.clear();
    if (code != CMD_TAIL_LIST && code != CMD_TAIL_LIST_MORE) return;
    if (const std::size_t zero = parameters.find('\0'); zero != std::string_view::npos)
        parameters = parameters.substr(0, zero);
    std::size_t from = 0;
    // With "<=" an empty tail after the last separator gets one more turn and is skipped as empty;
    // from then passes the size and the loop ends.
    while (from <= parameters.size()) {
        std::size_t to = parameters.find(kListSeparator, from);
        if (to == std::string_view::npos) to = parameters.size();
        const std::string_view path = parameters.substr(from, to - from);
        from = to + 1;
        if (path.empty()) continue;
        if (!path_allowed(path)) {
            write_debug_log("Tail path refused: " + std::string(path));
            continue;
        }
        // Set before the "__" test, so a path that gives no row still updates the folder.
        folder_ = path_folder(path);
        const std::string name = path_file_name(path);
        const std::size_t mark = name.find("__");
        if (mark == std::string::npos) continue;
        rows_.push_back({without_extension(std::string_view(name).substr(mark + 2)), std::string(path)});
    }
}

bool SpotTails::name_allowed(std::string_view name) {
    // The trimmed name is checked, the same form that rename_payload sends. Blanks alone count as
    // empty, and ".." is refused anywhere, even in "a..b".
    const std::string n = cut_and_trim(name);
    return !n.empty() && n != "." && n.find("..") == std::string::npos &&
           n.find_first_of(std::string_view(";&\\/:\xFB\0", 7)) == std::string::npos;
}

std::string SpotTails::list_payload(std::int32_t customer, std::int32_t slot) {
    return command_payload(CMD_TAIL_LIST, ";" + std::to_string(customer) + ";" + std::to_string(slot));
}

std::optional<std::string> SpotTails::rename_payload(std::string_view old_path, std::string_view new_name,
                                                     std::int32_t customer, std::int32_t slot) {
    const std::size_t mark = old_path.rfind("__");
    if (mark == std::string_view::npos) return std::nullopt;
    if (!name_allowed(new_name) || !path_allowed(old_path)) {
        write_debug_log("Tail name refused: " + std::string(new_name));
        return std::nullopt;
    }
    // "ad__old.wav" with the new name " new " becomes "ad__new.wav"; the folder stays, as it is
    // part of the text before the mark.
    const std::string renamed =
        std::string(old_path.substr(0, mark)) + "__" + cut_and_trim(new_name) + extension_of(old_path);
    return command_payload(CMD_TAIL_RENAME, ";" + std::string(old_path) + ";" + renamed + ";" +
                                                std::to_string(customer) + ";" + std::to_string(slot) + ";");
}

std::optional<std::string> SpotTails::delete_payload(std::string_view path, std::int32_t customer,
                                                     std::int32_t slot) {
    if (!path_allowed(path)) return std::nullopt;
    return command_payload(CMD_TAIL_DELETE, ";" + std::string(path) + ";" + std::to_string(customer) + ";" +
                                                std::to_string(slot) + ";");
}

std::string SpotTails::new_tail_name(std::string_view spot_file, std::string_view placeholder,
                                     std::string_view extension) {
    // No dot is added here, so the extension has to bring its own.
    return path_base_name(spot_file) + "__" + cut_and_trim(placeholder) + std::string(extension);
}

}  // namespace vorna
