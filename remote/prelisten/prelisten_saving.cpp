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
#include "remote/settings/message_window.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna {

namespace {

std::string trimmed(const char* field, std::size_t width) {
    return cut_and_trim(std::string_view(field, width));
}
template <std::size_t N>
std::string trimmed(const char (&field)[N]) {
    return trimmed(field, N);
}

bool same_text(const std::string& a, const std::string& b) {
    return ansi_lower_case(a) == ansi_lower_case(b);
}

// The last 879 bytes of a file as they are (no repairs); false when the file is shorter or unreadable.
bool read_raw_trailer(const std::string& local, tag_trailer& t) {
    const int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof t) &&
                    pread_all(fd, &t, sizeof t, st.st_size - static_cast<off_t>(sizeof t));
    ::close(fd);
    return ok;
}

bool markers_in_place(const tag_trailer& t) {
    return std::string_view(t.tag_marker, 3) == "TAG" && std::string_view(t.id3_marker, 3) == "TAG";
}

// The saving's message window, studio link and folder list as the trailer writers take them; what the
// services leave empty the writers do without.
class SavingTrailerPorts final : public OperatorMessages, public StudioSender, public FolderSearch {
public:
    explicit SavingTrailerPorts(const PrelistenSavingServices& services) : services_(services) {}
    void show_message(const std::string& title, const std::string& text, int kind) override {
        services_.show_message(title, text, kind);
    }
    void report_wrong_file_version(const std::string& path, float version) override {
        vorna::report_wrong_file_version(path, version);
    }
    void send_to_studio(std::string payload) override { services_.send_to_studio(std::move(payload)); }
    std::string find_in_folder_list(const std::string& file_name) override {
        return services_.find_in_folder_list(file_name);
    }
    TrailerPorts ports() {
        return {services_.show_message ? this : nullptr, services_.send_to_studio ? this : nullptr,
                services_.find_in_folder_list ? this : nullptr};
    }

private:
    const PrelistenSavingServices& services_;
};

}  // namespace

bool takes_tag_trailer(const std::string& file_name) {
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

PrelistenSaving::PrelistenSaving(PrelistenObject& object, SongTables& archive, const SettingsState& config,
                                 PrelistenSavingServices services)
    : object_(object), archive_(archive), config_(config), services_(std::move(services)) {}

void PrelistenSaving::message(int title_text, const std::string& text) {
    const std::string title = cut_and_trim(config_.texts.text(title_text));
    if (services_.show_message) {
        services_.show_message(title, text, 0);
    } else {
        write_debug_log(title + " " + text);
    }
}

bool PrelistenSaving::check_duplicate_song() {
    PrelistenTables& t = object_.tables();
    const playout_element& o = object_.object();
    if (t.duplicate_shown || o.origin_list != 0 || o.origin_place != 0 || o.song_index <= 0) return false;
    const song_record& current = object_.current_song();
    const std::string artist = trimmed(current.artist), title = trimmed(current.title);
    if (artist.empty() && title.empty()) return false;
    std::int32_t last = 0;
    for (std::int32_t i = archive_.song_count; i >= 1; --i) {
        const song_record* s = archive_.song_at(i);
        if (s && song_in_use(*s)) {
            last = i;
            break;
        }
    }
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

SaveOutcome PrelistenSaving::scrivitag_click() {
    PrelistenTables& t = object_.tables();
    SaveOutcome outcome = SaveOutcome::saved;
    try {
        playout_element& o = object_.object();
        // 1. A stale object edits the edit song record; a random-file index outside the table none.
        if (o.song_index > archive_.song_count) o.song_index = 0;
        if (o.table_index > 5000) o.table_index = 0;
        if (o.kind == element_kind::event) {
            // 2. An external input tied to card 1..4 keeps its fade-out with the card.
            outcome = SaveOutcome::nothing;
            if (o.sub_type >= 1 && o.sub_type <= 4) {
                if (services_.set_ext_fade_out) {
                    services_.set_ext_fade_out(o.sub_type, o.cue_points.fade_out);
                } else {
                    not_built("Audio cards: set_ext_fade_out");
                }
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
                    std::lock_guard lock(archive_.mutex);
                    object_.current_song().cue_points = o.cue_points;
                }
                song_record& song = object_.current_song();
                // 5. The random-file entry the object came from.
                if (o.table_index > 0 &&
                    (o.kind == element_kind::minilist || o.kind == element_kind::media_file)) {
                    RandomEntryEdits edits;
                    edits.cues = song.cue_points;
                    if (t.validity_changed == kMarkSet) edits.rule = song.validity_rule;
                    if (t.genres_changed == kMarkSet)
                        edits.codes = {
                            {read_field(song.genre1), read_field(song.genre2), read_field(song.genre3)}};
                    if (services_.save_random_entry) {
                        services_.save_random_entry(o.table_index, edits);
                    } else {
                        not_built("Rotation: save_entry_edits");
                    }
                }
                // 6. The archive's record, and the trailer of a song's or a file's media.
                if (o.kind == element_kind::song && o.song_index >= 1) {
                    if (services_.song_saved) {
                        services_.song_saved(o.song_index);
                    } else {
                        not_built("Song archive: song_saved");
                    }
                }
                if ((o.kind == element_kind::song || o.kind == element_kind::media_file) &&
                    takes_tag_trailer(read_field(song.file_name))) {
                    SavingTrailerPorts trailer(services_);
                    bool write_failed = false;
                    write_song_trailer(song, read_field(o.second_text), config_.texts, trailer.ports(),
                                       &write_failed);
                    if (write_failed) outcome = SaveOutcome::trailer_failed;
                }
                // 7. The list element the object was opened from, while it still holds the file.
                if ((o.origin_list == 1 || o.origin_list == 2) && o.origin_place >= 1 &&
                    o.origin_place <= 512) {
                    if (services_.copy_cues_to_element) {
                        services_.copy_cues_to_element(o.origin_list, o.origin_place, read_field(o.file_name),
                                                       o.cue_points);
                    } else {
                        not_built("Playlists: copy_cues_to_element");
                    }
                }
            }
        }
    } catch (...) {
        write_debug_log("Error on scrivitag_click " +
                        error_report_text(error_info_of(std::current_exception()), ""));
        return SaveOutcome::failed;
    }
    // 8. The marks; a trailer that could not be written keeps the song's edits pending.
    t.validity_changed = 0;
    t.genres_changed = 0;
    if (outcome != SaveOutcome::trailer_failed) t.song_changed = 0;
    if (outcome == SaveOutcome::saved && services_.edits_saved) services_.edits_saved(object_.object());
    return outcome;
}

void PrelistenSaving::save_static_video_intro(bool offset_visible, float offset) {
    PrelistenTables& t = object_.tables();
    if (!offset_visible) {
        t.intro_offset_changed = 0;
        return;
    }
    const playout_element& o = object_.object();
    const std::string folder =
        services_.static_video_folder ? services_.static_video_folder() : std::string();
    const std::string base = path_base_name(cut_and_trim(read_field(o.file_name)));
    const std::string video = folder + base + ".mp4";
    std::error_code ec;
    if (folder.empty() || base.empty() || !std::filesystem::is_regular_file(video, ec)) {
        write_debug_log("save_static_video_intro: no static video " + video);
        t.intro_offset_changed = 0;
        return;
    }
    const cue_points& c = o.cue_points;
    const float intro = offset + (c.start > c.intro ? c.start : c.intro);
    object_.release_streams();
    tag_trailer trailer{};
    if (!read_raw_trailer(video, trailer) || !markers_in_place(trailer)) init_id3tag(trailer);
    trailer.cue_points.intro = intro;
    SavingTrailerPorts ports(services_);
    if (write_tag_trailer(video, trailer, config_.texts, ports.ports(), TrailerPlacement::own_trailer_only))
        t.intro_offset_changed = 0;
}

}  // namespace vorna
