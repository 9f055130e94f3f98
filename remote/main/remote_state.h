// The one state object of the main program: every fixed table it keeps for its whole run, created at
// full size when the object is made, and init_defaults, which gives them their start values.
//
// Threading contract: the state belongs to the user-interface thread. A worker gets only what its
// start hands it (a slot number, a copied record) and reports back through post_message; the one
// exception, a connection slot flagged 0x80, is owned by its transfer thread while the flag is set.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "remote/main/fixed_table.h"
#include "remote/main/thread_table.h"
#include "remote/records/card_record.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/connection_slot.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"
#include "remote/records/song_record.h"
// The spot records have a field named like Qt's "slots" keyword: keep the keyword out of them, so
// that window code may include this header after Qt's.
#pragma push_macro("slots")
#undef slots
#include "remote/records/spot_records.h"
#pragma pop_macro("slots")
#include "remote/settings/language.h"
#include "remote/settings/language_texts.h"

namespace vorna {

inline constexpr std::size_t kListSlots = 514;        // element lists: slots 0..513, places 1..512
inline constexpr std::size_t kSongTableSize = 20481;  // songs 0..20480 at start-up
inline constexpr std::size_t kCellLists = 9, kCellRows = 513, kCellColumns = 9;
inline constexpr std::size_t kLevelMeterBufferBytes = 1'536'000;

// What the start-up reads of the system once.
struct SystemInformation {
    unsigned processor_count = 0;
};

// Start values that belong to other parts of the program, filled by them when they exist.
struct StartupHooks {
    // Writes name, bitrate and channels of encoder preset `number` (0..67) into the row.
    std::function<void(encoder_preset& row, int number)> fill_encoder_preset;
    // Reads further system information into state.system_information.
    std::function<void(class RemoteState& state)> read_system_information;
};

class RemoteState {
public:
    RemoteState();
    RemoteState(const RemoteState&) = delete;
    RemoteState& operator=(const RemoteState&) = delete;

    LanguageTexts texts;  // UI text N is texts.text(N)
    LanguageList language_list;

    // Set by the start-up: the static-video folder (<App>/Download/VideoStatic/) and the user agent of
    // the program's web requests.
    std::string static_video_folder;
    std::string user_agent;
    // render_stop_flag: -1 ends the podcast renderer's present element. Set on the user-interface
    // thread (close, session end, quit message), read by the renderer's loop.
    std::atomic<std::int32_t> render_stop_flag{0};
    // HSoundMutex: the audio engine's workers hold it while they open a media file's sound header.
    std::timed_mutex sound_mutex;

    // Folder list: folder texts and last-use day numbers.
    FixedTable<std::string, 514> folder_texts;
    FixedTable<std::int32_t, 514> folder_last_use;

    // The element lists (0 player, 1 edit, 2 live), the clipboard and the work elements.
    FixedTable<playout_element, kListSlots> player_list;
    FixedTable<playout_element, kListSlots> edit_list;
    FixedTable<playout_element, kListSlots> live_list;
    FixedTable<playout_element, kListSlots> object_clipboard;  // the clipboard uses 0..512
    FixedTable<playout_element, 3> expected_time_work;         // expected-start-time calculation
    FixedTable<playout_element, 4> element_template;  // 0 the empty element, 2 picked, 3 working copy
    std::int32_t current_list = 0;
    std::int32_t insert_position = 0;
    std::int32_t replace_mode = 0;
    std::int32_t edit_list_changed = 0;
    std::int32_t live_list_changed = 0;

    // Midstream tags of the pre-listen window and of the podcast renderer's player.
    FixedTable<midstream_entry, 101> prelisten_midstream;
    FixedTable<midstream_entry, 101> render_midstream;

    FixedTable<liner_set, 21> liner_sets;
    FixedTable<std::int32_t, 16> holiday_table;

    // Customers and commercial breaks: the tables are sized by their loaders (one record at start).
    std::vector<customer_record> customer_table;
    Boxed<customer_record> customer_work;
    std::vector<sequence_record> sequence_table;
    Boxed<sequence_record> sequence_work;
    FixedTable<std::int32_t, 5001> sequence_working;

    // Random-file categories, their last-play and last-scheduled dates, the rotation's two 4-byte
    // working tables and three work records (0 the empty record, 2 the receive buffer).
    FixedTable<random_category_record, 5001> random_table;
    FixedTable<double, 5001> random_last_play;
    FixedTable<double, 5001> random_last_scheduled;
    FixedTable<std::int32_t, 5001> random_work_a;
    FixedTable<std::int32_t, 5001> random_work_b;
    FixedTable<random_category_record, 3> random_scratch;

    FixedTable<std::string, 513> song_genre_names;
    FixedTable<std::string, 513> random_category_codes;
    FixedTable<song_statistics_entry, 1025> song_statistics;  // hit-play history, newest first

    FixedTable<playlist_header, 2> playlist_headers;    // of list 0 and list 1
    FixedTable<std::uint32_t, 501> wasapistreamhandle;  // by device code 1..500
    FixedTable<url_entry, 256> url_table;
    Boxed<url_entry> url_scratch;  // record reader of the studio link
    FixedTable<agenda_record, 1001> agenda_table;
    FixedTable<card_record, card_index::count> vornacard;
    FixedTable<shortcut_entry, 351> shortcut_table;
    FixedTable<video_timing, 11> video_timing_table;
    FixedTable<weather_entry, 21> weather_table;

    // List views: sort memories and the window handles that match their notifications.
    FixedTable<std::int32_t, 31> list_sort_column;
    FixedTable<std::uint8_t, 129> song_sort_state;
    FixedTable<std::uint8_t, 129> file_sort_state;
    FixedTable<std::int32_t, 33> list_view_handles;
    FixedTable<std::int32_t, 33> list_view_handles_2;

    FixedTable<encoder_preset, 69> encoder_preset_table;  // rows 0..68; 12-14, 27-32, 68 stay empty
    ThreadTable thread_table;
    FixedTable<std::string, 4> transition_style_names;
    FixedTable<std::uint8_t, kLevelMeterBufferBytes> level_meter_buffer;

    // Per-cell colours of the element lists, (list, row, column).
    FixedTable<std::uint32_t, kCellLists * kCellRows * kCellColumns> cell_back_colour;
    FixedTable<std::uint32_t, kCellLists * kCellRows * kCellColumns> cell_text_colour;
    static constexpr std::size_t cell_index(std::size_t list, std::size_t row, std::size_t column) {
        return (list * kCellRows + row) * kCellColumns + column;
    }

    // List-column widths (list l 0..30, column c 0..100 at l + 31 c) and CSV column choices
    // (list k 0..23, column c 0..63 at k + 24 c), as VornaTemp.dat holds them.
    FixedTable<std::int32_t, 31 * 101> list_column_widths;
    FixedTable<std::uint8_t, 24 * 64> csv_column_choices;
    static constexpr std::size_t column_width_index(std::size_t list, std::size_t column) {
        return list + 31 * column;
    }
    static constexpr std::size_t csv_choice_index(std::size_t list, std::size_t column) {
        return list + 24 * column;
    }

    FixedTable<connection_slot, kConnectionSlots> connection_slots;
    FixedTable<std::string, kConnectionSlots> receive_buffers;

    // Settings, the studio's configuration block and the font table.
    Boxed<settings_record> settings;
    Boxed<studio_settings_block> studio_settings;
    FixedTable<font_record, 21> font_table;

    float prelisten_step = 0;
    SystemInformation system_information;

    // The song archive: records 0..song_count (re-dimensioned by the archive loader) and the blank,
    // spare and receive records.
    std::vector<song_record> songs;
    std::int32_t song_count = 0;
    FixedTable<song_record, 3> song_work;
    // Working arrays with one entry per song 0..song_count, erased and re-dimensioned with the table
    // (resize_song_work_arrays): the rotation's candidate and score lists and the import's new songs.
    std::vector<std::int32_t> rotation_candidates;
    std::vector<std::int32_t> rotation_scores;
    std::vector<std::int32_t> imported_songs;
};

// Sets every start value of the tables, in order: folder list, element templates, edit list and
// clipboard, liner sets, customer and break work records, random categories, playlist headers,
// settings record, cards, shortcuts, pre-listen step, system information, encoder presets,
// transition styles, level-meter buffer, list-column widths, connection slots. Every other byte of
// the tables is zero. Runs after the language texts are loaded and before the settings files are read.
void init_defaults(RemoteState& state, const StartupHooks& hooks = {});

// The song archive as start-up creates it: 20,481 zero records (song count 20,480), the three work
// records zero and the per-song working arrays at the table's size.
void create_song_tables(RemoteState& state);
// Erases the per-song working arrays and dimensions them to 0..song_count (all entries zero).
void resize_song_work_arrays(RemoteState& state, std::int32_t song_count);

}  // namespace vorna
