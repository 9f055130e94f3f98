// The audio engine's slice of a program's state: the logical audio cards, the device streams by
// device code, the encoder presets, the level-meter buffer, the podcast renderer's midstream tags and
// stop flag, and the mutex that keeps two openings of a media file's sound header apart.
//
// Threading contract: the user-interface thread owns the slice; RemoteAudio is the only writer of the
// card table and of wasapistreamhandle. sound_mutex is taken by every thread that opens a sound
// header (the user-interface thread, the song import, the renderer's preparation). render_stop_flag
// is set on the user-interface thread and read by the renderer's loop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "remote/records/card_record.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/fixed_table.h"
#include "remote/records/settings_records.h"

namespace vorna {

inline constexpr std::size_t kLevelMeterBufferBytes = 1'536'000;

struct AudioTables {
    FixedTable<card_record, card_index::count> vornacard;
    FixedTable<std::uint32_t, 501> wasapistreamhandle;    // by device code 1..500
    FixedTable<encoder_preset, 69> encoder_preset_table;  // rows 0..68; 12-14, 27-32, 68 stay empty
    FixedTable<std::uint8_t, kLevelMeterBufferBytes> level_meter_buffer;
    FixedTable<midstream_entry, 101> render_midstream;
    // render_stop_flag: -1 ends the podcast renderer's present element.
    std::atomic<std::int32_t> render_stop_flag{0};
    // HSoundMutex: held while a media file's sound header is opened.
    std::timed_mutex sound_mutex;
};

}  // namespace vorna
