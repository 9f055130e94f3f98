// clear_local_data: the clean-up of the spot program's local copies of the studio's data. At login
// (mode 0) the data files go (the configuration package brings them back) and log files older than a
// week; on the operator's request (mode -1) the connections close, the download folder is emptied, the
// upload list of the studio goes, and the folders are made again. Any other mode does both.
//
// Threading contract: user-interface thread (it closes connection slots and shows a message).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorna {

struct LocalDataServices {
    std::function<void(int slot)> tcp_close;   // slots 30 down to 0
    std::function<std::string()> upload_list;  // the current studio's upload list ("" none)
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
    std::function<void()> make_folders;
    std::string success_title;  // language text 1178
    std::string success_text;   // language text 328
};

// app: the data folder with its trailing "/".
void clear_local_data(const std::string& app, std::int32_t mode, const LocalDataServices& services);

// Whether a file last written on that day (a day number) is more than seven days older than today.
bool older_than_a_week(std::int32_t written_day, std::int32_t today_day);

}  // namespace vorna
