// Midstream overlay playback.
#include "remote/prelisten/midstream_overlays.h"

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/audio/prelisten_player.h"

namespace vorna {

namespace {

constexpr std::uint32_t kOverlayOpenFlags = 147;
constexpr std::uint32_t kBedOpenFlags = 19;
constexpr std::uint8_t kOverlayPlayMode = 5;

void fade_out(const OverlayTarget& target, const MidstreamOverlayServices& s) {
    if (!target.overlay_stream || *target.overlay_stream == 0) return;
    s.player->myfadeinout(*target.overlay_stream, -1.0f, -1.0f, s.fade_seconds);
    *target.overlay_stream = 0;
}

}  // namespace

playout_element overlay_file_element(const std::string& text) {
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.second_text, path_folder(text));
    write_field(e.file_name, path_file_name(text));
    return e;
}

OverlayOutcome run_midstream_tag(const OverlayTarget& target, int entry, const MidstreamOverlayServices& s) {
    if (!s.player || !s.media || entry < 0 || entry > 100) return OverlayOutcome::nothing;
    audio::AudioKit& kit = s.player->kit();
    if (target.main_stream == 0 || kit.mixer_channel_get_mixer(target.main_stream) == 0)
        return OverlayOutcome::nothing;
    const midstream_entry& e = target.table[static_cast<std::size_t>(entry)];
    std::string text = cut_and_trim(read_field(e.text));
    if (s.expand_placeholders) text = s.expand_placeholders(text);
    switch (e.kind) {
        case 2:
        case 12: {
            fade_out(target, s);
            playout_element o = overlay_file_element(text);
            o.element_properties.play_mode = kOverlayPlayMode;
            o.element_properties.volume = s.volume;
            if (s.media->sound_header1(o, e.kind == 2 ? kOverlayOpenFlags : kBedOpenFlags, false) == 0 ||
                o.stream == 0) {
                write_debug_log("run_midstream_tag: " + text + " will not open, it is asked of the studio");
                if (s.request_file) s.request_file(read_field(o.file_name), 4);
                return OverlayOutcome::not_opened;
            }
            // A bed loops until its stop tag (or the main stream's end) fades it.
            if (e.kind == 12) kit.channel_flags(o.stream, audio::stream_loop, audio::stream_loop);
            s.player->mixerattach(target.card, 0, s.volume, s.volume, 0, o);
            if (target.overlay_stream) *target.overlay_stream = o.stream;
            // The overlay goes when the main stream is freed.
            kit.channel_set_sync(target.main_stream, audio::sync_free, 0, s.player->free_stream_sync_proc(),
                                 static_cast<std::uintptr_t>(o.stream));
            write_debug_log("run_midstream_tag: " + std::to_string(entry) + " started " + text);
            return OverlayOutcome::started;
        }
        case 13:
            fade_out(target, s);
            return OverlayOutcome::faded;
        case 3:
        case 4:
        case 5:
            write_debug_log(
                "run_midstream_tag: the random file and the time and date announcements of "
                "midstream tags are not built yet");
            return OverlayOutcome::not_built;
        default:
            return OverlayOutcome::nothing;  // the studio's tags
    }
}

}  // namespace vorna
