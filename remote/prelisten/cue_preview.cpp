// The cue preview with liners and its transition picture.
#include "remote/prelisten/cue_preview.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/records/card_record.h"
#include "remote/records/element_ops.h"
#include "remote/records/spot_records.h"

namespace vorna {

namespace {

// Since refrain out must be at least 2 to be previewed, this lead always fits before it; only a
// fade that pulls the mix point forward of a short End can leave less room, and plan_cue_preview
// then starts at 0.
constexpr double kLeadSeconds = 2.0;   // the song starts this long before its mix point
// Used twice, for the item that is heard and for its half of the transition picture, so that both
// end at the same place.
constexpr double kItemSeconds = 10.0;  // the item plays this long at most
constexpr std::uint32_t kOverlayOpenFlags = 151;

// The sync codes of the mix points (the studio's fade at refrain out, Outro and End).
constexpr std::uint32_t kCodeRefOut = sync_code::cue_fade_to_zero;
constexpr std::uint32_t kCodeOutro = sync_code::cue_duck;
constexpr std::uint32_t kCodeEnd = sync_code::cue_fade_out;

// Four seconds centred on c. A cue below 2 gives a negative view_start, so prelisten_transition
// clamps the byte position it derives from it.
void view_around(CuePreviewPlan& p, double c) {
    p.view_start = static_cast<float>(c - 2.0);
    p.view_end = static_cast<float>(c + 2.0);
}

// A file name the studio may be asked for: a plain name, no folder parts.
bool plain_file_name(const std::string& name) {
    // The search for ".." also turns down a name that merely contains two dots in a row, such as
    // "a..b". An empty name is refused too, so an item without a file never leads to a request.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

// Indexes 1 to 3 just play from a cue and leave mix_point and code at 0; 4 to 6 also need a mix
// point. An early return before go is set tells preview to leave what is playing alone.
CuePreviewPlan plan_cue_preview(int index, const cue_points& q, bool on_device) {
    CuePreviewPlan p;
    switch (index) {
        case 1:
            p.start = q.start;
            view_around(p, q.start);
            p.go = true;
            return p;
        case 2:
            // Written as a negated test so that a NaN cue is refused as well; the tests against 2
            // below do the same.
            if (!(q.intro > 0)) return p;
            p.start = q.intro;
            view_around(p, q.intro);
            p.go = true;
            return p;
        case 3:
            if (!(q.ref_in >= 2)) return p;
            p.start = q.ref_in;
            view_around(p, q.ref_in);
            p.go = true;
            return p;
        case 4:
        case 5:
        case 6:
            break;
        default:
            return p;
    }
    // start stays at -1 here. preview stops the overlay on this plan and then returns, because
    // there is no stream to position.
    if (!on_device) {
        p.go = true;  // only what plays over the song stops
        return p;
    }
    if (index == 4) {
        if (!(q.ref_out >= 2)) return p;
        p.mix_point = q.ref_out;
        p.code = kCodeRefOut;
        view_around(p, q.ref_out);
    } else if (index == 5) {
        // The Outro must lie strictly between Intro and End, so an unset Outro of 0 is refused by
        // the first test whenever the Intro is 0 or more.
        if (q.outro <= q.intro || q.outro >= q.end || !(q.outro >= 2)) return p;
        p.mix_point = q.outro;
        p.code = kCodeOutro;
        view_around(p, q.outro);
    } else {
        if (!(q.end >= 2)) return p;
        p.mix_point = q.end;
        // A negative fade_out moves the mix point ahead of End, but only from -0.2 to -10 s,
        // compared in whole tenths to avoid float noise. With End 180 and fade_out -3, a is -30,
        // the mix point 177 and the start 175. With -0.1, a is -1 and the mix point stays at 180.
        const long a = std::lround(q.fade_out * 10.0f);
        if (a >= -100 && a <= -2) p.mix_point = q.end - std::fabs(q.fade_out);
        p.code = kCodeEnd;
        view_around(p, q.end);
        // A positive fade runs on past End, so the view is widened to show it: End 180 and
        // fade_out 4 give a view from 178 to 186.
        if (q.fade_out > 0) p.view_end += q.fade_out;
    }
    // With End 2 and fade_out -1 the mix point is 1 and the lead would begin at -1; the clamp
    // starts the song at 0 instead, which also keeps start from looking like the "not computed"
    // value.
    p.start = std::max(0.0, p.mix_point - kLeadSeconds);
    p.go = true;
    return p;
}

std::vector<std::pair<std::string, int>> liner_combo_items(std::span<const liner_set, 21> sets,
                                                           const std::string& next_item_text) {
    std::vector<std::pair<std::string, int>> items{{"--", 0}};
    for (int n = 0; n <= 20; ++n) {
        const liner_set& s = sets[static_cast<std::size_t>(n)];
        bool any = false;
        for (int slot = 1; slot <= 3; ++slot) any = any || s.elements[slot].kind != element_kind::empty;
        if (any) items.emplace_back(std::to_string(n) + " - " + cut_and_trim(read_field(s.name)), n);
    }
    items.emplace_back("Loop", 21);
    items.emplace_back(next_item_text, 22);
    return items;
}

playout_element overlay_for_choice(int index, int choice, std::span<const liner_set, 21> sets,
                                   const playout_element& object, int source_list, int position,
                                   std::span<const playout_element> edited_list) {
    playout_element o{};
    if (index < 4 || index > 6) return o;
    if (choice >= 1 && choice <= 20) {
        // Cue index 4, 5 or 6 picks slot 1, 2 or 3 of the set. A slot of another kind than media
        // file leaves o empty, and open_overlay then stops.
        const playout_element& liner = sets[static_cast<std::size_t>(choice)].elements[index - 3];
        if (liner.kind == element_kind::media_file) o = liner;
    } else if (choice == 21) {
        o = object;
        // The copy still carries the song's own handles; they are cleared so that the item gets a
        // stream of its own.
        reset_object_handles(o);
        // The start mode decides where open_overlay begins the copy: refrain out loops to refrain
        // in (2), Outro to the Intro (1), End to the Start (0).
        o.element_properties.start_mode = static_cast<std::uint8_t>(index == 4 ? 2 : index == 5 ? 1 : 0);
    } else if (choice == 22) {
        const auto next = static_cast<std::size_t>(position + 1);
        // Rows count from 1, so position 0 means the row is unknown. On the last row next equals
        // the list's size and o stays empty.
        if (position >= 1 && source_list == 1 && next < edited_list.size()) o = edited_list[next];
        reset_object_handles(o);
    }
    return o;
}

// Nothing is copied: the object, the liner sets, the list and the choice must outlive this class,
// and the list must not move its storage while the span looks at it. choose_liner writes straight
// into the caller's byte.
CuePreview::CuePreview(PrelistenObject& object, std::span<const liner_set, 21> liners,
                       std::span<const playout_element> edited_list, std::uint8_t& liner_choice)
    : object_(object), liners_(liners), edited_(edited_list), choice_(liner_choice) {}

std::optional<std::pair<float, float>> CuePreview::preview(int index) {
    if (index < 1 || index > 6) return std::nullopt;
    PrelistenPlayer* player = object_.player();
    if (!player) return std::nullopt;
    audio::AudioKit& kit = player->kit();
    playout_element& o = object_.object();
    // 1. (A stream that was gone has been opened again by the window.) The last preview's sync goes.
    if (object_.stream_exists() && o.sync_handle != 0) {
        // The sync of an earlier press may not have fired yet; left armed, it would start that
        // cue's fade during the new preview.
        kit.channel_remove_sync(o.stream, o.sync_handle);
        o.sync_handle = 0;
    }
    // 2.
    const CuePreviewPlan plan = plan_cue_preview(index, o.cue_points, object_.stream_exists());
    // Returning before the stop below lets an overlay that is already playing go on.
    if (!plan.go) return std::nullopt;
    // 3.
    object_.stop_prelisten_overlay();
    if (!object_.stream_exists()) return std::nullopt;
    // 4.1
    if (o.kind <= element_kind::media_file && plan.start >= 0) {
        if (index >= 4) {
            const std::int64_t at = kit.channel_seconds_to_bytes(o.stream, plan.mix_point);
            // Armed before playback begins below, so the mix point cannot pass unnoticed. The
            // handle is kept in the object because the next press needs it to remove the sync.
            o.sync_handle =
                kit.channel_set_sync(o.stream, audio::sync_position | audio::sync_onetime,
                                     std::max<std::int64_t>(0, at), player->cue_sync_proc(), plan.code);
            // Must come before prelisten_transition, which reads the file and the position of the
            // item opened here.
            open_overlay(index, plan);
        }
        const std::int64_t start = kit.channel_seconds_to_bytes(o.stream, plan.start);
        kit.channel_set_position(o.stream, std::max<std::int64_t>(0, start));
        // The result is ignored on purpose of the sound: a picture that cannot be made does not
        // stop the preview.
        prelisten_transition(plan.mix_point, plan.view_start);
    }
    // 4.2
    player->mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, o);
    // 4.3 The item starts at the mix point, counted by the mixer in its own bytes.
    playout_element& item = player->play().announcement;
    // A non-zero handle may name a stream that is already gone, since the mixer frees the item by
    // itself; the device query tells the two apart.
    if (item.stream != 0 && kit.channel_get_device(item.stream) != -1) {
        const audio::Handle mixer = kit.mixer_channel_get_mixer(o.stream);
        const double pos = object_.position_seconds();
        if (mixer != 0 && pos >= 0) {
            const std::int64_t delay =
                kit.channel_seconds_to_bytes(mixer, std::max(0.0, plan.mix_point - pos));
            const std::int64_t length = kit.channel_seconds_to_bytes(mixer, kItemSeconds);
            if (!kit.mixer_add_channel(mixer, item.stream, audio::stream_autofree, delay, length))
                write_debug_log("Cue preview: the item is not mixed in - " +
                                std::to_string(audio::AudioKit::last_error()));
        }
    }
    // 4.4
    return std::make_pair(plan.view_start, plan.view_end);
}

void CuePreview::open_overlay(int index, const CuePreviewPlan&) {
    PrelistenPlayer* player = object_.player();
    ElementMedia* media = object_.media();
    // A reference to the player's own announcement element, so the assignment below hands the
    // opened item to preview and prelisten_transition.
    playout_element& item = player->play().announcement;
    const playout_element& o = object_.object();
    PrelistenTables& t = object_.tables();
    int list = t.source_list, position = t.source_position;
    if (list == 0 && o.prelisten_source == 1) {
        // Opened from the edited playlist without its row: the first row holding the same file.
        list = 1;
        // Row 0 is skipped and the search ends at the first match. Without a match position stays
        // 0, and the "next item" choice yields nothing. Only the local copies change, not the
        // tables.
        for (std::size_t r = 1; r < edited_.size() && position == 0; ++r)
            if (edited_[r].kind == o.kind && read_field(edited_[r].file_name) == read_field(o.file_name) &&
                read_field(edited_[r].second_text) == read_field(o.second_text))
                position = static_cast<int>(r);
    }
    item = overlay_for_choice(index, choice_, liners_, o, list, position, edited_);
    if (item.kind != element_kind::song && item.kind != element_kind::media_file) return;
    if (!media) return;
    audio::AudioKit& kit = player->kit();
    if (media->sound_header1(item, kOverlayOpenFlags, false) != 0 && item.stream != 0) {
        const cue_points& q = item.cue_points;
        const std::uint8_t from = item.element_properties.start_mode;
        // Liners and next items bring their own start mode, "Loop" the one set in
        // overlay_for_choice; any value but 1 and 2 means the Start cue.
        const float cue = from == 2 ? q.ref_in : from == 1 ? q.intro : q.start;
        if (cue > 0) {
            const std::int64_t at = kit.channel_seconds_to_bytes(item.stream, cue);
            if (at > 0) kit.channel_set_position(item.stream, at);
        }
        return;
    }
    // The item is not here: the studio sends it for the next time.
    const std::string name = cut_and_trim(read_field(item.file_name));
    write_debug_log("Cue preview: " + name + " does not open");
    // This press goes on without the item; a later one can open it once the file has come.
    if (plain_file_name(name)) object_.studio().request_file(name, item.kind);
}

bool CuePreview::prelisten_transition(double m, double s) {
    PrelistenPlayer* player = object_.player();
    ElementMedia* media = object_.media();
    if (!player || !media) return false;
    audio::AudioKit& kit = player->kit();
    const playout_element& o = object_.object();
    const playout_element& item = player->play().announcement;
    audio::ChannelInfo info{};
    // The contents of info are not used, and the second call overwrites the first; only the
    // success of both matters.
    if (item.stream == 0 || kit.channel_get_device(item.stream) < 0 ||
        !kit.channel_get_info(o.stream, info) || !kit.channel_get_info(item.stream, info))
        return false;
    // The picture gets its own decoding streams on the same files, so drawing it does not move the
    // streams being heard.
    const std::string song_file = media->stream_source_name(o);
    const std::string item_file = media->stream_source_name(item);
    const std::uint32_t flags = audio::stream_decode | audio::stream_float;
    const audio::Handle song = kit.stream_create_file(song_file, 0, 0, flags);
    if (song == 0) return false;
    kit.channel_set_position(song, std::max<std::int64_t>(0, kit.channel_seconds_to_bytes(song, s)));
    // Measured from the position the song copy really reached, which need not be exactly s.
    const double delay = m - kit.channel_bytes_to_seconds(song, kit.channel_get_position(song));
    const audio::Handle over = kit.stream_create_file(item_file, 0, 0, flags);
    if (over == 0) {
        // Until a stream is added to the mixer nobody else frees it, so each failure path must do
        // so.
        kit.channel_free(song);
        return false;
    }
    // The item has not been mixed in yet, so its position is still the cue set by open_overlay,
    // and the copy starts there too.
    const double item_at = kit.channel_bytes_to_seconds(item.stream, kit.channel_get_position(item.stream));
    if (item_at > 0) kit.channel_set_position(over, kit.channel_seconds_to_bytes(over, item_at));
    PrelistenTables& t = object_.tables();
    // One transition mixer exists at a time; the previous picture's is released only after both
    // new streams have opened.
    if (t.transition_mixer != 0) kit.channel_free(t.transition_mixer);
    t.transition_mixer =
        kit.mixer_create(44100, 2, audio::stream_decode | audio::mixer_nonstop | audio::stream_float);
    if (t.transition_mixer == 0) {
        kit.channel_free(song);
        kit.channel_free(over);
        return false;
    }
    // Full left for the song and full right for the item let one stereo waveform show both apart.
    kit.channel_set_attribute(song, audio::Attribute::pan, -1.0f);
    kit.mixer_add_channel(t.transition_mixer, song, audio::stream_autofree);
    kit.channel_set_attribute(over, audio::Attribute::pan, 1.0f);
    kit.mixer_add_channel(t.transition_mixer, over, audio::stream_autofree,
                          kit.channel_seconds_to_bytes(t.transition_mixer, std::max(0.0, delay)),
                          kit.channel_seconds_to_bytes(t.transition_mixer, kItemSeconds));
    return true;
}

}  // namespace vorna
