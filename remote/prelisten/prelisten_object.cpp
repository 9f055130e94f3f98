// The pre-listen object: taking an element, opening its media, asking the studio for what is missing,
// and playing it on the pre-listen output.
#include "remote/prelisten/prelisten_object.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/prelisten/song_tag_copy.h"
#include "remote/prelisten/waveform_view.h"
#include "remote/records/card_record.h"
#include "remote/records/element_ops.h"
#include "remote/records/list_numbers.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/upload_queue.h"

namespace vorna {

namespace {

// The choice mode of a random file from a folder: the element's last byte.
int folder_choice_mode(const playout_element& e) {
    // The byte is reached through an unsigned byte view, which may look into a record of another
    // type. Its place follows from the record's size, so a field added at the end of
    // playout_element would change what is read here.
    return reinterpret_cast<const std::uint8_t*>(&e)[sizeof(playout_element) - 1];
}

// A file name field as the song table keeps it: cut at the first zero byte, trimmed.
std::string song_file_name(const song_record& s) { return cut_and_trim(read_field(s.file_name)); }

}  // namespace

PrelistenObject::PrelistenObject(PrelistenTables& tables, SongTables& archive, const SettingsState& config,
                                 const RandomTables& random, StudioFileRequests& studio, PrelistenAudio audio,
                                 PrelistenFolderFiles folders)
    : tables_(tables),
      archive_(archive),
      config_(config),
      random_(random),
      studio_(studio),
      audio_(audio),
      folders_(folders) {}

// With a player this is the engine's own pre-listen element, not a copy, so a write through the
// reference is at once what the engine plays from. Without one, own_object_ stands in and an
// element can still be shown and edited.
playout_element& PrelistenObject::object() {
    return audio_.player ? audio_.player->play().prelisten : own_object_;
}

// Takes no lock itself; take_element and open_media hold the table's mutex around their writes to
// the record. An empty table grows to one record first, so index 0 exists.
song_record& PrelistenObject::edit_song() {
    if (archive_.songs.empty()) archive_.songs.resize(1);
    return archive_.songs[0];
}

// For an archive song this is the table's own record, so an edit made through it is in the table
// before it is saved. When song_at finds none, the edits land in record 0.
song_record& PrelistenObject::current_song() {
    if (song_record* s = archive_.song_at(object().song_index)) return *s;
    return edit_song();
}

// Test and set are two plain steps, which holds because both run on the user-interface thread. A
// caller that got true has to call end_opening on its way out, or later openings are refused.
bool PrelistenObject::begin_opening() {
    if (tables_.opening_guard == kMarkSet) return false;
    tables_.opening_guard = kMarkSet;
    return true;
}

void PrelistenObject::drop_unsaved_marks() {
    PrelistenTables& t = tables_;
    // The validity and genre marks have no test of their own here: the page handlers that set them
    // set song_changed as well.
    if (t.song_changed == kMarkSet || t.midstream_changed == kMarkSet || t.intro_offset_changed == kMarkSet)
        write_debug_log("apri_preascolto: the edits of " + cut_and_trim(read_field(object().file_name)) +
                        " could not be saved and are dropped");
    t.song_changed = 0;
    t.midstream_changed = 0;
    t.intro_offset_changed = 0;
    t.validity_changed = 0;
    t.genres_changed = 0;
}

void PrelistenObject::clear_midstream_table() {
    // A sync belongs to the stream it was set on, so this has to run while the object still holds
    // that stream, before another element takes its place.
    const audio::Handle stream = object().stream;
    for (midstream_entry& m : tables_.prelisten_midstream.all()) {
        if (m.sync != 0 && audio_.player)
            audio_.player->kit().channel_remove_sync(stream, static_cast<audio::SyncHandle>(m.sync));
        m = midstream_entry{};
    }
}

void PrelistenObject::stop_prelisten_overlay() {
    if (!audio_.player) return;
    AudioPlayState& play = audio_.player->play();
    if (audio_.media) audio_.media->liberarisorseoggetto(play.announcement);
    play.announcement_channel = 0;
    // The handle is zeroed once the mixer is freed, so a second call does not free it again.
    if (tables_.transition_mixer != 0) audio_.player->kit().channel_free(tables_.transition_mixer);
    tables_.transition_mixer = 0;
    init_object(play.announcement);
}

void PrelistenObject::release_streams() {
    stop_prelisten_overlay();
    // The channel number goes before the streams do, so the play state does not name a channel
    // that is already freed.
    if (audio_.player) audio_.player->play().prelisten_channel = 0;
    if (audio_.media) audio_.media->liberarisorseoggetto(object());
}

void PrelistenObject::take_element(const playout_element& element) {
    // The index check may change the element, so it works on a copy. The copy also keeps the
    // source whole if the caller passes the object itself.
    playout_element e = element;
    check_object_song_index(e, archive_.song_count);
    {
        std::lock_guard lock(archive_.mutex);
        // Starting from song_work[0] stops fields that the branches below leave alone from
        // carrying over from the last element. The lock ends with this block because those
        // branches take the same mutex again.
        edit_song() = archive_.song_work[0];
    }
    playout_element& o = object();
    o = e;
    reset_object_handles(o);
    o.media_type = 0;
    o.player_index = 0;
    o.cover_flag = 1;  // the object shows its own file's title and cover
    // The list row it came from (the playlist views mark it on the element they open): the cue
    // preview's next item. Anything else opens without a source.
    const bool from_list = (o.origin_list == list_number::edit || o.origin_list == list_number::live) &&
                           o.origin_place >= 1 && o.origin_place <= 512;
    // Place 512 still counts as a list row, while 0 and 513 give list 0 and position 0.
    tables_.source_list = from_list ? o.origin_list : 0;
    tables_.source_position = from_list ? o.origin_place : 0;

    if (o.kind == element_kind::song && o.song_index >= 1) {
        // The archive's file name and cue points replace the element's, which may be older than
        // the song's last edit. If the index has no record, the element keeps its own values and
        // record 0 stays as filled above.
        if (const song_record* s = archive_.song_at(o.song_index)) {
            write_field(o.file_name, song_file_name(*s));
            o.cue_points = s->cue_points;
            std::lock_guard lock(archive_.mutex);
            edit_song() = *s;
        }
        return;
    }
    const bool folder_song =
        folders_.folder_song_requests && o.kind == element_kind::genre_request && o.day_part == 4;
    if (folder_song ||
        (o.kind == element_kind::random_file && o.sub_type == event_code::studio_random_file)) {
        // The path stays empty without a file chooser or when the folder gives nothing. The
        // element then keeps its kind, and record 0 is not touched again.
        std::string path;
        if (folders_.files) {
            std::string pattern = cut_and_trim(read_field(o.second_text));
            folders_.files->filecasualedacartella(path, pattern, folder_choice_mode(o));
        }
        if (!path.empty()) {
            write_field(o.second_text, path_folder(path));
            write_field(o.file_name, path_file_name(path));
            // From here on the element is an ordinary file, so open_media opens it and reads its
            // tag into record 0.
            o.kind = element_kind::media_file;
            std::lock_guard lock(archive_.mutex);
            write_field(edit_song().file_name, read_field(o.file_name));
            edit_song().cue_points = o.cue_points;
        }
        return;
    }
    // With index 0, current_song gives the edit record, which is filled below from the element
    // itself.
    o.song_index = 0;
    std::lock_guard lock(archive_.mutex);
    song_record& s = edit_song();
    write_field(s.file_name, read_field(o.file_name));
    s.cue_points = o.cue_points;
    s.validity_rule = o.validity_rule;
    write_field(s.genre1, read_field(o.code_a1).substr(0, 10));
    write_field(s.genre2, read_field(o.code_a2));
    write_field(s.genre3, read_field(o.code_a3));
}

PrelistenMedia PrelistenObject::open_media(bool play) {
    PrelistenMedia result;
    playout_element& o = object();
    const std::uint8_t k = o.kind;
    using namespace element_kind;
    // A picture event has no sound or video to open, so it is left out although other events pass.
    const bool with_media = (k == song || k == media_file || k == event || k == speech ||
                             k == studio_file_12 || k == studio_file_13) &&
                            !(k == event && o.sub_type == event_code::picture);
    PrelistenPlayer* player = audio_.player;
    if (k == stream || k == video_site) {
        // A video site is opened like a stream, and the changed kind stays with the object. The
        // callback keeps a reference to the object's element, which lives in the play state or in
        // this class and not on the stack.
        o.kind = stream;
        // The stream becomes the pre-listen channel once it is open.
        if (audio_.streams)
            audio_.streams->connettiurl(o, [player, &o](bool) {
                if (player) player->play().prelisten_channel = o.stream;
            });
        if (player) player->play().prelisten_channel = o.stream;
        return result;
    }
    if (!with_media || !audio_.media || !player) return result;
    o.item_flags |= kPrelistenOpenFlag;
    tag_trailer tag{};
    init_id3tag(tag);
    const std::string file = read_field(o.file_name);
    // A result of 0 means that nothing opened. Without play the failure is just returned, so
    // showing an element starts no transfer.
    if (audio_.media->sound_header1(o, kPrelistenMediaFlags, false, &tag) == 0) {
        if (!play) return result;
        // The file is not here: the studio sends it (its arrival opens the object again).
        studio_.request_file(file, o.kind);
        studio_.request_file(file, 17);
        if (o.kind == song) studio_.request_file(std::to_string(o.song_index), 20);
        return result;
    }
    result.opened = true;
    audio::AudioKit& kit = player->kit();
    if (o.kind == song) {
        const song_record& s = current_song();
        if (s.tempo_on != 0) {
            result.tempo_caption = "Tempo " + std::to_string(s.tempo_percent) + "%";
            const audio::Handle tempo =
                kit.tempo_create(o.stream, audio::stream_decode | audio::tempo_free_source);
            // The tempo stream takes over the opened one and frees it along with itself, so
            // replacing the handle loses nothing. On failure the opened stream stays and the song
            // plays at its own speed.
            if (tempo != 0) {
                o.stream = tempo;
                kit.channel_set_attribute(tempo, audio::Attribute::tempo,
                                          static_cast<float>(s.tempo_percent));
            } else {
                write_debug_log("Pre-listen: no tempo stream - " +
                                std::to_string(audio::AudioKit::last_error()));
            }
        }
    }
    if (o.kind == media_file) {
        std::lock_guard lock(archive_.mutex);
        song_record& s = edit_song();
        assegnatagacanzone(tag, s);
        // The random table's codes and rule are written after the file's tag and so win over it;
        // an index outside 1 to 5000 leaves the tag's values.
        if (o.table_index >= 1 && o.table_index <= 5000) {
            const random_category_record& r = random_.random_table[static_cast<std::size_t>(o.table_index)];
            write_field(s.genre1, cut_and_trim(read_field(r.category_codes[0])));
            write_field(s.genre2, cut_and_trim(read_field(r.category_codes[1])));
            write_field(s.genre3, cut_and_trim(read_field(r.category_codes[2])));
            s.validity_rule = r.entry_rule;
        }
    }
    // Set after the tempo step, because the channel and the midstream syncs must belong to the
    // stream that is really played.
    player->play().prelisten_channel = o.stream;
    player->read_midstream_tags(o.stream, tables_.prelisten_midstream.all());
    bool any_tag = false;
    for (const midstream_entry& m : tables_.prelisten_midstream.all()) any_tag = any_tag || m.kind > 0;
    if (!any_tag) studio_.request_file(file, 17);
    if (config_.settings->prelisten_autoplay_1 != 0 && audio_.streams) {
        open_companion_video();
        if (kit.channel_get_device(o.mixer_channel) == -1) studio_.request_file(file, 14);
    }
    // dammi_copertina (element, 0): the cover of the song the object edits.
    result.cover = song_cover_file(current_song(), *config_.studio_settings);
    return result;
}

void PrelistenObject::open_companion_video() {
    if (audio_.streams) audio_.streams->aprifilevideo(object(), 22);
}

void PrelistenObject::play_video(bool play) {
    if (audio_.streams) audio_.streams->MPVComandoPlay(object(), play);
}

bool PrelistenObject::stream_exists() const {
    if (!audio_.player) return false;
    const playout_element& o = audio_.player->play().prelisten;
    // A handle can outlast its channel, so a value other than 0 is not enough: the device query
    // answers -1 for a channel that is gone.
    return o.stream != 0 && audio_.player->kit().channel_get_device(o.stream) != -1;
}

void PrelistenObject::start_playing() {
    if (!audio_.player || !stream_exists()) return;
    playout_element& o = object();
    audio::AudioKit& kit = audio_.player->kit();
    // The stream is moved before it is attached, so nothing from before the cue is heard. A
    // negative byte position is a failed conversion, and the stream then starts from where it
    // stands.
    if (plays_from_start_cue(o.cue_points.start)) {
        const std::int64_t at = kit.channel_seconds_to_bytes(o.stream, o.cue_points.start);
        if (at >= 0) kit.channel_set_position(o.stream, at);
    }
    stop_prelisten_overlay();
    play_video(true);
    audio_.player->mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, o);
}

void PrelistenObject::play_from_position() {
    if (!audio_.player || !stream_exists()) return;
    playout_element& o = object();
    audio::AudioKit& kit = audio_.player->kit();
    // A cue preview's sync left on the stream could still fire while the song plays on.
    if (o.sync_handle != 0) kit.channel_remove_sync(o.stream, o.sync_handle);
    o.sync_handle = 0;
    const std::int64_t length = kit.channel_get_length(o.stream);
    // A length of -1 is an error and must not be compared: a position of 0 or more would count as
    // the end, and a paused song would jump back to its beginning.
    if (length >= 0 && kit.channel_get_position(o.stream) >= length) kit.channel_set_position(o.stream, 0);
    stop_prelisten_overlay();
    play_video(true);
    audio_.player->mixerattach(card_index::prelisten_output, 0, 1.0f, 1.0f, 0.0f, o);
}

bool PrelistenObject::in_mixer() const {
    return stream_exists() &&
           audio_.player->kit().mixer_channel_get_mixer(audio_.player->play().prelisten.stream) != 0;
}

double PrelistenObject::position_seconds() const {
    if (!stream_exists()) return -1;
    const playout_element& o = audio_.player->play().prelisten;
    audio::AudioKit& kit = audio_.player->kit();
    const std::int64_t bytes = kit.channel_get_position(o.stream);
    if (bytes < 0) return -1;
    return kit.channel_bytes_to_seconds(o.stream, bytes);
}

}  // namespace vorna
