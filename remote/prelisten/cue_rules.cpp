// The cue-point rules of the pre-listen window.
#include "remote/prelisten/cue_rules.h"

#include <algorithm>
#include <cmath>

#include "platform/records/vb_format.h"

namespace vorna {

namespace {

// The field of cue n of a cue group, const or not.
template <class Cues>
auto field_of(Cues& c, int n) -> decltype(&c.start) {
    switch (n) {
        case cue::start:
            return &c.start;
        case cue::intro:
            return &c.intro;
        case cue::ref_in:
            return &c.ref_in;
        case cue::ref_out:
            return &c.ref_out;
        case cue::outro:
            return &c.outro;
        case cue::end:
            return &c.end;
        default:
            return nullptr;
    }
}

}  // namespace

float* cue_field(cue_points& c, int n) { return field_of(c, n); }

// The value is first brought into the media, then tested against the other cues. moved_into_media
// can therefore be true even when the outcome is a refusal.
CueChange apply_cue_rule(cue_points& c, int n, float v) {
    CueChange change;
    float* field = cue_field(c, n);
    if (!field) return change;
    // v != v catches NaN, for which the order tests below would give meaningless answers.
    if (v < 0 || v != v) {
        v = 0;
        change.moved_into_media = true;
    } else if (c.original_length > 0 && v > c.original_length) {
        v = c.original_length;
        change.moved_into_media = true;
    }
    bool take = false;
    switch (n) {
        case cue::start:
            // 0 is taken even while End is still 0, where the comparison alone would refuse it.
            take = v == 0 || v < c.end;
            break;
        case cue::intro:
            // An End of 0 counts as not set and cannot block the Intro.
            if (v > 0 && c.end > 0 && v >= c.end) {
                change.outcome = CueOutcome::intro_after_end;
                return change;
            }
            take = true;
            // Intro 20 with Outro 15 clears the Outro, since the Outro has to come after the
            // Intro.
            if (v >= c.outro) c.outro = 0;
            break;
        case cue::ref_in:
            take = true;
            if (v >= c.ref_out) c.ref_out = 0;
            break;
        case cue::ref_out:
            take = v == 0 || v > c.ref_in;
            break;
        case cue::outro:
            take = v == 0 || v > c.intro;
            break;
        case cue::end:
            // Testing against Start first separates the two refusals: with Start 5 and Intro 12,
            // End 10 gives intro_after_end, while End 4 falls through to a plain refusal.
            if (v > c.start && c.intro > 0 && v <= c.intro) {
                change.outcome = CueOutcome::intro_after_end;
                return change;
            }
            take = v > c.start;
            break;
        default:
            break;
    }
    change.outcome = take ? CueOutcome::set : CueOutcome::refused;
    if (take) *field = v;
    return change;
}

bool step_cue_down(cue_points& c, int n, float step) {
    // Button 12 becomes cue 6; 13 becomes 7, for which cue_field returns nullptr.
    if (n > 6) n -= 6;
    float* field = cue_field(c, n);
    if (!field) return false;
    const float v = *field;
    bool may = false;
    switch (n) {
        case cue::start:
        case cue::intro:
        case cue::ref_in:
        case cue::end:
            may = v > 0;
            break;
        case cue::ref_out:
            may = v > c.ref_in;
            break;
        case cue::outro:
            may = v >= 1.0f;
            break;
        default:
            break;
    }
    if (!may) return false;
    float lowered = v - step;
    // Also catches a step larger than the cue: 0.05 lowered by 0.08 gives 0, not -0.03.
    if (lowered < 0.01f) lowered = 0;
    *field = lowered;
    return true;
}

bool step_cue_up(cue_points& c, int n, float step) {
    if (n > 6) n -= 6;
    float* field = cue_field(c, n);
    if (!field) return false;
    *field += step;
    return true;
}

float next_adjust_step(float step) { return std::min(step * 2.0f, 0.1f); }

float taken_cue_position(double position, bool in_mixer) {
    // At 0.05 s in a mixer the result would be -0.05, so the next line returns 0.
    if (in_mixer) position -= 0.1;
    return position < 0 ? 0.0f : static_cast<float>(position);
}

void VideoSyncControl::reset(float end) {
    // A negative End gives 0 for both bounds, which keeps them in the order std::clamp requires
    // and leaves step nothing to move.
    maximum = std::max(0.0f, end);
    minimum = -maximum;
    value = 0;
}

void VideoSyncControl::set(float offset) { value = std::clamp(offset, minimum, maximum); }

bool VideoSyncControl::step(bool up) {
    const float before = value;
    // Whole tenths, so that the steps do not gather rounding errors.
    const float tenths = std::round(value / kVideoSyncStep) + (up ? 1.0f : -1.0f);
    set(tenths * kVideoSyncStep);
    // At the upper bound a click up is clamped back to the same value, and the caller learns that
    // nothing moved.
    return value != before;
}

std::string video_sync_caption(float offset) {
    // Zero and negative offsets are shown too: the operator sees where the video stands.
    return "Sync " + vb_format_single(offset, "###.#;-###.#;0");
}

}  // namespace vorna
