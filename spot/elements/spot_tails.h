// A customer's spot tails as the studio reports them (CMD_TAIL_LIST, CMD_TAIL_LIST_MORE,
// CMD_TAIL_LIST_END) and the tail commands the tails window sends (CMD_TAIL_LIST, CMD_TAIL_RENAME,
// CMD_TAIL_DELETE). A tail is named on the studio: spot base name, "__", tail name, extension.
//
// Names typed by the operator are checked before they go into a command: a ";" (the field separator),
// 0xFB (the list separator), "&" (a frame terminator), a zero byte, a path separator or ".." would add
// or shift fields of the studio's command, or name a file outside the spot's folder; such a name is
// refused with a log line.
//
// Threading contract: user-interface thread (the link's reader delivers the replies there).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/element_record.h"

namespace vorna {

struct TailRow {
    std::string name;  // the part after the first "__", without extension
    std::string path;  // the whole studio path
};

class SpotTails {
public:
    // A reply of the studio: 24 empties the list and adds, 25 adds, 26 sorts.
    void on_reply(std::uint8_t code, std::string_view parameters);
    const std::vector<TailRow>& rows() const { return rows_; }
    // The studio folder of the tails (of the last path reported).
    const std::string& folder() const { return folder_; }
    void clear();

    // Whether the operator's tail name may go into a command.
    static bool name_allowed(std::string_view name);
    static std::string list_payload(std::int32_t customer, std::int32_t slot);
    // The old path cut at its last "__", the new name and the old extension; nullopt when the path
    // has no "__" or the name is refused.
    static std::optional<std::string> rename_payload(std::string_view old_path, std::string_view new_name,
                                                     std::int32_t customer, std::int32_t slot);
    static std::optional<std::string> delete_payload(std::string_view path, std::int32_t customer,
                                                     std::int32_t slot);
    // The pre-listen element of a tail's studio path: kind 4 with the path's folder and file name;
    // none (logged) for a path with a ".." part, a zero byte or no file name, which could lead out of
    // the studio's tail folder.
    static std::optional<playout_element> prelisten_element(std::string_view path);
    // The studio name of a new tail: spot base name, "__", the placeholder name and the extension.
    static std::string new_tail_name(std::string_view spot_file, std::string_view placeholder,
                                     std::string_view extension);

private:
    std::vector<TailRow> rows_;
    std::string folder_;
};

}  // namespace vorna
