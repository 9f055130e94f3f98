/*
 * Edits the holiday table, the settings record and the folder list in place, on the state the rest
 * of the program reads. The holiday and settings edits change that state in memory and leave
 * saving to the caller. The folder clean-up reaches further: the folders dropped from the list are
 * looked up in the customers' items, and a change there goes out through BreakWrites. Holiday
 * texts serve both as what the list shows and as the key by which two holidays are compared.
 */
#include "spot/settings/spot_configuration.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "spot/schedule/break_writes.h"

namespace vorna {

namespace {
// Brings a folder text to its comparison form: "C:\Spots\" becomes "c:/spots". The cast to
// unsigned char is needed because std::tolower is undefined for negative char values.
std::string folder_key(const std::string& text) {
    std::string key;
    key.reserve(text.size());
    for (char c : text)
        key.push_back(c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    while (!key.empty() && key.back() == '/') key.pop_back();
    return key;
}
}  // namespace

// An empty text matches nothing, not even another empty one, so an item without a folder is not
// taken for a dropped folder.
bool same_folder_text(const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && folder_key(a) == folder_key(b);
}

SpotConfiguration::SpotConfiguration(SpotState& state, FolderList& folders, BreakWrites& writes)
    : s_(state), folders_(folders), writes_(writes) {
    folders_.keep_entry_zero(true);
}

// Gives "" for day 0, negative days and days the formatter throws on; the callers read "" as a day
// that cannot be shown.
std::string SpotConfiguration::holiday_text(std::int32_t day) {
    if (day <= 0) return {};
    try {
        return vb_format_date(static_cast<double>(day), "mm/dd  -  dd mmmm");
    } catch (...) {
        return {};
    }
}

std::vector<HolidayRow> SpotConfiguration::holiday_rows() {
    std::vector<HolidayRow> rows;
    for (std::size_t i = 0; i < kSpotHolidays; ++i) {
        // A reference, so that setting it to 0 below frees the entry in the table itself.
        std::int32_t& day = s_.program.holiday_table[i];
        if (day <= 0) continue;
        std::string text = holiday_text(day);
        if (text.empty()) {
            day = 0;
            continue;
        }
        rows.push_back({std::move(text), static_cast<int>(i)});
    }
    return rows;
}

int SpotConfiguration::add_holiday(std::int32_t day) {
    const std::string key = holiday_text(day);
    if (key.empty()) return -1;
    // Compares without the year: "12/25  -  25 December" is cut after "-  " to "25 December", so
    // the same date of another year counts as a duplicate.
    const std::string day_month = key.substr(key.find("-  ") + 3);
    int free_entry = -1;
    for (std::size_t i = 0; i < kSpotHolidays; ++i) {
        const std::int32_t held = s_.program.holiday_table[i];
        if (held > 0) {
            const std::string text = holiday_text(held);
            if (!text.empty() && text.substr(text.find("-  ") + 3) == day_month) return -1;
        } else if (held == 0 && free_entry < 0) {
            free_entry = static_cast<int>(i);
        }
    }
    // Written after the whole table was searched, since a duplicate may stand behind the first
    // free entry.
    if (free_entry >= 0) s_.program.holiday_table[static_cast<std::size_t>(free_entry)] = day;
    return free_entry;
}

void SpotConfiguration::remove_holiday(int entry) {
    if (entry >= 0 && entry < static_cast<int>(kSpotHolidays))
        s_.program.holiday_table[static_cast<std::size_t>(entry)] = 0;
}

void SpotConfiguration::set_purge_months(std::int32_t months) {
    // Out-of-range values move to the nearer end: 0 becomes 1 and 15 becomes 12.
    s_.config.settings->spot_purge_months = std::clamp(months, kSpotPurgeMonthsMin, kSpotPurgeMonthsMax);
}

std::string SpotConfiguration::purge_text() const {
    return s_.config.texts.text(1231) + " " + std::to_string(s_.config.settings->spot_purge_months) + " " +
           s_.config.texts.text(833);
}

void SpotConfiguration::set_grid_lines(bool on) { s_.config.settings->remote_list_grid_lines = on ? 1 : 0; }

std::vector<std::string> SpotConfiguration::optimise_folders() {
    std::vector<std::string> removed = folders_.optimise();
    if (removed.empty()) return removed;
    int cleared = 0;
    auto& customers = s_.breaks.customer_table;
    for (std::size_t c = 1; c < customers.size(); ++c) {
        for (int slot = kFirstSpotSlot; slot <= kLastSpotSlot; ++slot) {
            playout_element& e = customers[c].slots[slot];
            if (e.kind != element_kind::media_file) continue;
            const std::string folder = read_field(e.second_text);
            if (std::any_of(removed.begin(), removed.end(),
                            [&](const std::string& r) { return same_folder_text(folder, r); })) {
                write_field(e.second_text, "");
                ++cleared;
            }
        }
    }
    if (cleared > 0) {
        // One call after the loop covers the cleared items; without a cleared item the customers
        // are not marked as written.
        writes_.customers_written(-1);
        write_debug_log("Optimise: folder of " + std::to_string(cleared) + " customer items cleared");
    }
    return removed;
}

std::vector<std::string> SpotConfiguration::new_subfolders(const std::string& folder) const {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code form reports an unreadable folder through ec instead of throwing.
    fs::directory_iterator it(fs::path(folder), ec), end;
    if (ec) {
        write_debug_log("Error on fso.SubFolders: " + folder + " " + ec.message());
        return found;
    }
    std::string base = folder;
    if (base.empty() || (base.back() != '/' && base.back() != '\\')) base += '/';
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code dir_ec;
        if (!it->is_directory(dir_ec)) continue;
        const std::string path = base + it->path().filename().string() + "/";
        bool held = false;
        // Starts at entry 1, so a sub-folder held only as entry 0 is still returned.
        for (int e = 1; e <= kLastFolderEntry && !held; ++e) held = folders_.folder(e) == path;
        if (!held) found.push_back(path);
    }
    // The directory iterator gives its entries in no fixed order.
    std::sort(found.begin(), found.end(), folder_text_before);
    return found;
}

}  // namespace vorna
