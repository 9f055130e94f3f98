// Saving the pre-listen window's edits into the song, its random-file entry, its list element, its
// media file's trailer and the studio.
#include "remote/prelisten/prelisten_saving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <mutex>

#include "platform/core/errors.h"
#include "platform/core/fd_io.h"
#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_cue_edits.h"
#include "remote/prelisten/midstream_file.h"
#include "remote/rotation/random_files.h"
#include "remote/settings/device_choices.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_sender.h"

namespace vorna {

namespace {

// The view covers the whole width, so a field filled to its last byte needs no terminator; finding
// the end of the text is left to cut_and_trim.
std::string trimmed(const char* field, std::size_t width) {
    return cut_and_trim(std::string_view(field, width));
}
// Takes the width from the array type, so a changed field size in a record needs no edit at the
// calls.
template <std::size_t N>
std::string trimmed(const char (&field)[N]) {
    return trimmed(field, N);
}

// Ignores letter case but not surrounding blanks, so callers pass text that is already trimmed.
bool same_text(const std::string& a, const std::string& b) {
    return ansi_lower_case(a) == ansi_lower_case(b);
}

// The last 879 bytes of a file as they are (no repairs); false when the file is shorter or unreadable.
bool read_raw_trailer(const std::string& local, tag_trailer& t) {
    const int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The size test must come before the read: it keeps the offset from going negative. With the
    // 879-byte trailer, a 1000-byte file is read from offset 121 and an 879-byte file from 0.
    const bool ok = ::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof t) &&
                    pread_all(fd, &t, sizeof t, st.st_size - static_cast<off_t>(sizeof t));
    ::close(fd);
    return ok;
}

// Compares exactly three bytes because the markers need not be zero-terminated. Both must match;
// one alone does not count as a usable trailer.
bool markers_in_place(const tag_trailer& t) {
    return std::string_view(t.tag_marker, 3) == "TAG" && std::string_view(t.id3_marker, 3) == "TAG";
}

}  // namespace

// Decides by extension alone, without opening the file. The last dot counts, so "Live.at.Home.MP3"
// gives ".mp3" and is accepted, while a name without a dot is refused.
bool takes_tag_trailer(const std::string& file_name) {
    // Entries need the dot and lower case, since the lower-cased extension is compared with them
    // exactly.
    static constexpr std::string_view kMedia[] = {".mp3",  ".wav", ".ogg", ".wma", ".flac", ".mp2",   ".opus",
                                                  ".m4a",  ".aac", ".aif", ".mp4", ".avi",  ".mpg",   ".wmv",
                                                  ".mpeg", ".mkv", ".m4v", ".mov", ".webm", ".vornas"};
    const std::string name = path_file_name(cut_and_trim(file_name));
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = ansi_lower_case(name.substr(dot));
    for (std::string_view m : kMedia)
        if (extension == m) return true;
    return false;
}

// The result holds a pointer to the message object, which is static so that it outlives this call;
// all callers share it. The folders pointer may be null, as it is for static videos.
TrailerPorts trailer_ports(StudioSender& studio, FolderDirectory* folders) {
    static ShownMessages messages;
    return {&messages, &studio, folders};
}

PrelistenSaving::PrelistenSaving(PrelistenObject& object, SongTables& archive, const SettingsState& config,
                                 StudioSender& studio, StudioFileOffers& offers, SaveTargets targets,
                                 std::string static_video_folder)
    : object_(object),
      archive_(archive),
      config_(config),
      studio_(studio),
      offers_(offers),
      targets_(targets),
      static_video_folder_(std::move(static_video_folder)) {}

void PrelistenSaving::message(int title_text, const std::string& text) {
    show_message(cut_and_trim(config_.texts.text(title_text)), text, kMessageError);
}

// Warns about another song with the same artist and title. It returns true only on the call that
// shows the message: duplicate_shown then makes later calls return false, and save_song_edits
// relies on that to get past the warning.
bool PrelistenSaving::check_duplicate_song() {
    PrelistenTables& t = object_.tables();
    const playout_element& o = object_.object();
    if (t.duplicate_shown || o.origin_list != 0 || o.origin_place != 0 || o.song_index <= 0) return false;
    const song_record& current = object_.current_song();
    const std::string artist = trimmed(current.artist), title = trimmed(current.title);
    // Without any text to compare, every other untitled record would match.
    if (artist.empty() && title.empty()) return false;
    // Finds the highest slot in use from the end, so the search below skips the unused tail. With
    // none in use, last stays 0 and the search does not run.
    std::int32_t last = 0;
    for (std::int32_t i = archive_.song_count; i >= 1; --i) {
        const song_record* s = archive_.song_at(i);
        if (s && song_in_use(*s)) {
            last = i;
            break;
        }
    }
    // The lowest matching slot is the one reported. The song itself is passed over, and blank
    // records cannot match because artist or title is known to hold text here.
    for (std::int32_t i = 1; i <= last; ++i) {
        const song_record* s = archive_.song_at(i);
        if (!s || i == o.song_index || s->record_state == -1) continue;
        if (!same_text(trimmed(s->artist), artist) || !same_text(trimmed(s->title), title)) continue;
        message(106, cut_and_trim(config_.texts.text(14)) + "\r\n" + artist + " - " + title + "\r\n" +
                         trimmed(s->file_name));
        t.duplicate_shown = true;
        return true;
    }
    return false;
}

// Objects that are not archive songs pass at once. For a song, the slot must be in use and still
// name the same file, case included; otherwise the edits would land on whichever song now occupies
// that index.
bool PrelistenSaving::archive_song_still_there(const playout_element& o) {
    if (o.kind != element_kind::song || o.song_index < 1) return true;
    const song_record* s = archive_.song_at(o.song_index);
    const std::string own = cut_and_trim(read_field(o.file_name));
    if (s && song_in_use(*s) && trimmed(s->file_name) == own) return true;
    write_debug_log("scrivitag_click: song " + std::to_string(o.song_index) + " (" + own +
                    ") is no longer in the archive; its edits are not saved");
    message(106, own + "\r\nThis song is no longer in the studio's archive: its edits were not saved.");
    return false;
}

// Runs the save steps in order and reports how far they got. A duplicate or an exception returns
// before the marks are cleared, so those edits stay pending; a song that is gone does reach that
// point, and its edits are dropped.
SaveOutcome PrelistenSaving::scrivitag_click() {
    PrelistenTables& t = object_.tables();
    SaveOutcome outcome = SaveOutcome::saved;
    try {
        playout_element& o = object_.object();
        // 1. A stale object edits the edit song record; a random-file index outside the table none.
        if (o.song_index > archive_.song_count) o.song_index = 0;
        // The limit is inclusive: 5000 stays, 5001 becomes 0, and 0 makes step 5 skip the
        // random-file entry.
        if (o.table_index > 5000) o.table_index = 0;
        if (o.kind == element_kind::event) {
            // 2. An external input tied to card 1..4 keeps its fade-out with the card.
            outcome = SaveOutcome::nothing;
            if (o.sub_type >= 1 && o.sub_type <= 4) {
                if (targets_.cards) targets_.cards->set_ext_fade_out(o.sub_type, o.cue_points.fade_out);
                outcome = SaveOutcome::card_fade;
            }
        } else {
            // 3. A first save of a duplicate: nothing saved, the edits stay pending.
            if (check_duplicate_song()) return SaveOutcome::duplicate;
            if (!archive_song_still_there(o)) {
                outcome = SaveOutcome::song_gone;
            } else {
                // 4. The media file is about to be rewritten: its streams go first.
                object_.release_streams();
                {
                    // The lock covers just the copy of the cue points and ends with this block, so
                    // it is not held during the file writing that follows. Later steps read the
                    // cues from the song record, so the copy must come first.
                    std::lock_guard lock(archive_.mutex);
                    object_.current_song().cue_points = o.cue_points;
                }
                song_record& song = object_.current_song();
                // 5. The random-file entry the object came from.
                if (o.table_index > 0 &&
                    (o.kind == element_kind::minilist || o.kind == element_kind::media_file)) {
                    // The cues go along on every save, but the rule and the codes are filled in
                    // only when their marks say the user changed them.
                    RandomEntryEdits edits;
                    edits.cues = song.cue_points;
                    if (t.validity_changed == kMarkSet) edits.rule = song.validity_rule;
                    if (t.genres_changed == kMarkSet)
                        edits.codes = {
                            {read_field(song.genre1), read_field(song.genre2), read_field(song.genre3)}};
                    if (targets_.random_files) targets_.random_files->save_entry_edits(o.table_index, edits);
                }
                // 6. The archive's record, and the trailer of a song's or a file's media.
                if (o.kind == element_kind::song && o.song_index >= 1 && targets_.songs)
                    targets_.songs->song_saved(o.song_index);
                if ((o.kind == element_kind::song || o.kind == element_kind::media_file) &&
                    takes_tag_trailer(read_field(song.file_name))) {
                    bool write_failed = false;
                    write_song_trailer(song, read_field(o.second_text), config_.texts,
                                       trailer_ports(studio_, targets_.folders), &write_failed);
                    // By now the archive and random-file steps have already run; only the media
                    // file lags behind, and this outcome keeps song_changed set for another try.
                    if (write_failed) outcome = SaveOutcome::trailer_failed;
                }
                // 7. The list element the object was opened from, while it still holds the file.
                if ((o.origin_list == 1 || o.origin_list == 2) && o.origin_place >= 1 &&
                    o.origin_place <= 512 && targets_.lists)
                    targets_.lists->copy_cues_to_element(o.origin_list, o.origin_place,
                                                         read_field(o.file_name), o.cue_points);
            }
        }
    } catch (...) {
        // Steps finished before the exception are not undone. The marks are left as they were, so
        // a later save repeats the whole sequence.
        write_debug_log("Error on scrivitag_click " +
                        error_report_text(error_info_of(std::current_exception()), ""));
        return SaveOutcome::failed;
    }
    // 8. The marks; a trailer that could not be written keeps the song's edits pending.
    t.validity_changed = 0;
    t.genres_changed = 0;
    if (outcome != SaveOutcome::trailer_failed) t.song_changed = 0;
    // Only a complete save is followed up; the card, nothing, song-gone and trailer-failed
    // outcomes are not.
    if (outcome == SaveOutcome::saved && targets_.follow_up)
        targets_.follow_up->edits_saved(object_.object());
    return outcome;
}

// The duplicate check can stop the first call, but only after setting duplicate_shown, so the
// second call goes on to save. The user is thus warned without losing the edits.
void PrelistenSaving::save_song_edits() {
    if (scrivitag_click() == SaveOutcome::duplicate) scrivitag_click();
    if (targets_.follow_up) targets_.follow_up->pending_edits_saved();
}

void PrelistenSaving::save_midstream_tags() {
    PrelistenTables& t = object_.tables();
    // The vorna:: qualifier is needed because this method hides the free function of the same
    // name. The mark is cleared only on success.
    if (vorna::save_midstream_tags(t.prelisten_midstream.all(), read_field(object_.object().file_name),
                                   offers_, cut_and_trim(config_.texts.text(191))))
        t.midstream_changed = 0;
}

// Each kind of edit has its own mark, so one that fails and keeps its mark does not hold up the
// others and is tried again on the next call.
void PrelistenSaving::save_pending_edits(bool offset_visible, float offset_seconds) {
    const PrelistenTables& t = object_.tables();
    if (t.intro_offset_changed == kMarkSet) save_static_video_intro(offset_visible, offset_seconds);
    if (t.song_changed == kMarkSet) save_song_edits();
    if (t.midstream_changed == kMarkSet) save_midstream_tags();
}

// Writes the intro into the trailer of the video that shares the file's base name. A hidden offset
// or a missing video discards the pending change; a failed write keeps it.
void PrelistenSaving::save_static_video_intro(bool offset_visible, float offset) {
    PrelistenTables& t = object_.tables();
    if (!offset_visible) {
        t.intro_offset_changed = 0;
        return;
    }
    const playout_element& o = object_.object();
    const std::string& folder = static_video_folder_;
    const std::string base = path_base_name(cut_and_trim(read_field(o.file_name)));
    // Folder and name are joined without a separator, so the folder must already end in one: "/v/"
    // and "song" give "/v/song.mp4".
    const std::string video = folder + base + ".mp4";
    std::error_code ec;
    // The error_code overload does not throw, so an unreadable path simply counts as no video.
    if (folder.empty() || base.empty() || !std::filesystem::is_regular_file(video, ec)) {
        write_debug_log("save_static_video_intro: no static video " + video);
        t.intro_offset_changed = 0;
        return;
    }
    const cue_points& c = o.cue_points;
    // The offset counts from the later of start and intro. With offset 1.0, start 2.0 and intro
    // 5.5 the result is 6.5; with start 8.0 it is 9.0.
    const float intro = offset + (c.start > c.intro ? c.start : c.intro);
    object_.release_streams();
    tag_trailer trailer{};
    // An existing trailer is kept as read and only its intro changes. If it cannot be read or
    // lacks a marker, a freshly initialised one takes its place.
    if (!read_raw_trailer(video, trailer) || !markers_in_place(trailer)) init_id3tag(trailer);
    trailer.cue_points.intro = intro;
    if (write_tag_trailer(video, trailer, config_.texts, trailer_ports(studio_, nullptr),
                          TrailerPlacement::own_trailer_only))
        t.intro_offset_changed = 0;
}

}  // namespace vorna
