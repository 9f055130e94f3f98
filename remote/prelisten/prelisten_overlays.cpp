// The midstream overlays of the pre-listen stream.
#include "remote/prelisten/prelisten_overlays.h"

#include <utility>

#include "platform/core/log.h"
#include "remote/records/card_record.h"

namespace vorna {

PrelistenOverlays::PrelistenOverlays(PrelistenObject& object, const SettingsState& config, RandomDraw* draw,
                                     std::string announcement_folder)
    : object_(object), config_(config), draw_(draw), announcement_folder_(std::move(announcement_folder)) {}

void PrelistenOverlays::run_prelisten_tag(std::uint32_t stream, int entry) {
    const playout_element& o = object_.object();
    if (stream == 0 || stream != o.stream) {
        write_debug_log("run_midstream_tag: the tag of stream " + std::to_string(stream) +
                        " is not the pre-listen stream's");
        return;
    }
    PrelistenPlayer* player = object_.player();
    ElementMedia* media = object_.media();
    if (!player || !media) return;  // no audio engine: nothing plays
    // The settings are built anew for this tag, so a changed default fade or level counts from the
    // next tag on.
    OverlaySettings settings;
    settings.fade_seconds = config_.studio_settings->default_fade_seconds;
    settings.volume = config_.studio_settings->default_volume;
    settings.announcement_folder = announcement_folder_;
    settings.time_name = config_.texts.text(115);
    settings.date_name = config_.texts.text(58);
    PrelistenTables& t = object_.tables();
    const OverlayTarget target{o.stream, t.prelisten_midstream.all(), card_index::prelisten_output,
                               &t.overlay_stream};
    const MidstreamOverlays overlays(*player, *media, std::move(settings), &object_.studio(), draw_);
    // There is one place for a waiting tag, so a later request replaces an earlier one. The kind
    // comes from the table entry and is what announcement_received compares with the file that
    // arrives.
    if (overlays.run_midstream_tag(target, entry) == OverlayOutcome::requested)
        pending_ = {stream, entry, t.prelisten_midstream[static_cast<std::size_t>(entry)].kind};
}

bool PrelistenOverlays::announcement_received(int kind) {
    const PendingAnnouncement p = pending_;
    if (p.kind != kind || p.stream == 0) return false;
    // Cleared before the tag runs, because run_prelisten_tag may ask the studio again and fill it
    // anew. The result is true even when the song has stopped meanwhile, since the file was the
    // answer to this tag.
    pending_ = {};
    if (object_.object().stream == p.stream && object_.in_mixer()) run_prelisten_tag(p.stream, p.entry);
    return true;
}

}  // namespace vorna
