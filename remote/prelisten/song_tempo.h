// The tempo and the BPM of the song in the pre-listen window: the tempo percent applied to the playing
// stream (a tempo stream plays a song whose tempo switch is on), and the BPM detected over 10 seconds
// from the point the BPM range choice names (ottienibpm).
//
// Threading contract: user-interface thread (the window's handlers); the detection decodes on the
// calling thread (10 s of audio, well under a frame's worth of waiting on a file of this computer).
#pragma once

#include <functional>
#include <string>

#include "platform/audio/audio_kit.h"
#include "remote/records/element_record.h"

namespace vorna {

// Where the BPM is detected, in seconds: choice 0 the Start cue, 1 the Intro, 2 the refrain in, 3 the
// element's duration; 60 s when that point is 0; the Start cue when the point lies within 10 s of the
// End cue.
double bpm_detection_point(const cue_points& cues, float duration, int choice);

// ottienibpm: the BPM between start and start + 10 s of the file, rounded (0..255). A failed detection
// shows "BPM" with the file name, the kit's error text and the position, and gives 0.
int ottienibpm(audio::AudioKit& kit, const std::string& file, double start,
               const std::function<void(const std::string& title, const std::string& text)>& show);

// The tempo percent on the playing stream; false when the stream is no tempo stream or refuses it.
bool apply_tempo(audio::AudioKit& kit, audio::Handle stream, int percent);

}  // namespace vorna
