// The pre-listen window's slice of a program's state: its midstream tags, the step of its cue
// fine-adjust buttons, the marks of its pending edits, the opening guard, the transition mixer, the
// waveform view with its cancel channel and the state of a marker being edited with the mouse. The pre-listen
// object itself is the audio engine's pre-listen element (AudioPlayState::prelisten) and its edit song record
// is record 0 of the song table.
//
// Threading contract: the user-interface thread owns the slice. The one exception is
// waveform_cancel_channel, which the waveform renderer's threads read and clear (an atomic word,
// the last writer wins).
#pragma once

#include <atomic>
#include <cstdint>

#include "remote/records/catalogue_records.h"
#include "remote/records/fixed_table.h"

namespace vorna {

// The marks of a pending edit: -1 set, 0 clear.
inline constexpr std::int32_t kMarkSet = -1;

// The markers of the waveform as the mouse edits them: the cue marker whose caption is dragged (0
// none, 1..7), the cue line pointed at (0 none, 1..6), the last pressed x of the panel (pixels) and
// its button, the button of the last press on a caption or a midstream marker, the midstream marker
// dragged (-1 none, 0..100) and its left when it was pressed.
struct MarkerEdit {
    int dragged_cue = 0;
    int pointed_cue = 0;
    int wave_x = 0;
    int wave_button = 0;
    int label_button = 0;
    int dragged_midstream = -1;
    int midstream_grab_x = 0;
};

struct PrelistenTables {
    FixedTable<midstream_entry, 101> prelisten_midstream;
    float prelisten_step = 0;  // cue_adjust_step: 0.01 after a press on a fine-adjust button, doubling

    std::int32_t opening_guard = 0;         // -1 while apri_preascolto runs
    std::int32_t song_changed = 0;          // the song (cues, tags, options) has edits
    std::int32_t midstream_changed = 0;     // the midstream tags have edits
    std::int32_t intro_offset_changed = 0;  // the static video's intro offset has an edit
    std::int32_t validity_changed = 0;      // the validity masks or dates have edits
    std::int32_t genres_changed = 0;        // the genre combos have edits
    // The window's text mark "doppio": the duplicate warning was shown for this opening, so the next
    // save goes through.
    bool duplicate_shown = false;
    MarkerEdit markers;
    std::uint32_t transition_mixer = 0;  // the transition picture's mixer, 0 when none
    std::uint32_t overlay_stream = 0;    // the midstream overlay sounding over the pre-listen stream
    // The list the object came from (1 the edited playlist, 2 the live list, 0 none) and its row there
    // (1..512): the cue preview's "next item". Taken from the element's origin_list and origin_place
    // at every opening; without them, an object whose element came from the edited playlist
    // (prelisten_source 1) takes the first row holding its file.
    std::uint8_t source_list = 0;
    std::int16_t source_position = 0;

    // The waveform: the view (seconds; end 0 = no view yet), the channel the shown picture belongs
    // to (the tag of wavepreview(0), "" when none), the push stream of the real-time picture, the
    // view-end sync of modes 2 and 3 and the follow mark of mode 1.
    float view_start = 0;
    float view_end = 0;
    std::uint32_t real_time_stream = 0;
    std::uint32_t view_end_sync = 0;
    bool follow_mark = false;
    std::atomic<std::uint32_t> waveform_cancel_channel{0};
};

}  // namespace vorna
