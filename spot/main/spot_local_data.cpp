// The clean-up of the spot program's local data.
#include "spot/main/spot_local_data.h"

#include <ctime>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "remote/frame/program_profile.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/operator_messages.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// The local calendar day of a file's last write, 0 when it cannot be read.
std::int32_t written_day(const fs::path& path) {
    // An unreadable time gives day 0, which the caller's day > 0 test tells apart from a real
    // date.
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec) return 0;
    // The file clock may count from another epoch than the system clock, so the age of the file
    // against the file clock's now is added to the system clock's now.
    const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        written - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become January 2024.
    return ole_day_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// delete_file (errors only logged) of every regular file of the folder whose name matches.
void delete_matching(const std::string& folder, std::string_view pattern,
                     const std::function<bool(const fs::path&)>& also = {}) {
    std::error_code ec;
    // A missing folder sets ec and the loop never starts. Subfolders are not entered, so each
    // folder needs a call of its own.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path& p = it->path();
        if (!wildcard_match(p.filename().string(), pattern)) continue;
        if (also && !also(p)) continue;
        delete_file(p.string(), false);
    }
}

}  // namespace

// A difference of exactly 7 is kept: written on day 100, a file stays on day 107 and goes on day
// 108.
bool older_than_a_week(std::int32_t written, std::int32_t today_day) { return today_day - written > 7; }

void clear_local_data(const std::string& app, std::int32_t mode, const LocalDataCleanup& cleanup,
                      OperatorMessages& messages, const std::function<void(int slot)>& tcp_close) {
    if (mode != 0) {
        // The slots close before the download folder is emptied.
        for (int slot = 30; slot >= 0; --slot)
            if (tcp_close) tcp_close(slot);
        svuotacartella(app + "Download/", false, "");
    }
    if (mode != -1) {
        delete_matching(app + "Download/Playlist/", "*.*");
        delete_matching(app + "Download/Playlist/Archives/", "*.*");
        delete_matching(app + "Download/Sequences/", "*.*");
        delete_matching(app + "Download/MidStreamTag/", "*.txt");
        // Taken once, so every log file is judged against the same day.
        const std::int32_t today_day = today_day_number();
        delete_matching(app + "Debug/", "*.*", [today_day](const fs::path& p) {
            const std::int32_t day = written_day(p);
            // Without the day > 0 test, a file whose time cannot be read would count as day 0 and
            // be deleted as very old.
            return day > 0 && older_than_a_week(day, today_day);
        });
        for (const char* f : {"Download/VornaSongs.dat", "Download/VornaRandom.dat",
                              "Download/VornaCacheUrl.dat", "Download/Holidays.cfg"})
            delete_file(app + f, false);
    }
    if (mode != 0) {
        // An empty name means there is no list to delete.
        if (!cleanup.upload_list.empty()) delete_file(cleanup.upload_list, false);
        messages.show_message(cleanup.success_title, cleanup.success_text, -1);
        make_folders(app, spot_remote_profile());
    }
}

}  // namespace vorna
