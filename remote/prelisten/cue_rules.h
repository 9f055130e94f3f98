// The cue-point rules of the pre-listen window: setting a cue (set_cue_point's rules), the fine
// adjustment of the spin buttons with its growing step, the cue taken at the play position and the
// time a dragged marker stands for.
//
// Beyond the order rules of the cues, two guards keep a song playable: a cue never leaves the media
// (a value below 0 becomes 0, one past the original length becomes the length), and the Intro stays
// before the End (an Intro at or after the End, or an End at or before the Intro, is refused).
//
// Pure functions; the pre-listen window calls them on the user-interface thread.
#pragma once

#include <string>

#include "remote/records/element_record.h"

namespace vorna {

// The cues of the monitor rows and of the waveform's markers.
namespace cue {
inline constexpr int start = 1;
inline constexpr int intro = 2;
inline constexpr int ref_in = 3;
inline constexpr int ref_out = 4;
inline constexpr int outro = 5;
inline constexpr int end = 6;
}  // namespace cue

// The field of cue 1..6, nullptr for any other number.
float* cue_field(cue_points& cues, int n);

// What set_cue_point's rules made of a value.
enum class CueOutcome {
    set,              // the cue took the value (perhaps moved into the media)
    refused,          // an order rule kept the cue as it was
    intro_after_end,  // refused: the Intro would not stand before the End
    unknown_cue,      // not a cue number: nothing changed
};
struct CueChange {
    CueOutcome outcome = CueOutcome::unknown_cue;
    bool moved_into_media = false;  // the value lay outside 0..the original length
};

// set_cue_point's rules for cue 1..6 and value v (the other cues as they stand before the call):
// Start when v is 0 or below End; Intro always (Outro cleared when v >= Outro); refrain in always
// (refrain out cleared when v >= refrain out); refrain out when v is 0 or above refrain in; Outro when v
// is 0 or above Intro; End when v is above Start. The media and Intro guards of the header apply first.
CueChange apply_cue_rule(cue_points& cues, int n, float v);

// The fine-adjust spin buttons (n 1..12; 7..12 stand for 1..6) lower or raise cue n by step. Down:
// Start, Intro and refrain in only while above 0, refrain out only above refrain in, Outro only from
// 1 s, End only while above 0; a result below 0.01 becomes 0. Up: no test, no limit. The cue rules do
// not apply. Whether the cue changed.
bool step_cue_down(cue_points& cues, int n, float step);
bool step_cue_up(cue_points& cues, int n, float step);
// The step after a click: doubled, at most 0.1 s (0.01, 0.02, 0.04, 0.08, 0.1, 0.1, ...).
float next_adjust_step(float step);
inline constexpr float kFirstAdjustStep = 0.01f;

// The cue taken at the play position: 0.1 s earlier while the stream is in a mixer (what is heard
// lags the decoder), never below 0.
float taken_cue_position(double position, bool in_mixer);

// The companion video's sync control seekintrovideostatico: the video's offset from the song in
// seconds, within minus to plus the song's End cue, moved a tenth of a second by each click of its
// buttons.
struct VideoSyncControl {
    float value = 0, minimum = 0, maximum = 0;

    // Value 0 within -end..end.
    void reset(float end);
    // The value as it may stand: within the bounds.
    void set(float offset);
    // One click: whether the value moved (not at its bound).
    bool step(bool up);
};
inline constexpr float kVideoSyncStep = 0.1f;
// The caption of lbintrovideostatico: "Sync " and the offset to a tenth of a second, with its sign.
std::string video_sync_caption(float offset);

}  // namespace vorna
