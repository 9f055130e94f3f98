// The state of VornaSpotRemote: the slices it shares with the main program (settings and language,
// the connection slots, the customers, breaks and liner sets, the URL and agenda tables, the random
// categories, the audio cards and presets, the pre-listen tables) and its own: the commercials'
// slice of spot/customers and the program's tables below. Each slice states its thread rule in its
// header; classes take the slices they use, never the whole state.
//
// Threading contract: the state belongs to the user-interface thread, as the main program's does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/thread_table.h"
#include "remote/audio/audio_tables.h"
#include "remote/media/media_tables.h"
#include "remote/playlists/break_tables.h"
#include "remote/prelisten/prelisten_tables.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/studiolink/link_tables.h"
#include "spot/customers/spot_data_tables.h"

namespace vorna {

inline constexpr std::size_t kSpotHolidays = 16;
inline constexpr std::size_t kSpotFonts = 5;     // entries 0..4 of the shared font table
inline constexpr std::size_t kSpotCsvLists = 5;  // lists 0..4 of the CSV column choice
inline constexpr std::size_t kSpotCsvColumns = 64;

// The spot program's own tables of its start-up. User-interface thread.
struct SpotProgramTables {
    // Day numbers; 0 an empty entry; compared by day and month only.
    FixedTable<std::int32_t, kSpotHolidays> holiday_table;
    FixedTable<std::string, 513> genre_names;  // genre_name_list: the studio's genres
    FixedTable<std::int32_t, 513> customer_genre_counts;
    FixedTable<std::int32_t, 513> song_genre_counts;
    FixedTable<std::string, 4> level_names;  // of the transition styles
    // The CSV column choice, list k 0..4 and column c 0..63 at k + 5 c (VornaSpotRemoteCsv.cfg).
    FixedTable<std::uint8_t, kSpotCsvLists * kSpotCsvColumns> csv_column_flags;
    static constexpr std::size_t csv_flag_index(std::size_t list, std::size_t column) {
        return list + kSpotCsvLists * column;
    }
    std::string user_agent;
    // The worker threads started by the menu and the studio link (51 entries).
    ThreadTable thread_table;
};

struct SpotState {
    SpotState() = default;
    SpotState(const SpotState&) = delete;
    SpotState& operator=(const SpotState&) = delete;

    SettingsState config;
    LinkTables link;
    BreakTables breaks;
    SpotDataTables spot;
    MediaTables media;
    RandomTables random;
    AudioTables audio;
    PrelistenTables prelisten;
    SpotProgramTables program;
};

}  // namespace vorna
