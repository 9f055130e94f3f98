// clear_local_data: the clean-up of the spot program's local copies of the studio's data. At login
// (mode 0) the data files go (the configuration package brings them back) and log files older than a
// week; on the operator's request (mode -1) the connections close, the download folder is emptied, the
// upload list of the studio goes, and the program's folders are made again. Any other mode does both.
//
// Threading contract: user-interface thread (it closes connection slots and shows a message).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorna {

class OperatorMessages;

// What the operator's clean-up removes besides the folders, and the confirmation it shows.
struct LocalDataCleanup {
    std::string upload_list;    // the current studio's upload list ("" none)
    std::string success_title;  // language text 1178
    std::string success_text;   // language text 328
};

// app: the data folder with its trailing "/". tcp_close closes slots 30 down to 0 on the operator's
// request; empty where the studio link closes its own slots when it disconnects.
void clear_local_data(const std::string& app, std::int32_t mode, const LocalDataCleanup& cleanup,
                      OperatorMessages& messages, const std::function<void(int slot)>& tcp_close = {});

// Whether a file last written on that day (a day number) is more than seven days older than today.
bool older_than_a_week(std::int32_t written_day, std::int32_t today_day);

}  // namespace vorna
