// Midstream overlay playback.
#include "remote/prelisten/midstream_overlays.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/audio/prelisten_player.h"
#include "remote/rotation/random_draw.h"
#include "remote/studiolink/studio_file_requests.h"

namespace vorna {

namespace {

// Plays sound over a main stream when one of its midstream tags is run. run_midstream_tag reads
// the table entry, and the kind decides how an element is made: from a path, by a random draw or
// from an announcement file. The earlier overlay is faded out through the handle kept in the
// target, then start_overlay_element opens the new one, mixes it in and ties its life to the main
// stream. The class keeps no playing state of its own; what sounds now is known only by the
// target's overlay field.
constexpr std::uint32_t kOverlayOpenFlags = 147;
constexpr std::uint32_t kBedOpenFlags = 19;
constexpr std::uint8_t kOverlayPlayMode = 5;

std::tm local_tm(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm out{};
    localtime_r(&tt, &out);
    return out;
}

// File times count from another epoch than the system clock, so the file's age is taken on the
// file clock and applied to the system clock: a file written 90 s ago becomes the system's now
// minus 90 s.
std::chrono::system_clock::time_point system_time(std::filesystem::file_time_type t) {
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        t - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
}

bool starts_with_ignoring_case(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    // tolower is undefined for negative values, which accented characters can have as plain char,
    // hence the casts. An empty prefix matches any name, so callers must rule it out.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// lanciabasevoicetrackpreascolto's loop: from its End cue the bed jumps back to its Start cue, at the
// frame (a mixtime sync); a bed without an End cue before its file's end loops over its whole file.
void loop_between_cues(audio::AudioKit& kit, const playout_element& bed) {
    const cue_points& q = bed.cue_points;
    // The -1 stands for a bed without a usable End cue and leads to the whole-file loop below, as
    // does a conversion that fails.
    const std::int64_t end = q.end > q.start ? kit.channel_seconds_to_bytes(bed.stream, q.end) : -1;
    // A failed conversion gives -1, which the lower bound turns into the start of the file.
    const std::int64_t start = std::max<std::int64_t>(0, kit.channel_seconds_to_bytes(bed.stream, q.start));
    write_debug_log("lanciabasevoicetrackpreascolto: " + std::to_string(bed.stream));
    const std::int64_t length = kit.channel_get_length(bed.stream);
    // An End at the file's end: the stream ends there before a sync could move it, so it loops whole.
    if (end <= 0 || (length > 0 && end + 8 >= length)) {
        // The loop flag is passed as value and as mask, so the stream's other flags stay as they
        // are. With a length of 1000000 bytes, an End at 999992 comes here, while 999991 still
        // gets the sync.
        kit.channel_flags(bed.stream, audio::stream_loop, audio::stream_loop);
        return;
    }
    // The callback runs on an audio thread after this function has returned: start is captured by
    // value, while the kit is captured by reference and must outlive the stream.
    kit.channel_set_sync(
        bed.stream, audio::sync_position | audio::sync_mixtime, end,
        [&kit, start](audio::SyncHandle, audio::Handle channel, std::uint32_t, std::uintptr_t) {
            kit.channel_set_position(channel, start);
        },
        0);
}

}  // namespace

// For "Jazz;12;3" the fields become "Jazz", "12" and "3", each trimmed and then cut to 20, 10 and
// 10 bytes. Missing parts leave their fields zeroed, and codes_moved is set only when a second
// part is present.
playout_element overlay_random_element(const std::string& text) {
    playout_element e{};
    e.kind = element_kind::random_file;
    const std::vector<std::string> parts = split_on_chars(path_file_name(text), ";");
    if (!parts.empty()) write_field(e.code_a1, cut_and_trim(parts[0]).substr(0, 20));
    if (parts.size() > 1) {
        write_field(e.code_a2, cut_and_trim(parts[1]).substr(0, 10));
        e.codes_moved = 1;
    }
    if (parts.size() > 2) {
        write_field(e.code_a3, cut_and_trim(parts[2]).substr(0, 10));
        e.codes_moved = 1;
    }
    return e;
}

std::string current_announcement(int kind, const std::string& folder, const std::string& name,
                                 std::chrono::system_clock::time_point now) {
    std::string prefix = cut_and_trim(name);
    clean_file_name(prefix);
    // This test guards the deletion below: an empty prefix would match every file in the folder.
    if (prefix.empty() || folder.empty()) {
        write_debug_log("run_midstream_tag: no announcement name for kind " + std::to_string(kind));
        return {};
    }
    namespace fs = std::filesystem;
    const std::tm today = local_tm(now);
    std::vector<std::string> left;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty loop instead of an
    // exception, and the result is then "".
    for (const fs::directory_entry& f : fs::directory_iterator(local_path(folder), ec)) {
        const std::string file = f.path().filename().string();
        if (!f.is_regular_file(ec) || !starts_with_ignoring_case(file, prefix)) continue;
        const std::tm written = local_tm(system_time(f.last_write_time(ec)));
        // Calendar days are compared, not spans of 24 hours: a file written at 23:59 is already
        // old at 00:00.
        const bool same_day = written.tm_year == today.tm_year && written.tm_yday == today.tm_yday;
        const bool same_minute =
            same_day && written.tm_hour == today.tm_hour && written.tm_min == today.tm_min;
        // A time file of 14:05:59 is deleted at 14:06:00, while a date file written at 00:10 stays
        // until midnight.
        if (kind == 4 ? !same_minute : !same_day) {
            fs::remove(f.path(), ec);
            continue;
        }
        left.push_back(file);
    }
    // The folder is listed in no fixed order; sorting makes the choice repeatable when several
    // files match.
    std::sort(left.begin(), left.end());
    return left.empty() ? std::string() : left.front();
}

playout_element overlay_file_element(const std::string& text) {
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.second_text, path_folder(text));
    write_field(e.file_name, path_file_name(text));
    return e;
}

// Everything but the settings is only referred to, so the player, the media and the optional
// helpers must outlive this object.
MidstreamOverlays::MidstreamOverlays(PrelistenPlayer& player, ElementMedia& media, OverlaySettings settings,
                                     StudioFileRequests* studio, RandomDraw* draw,
                                     OverlayRendering* rendering)
    : player_(player),
      media_(media),
      settings_(std::move(settings)),
      studio_(studio),
      draw_(draw),
      rendering_(rendering) {}

void MidstreamOverlays::fade_out(const OverlayTarget& target) const {
    // The field is set to 0 right after the fade starts, so a second call finds nothing to fade
    // and a failed start afterwards leaves it at 0.
    if (!target.overlay_stream || *target.overlay_stream == 0) return;
    player_.myfadeinout(*target.overlay_stream, -1.0f, -1.0f, settings_.fade_seconds);
    *target.overlay_stream = 0;
}

// The overlay element opened and started over the target's main stream: the overlay mode, the
// overlay level, a loop for a bed, freed with the main stream. False when it would not open.
bool MidstreamOverlays::start_overlay_element(const OverlayTarget& target, playout_element& o,
                                              std::uint32_t flags, bool loop) const {
    audio::AudioKit& kit = player_.kit();
    // Mode and level are written before the opening because sound_header1 is handed the element;
    // it also leaves the new handle in o.stream.
    o.element_properties.play_mode = kOverlayPlayMode;
    o.element_properties.volume = settings_.volume;
    if (media_.sound_header1(o, flags, false) == 0 || o.stream == 0) return false;
    // The loop is prepared before the bed enters the mixer, so it is in place when the first data
    // is read.
    if (loop) loop_between_cues(kit, o);
    player_.mixerattach(target.card, 0, settings_.volume, settings_.volume, 0, o);
    if (target.overlay_stream) *target.overlay_stream = o.stream;
    // When the main stream is freed, the callback receives the overlay's handle as its user value
    // and can free it too. The number is passed, not the element, because o belongs to the caller
    // and is soon gone.
    kit.channel_set_sync(target.main_stream, audio::sync_free, 0, player_.free_stream_sync_proc(),
                         static_cast<std::uintptr_t>(o.stream));
    return true;
}

OverlayOutcome MidstreamOverlays::run_midstream_tag(const OverlayTarget& target, int entry) const {
    if (entry < 0 || entry > 100) return OverlayOutcome::nothing;
    audio::AudioKit& kit = player_.kit();
    // A main stream that has left its mixer has nothing for an overlay to be mixed into.
    if (target.main_stream == 0 || kit.mixer_channel_get_mixer(target.main_stream) == 0)
        return OverlayOutcome::nothing;
    const midstream_entry& e = target.table[static_cast<std::size_t>(entry)];
    std::string text = cut_and_trim(read_field(e.text));
    if (rendering_) text = rendering_->expand_placeholders(text);
    switch (e.kind) {
        case 2:
        case 12: {
            fade_out(target);
            if (e.kind == 12 && rendering_) {
                // The renderer's bed is handed over by path alone; the target's overlay field
                // stays 0 for it, as fade_out left it.
                rendering_->start_bed(text);
                return OverlayOutcome::started;
            }
            playout_element o = overlay_file_element(text);
            if (!start_overlay_element(target, o, e.kind == 2 ? kOverlayOpenFlags : kBedOpenFlags,
                                       e.kind == 12)) {
                write_debug_log("run_midstream_tag: " + text + " will not open, it is asked of the studio");
                if (studio_) studio_->request_file(read_field(o.file_name), 4);
                return OverlayOutcome::not_opened;
            }
            write_debug_log("run_midstream_tag: " + std::to_string(entry) + " started " + text);
            return OverlayOutcome::started;
        }
        case 3: {
            playout_element o = overlay_random_element(text);
            // The draw rewrites o in place, and only a result that has become a media file can be
            // opened. The old overlay is faded out whether or not the draw succeeds.
            const bool drawn =
                draw_ && draw_->genera_casuale(o, 0) != 0 && o.kind == element_kind::media_file;
            fade_out(target);
            if (!drawn || !start_overlay_element(target, o, kOverlayOpenFlags, false)) {
                write_debug_log("run_midstream_tag: no random file of " + text + " plays");
                return OverlayOutcome::not_opened;
            }
            return OverlayOutcome::started;
        }
        case 4:
        case 5: {
            const std::string& name = e.kind == 4 ? settings_.time_name : settings_.date_name;
            const std::string& folder = settings_.announcement_folder;
            const std::string file =
                current_announcement(e.kind, folder, name, std::chrono::system_clock::now());
            fade_out(target);
            if (file.empty()) {
                std::string cleaned = cut_and_trim(name);
                clean_file_name(cleaned);
                // Asked only with a name that is not empty once cleaned, the same condition under
                // which current_announcement searches the folder.
                if (!cleaned.empty() && studio_) studio_->request_announcement(e.kind, folder, cleaned);
                return OverlayOutcome::requested;
            }
            // Folder and file are joined without a separator, so the folder setting must end with
            // one.
            playout_element o = overlay_file_element(folder + file);
            if (!start_overlay_element(target, o, kOverlayOpenFlags, false))
                return OverlayOutcome::not_opened;
            return OverlayOutcome::started;
        }
        case 13:
            fade_out(target);
            return OverlayOutcome::faded;
        default:
            return OverlayOutcome::nothing;  // the studio's tags
    }
}

}  // namespace vorna
