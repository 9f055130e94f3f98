// The news of the spot program without the window: the studio's news list listanews.txt read into
// names of files in the news folder, the checks a name passes before it reaches a file operation or a
// studio command, the news item of a break, and the renaming and removal of a news file's items in
// every commercial break.
//
// A name from the studio's list is reduced to its base name; a line that leads out of the folder
// ("..") or holds a NUL is refused with a log line. A name typed by the operator goes into a
// ";"-separated command: one with ";", the list separator 0xFB, NUL or a folder separator is refused.
//
// Threading contract: user-interface thread only (the break table belongs to it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/playlists/break_tables.h"
#include "remote/records/element_record.h"
#include "spot/settings/spot_upload_timers.h"  // kNewsTransferKind: uploads, renames and requests of news files

namespace vorna {

inline constexpr int kNewsListTransferKind = 24;  // listanews.txt
inline constexpr std::uint8_t kNewsMarker = 3;    // element_properties.timer_mode of a news item
inline constexpr const char* kNewsListName = "listanews.txt";

// <App>Download/News/
std::string news_folder(const std::string& app_folder);

// The news file name of a line of listanews.txt: trimmed, reduced to its base name; none (logged)
// for an empty line, a line with a ".." part or a NUL.
std::optional<std::string> news_list_name(std::string_view line);

// The names of listanews.txt that contain the search text (letter case ignored; "" every name), in
// the file's order; none when the file cannot be read.
std::optional<std::vector<std::string>> read_news_list(const std::string& path, std::string_view search);

// A name the operator typed for a news file: not empty, not "." or "..", without ";", 0xFB, NUL,
// "/" or "\".
bool valid_news_name(std::string_view name);

// The news item of a file: kind 4 in the news folder, news marker, every hour from today.
playout_element news_element(const playout_element& base, const std::string& app_folder,
                             const std::string& name, std::int32_t today);

// CMD_MEDIA_REPLACED of a news file: 0xF8 0xE5, old name ";" new name ";23".
std::string news_renamed_payload(const std::string& old_name, const std::string& new_name);

// Whether a break item is a news item of the file name.
bool is_news_item(const playout_element& e, const std::string& name);
// Renames the news items of old_name in slots 1..39 of every break; their count.
int rename_news_items(BreakTables& breaks, const std::string& old_name, const std::string& new_name);
// Removes the news items of name from slots 1..39 of every break, the following items moving up;
// their count.
int remove_news_items(BreakTables& breaks, const std::string& name);

}  // namespace vorna
