// Midstream overlay playback (run_midstream_tag): when a playing file reaches one of its midstream
// tags, the tags that carry sound play over it: a file (kind 2), a random file of a category (3) or the
// time or date announcement (4, 5) as an overlay, a background bed (kind 12) looping, and the stop of
// the bed or overlay (kind 13). The tags for the studio (1, 6 to 11) do nothing here. Each player that reacts
// (the pre-listen player on card 11, the podcast renderer's player on card 16) hands in its main stream, its
// midstream table, its card and the field that keeps its overlay stream, so the same procedure serves both.
//
// What is sound beyond the plain procedure: an overlay whose file will not open is not started, the
// previous one has been faded out and the field becomes 0; the file is asked of the studio. An entry
// index outside 0..100 or a free entry does nothing. An announcement that is not here is asked of the
// studio and nothing waits for it (no nested wait on the user-interface thread): the outcome says
// `requested`, and the caller runs the tag again when the file arrives (the pre-listen window does
// while its song still plays). Only files whose names begin with the announcement's
// cleaned, non-empty name are ever deleted from the announcement folder.
//
// Threading contract: user-interface thread (the handler of WM_APP_OVERLAY_CUE); the audio kit's sync
// threads only post that message.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "platform/audio/audio_kit.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/element_record.h"

namespace vorna {

class ElementMedia;
class PrelistenPlayer;
class RandomDraw;
class StudioFileRequests;

// One player that reacts to its midstream tags.
struct OverlayTarget {
    audio::Handle main_stream = 0;
    std::span<const midstream_entry, 101> table;
    int card = 11;
    audio::Handle* overlay_stream = nullptr;  // the overlay now sounding over the main stream
};

// What one player's overlays sound like.
struct OverlaySettings {
    float fade_seconds = 2.0f;  // the default fade time
    float volume = 1.0f;        // the overlay level
    // The announcements: their folder (<App>/Download/AudioFiles/, "" when the player has none) and the
    // names their files begin with (language texts 115 and 58).
    std::string announcement_folder;
    std::string time_name, date_name;
};

// Port: what a player that renders does itself with its midstream tags (provided by the podcast
// renderer): the tags' texts with their placeholders expanded at the render clock's time, and a
// kind-12 bed started by the renderer (lanciabasevoicetrack2).
//
// Threading contract: user-interface thread, while the tag runs.
class OverlayRendering {
public:
    virtual std::string expand_placeholders(const std::string& text) = 0;
    virtual void start_bed(const std::string& path) = 0;

protected:
    ~OverlayRendering() = default;
};

// What run_midstream_tag did.
enum class OverlayOutcome { nothing, started, faded, not_opened, requested };

// The overlays of one player: its kit, mixer and fades (the player), its media opening, its settings.
// studio: a file missing here and an announcement that is not here are asked of it (nullptr: not
// asked, as the renderer asked for its files before the element played); draw: the random files of a
// category (nullptr: a random-file tag plays nothing); rendering: the renderer's own texts and beds
// (nullptr: the texts as they stand, and a bed loops over the main stream on the target's card as an
// overlay).
class MidstreamOverlays {
public:
    MidstreamOverlays(PrelistenPlayer& player, ElementMedia& media, OverlaySettings settings,
                      StudioFileRequests* studio = nullptr, RandomDraw* draw = nullptr,
                      OverlayRendering* rendering = nullptr);

    // run_midstream_tag for entry `entry` of the target's table (the main stream must be in a mixer).
    OverlayOutcome run_midstream_tag(const OverlayTarget& target, int entry) const;

private:
    void fade_out(const OverlayTarget& target) const;
    bool start_overlay_element(const OverlayTarget& target, playout_element& o, std::uint32_t flags,
                               bool loop) const;

    PrelistenPlayer& player_;
    ElementMedia& media_;
    OverlaySettings settings_;
    StudioFileRequests* studio_;
    RandomDraw* draw_;
    OverlayRendering* rendering_;
};

// SovrapponiParse for kind 2: the element of a file tag (kind 4, folder and file name of the text).
playout_element overlay_file_element(const std::string& text);
// SovrapponiParse for kind 3 before the draw: a random-file request (kind 6) for "category;code;code".
playout_element overlay_random_element(const std::string& text);
// The announcement file of kind 4 (time) or 5 (date) in the folder: the files named `name`* of an
// earlier minute (kind 4) or day (kind 5) are deleted first; "" when none is left (or the name is
// empty once cleaned).
std::string current_announcement(int kind, const std::string& folder, const std::string& name,
                                 std::chrono::system_clock::time_point now);

}  // namespace vorna
