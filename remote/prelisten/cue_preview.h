// The cue preview of the pre-listen window's monitor page (cmdpreascolto1 1..6): the song played from
// a cue so that the operator can judge it; around the three cues at which the studio leaves a song
// (refrain out, Outro, End) the song starts 2 s early, the studio's fade is armed at the cue and an
// item is mixed in there: a liner of the chosen liner set, the song itself ("Loop") or the next item of
// the list the song came from. The item is started by the mixer at its byte offset, never by a timer,
// so it comes in at the mix point to the sample. Beside it, the transition picture: a decoding mixer
// with the song on the left and the item on the right, drawn by the waveform in place of the song.
//
// Beyond the plain procedure: an item's file is asked of the studio only when its name is a plain
// name (no folder parts), and a press while no audio engine is there does nothing.
//
// Threading contract: user-interface thread (the window's handlers); the one-time sync at the mix
// point fires on the kit's relay thread and only posts WM_APP_BASS_SYNC.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "remote/prelisten/prelisten_object.h"
#include "remote/records/element_record.h"

namespace vorna {

struct liner_set;  // remote/records/spot_records.h (its member `slots` must stay out of Qt files)

// What a cue preview button does with the cues as they stand.
struct CuePreviewPlan {
    bool go = false;         // false: the press does nothing at all (nothing reset, nothing played)
    double start = -1;       // where the song starts (seconds), -1 when not computed
    double mix_point = 0;    // the item comes in here (index 4..6)
    std::uint32_t code = 0;  // the one-time sync at the mix point (index 4..6)
    float view_start = 0;    // the part of the waveform shown afterwards
    float view_end = 0;
};

// The plan of button `index` (1..6) for a stream on a device (on_device false: the buttons around a
// cue only stop what plays).
CuePreviewPlan plan_cue_preview(int index, const cue_points& cues, bool on_device);

// The liner combo's items: "--" (0), every liner set n holding a liner in slot 1..3 as
// "n - <name>" (n), "Loop" (21) and `next_item_text` (22).
std::vector<std::pair<std::string, int>> liner_combo_items(std::span<const liner_set, 21> sets,
                                                           const std::string& next_item_text);

// The item mixed in at cue `index` (4..6) for the liner choice; kind 0 when none. `source` is the list
// the song came from (source_list 1: the edited playlist), `position` its row there.
playout_element overlay_for_choice(int index, int choice, std::span<const liner_set, 21> sets,
                                   const playout_element& object, int source_list, int position,
                                   std::span<const playout_element> edited_list);

class CuePreview {
public:
    CuePreview(PrelistenObject& object, std::span<const liner_set, 21> liners,
               std::span<const playout_element> edited_list, std::uint8_t& liner_choice);

    // cmdpreascolto1_Click (1..6), after the window opened a stream that had gone again (without
    // playing it); the view to show afterwards, nullopt when the press did nothing.
    std::optional<std::pair<float, float>> preview(int index);
    // cbvirgolapreascolto_Click: the item data of the chosen entry.
    void choose_liner(int item_data) { choice_ = static_cast<std::uint8_t>(item_data); }
    std::uint8_t liner_choice() const { return choice_; }
    // The liner combo's items as they stand now.
    std::vector<std::pair<std::string, int>> combo_items(const std::string& next_item_text) const {
        return liner_combo_items(liners_, next_item_text);
    }

    // prelisten_transition (mix point, picture start): the transition mixer; false when none was made.
    bool prelisten_transition(double mix_point, double picture_start);

private:
    void open_overlay(int index, const CuePreviewPlan& plan);

    PrelistenObject& object_;
    std::span<const liner_set, 21> liners_;
    std::span<const playout_element> edited_;
    std::uint8_t& choice_;
};

}  // namespace vorna
