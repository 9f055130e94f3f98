// The studio's stream URL catalogue as the program mirrors it: VornaCacheUrl.dat (read in either of
// its two layouts, and written byte-exact for tools and tests), the single records of CMD_URL_ENTRY,
// and the choice of a free entry (find_url_slot).
//
// VornaCacheUrl.dat: a 4-byte float version, then the 256 records, entry 0 first. A file of exactly
// 316,420 bytes holds the older 1236-byte records, which are carried over field by field; any other
// length holds 1620-byte records (a whole file is 414,724 bytes). The version must lie in 8.35..8.81
// (the lower bound compared in double precision, the upper in single precision, so that a stored
// 8.35 and a stored 8.81 are both taken). The file is read whole and checked before the table is
// touched: a wrong version, a short or unreadable file change nothing.
//
// Threading contract: user-interface thread only, like the streams' slice it writes (the loader runs
// from the handler of a received package, the records from the link's reader).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/text/language_texts.h"
#include "remote/media/media_tables.h"
#include "remote/media/url_files.h"
#include "remote/media/url_list_display.h"
#include "remote/media/url_slots.h"

namespace vorna {

inline constexpr std::size_t kUrlEntries = 255;  // entries 1..255
inline constexpr std::size_t kUrlRecordBytes = sizeof(url_entry);
inline constexpr std::size_t kUrlFileSize = 4 + 256 * kUrlRecordBytes;          // 414,724
inline constexpr std::size_t kUrlOldFileSize = 4 + 256 * sizeof(url_entry_v1);  // 316,420
inline constexpr std::int32_t kUrlTemporaryMark = -1;
static_assert(kUrlFileSize == 414724 && kUrlOldFileSize == 316420);

enum class UrlFileLoad { loaded, missing, refused };

// Whether the version of a VornaCacheUrl.dat is taken.
bool url_file_version_accepted(float version);
// An older 1236-byte record carried over into a table entry (the fields without a source keep their
// values).
void carry_over_url_entry(const url_entry_v1& old, url_entry& entry);

class UrlTable final : public UrlFiles, public UrlSlots {
public:
    // app_folder: <App>, ending with "/". list: the URL list the table's changes refresh; may be null
    // (the spot program has no URL list): then nothing is refreshed. A refused file is reported in the
    // message window.
    UrlTable(MediaTables& tables, const LanguageTexts& texts, std::string app_folder,
             UrlListDisplay* list = nullptr);
    UrlTable(const UrlTable&) = delete;
    UrlTable& operator=(const UrlTable&) = delete;

    MediaTables& tables() { return tables_; }

    // UrlFiles: "<App>/Download/VornaCacheUrl.dat" after a configuration package.
    void load_url_table() override;
    void display_url() override;
    UrlFileLoad load_url_table_from(const std::string& path);
    // The table with the version read last, as one atomic replacement of the file.
    bool save_url_table(const std::string& path, ErrorInfo* error = nullptr) const;
    float file_version() const { return version_; }

    // UrlSlots.
    std::int32_t find_url_slot() override;
    // CMD_URL_ENTRY: a whole 1620-byte record whose own index is 1..255 replaces that entry, and the
    // list is refreshed; anything else is logged and dropped.
    void handle_url_entry(std::string_view parameters);

private:
    void message(int title_text, const std::string& text);

    MediaTables& tables_;
    const LanguageTexts& texts_;
    std::string app_folder_;
    UrlListDisplay* list_;
    float version_ = 8.81f;
};

}  // namespace vorna
