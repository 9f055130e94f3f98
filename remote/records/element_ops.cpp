// The small operations on single playout elements.
#include "remote/records/element_ops.h"

#include <cstring>
#include <string>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

// Builds, fills, resets and classifies single playout elements in records the caller owns, keeping
// no state between calls. init_object gives the blank base, and element_from_song writes archive
// data over part of it. When only a file name is known, dammicanzonedaoggetto finds the song's
// index and hands it to element_from_song; last_index bounds both, so a count of 9 with 5 records
// stops at 4, and an empty table gives 0, which is no song. The name tests compare lower-case
// text, so letter case does not matter.
std::int32_t SongTableView::last_index() const {
    const auto table_last = static_cast<std::int64_t>(songs.size()) - 1;
    if (song_count > table_last) return table_last < 0 ? 0 : static_cast<std::int32_t>(table_last);
    return song_count < 0 ? 0 : song_count;
}

void init_object(playout_element& e) {
    // Zeroing comes first because the lines below set only the fields whose neutral value is not
    // simply zero, or is worth spelling out.
    std::memset(&e, 0, sizeof e);
    e.item_date = today();
    e.element_properties.play_mode = 0;
    e.element_properties.start_mode = cue_point::start;
    e.element_properties.stop_mode = cue_point::end;
    e.element_properties.volume = 1.0f;
    e.validity_rule.hour_mask = 0x7FFFFFFF;
    // 127 sets bits 0..6, all weekdays, and leaves the parity and holiday bits clear; 4095 sets
    // bits 0..11, all twelve months. The last day stays 0, meaning no upper bound.
    e.validity_rule.day_flags = 127;
    e.validity_rule.month_mask = 4095;
    e.validity_rule.first_day = today_day_number();
    // Zero would name a break, so "none" needs -1 here, unlike song_index, where 0 already means
    // none.
    e.break_index = -1;
}

void reset_object_handles(playout_element& e, ElementHandles handles) {
    if (handles == ElementHandles::spot) e.spot_runtime_320 = 0;
    e.stream = 0;
    e.mixer_channel = 0;
    e.player_index = 0;
    e.video_card = 0;
    e.channel_type = 0;
    e.bitrate = 0;
    e.sync_handle = 0;
    e.runtime_524 = 0;
}

void element_from_song(std::int32_t n, playout_element& e, std::int32_t copy_date,
                       const SongTableView& songs) {
    // An index outside the count is ignored silently; one that is counted but beyond the loaded
    // table is logged below. The record state is not looked at, so a deleted song given by index
    // is still copied.
    if (n <= 0 || n > songs.song_count) return;
    if (n > songs.last_index()) {
        write_debug_log("Error on element_from_song song index " + std::to_string(n) +
                        " outside the song table");
        return;
    }
    const song_record& s = songs.songs[static_cast<std::size_t>(n)];
    e.kind = element_kind::song;
    write_field(e.second_text, app_path("\\Download\\Songs\\"));
    write_field(e.file_name, read_field(s.file_name));
    e.cue_points = s.cue_points;
    // Always the full Start to End span, whatever start_mode and stop_mode say: start 1.5 and end
    // 200 give 198.5 seconds.
    e.duration = s.cue_points.end - s.cue_points.start;
    e.element_properties.volume = 1.0f;
    e.song_index = n;
    write_field(e.code_a1, read_field(s.genre1));
    write_field(e.code_a2, read_field(s.genre2));
    write_field(e.code_a3, read_field(s.genre3));
    if (copy_date == 1) e.last_date = s.scheduled_time;
    if (song_is_hit(s, today_day_number())) {
        e.song_flags |= song_flag::hit;
    } else {
        // Cleared explicitly, since an element filled before may still carry the flag; the other
        // song flags stay.
        e.song_flags &= ~song_flag::hit;
    }
    e.item_flags |= item_flag::menu_made;
}

void dammicanzonedaoggetto(playout_element& e, std::int32_t copy_date, const SongTableView& songs) {
    guarded("dammicanzonedaoggetto", [&] {
        // Taken as a copy before the search, because a match rewrites the element's file name with
        // the archive's spelling.
        const std::string wanted = ansi_lower_case(read_field(e.file_name));
        if (wanted.empty()) return;
        const std::int32_t last = songs.last_index();
        for (std::int32_t i = 1; i <= last; ++i) {
            const song_record& s = songs.songs[static_cast<std::size_t>(i)];
            if (s.record_state == -1) continue;
            if (ansi_lower_case(read_field(s.file_name)) == wanted) {
                element_from_song(i, e, copy_date, songs);
                return;
            }
        }
    });
}

void apply_default_overlay_volume(playout_element& e, float volume) {
    element_properties& p = e.element_properties;
    if (!play_mode::is_overlay(p.play_mode)) return;
    // 0.0 is the zeroed value and 1.0 the default from init_object, so both count as not set; a
    // volume of 0.8 is kept.
    if (e.kind == element_kind::media_file && (p.volume == 0.0f || p.volume == 1.0f)) p.volume = volume;
    p.start_mode = cue_point::start;
    p.stop_mode = cue_point::end;
}

void clear_object_clipboard(std::span<playout_element> clipboard, const playout_element& empty_element) {
    const std::size_t n = clipboard.size() < 513 ? clipboard.size() : 513;
    for (std::size_t i = 0; i < n; ++i) clipboard[i] = empty_element;
}

void check_object_song_index(playout_element& e, std::int32_t song_count) {
    // The index is 1-based, so one equal to the count is still valid.
    if (e.song_index < 0 || e.song_index > song_count) e.song_index = 0;
}

namespace {

// A language text as the names are compared with it: trimmed, in lower case.
std::string lower_text(std::string_view text) { return ansi_lower_case(trim_blanks(text)); }

// Without the empty test, a blank name would equal a missing language text.
bool equals_text(std::string_view name, const std::string& text) { return !text.empty() && name == text; }

bool contains_text(std::string_view name, std::string_view text) {
    // An empty text is found at position 0 of any string, so without the test a missing language
    // text would match every name.
    return !text.empty() && name.find(text) != std::string_view::npos;
}

}  // namespace

// The first match wins, so the order of the tests is part of the result.
std::int32_t event_code_of_name(std::string_view raw_name, const LanguageTexts& texts) {
    const std::string name = ansi_lower_case(trim_blanks(raw_name));
    // Any name starting with "ext" ends here: "ext3" gives 3, "extra" gives 0, and neither reaches
    // the language texts.
    if (name.size() >= 3 && name.compare(0, 3, "ext") == 0) {
        if (name.size() >= 4 && name[3] >= '0' && name[3] <= '9') return name[3] - '0';
        return 0;
    }
    const std::string refrain = lower_text(texts.text(234));
    if (name == "refrain" || equals_text(name, refrain)) return event_code::refrain;
    if (!refrain.empty() && name == "reload " + refrain) return event_code::reload;
    if (name == "delay") return event_code::delay;
    // A match anywhere in the name suffices, so this wins over the later tests even when further
    // words surround the text.
    if (contains_text(name, lower_text(texts.text(155)))) return event_code::commercial_break;
    if (equals_text(name, lower_text(texts.text(808)))) return event_code::announcement;
    if (equals_text(name, lower_text(texts.text(412)))) return event_code::song_announcement;
    if (name == "vorna live stream") return event_code::live_stream;
    const std::string t169 = std::string(trim_blanks(texts.text(169)));
    const std::string t363 = std::string(trim_blanks(texts.text(363)));
    if (!t169.empty() && !t363.empty() && name == ansi_lower_case(t169 + " " + t363))
        return event_code::event_14;
    if (equals_text(name, lower_text(texts.text(480)))) return event_code::agenda_entry;
    // The looser contains tests come after the exact ones, and a name holding both texts counts as
    // an hour announcement.
    if (contains_text(name, lower_text(texts.text(115)))) return event_code::hour_announcement;
    if (contains_text(name, lower_text(texts.text(58)))) return event_code::date_announcement;
    return event_code::unknown;
}

namespace {

// The extension of the last path component (from its last "."), in lower case; empty when none.
std::string lower_extension(std::string_view path) {
    path = trim_blanks(path);
    // The folder is cut off first so that a dot in it is not taken for an extension:
    // "C:\my.music\song" gives none.
    const std::size_t sep = path.find_last_of("\\/");
    const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return ansi_lower_case(name.substr(dot));
}

}  // namespace

bool is_vornas_object(const playout_element& e, VornasTest test) {
    const std::string name = read_field(e.file_name);
    // This also finds the text in a folder or before another extension: "a.vornas.mp3" passes here
    // but fails the extension test.
    if (test == VornasTest::anywhere) return ansi_lower_case(name).find(".vornas") != std::string::npos;
    return lower_extension(name) == ".vornas";
}

bool is_m3u_file(std::string_view path) {
    // The view may span a whole fixed field; bytes after the terminator would otherwise become
    // part of the extension.
    const std::size_t zero = path.find('\0');
    if (zero != std::string_view::npos) path = path.substr(0, zero);
    return lower_extension(path) == ".m3u";
}

// Fields not written here, such as title and cue points, keep their former values unless
// init_object ran first.
void set_video_site_link(playout_element& e, std::string_view link, bool audio_only, bool as_stream) {
    if (as_stream) {
        e.kind = element_kind::stream;
        e.table_index = 0;
    } else {
        e.kind = element_kind::video_site;
    }
    write_field(e.second_text, "");
    write_field(e.file_name, link);
    e.url_audio = audio_only ? 255 : 0;
}

}  // namespace vorna
