// Midstream overlay playback (run_midstream_tag): when a playing file reaches one of its midstream
// tags, the tags that carry sound play over it: a file (kind 2) as an overlay, a background bed
// (kind 12) looping, and the stop of the bed or overlay (kind 13). The tags for the studio (1, 6 to 11)
// do nothing here. Each player that reacts (the pre-listen player on card 11, the podcast renderer's
// player on card 16) hands in its main stream, its midstream table, its card and the field that keeps
// its overlay stream, so the same procedure serves both.
//
// What is sound beyond the plain procedure: an overlay whose file will not open is not started, the
// previous one has been faded out and the field becomes 0; the file is asked of the studio. An entry
// index outside 0..100 or a free entry does nothing.
//
// Threading contract: user-interface thread (the handler of WM_APP_OVERLAY_CUE); the audio kit's sync
// threads only post that message.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/audio/audio_kit.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"

namespace vorna {

class ElementMedia;
class PrelistenPlayer;

// One player that reacts to its midstream tags.
struct OverlayTarget {
    audio::Handle main_stream = 0;
    std::span<const midstream_entry, 101> table;
    int card = 11;
    audio::Handle* overlay_stream = nullptr;  // the overlay now sounding over the main stream
};

struct MidstreamOverlayServices {
    PrelistenPlayer* player = nullptr;  // the kit, mixerattach, myfadeinout, the free sync
    ElementMedia* media = nullptr;      // sound_header1
    // expand_placeholders of a tag's text (reference time now); empty: the text as it stands.
    std::function<std::string(const std::string& text)> expand_placeholders;
    // request_file (name, kind): a file missing here is asked of the studio.
    std::function<void(const std::string& name, int kind)> request_file;
    float fade_seconds = 2.0f;  // the default fade time
    float volume = 1.0f;        // the overlay level
};

// What run_midstream_tag did.
enum class OverlayOutcome { nothing, started, faded, not_opened, not_built };

// run_midstream_tag for entry `entry` of the target's table (the main stream must be in a mixer).
OverlayOutcome run_midstream_tag(const OverlayTarget& target, int entry,
                                 const MidstreamOverlayServices& services);

// SovrapponiParse for kind 2: the element of a file tag (kind 4, folder and file name of the text).
playout_element overlay_file_element(const std::string& text);

}  // namespace vorna
