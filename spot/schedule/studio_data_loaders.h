// The studio's data files as the spot program mirrors them: the random-file categories
// (VornaRandom.dat), the stream URL catalogue (VornaCacheUrl.dat, read by the main program's URL
// table), the genre names (VornaGenres.dat) and the agenda (VornaAgenda.dat), all under
// <App>/Download/. The loaders only read; every read is bounded by its table's size.
//
// What differs from the studio's original program, for safety: a file is read whole and checked
// before its table is touched. A cut file (shorter than its table), an over-long one (longer than the
// studio ever writes) or one with a refused version is reported with a log line and leaves the table
// as it was; the genre list takes at most its size of names and logs the lines it leaves out.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/media/media_tables.h"
#include "remote/media/url_table.h"
#include "remote/rotation/random_tables.h"
#include "spot/schedule/studio_picker_lists.h"

namespace vorna {

class OperatorMessages;

enum class StudioFileLoad { loaded, missing, refused };

// A row of the URL chooser: "  7 - Name" and the entry's index.
struct UrlChoice {
    std::string text;
    std::int32_t index = 0;
};

// The loaders are the pickers' StudioPickerLists.
class StudioDataLoaders final : public StudioPickerLists {
public:
    // app_folder: <App>, ending with "/". genre_names: the genre list of the spot program. messages:
    // a refused file (title, path and reason, an error) and the wrong-version message.
    StudioDataLoaders(RandomTables& random, MediaTables& media, std::span<std::string> genre_names,
                      const LanguageTexts& texts, std::string app_folder, OperatorMessages& messages);

    // The categories of VornaRandom.dat (any version): the file holds the categories alone or with
    // the studio's two date tables behind them.
    StudioFileLoad load_random_files();
    // VornaCacheUrl.dat in either layout (version 8.35..8.81).
    StudioFileLoad load_url_table();
    // VornaGenres.dat, one name a line; the list is emptied first.
    StudioFileLoad CanzoneCaricaGeneri();
    // VornaAgenda.dat (version 8.43..8.81).
    StudioFileLoad load_agenda_file();

    // StudioPickerLists.
    void reload_url_table() override { load_url_table(); }
    std::vector<std::string> song_genres() override;

    // The rows of the URL chooser: entries 1..255 in use with a name and an address.
    std::vector<UrlChoice> url_choices() const;

    static bool agenda_version_accepted(float version);

private:
    std::string path(std::string_view name) const { return app_folder_ + "Download/" + name.data(); }
    void refuse(int title_text, const std::string& path, const std::string& reason);
    void wrong_version(const std::string& path, float version);

    RandomTables& random_;
    MediaTables& media_;
    std::span<std::string> genres_;
    const LanguageTexts& texts_;
    std::string app_folder_;
    OperatorMessages& messages_;
    UrlTable urls_;
};

}  // namespace vorna
