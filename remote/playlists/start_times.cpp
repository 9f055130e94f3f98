// Expected start times and real play lengths of the element lists, play windows and fade-out range.
#include "remote/playlists/start_times.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/playlist_files.h"
#include "remote/playlists/playlist_tables.h"
#include "remote/records/element_ops.h"

namespace vorna {

namespace {

// Works out how long elements play and when they are expected to start. The length of an element
// comes from its cue points, its modes and its two neighbours; the starts then follow by adding
// the rounded lengths to a base time, place after place, up to the first empty one. Lengths are
// settled for a whole list before its starts are added up, because an element can shorten the one
// before it. Times are summed as whole seconds since day 0 and turned into dates only when stored.
// A separate path fixes the cues, modes and length of a single element as its play window.
constexpr std::int64_t kDaySeconds = 86'400;
// Place 0 lies before the loops and serves as the previous neighbour of place 1; in the player
// list it holds the playing element. Place 513 is still read, as the next neighbour of place 512.
constexpr int kFirstPlace = 1;
constexpr int kLastListPlace = 512;
// Lengths and times beyond this many seconds (about 31,700 years) are not times of a playlist.
constexpr double kSecondsLimit = 1e12;

bool is_song_or_file(const playout_element& e) {
    return e.kind == element_kind::song || e.kind == element_kind::media_file;
}

// A length in seconds rounded to the whole second, halves to the even second; 0 for a value that is
// not a number or lies beyond any playlist.
std::int64_t rounded_seconds(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > kSecondsLimit) return 0;
    // Halves go to the even second: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int64_t>(std::nearbyint(seconds));
}

double date_of_seconds(std::int64_t seconds) { return static_cast<double>(seconds) / kDaySeconds; }

// Seconds on a straight line from day 0 of a date-time (the lists' dates all lie after 1899).
std::int64_t seconds_of_date(double date) {
    if (!std::isfinite(date)) return 0;
    // Adding a half before the floor recovers the whole second when the day fraction is stored
    // slightly too low: 0.25 of a day gives 21,600.
    return static_cast<std::int64_t>(std::floor(date * kDaySeconds + 0.5));
}

std::string error_text_now() { return error_report_text(error_info_of(std::current_exception()), ""); }

bool has_vornap_extension(const std::string& file_name) {
    const auto dot = file_name.find_last_of('.');
    if (dot == std::string::npos) return false;
    return ansi_lower_case(file_name.substr(dot)) == ".vornap";
}

// The editor's start: the playlist day plus the start hour and minute, in seconds.
std::int64_t editor_start_seconds(PlaylistEditorFields& editor) {
    // This call can also write today's number into the editor's date tag, which is why the editor
    // is not const here.
    const std::int64_t day = playlist_day(editor);
    // Hour 6 and minute 30 make 390 minutes, thus 23,400 seconds after the start of the day.
    const double minutes = vb_val(editor.start_hour_text()) * 60.0 + vb_val(editor.start_minute_text());
    return day * kDaySeconds + rounded_seconds(minutes * 60.0);
}

}  // namespace

StartTimeSettings start_time_settings(const studio_settings_block& b) {
    StartTimeSettings s;
    s.overlap_seconds = b.cue_lead_seconds;
    s.default_fade_seconds = b.default_fade_seconds;
    s.max_song_length = b.max_song_length;
    s.refrain_cut = b.refrain_cut != 0;
    s.refrain_length = b.refrain_length;
    s.voice_overlap = b.voice_overlap_seconds;
    s.whole_outro = b.whole_outro != 0;
    s.request_length = b.default_item_duration;
    return s;
}

namespace {

// The cue a mode 1..4 names, or `otherwise` for any other mode.
float mode_cue(const cue_points& c, int mode, float otherwise) {
    switch (mode) {
        case cue_point::intro:
            return c.intro;
        case cue_point::ref_in:
            return c.ref_in;
        case cue_point::ref_out:
            return c.ref_out;
        case cue_point::outro:
            return c.outro;
        default:
            return otherwise;
    }
}

}  // namespace

// A start mode that names none of the four cues counts as the plain start.
float start_mode_cue(const cue_points& c, int start_mode) { return mode_cue(c, start_mode, c.start); }

float stop_mode_cue(const cue_points& c, int stop_mode) { return mode_cue(c, stop_mode, c.end); }

// Besides e.duration this can change previous.duration, e.item_date and an event's sub_type. The
// length of the previous element must therefore be worked out first, so lists are walked upwards.
// Kinds without a branch here keep the duration they have, apart from the final check. The step
// number serves only the error log.
void dammiduratareale(playout_element& e, playout_element& previous, const playout_element& next,
                      bool song_limit, bool shift, const StartTimeSettings& settings,
                      const LanguageTexts& texts) {
    int step = 0;
    try {
        const cue_points& c = e.cue_points;
        const element_properties& p = e.element_properties;
        step = 1;
        if (e.kind == element_kind::genre_request) {
            e.duration = (p.start_mode == cue_point::ref_in && p.stop_mode == cue_point::ref_out)
                             ? static_cast<float>(settings.refrain_length)
                             : static_cast<float>(settings.request_length);
        } else if (e.kind == element_kind::song || e.kind == element_kind::media_file ||
                   e.kind == element_kind::random_file) {
            step = 2;
            const int start_mode = p.start_mode, stop_mode = p.stop_mode;
            float s = start_mode_cue(c, start_mode);
            // Without a stop cue the element ends at its end cue, except in play mode 6, which
            // runs on to the original length.
            float en = (stop_mode >= cue_point::intro && stop_mode <= cue_point::outro)
                           ? stop_mode_cue(c, stop_mode)
                       : p.play_mode == play_mode::mode_6 ? c.original_length
                                                          : c.end;
            const float refrain = settings.refrain_length;
            // Refrain wanted but no refrain end marked: a stretch from second 60 stands in for it.
            // With a refrain length of 20 that is 60 to 80; if the recording lasts only 70, the
            // last 20 seconds are taken, 50 to 70.
            if (stop_mode == cue_point::ref_out && c.ref_out == 0 && settings.refrain_cut &&
                start_mode == cue_point::ref_in) {
                s = 60;
                en = 60 + refrain;
                if (c.original_length < en) {
                    en = c.original_length;
                    s = std::max(0.0f, c.original_length - refrain);
                }
            }
            step = 3;
            // A stop cue of 0 means that the cue is not set, so the end cue and then the original
            // length take its place.
            if (en == 0) {
                en = c.end;
                if (en == 0) en = c.original_length;
            }
            step = 4;
            // The floor lets a fraction of a second pass: with a limit of 300 a song of 300.9
            // seconds keeps its length, while one of 301 is cut to 300.
            if (e.kind == element_kind::song && song_limit && settings.max_song_length > 0 &&
                std::floor(static_cast<double>(en) - s) > settings.max_song_length)
                en = s + static_cast<float>(settings.max_song_length);
            step = 5;
            // A start of 0 is treated as a cue that is not set, and a start at or after the end is
            // unusable; both fall back to the start cue, then to 0. The negated comparison also
            // catches values that are not numbers.
            if (!(s < en) || s == 0) {
                s = c.start;
                if (!(s < en)) s = 0;
            }
            float d = en - s;
            step = 7;
            const int mode = p.play_mode;
            // These modes take no time of their own in the list, so the following element gets the
            // same expected start.
            if (mode == 2 || mode == 7 || mode == 8) d = 0;
            step = 8;
            // In modes 4 and 5 the element runs over the intro of the song or file that follows,
            // so that intro is taken off its length. With 10 seconds of voice, a next start of 2
            // and a next intro of 8, 4 seconds remain. Bit 5 or 7 in the next element's flags
            // turns this off.
            if ((mode == 4 || mode == 5) && is_song_or_file(next) &&
                next.element_properties.start_mode == cue_point::start) {
                float x = next.cue_points.intro - next.cue_points.start;
                if (x < 0 || (next.element_properties.flags & 0xA0u) != 0) x = 0;
                if (x > 0) d = std::max(0.0f, d - x);
            }
            step = 9;
            // In modes 3 and 4 the element is spoken over the end of the previous one; o is the
            // overlap in seconds. This uses d after the intro was taken off, so mode 4 does not
            // count the same seconds twice.
            if ((mode == 3 || mode == 4) && d > 0 && is_song_or_file(previous) &&
                previous.element_properties.play_mode != play_mode::mode_2) {
                const cue_points& pc = previous.cue_points;
                const int previous_stop = previous.element_properties.stop_mode;
                float o;
                if (previous_stop != cue_point::start && previous_stop != cue_point::end) {
                    o = d;
                } else if (pc.outro >= 1) {
                    o = pc.end - pc.outro;
                    // A voice shorter than the outro is placed at its very end: with end 200,
                    // outro 180 and a voice of 12 seconds, 180 lies before 188 and the overlap is
                    // 12 instead of 20.
                    if (mode == 4 && !settings.whole_outro && pc.outro < pc.end - d) o = d;
                } else {
                    const std::int32_t overlap = settings.voice_overlap;
                    // A setting of -61, or one larger than the voice, becomes the whole voice: 8
                    // seconds for a voice of 5 gives 5.
                    o = (overlap == -61 || static_cast<float>(std::abs(overlap)) > d)
                            ? d
                            : static_cast<float>(overlap);
                }
                if (o > previous.duration) o = previous.duration;
                if (settings.whole_outro && pc.outro >= 1) o = pc.end - pc.outro;
                previous.duration -= o;
                if (shift) e.item_date -= date_of_seconds(rounded_seconds(o));
            }
            e.duration = d;
        } else if (e.kind == element_kind::event && c.end == 0) {
            step = 10;
            // The code found from the name is stored in the element, and calcola_oraprevista
            // relies on it when it looks for waits and breaks.
            if (e.sub_type == event_code::none)
                e.sub_type = static_cast<std::uint8_t>(event_code_of_name(read_field(e.file_name), texts));
            if (e.sub_type == event_code::refrain) e.duration = settings.refrain_length;
        }
        step = 11;
        // Needs its own test, because a value that is not a number would pass the comparison with
        // 0 below.
        if (!std::isfinite(e.duration)) {
            write_debug_log("dammiduratareale: the length of \"" + read_field(e.file_name) +
                            "\" is not a number and counts as 0");
            e.duration = 0;
        }
        if (e.duration < 0) e.duration = 0;
    } catch (...) {
        write_debug_log("Error on dammiduratareale " + error_text_now() +
                        " - Lastsub:" + std::to_string(step));
    }
}

// 3,725 seconds give "1h:02m:05s". Hours are not padded and do not wrap at 24; a negative total
// shows as zero.
std::string playlist_total_text(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t hours = seconds / 3600, minutes = seconds / 60 % 60, secs = seconds % 60;
    std::string out = std::to_string(hours) + "h:";
    if (minutes < 10) out += '0';
    out += std::to_string(minutes) + "m:";
    if (secs < 10) out += '0';
    out += std::to_string(secs) + "s";
    return out;
}

// An empty tag means today and stays empty. A day before today, after kLastShownDay or not a
// number is replaced by today in the editor too, so asking for the day can change the tag.
std::int32_t playlist_day(PlaylistEditorFields& editor) {
    const std::int32_t today = today_day_number();
    const std::string tag = editor.date_tag();
    if (tag.empty()) return today;
    const double value = vb_val(tag);
    const double day = std::isfinite(value) ? std::floor(value) : 0.0;
    if (day < today || day > kLastShownDay) {
        editor.set_date_tag(std::to_string(today));
        return today;
    }
    return static_cast<std::int32_t>(day);
}

// Recalculates both lists in one go, the player list first, then the edit list and its total.
// Without breaks (nullptr) the commercial breaks keep the end cue they have. The variables
// declared ahead of the try block are there for the error log.
void calcola_oraprevista(PlaylistTables state, PlaylistEditorFields& editor, BreakLengths* breaks,
                         double render_position, const StartTimeSettings& settings) {
    int step = 0, position = 0;
    std::int64_t t1 = 0, t = 0;
    float last_length = 0;
    try {
        auto& player = state.lists.player_list;
        auto& edit = state.lists.edit_list;
        const std::int64_t midnight = static_cast<std::int64_t>(today_day_number()) * kDaySeconds;

        step = 1;
        const double render = render_position;

        step = 2;
        const std::string edit_file = read_field(state.lists.playlist_headers[1].playlist_name);
        std::int64_t t0 = has_vornap_extension(edit_file) ? editor_start_seconds(editor) : midnight;
        if (render > 0) t0 += rounded_seconds(render);

        step = 3;
        {
            // The first place starts after the playing element, less the following intro when that
            // element runs over it, as in dammiduratareale. A negative remainder adds nothing.
            const playout_element& playing = player[0];
            const playout_element& following = player[1];
            float d = playing.duration;
            const int mode = playing.element_properties.play_mode;
            if ((mode == 4 || mode == 5) && following.element_properties.start_mode == cue_point::start &&
                following.cue_points.intro > following.cue_points.start)
                d -= following.cue_points.intro - following.cue_points.start;
            if (d >= 0) t0 += rounded_seconds(d);
        }

        step = 4;
        // A pass of its own: place n + 1 can still shorten place n, so no start may be added up
        // before this loop has ended.
        for (position = kFirstPlace; position <= kLastListPlace; ++position) {
            if (player[position].kind == element_kind::empty) break;
            dammiduratareale(player[position], player[position - 1], player[position + 1], true, true,
                             settings, state.config.texts);
        }

        step = 5;
        for (position = kFirstPlace; position <= kLastListPlace; ++position) {
            playout_element& e = player[position];
            // Written before the test for an empty place, so the first empty place receives the
            // time at which the list runs out.
            e.item_date = date_of_seconds(t0);
            if (e.kind == element_kind::song && e.element_properties.stop_mode == cue_point::start)
                e.element_properties.stop_mode = cue_point::end;
            if (e.kind == element_kind::empty) break;
            last_length = e.duration;
            if (e.duration > 0) t0 += rounded_seconds(e.duration);
        }

        step = 6;
        const int page = editor.selected_page();
        t1 = (page == 1 || page == 4) ? editor_start_seconds(editor) : midnight;
        const std::int64_t now = seconds_of_date(app_clock().now());
        // Compared in whole minutes: a start at 06:30 still counts as today at 06:30:40 and moves
        // to tomorrow from 06:31. On the pages that start at midnight this means tomorrow, except
        // in the first minute of the day.
        if (t1 / 60 < now / 60) t1 += kDaySeconds;

        step = 7;
        for (position = kFirstPlace; position <= kLastListPlace; ++position) {
            if (edit[position].kind == element_kind::empty) break;
            // The maximum song length is not applied here, unlike in the player list.
            dammiduratareale(edit[position], edit[position - 1], edit[position + 1], false, true, settings,
                             state.config.texts);
        }

        step = 8;
        t = t1;
        for (position = kFirstPlace; position <= kLastListPlace; ++position) {
            playout_element& e = edit[position];
            e.item_date = date_of_seconds(t);
            if (e.kind == element_kind::empty) break;
            if (e.kind == element_kind::event && e.sub_type == event_code::wait_until_time) {
                // The time of day of a "wait until" event is kept in the validity rule's last-day field.
                e.duration =
                    static_cast<float>(seconds_until_time(date_of_seconds(t), e.validity_rule.last_day));
            } else if (e.kind == element_kind::event && e.sub_type == event_code::commercial_break &&
                       breaks) {
                // A negative result means that no such break was found, and the end cue stays. The
                // day comes from the running time, so a break reached after midnight is asked for
                // with the next day's number.
                const std::int32_t found = breaks->find_break(e.break_time);
                if (found >= 0)
                    e.cue_points.end = breaks->sequence_duration(found, static_cast<std::int32_t>(t / kDaySeconds));
            }
            last_length = e.duration;
            t += rounded_seconds(e.duration);
        }

        step = 9;
        // The sum of lengths that were rounded one by one: three elements of 2.5 seconds count as
        // 6. It is measured from t1 after the possible move to tomorrow.
        const std::int64_t total = t - t1;
        const std::string caption = playlist_total_text(total);
        if (caption != editor.total_caption()) editor.set_total(caption, std::to_string(total));
    } catch (...) {
        write_debug_log(
            "Error on calcola_oraprevista " + error_text_now() + " - " + std::to_string(step) + " - " +
            std::to_string(position) + " - " + vb_format_date(date_of_seconds(t1), "General Date") + " - " +
            vb_format_date(date_of_seconds(t), "General Date") + " - " + vb_cstr_single(last_length));
    }
}

// Turns cues and modes into the window that is to be played and writes it back into the element:
// start, end, fade, outro, the modes that had to fall back, and the duration. The original cues
// are overwritten, so a second call works on the results of the first.
void prepare_object_times(playout_element& e, const StartTimeSettings& settings,
                          const std::optional<TalkOver>& talk_over) {
    cue_points& c = e.cue_points;
    element_properties& p = e.element_properties;

    if (e.kind == element_kind::song && settings.max_song_length > 0 &&
        std::floor(static_cast<double>(c.end) - c.start) > settings.max_song_length)
        c.end = c.start + static_cast<float>(settings.max_song_length);

    float fade = c.fade_out;

    bool start_fixed = false;
    float s = 0;
    // Starts the song later, so that its intro or refrain cue falls where the voice ends. With
    // start 0, intro 15, voice end mark 10 and voice position 4, the voice has 6 seconds left and
    // the song starts at 9. A gain under half a second is not worth a change and leaves the start
    // alone.
    if (talk_over && p.play_mode == play_mode::mode_0) {
        const bool from_intro = p.start_mode == cue_point::start || p.start_mode == cue_point::intro;
        const bool from_ref_in = p.start_mode == cue_point::ref_in;
        const float b = from_intro ? c.intro - c.start : from_ref_in ? c.ref_in - c.start : 0.0f;
        if (b > 0) {
            const float v = talk_over->voice_end_mark - talk_over->voice_position;
            if (b - v >= 0.5f) {
                c.start = (from_intro ? c.intro : c.ref_in) - v;
                s = c.start;
                start_fixed = true;
            }
        }
    }

    // An outro counts only strictly inside the song and after the intro. Once cleared, a stop at
    // the outro reads 0 below and falls back to the end cue.
    if (!(c.outro < c.end) || !(c.outro > c.start && c.outro > c.intro)) c.outro = 0;

    // A start fitted to the voice must not be replaced by the cue of the start mode.
    if (!start_fixed) s = start_mode_cue(c, p.start_mode);
    float en;
    if (p.stop_mode >= cue_point::intro && p.stop_mode <= cue_point::outro) {
        en = stop_mode_cue(c, p.stop_mode);
        // A stop at a cue inside the song uses the default fade instead of the one stored for its
        // end.
        fade = settings.default_fade_seconds;
    } else {
        en = c.end;
    }
    const float refrain = settings.refrain_length;
    if (p.stop_mode == cue_point::ref_out && c.ref_out == 0 && settings.refrain_cut &&
        p.start_mode == cue_point::ref_in) {
        en = c.start + 60 + refrain;
        s = c.start + 60;
        if (c.original_length < en) {
            s = std::max(0.0f, c.original_length - refrain);
            en = c.original_length;
        }
    }

    // The stop mode is reset together with the end, and this has to come before to_end is worked
    // out from it.
    if (en == 0) {
        en = c.end;
        p.stop_mode = cue_point::end;
        if (en == 0) en = c.original_length;
    }
    const bool to_end = p.stop_mode == cue_point::end || p.stop_mode == cue_point::start;
    if (to_end && p.play_mode == play_mode::mode_6) en = c.original_length;

    if (!(s < en) || s == 0) {
        s = c.start;
        p.start_mode = cue_point::start;
    }
    if (!(en > s)) s = 0;

    c.start = s;
    c.end = en;
    c.fade_out = fade;
    float d = en - s;
    // Only for modes 0 and 1: a negative fade brings the end forward, and the overlap comes off as
    // well. A window of 180 seconds with fade -3 and overlap 2 gives 175. The cues themselves keep
    // the full window.
    if (to_end && p.play_mode < 2 && fade >= -10 && fade < 0) d += fade;
    if (p.play_mode < 2) d -= settings.overlap_seconds;
    // Written as a negation so that a value that is not a number also becomes 0.
    if (!(d >= 0)) d = 0;
    e.duration = d;
}

// A fade that rounds to a tenth of a second or less, either way, counts as not set: 0.14 becomes
// the default, 0.16 stays. Beyond that, values from -11 to 10 are kept.
void normalise_fade_time(cue_points& cues, float default_fade_seconds) {
    float& f = cues.fade_out;
    if (!std::isfinite(f)) f = default_fade_seconds;
    const double tenfold = std::nearbyint(static_cast<double>(f) * 10.0);
    if (tenfold >= -1 && tenfold <= 1) f = default_fade_seconds;
    if (f > 10 || f < -11) f = default_fade_seconds;
}

void StudioLengths::dammiduratareale(playout_element& element, playout_element& previous,
                                     const playout_element& next, bool song_limit, bool shift) {
    // The settings are read from the block at each call, so a change there applies from the next
    // one. The namespace prefix is needed because the member hides the free function of the same
    // name.
    vorna::dammiduratareale(element, previous, next, song_limit, shift, start_time_settings(*config_.studio_settings),
                            config_.texts);
}

// The list number is ignored, since both lists are recalculated together.
void ListStartTimes::calcola_oraprevista(int /*list*/) {
    vorna::calcola_oraprevista(state_, editor(), &breaks_, 0.0, start_time_settings(*state_.config.studio_settings));
}

// Recalculates first, so the sum rests on current lengths. An empty tag for list 1 falls through
// to adding up the places; any number other than 0 means the edit list there, and place 0 is left
// out.
std::int32_t ListStartTimes::list_seconds(int list) {
    calcola_oraprevista(list);
    if (list == 1) {
        const std::string tag = editor().total_seconds_tag();
        if (!tag.empty()) return static_cast<std::int32_t>(vb_val(tag));
    }
    const auto& places = list == 0 ? state_.lists.player_list : state_.lists.edit_list;
    return list_total_seconds(std::span<const playout_element>(places.all()).subspan(1, kListLastPlace));
}

}  // namespace vorna
