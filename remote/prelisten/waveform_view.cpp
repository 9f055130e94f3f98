// The arithmetic of the pre-listen waveform.
#include "remote/prelisten/waveform_view.h"

#include <algorithm>
#include <cmath>

#include "platform/records/vb_format.h"

namespace vorna {

// The views of buttons 8, 9 and 12 are not bounded here and may start below 0 or end beyond the
// length; clamp_view cuts them.
std::optional<WaveView> wave_button_view(int index, WaveView view, float position, float original_length) {
    const float span = view.span();
    switch (index) {
        case 7:
            return WaveView{0, original_length};
        case 8: {
            // A quarter of the span on each side of the position halves the view: a span of 20 s
            // at position 30 becomes 25 to 35. The 3 s limit applies to the new view, so one
            // narrower than 6 s stays.
            const float quarter = span / 4;
            const WaveView v{position - quarter, position + quarter};
            if (v.span() < 3.0f) return std::nullopt;
            return v;
        }
        case 9: {
            const float half = span * 4;  // eight times the span
            return WaveView{position - half, position + half};
        }
        case 10: {
            // Moves back by one span, but no further than to 0, so the width is kept: 4 to 14
            // becomes 0 to 10.
            const float shift = std::min(span, view.start);
            return WaveView{view.start - shift, view.end - shift};
        }
        case 11: {
            float shift = span;
            // Near the end the move shrinks to what is left. With a length of 100, 85 to 95
            // becomes 90 to 100.
            if (view.end + span > original_length) shift = original_length - view.end;
            return WaveView{view.start + shift, view.end + shift};
        }
        case 12:
            return WaveView{position, position + span};
        default:
            return std::nullopt;
    }
}

// Each edge is cut on its own, so the view gets narrower instead of moving: -10 to 70 of 60 s
// becomes 0 to 60.
WaveView clamp_view(WaveView view, float original_length) {
    if (view.start < 0) view.start = 0;
    if (view.end > original_length) view.end = original_length;
    return view;
}

// The result is not limited to the panel; a time outside the view gives a negative x or one beyond
// the width. For the view 10 to 30 on 400 pixels, 15 s stands at 20 * 5 = 100.
double time_to_x(double seconds, WaveView view, int width) {
    const double span = view.span();
    if (span <= 0) return 0;
    return width / span * (seconds - view.start);
}

double x_to_time(double x, WaveView view, int width) {
    if (width <= 0) return view.start;
    return view.start + view.span() / width * x;
}

// Working in whole tenths decides the limits: 0.16 rounds to 2 and counts as a fade, 0.14 rounds
// to 1 and does not.
int fade_out_sign(float seconds) {
    const long n = std::lround(static_cast<double>(seconds) * 10.0);
    if (n >= 2 && n <= 100) return 1;
    if (n >= -100 && n <= -2) return -1;
    return 0;
}

std::string fade_out_text(float seconds, const LanguageTexts& texts) {
    const long n = std::lround(static_cast<double>(seconds) * 10.0);
    const std::string value = vb_cstr(static_cast<double>(n) / 10.0);
    // Must be tested first, as the check for n < 2 further down would also catch -101.
    if (n == -101) return texts.text(550);
    // Four characters leave room for the minus sign, as in "-2.5"; the positive text below needs
    // three. Shorter values are taken whole.
    if (n >= -100 && n <= -2) return value.substr(0, 4) + " sec.";
    if (n < 2 || n > 100) return texts.text(383);
    return "+" + value.substr(0, 3) + " sec.";
}

CueMarkers cue_marker_places(const cue_points& c, WaveView view, int width) {
    CueMarkers m;
    if (view.span() <= 0) return m;
    const float cues[7] = {0, c.start, c.intro, c.ref_in, c.ref_out, c.outro, c.end};
    // Both edges are excluded, so a cue exactly at the start or end of the view gets no line.
    auto inside = [&](float t) { return view.start < t && t < view.end; };
    const bool extra[7] = {false,
                           true,
                           true,
                           c.ref_in > 1.0f,
                           c.ref_out > 1.0f && c.ref_out > c.ref_in,
                           c.outro > 1.0f && c.outro > c.intro,
                           c.end > 1.0f};
    for (int i = 1; i <= 6; ++i) {
        // The time is filled in even for a line that is not shown; only x depends on shown.
        m.time[static_cast<std::size_t>(i)] = cues[i];
        if (extra[i] && inside(cues[i])) {
            m.shown[static_cast<std::size_t>(i)] = true;
            m.x[static_cast<std::size_t>(i)] = static_cast<int>(std::lround(time_to_x(cues[i], view, width)));
        }
    }
    // The fade-out point appears only together with the End line. A later point stops at the
    // length, an earlier one at Start: End 200 with a fade of 5 and a length of 203 gives 203. Its
    // x is not tested against the view.
    if (m.shown[6]) {
        const int sign = fade_out_sign(c.fade_out);
        float p = c.end + c.fade_out;
        if (sign == 1) p = std::min(p, c.original_length);
        if (sign == -1) p = std::max(p, c.start);
        if (sign != 0) {
            m.shown[7] = true;
            m.time[7] = p;
            m.x[7] = static_cast<int>(std::lround(time_to_x(p, view, width)));
        }
    }
    return m;
}

PositionRange position_range(float length, int large_change) {
    PositionRange r;
    r.large_change = large_change;
    r.maximum = length > 0 ? static_cast<int>(std::lround(length)) : 1;
    if (length > 10.0f) {
        // The step is set first because the maximum is built from it: a length of 200 gives a step
        // of 25 and a maximum of 200 + 25 - 5 = 220.
        r.large_change = static_cast<int>(std::lround(length / 8));
        r.maximum = static_cast<int>(std::lround(length + static_cast<float>(r.large_change) - 5));
    }
    return r;
}

}  // namespace vorna
