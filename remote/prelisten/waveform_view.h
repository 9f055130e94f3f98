// The arithmetic of the pre-listen waveform: the views the waveform buttons ask for, the clamping of
// a view, time and pixel, where the cue markers stand, the fade-out texts, and the position scroll
// bar's range for a length.
//
// Pure functions; the pre-listen window calls them on the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/records/element_record.h"

namespace vorna {

// The visible part of the waveform in seconds; end 0 = no view.
struct WaveView {
    float start = 0;
    float end = 0;
    float span() const { return end - start; }
    bool operator==(const WaveView&) const = default;
};

// cmdwavepreview_Click's view for buttons 7..12 (7 all, 8 zoom in, 9 zoom out, 10 back, 11 forward,
// 12 a page on at the position); nullopt when the view stays (zoom in below 3 s, other indices).
// Buttons 10 and 11 also put the waveform mode back to 0 (the caller's part).
std::optional<WaveView> wave_button_view(int index, WaveView view, float position, float original_length);

// set_waveform_view's bounds: the start not below 0, the end not above the length.
WaveView clamp_view(WaveView view, float original_length);

// Time and pixel of a panel `width` pixels wide showing the view.
double time_to_x(double seconds, WaveView view, int width);
double x_to_time(double x, WaveView view, int width);

// fade_out_sign: 1 for 0.2..10.0 s, -1 for -10.0..-0.2 s, else 0 (tenths rounded).
int fade_out_sign(float seconds);
// fade_out_text: -10.1 s text 550; -10..-0.2 the value cut to 4 characters + " sec."; 0.2..10 "+" and
// the value cut to 3 characters + " sec."; otherwise text 383.
std::string fade_out_text(float seconds, const LanguageTexts& texts);

// Where draw_cue_markers puts line i (1 Start .. 6 End, 7 the fade-out point): shown or not, and x.
struct CueMarkers {
    std::array<bool, 8> shown{};
    std::array<int, 8> x{};
    std::array<float, 8> time{};
};
CueMarkers cue_marker_places(const cue_points& cues, WaveView view, int width);

// The position scroll bar for an original length: maximum 1 when the length is not above 0, else the
// whole seconds; above 10 s the large step becomes length / 8 and the maximum length + step - 5.
struct PositionRange {
    int maximum = 1;
    int large_change = 300;
};
PositionRange position_range(float original_length, int large_change);

// A Start cue of 1 s or more is where playing starts; below it the stream plays from 0.
inline bool plays_from_start_cue(float start) { return start >= 1.0f; }

}  // namespace vorna
