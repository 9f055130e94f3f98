// Midstream tags: positions in a song's audio where the studio runs an action, read from the side
// file "<App>/Download/MidStreamTag/<base name>.txt" or from the chapters of an MP3 file into one of
// the two midstream tables with a position sync each; and the side file of a podcast being rendered.
//
// Threading: user-interface thread (the pre-listen window, the podcast renderer, the message hub).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "remote/records/catalogue_records.h"

namespace vorna {

inline constexpr std::size_t kMidstreamEntries = 101;  // entries 0..100
inline constexpr std::int32_t kChannelTypeMp3 = 0x10005;

// What leggitagtxt needs of the audio kit's channel.
class MidstreamChannel {
public:
    virtual ~MidstreamChannel() = default;
    // The channel's source file (a local path) and type; false when the channel is gone.
    virtual bool info(std::string& source_file, std::int32_t& channel_type) = 0;
    virtual double position_seconds() = 0;
    // A position sync at the given second whose callback posts WM_APP_OVERLAY_CUE with the entry
    // index; returns its handle, 0 when it cannot be set.
    virtual std::uint32_t set_position_sync(double seconds, std::int32_t entry) = 0;
    virtual void remove_sync(std::uint32_t sync) = 0;
};

// Mode 1 = the podcast renderer's table (a tag 0 to 2 s behind the current position fires 2 s after
// it); any other mode = the pre-listen table (its old syncs are removed first). Fills entries 0..100
// from the side file (lines "seconds,kind,"UTF-8 text"", kind <= 0 skipped) or, without a side file,
// from the first chapter table of an MP3 file (kind 1, the chapter's title), and logs what it read.
void leggitagtxt(int mode, MidstreamChannel& channel, std::span<midstream_entry, kMidstreamEntries> table);

// Appends "<seconds>,1,"<title>"" CR LF to the side file of the podcast output (its folder and base
// name + ".txt"); nothing for an empty output path or seconds below 0. `seconds` is the encoder's
// input so far, in seconds.
void scrivi_tagtxt(std::string_view output_path, std::string_view title, double seconds);

}  // namespace vorna
