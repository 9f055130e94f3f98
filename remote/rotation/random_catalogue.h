// The studio's random-file catalogue as the program mirrors it: VornaRandom.dat (read, and written
// byte-exact for tools and tests), the single records of CMD_RANDOM_CATEGORY with the coalesced
// refresh of the random-files list, sending a changed category back (RemoteUpdate of kind 6), and the
// list of category codes in use (CasualeContaGeneri).
//
// VornaRandom.dat: a 4-byte float version (any value), the 5001 records of 1208 bytes, then the 5001
// last plays and the 5001 last schedulings (f64 each): 6,121,228 bytes in all. A file of any other
// size, or one that cannot be read, is reported (UI text 24 as the title, the path and the reason as
// the text) and changes nothing: the tables keep what they held, the file stays as it is.
//
// Categories added here (RandomCategoryAdds) are sent to the studio like an edited one.
//
// Received records. A record is taken only whole (1208 bytes) and only for an index 1..5000 (its
// own_index); anything else is logged and dropped. The changed indexes are collected and the list is
// told once, when the refresh timer (aggiornalistacasuali, 250 ms, one shot) fires: a burst of
// records costs one refresh of the rows it touched. The timer is started by the first record after a
// refresh and not pushed back by the ones that follow, so a steady stream of records still shows
// every 250 ms.
//
// Threading contract: user-interface thread only, like the rotation's slice it writes (the loader
// runs from the handler of a received package, the records from the link's reader).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"
#include "platform/text/language_texts.h"
#include "remote/rotation/category_updates.h"
#include "remote/rotation/random_category_adds.h"
#include "remote/rotation/random_files.h"
#include "remote/rotation/random_files_list.h"
#include "remote/rotation/random_files_selection.h"
#include "remote/rotation/random_tables.h"
#include "remote/rotation/refresh_timer.h"
#include "remote/settings/operator_messages.h"
#include "remote/studiolink/studio_sender.h"

namespace vorna {

inline constexpr std::size_t kRandomCategories = 5000;  // entries 1..5000
inline constexpr std::size_t kRandomRecordBytes = sizeof(random_category_record);
inline constexpr std::size_t kRandomFileSize =
    4 + 5001 * kRandomRecordBytes + 2 * 5001 * sizeof(double);  // 6,121,228
static_assert(kRandomFileSize == 6121228);

// What the catalogue tells and asks of the rest of the program. Each may be null (tools, tests that
// leave one out): then its step is skipped, or done the plain way its comment names.
struct RandomCataloguePorts {
    OperatorMessages* messages = nullptr;  // null: the text goes to the debug log
    // Slot 0: the payload (0xF8, code, record; no closing zero) when the studio is connected.
    StudioSender* studio = nullptr;
    // The random-files list: casuali_display after a load (sort true) and the rows of the categories
    // that changed since the last refresh (in index order, each once).
    RandomFilesList* list = nullptr;
    // The one-shot refresh timer; null: the changed rows wait for aggiornalistacasuali_Timer.
    RefreshTimer* timer = nullptr;
    // The rows of list 22: a category added from elsewhere becomes a ticked row (null: no row).
    RandomFilesSelection* rows = nullptr;
};

enum class RandomFileLoad { loaded, missing, refused };

class RandomCatalogue final : public RandomFiles, public CategoryUpdates, public RandomCategoryAdds {
public:
    // app_folder: <App>, ending with "/".
    RandomCatalogue(RandomTables& tables, const LanguageTexts& texts, std::string app_folder,
                    RandomCataloguePorts ports = {});
    RandomCatalogue(const RandomCatalogue&) = delete;
    RandomCatalogue& operator=(const RandomCatalogue&) = delete;

    RandomTables& tables() { return tables_; }

    // RandomFiles: "<App>/Download/VornaRandom.dat" after a configuration package.
    void load_random_files() override;
    // RandomFiles: codes are cut to their 10 characters.
    bool save_entry_edits(std::int32_t index, const RandomEntryEdits& edits) override;
    // The same for a local path: the whole file is read and its size checked before the tables are
    // touched; on success the list is refilled (sorted).
    RandomFileLoad load_random_files_from(const std::string& path);
    // The version read last with the three tables, as one atomic replacement of the file.
    bool save_random_files(const std::string& path, ErrorInfo* error = nullptr) const;
    float file_version() const { return version_; }

    // CMD_RANDOM_CATEGORY: the bytes after the code.
    void handle_random_category(std::string_view parameters);
    // aggiornalistacasuali fired: the changed rows go to the list.
    void aggiornalistacasuali_Timer();
    // Indexes received since the last refresh, in index order.
    std::vector<std::int32_t> pending_rows() const;

    // CategoryUpdates: own_index := index, then 0xF8 0xE6 and the 1208 bytes to the studio.
    void send_category(std::int32_t index) override;
    // RandomCategoryAdds: the name compared trimmed; the row's picture that of a minilist, a video or
    // another media file.
    void add_random_category(const playout_element& element, const std::string& name) override;

    // CasualeContaGeneri: the distinct codes of the usable entries (state 0, a name), at most 512, in
    // the order met, then sorted; into random_category_codes (0..n-1, the rest empty). Returns n.
    std::int32_t CasualeContaGeneri();

private:
    void message(int title_text, const std::string& text);
    void mark_changed(std::int32_t index);

    RandomTables& tables_;
    const LanguageTexts& texts_;
    std::string app_folder_;
    RandomCataloguePorts ports_;
    float version_ = 0;
    std::vector<std::int32_t> changed_;
    std::vector<bool> changed_mark_ = std::vector<bool>(5001, false);
};

// The category codes of an entry as the requests compare them: "|" code1 "|" code2 "|" code3 "|",
// each cut at its first zero and trimmed.
std::string category_code_list(const random_category_record& r);

// Whether an entry may be drawn or listed: a kind (2 minilist, 4 media file) and not withheld.
bool random_entry_usable(const random_category_record& r);

}  // namespace vorna
