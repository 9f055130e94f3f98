// The properties group's operations outside the properties window.
#include "remote/playlists/element_properties_ops.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/element_lists.h"

namespace vorna {

void apply_properties_choices(element_properties& p, const PropertiesChoices& c, int current_list) {
    p.repeat = c.repeat ? 1 : 0;
    p.play_mode = static_cast<std::uint8_t>(c.play_mode);
    // Tested on the mode stored just above, so that line must come first; overlay modes ignore the
    // chosen points and run from start to end.
    if (play_mode::is_overlay(p.play_mode)) {
        p.start_mode = cue_point::start;
        p.stop_mode = cue_point::end;
    } else {
        p.start_mode = static_cast<std::uint8_t>(c.start_point);
        p.stop_mode = static_cast<std::uint8_t>(c.stop_point);
        // Keeps the stop point behind the start point: start 3 with stop 2 gives stop 4, and start
        // 4 with stop 4 gives stop 5. A stop of 5 needs no correction.
        if (p.stop_mode >= 1 && p.stop_mode <= 4 && p.start_mode >= p.stop_mode)
            p.stop_mode = static_cast<std::uint8_t>(p.start_mode + 1);
    }
    p.volume = static_cast<float>(c.volume_bar) / 100.0f;
    p.transition_style = static_cast<std::uint8_t>(c.transition_style);
    // Only the low byte survives: a typed 300 is stored as 44, and 256 as 0, which
    // eredita_proprieta takes for an empty index.
    p.start_index = static_cast<std::uint8_t>(c.start_index & 0xFF);
    p.end_index = static_cast<std::uint8_t>(c.end_index & 0xFF);
    p.timer_mode = static_cast<std::uint8_t>(c.timer_mode);
    p.video_position = static_cast<std::uint8_t>(c.video_position);
    p.video_x = static_cast<std::uint8_t>(c.video_x);
    p.video_y = static_cast<std::uint8_t>(c.video_y);
    // The sign is dropped before narrowing: -30 is stored as 30, where the cast alone would give
    // 226.
    p.video_shrink = static_cast<std::uint8_t>(std::abs(c.video_shrink));
    if (current_list == 2) p.live_mode = static_cast<std::uint8_t>(c.live_mode);
}

void set_object_duration(playout_element& e, const std::string& hours, const std::string& minutes,
                         const std::string& seconds, settings_record& settings) {
    const bool picture = e.media_type == 2;
    // Must come before the next test: an empty place with media_type 2 would pass that one and
    // change the picture default in the settings.
    if (e.kind == element_kind::empty) return;
    if (!(e.kind > 4 || picture)) return;
    const std::int32_t length = hms_to_seconds(hours, minutes, seconds);
    e.cue_points.end = static_cast<float>(length);
    e.cue_points.original_length = static_cast<float>(length);
    e.duration = static_cast<float>(length);
    if (picture) settings.picture_default_duration = length;
}

void propok_apply(Playlists& pl, const PropertiesChoices& choices) {
    PlaylistTables& s = pl.tables();
    const int list_number = s.lists.current_list;
    const int position = s.lists.insert_position;
    // Outside places 1..512 neither the working properties nor a list changes; only the window
    // flag at the end is cleared.
    if (position >= 1 && position <= kLastPlace) {
        apply_properties_choices(pl.working_properties, choices, list_number);
        const std::int32_t colour = s.lists.element_template[3].colour;
        // Copies the whole group, so an element loses its own flags, texts and indexes, unlike the
        // merge in eredita_proprieta.
        auto apply_to = [&](playout_element& e) {
            e.element_properties = pl.working_properties;
            set_object_duration(e, choices.hours, choices.minutes, choices.seconds, *s.config.settings);
            e.colour = colour;
        };
        Playlists::ElementList* l = pl.list(list_number);
        if (l && (list_number == 1 || list_number == 2)) apply_to((*l)[static_cast<std::size_t>(position)]);
        // A multiple selection changes every selected element of the edit list; in the live list only
        // the edited element changes, in the player list nothing.
        PlaylistRows* v = pl.view(list_number);
        if (l && v && list_number == 1) {
            const auto rows = v->selected_rows();
            // A single selected row adds nothing, because the element at the insert position is
            // already done. Among several rows that element may be written twice, with the same
            // values.
            if (rows.size() > 1) {
                for (int row : rows) {
                    // The tag gives the element's place; one that is no number comes back as -1
                    // and fails the range test.
                    const int n = row_number_of(v->tag(row));
                    if (n >= 1 && n <= kLastPlace) apply_to((*l)[static_cast<std::size_t>(n)]);
                }
            }
        }
        pl.display_playlist(list_number);
    }
    pl.properties_window_open = false;
}

// The target's own values win: a start_index of 5 stays 5 against a source of 9, while 0 becomes
// 9. Bit fields can only gain bits.
void eredita_proprieta(const element_properties& source, element_properties& target) {
    guarded("eredita_proprieta'", [&] {
        target.flags |= source.flags;
        target.start_signal_bits |= source.start_signal_bits;
        target.end_signal_bits |= source.end_signal_bits;
        // The mask keeps the source's top bit out: 0x85 adds 0x05. The target's own top bit stays.
        target.velleman_start_bits |= static_cast<std::uint8_t>(source.velleman_start_bits & 0x7F);
        target.velleman_end_bits |= static_cast<std::uint8_t>(source.velleman_end_bits & 0x7F);
        if (target.start_index == 0) target.start_index = source.start_index;
        if (target.end_index == 0) target.end_index = source.end_index;
        if (target.timer_mode == 0) target.timer_mode = source.timer_mode;
        // Emptiness is judged on the text read_field gives, but the raw bytes are copied at the
        // target's width, so both fields must have the same size.
        auto take_text = [](char* to, const char* from, std::size_t width) {
            if (read_field(to, width).empty()) std::memcpy(to, from, width);
        };
        take_text(target.log_title, source.log_title, sizeof target.log_title);
        take_text(target.log_comment, source.log_comment, sizeof target.log_comment);
        take_text(target.start_command, source.start_command, sizeof target.start_command);
        take_text(target.end_command, source.end_command, sizeof target.end_command);
        if (target.metadata_display == 0) target.metadata_display = source.metadata_display;
        if (target.transition_style == 0) target.transition_style = source.transition_style;
        // The three values form one placement and move together: a target with only video_y set
        // keeps its zero x and shrink.
        if (target.video_x == 0 && target.video_y == 0 && target.video_shrink == 0) {
            target.video_x = source.video_x;
            target.video_y = source.video_y;
            target.video_shrink = source.video_shrink;
        }
        if (target.video_position == 0) target.video_position = source.video_position;
    });
}

namespace {

// a / b rounded to the nearest integer, halves to even.
int divide(int a, int b) { return static_cast<int>(std::nearbyint(static_cast<double>(a) / b)); }

}  // namespace

VideoRegion video_region(int code, int W, int H, int x, int y, int shrink) {
    VideoRegion r;
    const int w3 = divide(W, 3), h3 = divide(H, 3), w2 = divide(W, 2), h2 = divide(H, 2), w4 = divide(W, 4),
              h4 = divide(H, 4);
    switch (code) {
        case 0:
            // The hundredth is rounded before it is multiplied: W 1920 gives 19, so x 50 puts left
            // at 950, not 960. Without shrink, the edge step below then cuts the width to 970.
            r = {divide(W, 100) * x, divide(H, 100) * y, W, H};
            break;
        case 1:
            r = {0, 0, w3, h3};
            break;
        case 2:
            r = {w3, 0, w3, h3};
            break;
        case 3:
            // Measured back from the right edge, so rounding leaves no gap there: W 1000 gives
            // width 333 and left 667.
            r = {W - w3, 0, w3, h3};
            break;
        case 4:
            r = {0, h4, w2, 2 * h4 - divide(H, 64)};
            break;
        case 5:
            r = {w4, h4, 2 * w4, 2 * h4};
            break;
        case 6:
            r = {w2, h4, w2, 2 * h4 - divide(H, 64)};
            break;
        case 7:
            r = {0, H - h3, w3, h3};
            break;
        case 8:
            r = {w3, H - h3, w3, h3};
            break;
        case 9:
            r = {W - w3, H - h3, w3, h3};
            break;
        case 10:
            r = {0, 0, w2, h2};
            break;
        case 11:
            r = {W - w2, 0, w2, h2};
            break;
        case 12:
            r = {0, H - h2, w2, h2};
            break;
        case 13:
            r = {W - w2, H - h2, w2, h2};
            break;
        default:  // 14 and codes the group cannot hold: the full picture
            return {0, 0, W, H};
    }
    if (shrink > 0) {
        // Left and top stay, so the region shrinks towards its top left corner. The hundredth is
        // rounded first: width 640 with shrink 20 loses 6 * 20 = 120.
        r.width -= divide(r.width, 100) * shrink;
        r.height -= divide(r.height, 100) * shrink;
    }
    // Rounding alone can cross the edge: code 6 with W 1919 has left 960 and width 960, cut here
    // to 959.
    if (r.left + r.width > W) r.width = W - r.left;
    if (r.top + r.height > H) r.height = H - r.top;
    return r;
}

}  // namespace vorna
