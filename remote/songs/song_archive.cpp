// The song table's file, lookups, new songs and the studio's single-record commands.
#include "remote/songs/song_archive.h"
#include "remote/songs/validity_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/fd_io.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/records/record_file.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/records/command_codes.h"
#include "remote/songs/song_rotation_tests.h"
#include "remote/songs/tag_trailer_io.h"

namespace vorna {

namespace {

// The archive file is this header followed by records 0 to song_count, in their memory layout. A
// change to either struct changes the file format, and a change to song_record also changes the
// song record exchanged with the studio.
constexpr std::size_t kHeaderSize = sizeof(song_archive_header);
constexpr std::size_t kRecordSize = sizeof(song_record);

// err is an errno value, or 0 where a check of ours failed rather than a system call.
ErrorInfo os_error(std::int32_t number, const std::string& what, int err) {
    ErrorInfo info;
    info.number = number;
    info.description = what;
    info.last_os_error = static_cast<std::uint32_t>(err);
    return info;
}

// Text after the first zero byte is ignored. Empty texts and missing fields are left to the
// callers, which test the number of fields before using any.
std::vector<std::string> split_fields(std::string_view parameters) {
    return split_on_chars(cut_at_zero(parameters), ";");
}

// A number field of a studio command; out of range it refuses the command, with a log line.
template <class Number>
std::optional<Number> number_field(std::optional<Number> (*convert)(std::string_view), std::string_view field,
                                   const char* command) {
    // An empty result means the command has to be dropped by the caller. The log line quotes at
    // most 40 characters of the field, whatever the command's length.
    std::optional<Number> value = convert(field);
    if (!value)
        write_debug_log(std::string(command) +
                        " refused, number out of range: " + std::string(field.substr(0, 40)));
    return value;
}

// The form in which artists and titles are compared: ignoring case and outer blanks.
std::string lower_trimmed(const char* field, std::size_t width) {
    return ansi_lower_case(read_field(field, width));
}

}  // namespace

std::string song_text(const char* field, std::size_t width) { return read_field(field, width); }

// Cuts a title at its first opening bracket: "Sun (Live)" becomes "Sun". A title that begins with
// the bracket, such as "(Live) Sun", is kept whole, as cutting it would leave nothing.
std::string title_stem(std::string_view title) {
    std::string t(trim_blanks(cut_at_zero(title)));
    const std::size_t open = t.find('(');
    if (open != std::string::npos && open >= 1)
        t = std::string(trim_blanks(std::string_view(t).substr(0, open)));
    return t;
}

// Looks at the bytes directly, without building a string, which matters as scans of the whole
// table call it per record. Text after a zero byte doesn't count, and a field of blanks alone has
// none.
bool field_has_text(const char* field, std::size_t width) {
    for (std::size_t i = 0; i < width && field[i] != 0; ++i)
        if (field[i] != ' ') return true;
    return false;
}

// A record is in use when it names a file. State -1 is a separate matter: such a record may still
// name one, so callers that want to leave it out test record_state too.
bool song_in_use(const song_record& s) { return field_has_text(s.file_name, sizeof s.file_name); }

SongArchive::SongArchive(SongTables& archive, const SettingsState& config, SongArchivePorts ports)
    : archive_(archive), config_(config), ports_(ports), spare_(archive.songs.size()) {}

void SongArchive::show_error(int title_text, const std::string& text) {
    const std::string title = cut_and_trim(config_.texts.text(title_text));
    if (ports_.messages)
        ports_.messages->show_message(title, text, 0);
    else
        write_debug_log(title + " " + text);
}

// rows_ can be null, in which case there are no lists to update. Both lists are told, since a song
// may be shown in either.
void SongArchive::refresh_rows(std::int32_t index) {
    if (!rows_) return;
    rows_->refresh_song_list_item(kSongListAll, index);
    rows_->refresh_song_list_item(kSongListFound, index);
}

// ---- the archive file ------------------------------------------------------------------------------

SongArchiveLoad SongArchive::load_song_archive() {
    return load_song_archive_files(app_path("Download\\VornaSongs.dat"),
                                   app_path("Download\\VornaTemp6.dat"));
}

SongArchiveLoad SongArchive::load_song_archive_files(const std::string& songs_path,
                                                     const std::string& history_path) {
    std::error_code ec;
    // Leaves at once: without a songs file the history isn't read, and neither counts nor lists
    // are renewed. The other outcomes, errors included, run through to the end.
    if (!std::filesystem::is_regular_file(songs_path, ec)) return SongArchiveLoad::missing;

    SongArchiveLoad result = SongArchiveLoad::read_error;
    ErrorInfo error;
    const int fd = ::open(songs_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = os_error(errno == ENOENT ? 53 : 75,
                         errno == ENOENT ? "File not found" : "Path/File access error", errno);
    } else {
        struct stat st {};
        song_archive_header head{};
        if (::fstat(fd, &st) != 0) {
            // Only the version is read at first, so a file of another version is turned down
            // before its size is taken for a number of songs.
            error = os_error(57, "Device I/O error", errno);
        } else if (static_cast<std::uint64_t>(st.st_size) < sizeof(float) ||
                   !pread_all(fd, &head.version, sizeof(float), 0)) {
            error = os_error(62, "Input past end of file", errno);
        } else if (!kArchiveVersions.contains(head.version)) {
            result = SongArchiveLoad::wrong_version;
        } else {
            // 472 bytes of header, 1036 per record, and 1 off because record 0 is in the file but
            // is no song. A file of 105108 bytes gives 104636 / 1036 - 1 = 100 songs.
            const double n_real = (static_cast<double>(st.st_size) - 472.0) / 1036.0 - 1.0;
            // Rounding decides what a partial record at the end does. 300 spare bytes after 100
            // songs give 100.29, so n is 100 and they are ignored; 800 give 100.77, so n is 101,
            // which needs 106144 bytes, and the file is refused.
            const double n_round = std::nearbyint(n_real);
            const std::int64_t n = n_round < 0 ? -1 : static_cast<std::int64_t>(n_round);
            const std::uint64_t needed =
                n < 0 ? UINT64_MAX : kHeaderSize + static_cast<std::uint64_t>(n + 1) * kRecordSize;
            // The upper limit keeps n + 1, used as an index and count elsewhere, within 32 bits.
            if (n < 0 || n > INT32_MAX - 1 || static_cast<std::uint64_t>(st.st_size) < needed) {
                error = os_error(62,
                                 "Input past end of file: " + std::to_string(st.st_size) + " bytes hold no " +
                                     std::to_string(n < 0 ? 0 : n) + " whole songs",
                                 0);
            } else {
                // Read into the spare table, so the one in use stays whole until the new one is. The
                // table keeps at least its start-up records: those after the file's are empty, free
                // for the songs the import and the rotation add.
                const std::size_t records = static_cast<std::size_t>(n + 1);
                const std::size_t count = std::max(records, kSongTableSize);
                // The old block is reused only when its size fits and the file fills it
                // completely. Otherwise a table is made anew, so that records beyond the file's
                // don't carry songs over from an earlier load.
                if (spare_.size() != count || count > records) {
                    spare_.clear();  // its memory goes back before the new block is taken
                    spare_ = count > records ? RecordTable<song_record>(count)
                                             : RecordTable<song_record>::for_overwrite(count);
                }
                // Up to here only head and spare_ have been written, so a failed read leaves the
                // archive in use as it was.
                if (!pread_all(fd, &head, kHeaderSize, 0) ||
                    !pread_all(fd, spare_.data(), records * kRecordSize, static_cast<off_t>(kHeaderSize))) {
                    error = os_error(errno ? 57 : 62, errno ? "Device I/O error" : "Input past end of file",
                                     errno);
                } else {
                    // Has to be worked out before the swap, which sets song_count to n.
                    const bool resized = static_cast<std::int64_t>(archive_.song_count) != n;
                    {
                        // Table, count, names and header change under one lock, so whoever holds
                        // it sees either the old archive or the new one. After the swap spare_
                        // holds the old table, whose block a later load may reuse.
                        std::lock_guard lock(archive_.mutex);
                        archive_.songs.swap(spare_);
                        archive_.song_count = static_cast<std::int32_t>(n);
                        archive_.names_changed();
                        header_ = head;
                        archive_loaded_ = true;
                    }
                    // The per-song working arrays follow the table's new size.
                    if (resized) archive_.resize_work_arrays(archive_.song_count);
                    result = SongArchiveLoad::loaded;
                    write_debug_log("Read " + songs_path + " - " + std::to_string(n) + " songs");
                }
            }
        }
        ::close(fd);
        // A wrong version is reported through its own message and not through the error box below,
        // which is for read errors.
        if (result == SongArchiveLoad::wrong_version) {
            write_debug_log("Wrong version " + vb_cstr_single(head.version) + " of " + songs_path);
            if (ports_.messages) ports_.messages->report_wrong_file_version(songs_path, head.version);
        }
    }
    if (result == SongArchiveLoad::read_error) {
        const std::string description = error_report_text(error, std::string_view{});
        write_debug_log("Error on load_song_archive " + songs_path + " " + description);
        show_error(72, songs_path + "\r\n" + description);
    }

    // The hit-play history.
    if (std::filesystem::is_regular_file(history_path, ec)) {
        ErrorInfo herror;
        const auto bytes = read_file_bytes(history_path, &herror);
        // A longer file is accepted and only its first kSongHistoryFileSize bytes are used. A
        // shorter one leaves the statistics in memory unchanged.
        if (bytes && bytes->size() >= kSongHistoryFileSize) {
            std::lock_guard lock(archive_.mutex);
            std::memcpy(archive_.song_statistics.data(), bytes->data(), kSongHistoryFileSize);
        } else {
            // When the read itself failed, herror was already filled by read_file_bytes; only a
            // file that was read but is too short needs its own text.
            if (bytes)
                herror =
                    os_error(62, "Input past end of file: " + std::to_string(bytes->size()) + " bytes", 0);
            const std::string description = error_report_text(herror, std::string_view{});
            write_debug_log("Error on load_song_archive " + history_path + " " + description);
            show_error(72, history_path + "\r\n" + description);
        }
    }

    // Genres and counts are renewed after a failed load too, whereas the song list is reloaded
    // only for a new table. count_songs takes the table lock itself, so the locked blocks above
    // have to be closed by now.
    if (rows_) rows_->aggiorna_cbgenere();
    count_songs();
    if (result == SongArchiveLoad::loaded && rows_) rows_->listacanzoniricarica();
    return result;
}

// Holds the lock until the file is written, so no change made under it can fall between two
// records. When the table holds fewer than song_count + 1 records the result is false and error is
// left unfilled.
bool SongArchive::save_song_archive(const std::string& local_path, ErrorInfo* error) const {
    std::lock_guard lock(archive_.mutex);
    const std::size_t count = static_cast<std::size_t>(archive_.song_count) + 1;
    if (archive_.songs.size() < count) return false;
    // The header is the one taken over by the last successful load. Record 0 is written as well,
    // which is what the loader's size formula expects.
    const std::span<const std::uint8_t> parts[2] = {
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&header_), kHeaderSize),
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(archive_.songs.data()),
                                      count * kRecordSize)};
    return write_file_atomic(local_path, std::span<const std::span<const std::uint8_t>>(parts), error);
}

// Besides counting, this gives each counted song its full number of hit schedules again. Two hits
// with values 3 and 5 give a count of 2 and a sum of 8.
void SongArchive::count_songs() {
    std::lock_guard lock(archive_.mutex);
    hit_song_count_ = 0;
    hit_value_sum_ = 0;
    const std::int32_t today = today_day_number();
    const std::int32_t last = last_used_locked();
    for (std::int32_t i = 1; i <= last; ++i) {
        song_record& s = archive_.songs[static_cast<std::size_t>(i)];
        if (!song_is_hit(s, today) || s.record_state == -1 || !song_in_use(s)) continue;
        // Songs lacking an artist or a title are left out and keep their hit_schedules_left.
        if (!field_has_text(s.artist, sizeof s.artist) || !field_has_text(s.title, sizeof s.title)) continue;
        ++hit_song_count_;
        hit_value_sum_ += s.hit_value;
        s.hit_schedules_left = s.hit_value;
    }
}

// ---- lookups ---------------------------------------------------------------------------------------

std::int32_t SongArchive::free_song_index() const {
    // Looks in three places: the lowest record without a file name, then the one just past
    // song_count if the table has room, then the first in state -1, whose song the caller will
    // overwrite. 0 means none. With song_count 100 and a table of 101 records, index 101 doesn't
    // exist, so the search goes on to state -1. It takes no lock, because its callers here hold it
    // across the search and the write.
    const std::int32_t n =
        std::min<std::int32_t>(archive_.song_count, static_cast<std::int32_t>(archive_.songs.size()) - 1);
    for (std::int32_t i = 1; i <= n; ++i)
        if (!song_in_use(archive_.songs[static_cast<std::size_t>(i)])) return i;
    if (static_cast<std::size_t>(n) + 1 < archive_.songs.size()) return n + 1;
    for (std::int32_t i = 1; i <= n; ++i)
        if (archive_.songs[static_cast<std::size_t>(i)].record_state == -1) return i;
    return 0;
}

std::int32_t SongArchive::last_used_locked() const {
    // song_count is capped to the table's last index. The search runs from the end, so gaps left
    // by forgotten songs lie below the result; 0, for a table without songs, makes the callers'
    // loops from 1 do nothing.
    const std::int32_t n =
        std::min<std::int32_t>(archive_.song_count, static_cast<std::int32_t>(archive_.songs.size()) - 1);
    for (std::int32_t i = n; i >= 1; --i)
        if (song_in_use(archive_.songs[static_cast<std::size_t>(i)])) return i;
    return 0;
}

std::int32_t SongArchive::last_used_song_index() const { return last_used_locked(); }

// The index is 64 bits wide so that it is checked before being narrowed. Record 0 is not a song
// and is refused; a refused index is logged and gives null, which callers have to test.
song_record* SongArchive::song(std::int64_t index) {
    if (index >= 1 && index <= archive_.song_count && static_cast<std::size_t>(index) < archive_.songs.size())
        return &archive_.songs[static_cast<std::size_t>(index)];
    write_debug_log("Song index " + std::to_string(index) + " outside 1.." +
                    std::to_string(archive_.song_count));
    return nullptr;
}

// Shares the range check and the log line with the other overload, which changes nothing in the
// object, so the cast is harmless.
const song_record* SongArchive::song(std::int64_t index) const {
    return const_cast<SongArchive*>(this)->song(index);
}

// ---- changes ---------------------------------------------------------------------------------------

void SongArchive::set_artist_distance(std::string_view artist, std::int32_t hours) {
    if (artist.empty()) return;
    std::lock_guard lock(archive_.mutex);
    const std::int32_t last = last_used_locked();
    for (std::int32_t i = 1; i <= last; ++i) {
        song_record& s = archive_.songs[static_cast<std::size_t>(i)];
        // The record's artist is trimmed and put in lower case but the argument is not, so it has
        // to arrive in that form to match. Only the low 8 bits of hours are stored: 260 becomes 4.
        if (lower_trimmed(s.artist, sizeof s.artist) == artist)
            s.artist_distance = static_cast<std::uint8_t>(hours & 0xFF);
    }
}

bool SongArchive::set_song_video_address(std::int32_t index, std::string_view file_name,
                                         std::string_view address) {
    std::lock_guard lock(archive_.mutex);
    song_record* s = archive_.song_at(index);
    // The index may have been given to another song since the caller learned it, so the file name
    // has to agree, letter case included.
    if (!s || song_text(s->file_name) != file_name) return false;
    write_field(s->video_site_address, address.substr(0, sizeof s->video_site_address));
    return true;
}

bool SongArchive::withdraw_new_song(std::int32_t index, std::string_view file_name) {
    std::lock_guard lock(archive_.mutex);
    song_record* s = archive_.song_at(index);
    // The same guard as for the video address: the record is reset only while it still holds the
    // file the caller means. The reset copies the template record that new songs also start from.
    if (!s || song_text(s->file_name) != file_name) return false;
    *s = archive_.song_work[0];
    return true;
}

// Finds the first record with this file name that isn't in state -1. The lock is released before
// forget_song_at, which takes it again and does the actual removal.
bool SongArchive::forget_song(const std::string& file_name) {
    std::int32_t index = 0;
    {
        std::lock_guard lock(archive_.mutex);
        for (std::int32_t i = 1;
             i <= archive_.song_count && static_cast<std::size_t>(i) < archive_.songs.size(); ++i) {
            const song_record& song = archive_.songs[static_cast<std::size_t>(i)];
            if (song.record_state == -1 || song_text(song.file_name) != file_name) continue;
            index = i;
            break;
        }
    }
    return index != 0 && forget_song_at(index);
}

bool SongArchive::forget_song_at(std::int32_t index) {
    {
        std::lock_guard lock(archive_.mutex);
        song_record* song = archive_.song_at(index);
        if (!song) return false;
        *song = archive_.song_work[0];
        archive_.names_changed();
    }
    // The lists are updated after the lock is released, and only once the record has been reset.
    if (rows_) {
        rows_->remove_list_item(kSongListAll, index);
        rows_->remove_list_item(kSongListFound, index);
    }
    return true;
}

bool SongArchive::song_saved(std::int32_t index) {
    {
        std::lock_guard lock(archive_.mutex);
        song_record* song = archive_.song_at(index);
        if (!song) return false;
        // Has to come before send_song_record, which copies the record as it stands at that
        // moment.
        canzonetrovaalias(*song);
    }
    send_song_record(index);
    refresh_rows(index);
    return true;
}

void SongArchive::clear_song_video_mark(const std::string& file_name) {
    std::lock_guard lock(archive_.mutex);
    for (std::int32_t i = 1; i <= archive_.song_count && static_cast<std::size_t>(i) < archive_.songs.size();
         ++i) {
        song_record& song = archive_.songs[static_cast<std::size_t>(i)];
        if (song_text(song.file_name) != file_name) continue;
        // Clears the bit with value 2 and leaves the others: 7 becomes 5. Only the first record
        // with the name is changed, and nothing is sent to the studio, unlike in
        // set_song_video_mark.
        song.flag_bits = static_cast<std::uint8_t>(song.flag_bits & ~2);
        return;
    }
}

bool SongArchive::set_song_video_mark(std::int32_t index, bool has_video) {
    {
        std::lock_guard lock(archive_.mutex);
        song_record* song = archive_.song_at(index);
        // A mark that already has the wanted state gives false, so the record isn't sent or
        // redrawn without a change.
        if (!song || ((song->flag_bits & 2) != 0) == has_video) return false;
        song->flag_bits = static_cast<std::uint8_t>(has_video ? song->flag_bits | 2 : song->flag_bits & ~2);
    }
    send_song_record(index);
    refresh_rows(index);
    return true;
}

void SongArchive::mark_announcement_requested(std::int32_t song) {
    std::lock_guard lock(archive_.mutex);
    // Checked against the table's size, not song_count, so records past the last counted song are
    // accepted too.
    if (song >= 1 && static_cast<std::size_t>(song) < archive_.songs.size())
        archive_.songs[static_cast<std::size_t>(song)].announcement_requested = 1;
}

bool SongArchive::edit_song(std::int32_t index, const std::function<void(song_record&)>& change) {
    std::lock_guard lock(archive_.mutex);
    song_record* song = archive_.song_at(index);
    // Calling an empty std::function would throw, so it is refused like an unknown index.
    if (!song || !change) return false;
    // Runs with the table lock held, so the callback should be short. Sending the record and
    // redrawing its rows are left to the caller; song_saved does both.
    change(*song);
    return true;
}

void SongArchive::load_holidays() { vorna::load_holidays(archive_.holiday_table.all()); }

void SongArchive::send_song_record(std::int32_t index) {
    song_record* s = song(index);
    if (!s) return;
    // The receiving side puts the record at the index it carries, as handle_song_record does, so
    // this has to be right before the bytes are copied. It is set even when there is no studio
    // port.
    s->own_index = index;
    if (!ports_.studio) return;
    // Two command bytes, then the raw record. The string is built with explicit lengths, as the
    // record contains zero bytes.
    std::string payload;
    payload.reserve(2 + kRecordSize);
    payload += static_cast<char>(CMD_COMMAND);
    payload += static_cast<char>(CMD_SONG_RECORD);
    payload.append(reinterpret_cast<const char*>(s), kRecordSize);
    ports_.studio->send_to_studio(std::move(payload));
}

// ---- studio commands -------------------------------------------------------------------------------

void SongArchive::handle_song_record(std::string_view parameters) {
    song_record& buffer = archive_.song_work[2];
    // The copy below takes kRecordSize bytes whatever the parameters hold, so a shorter text has
    // to be turned away first. Bytes beyond the record are ignored.
    if (parameters.size() < kRecordSize) {
        write_debug_log("Short record CMD_SONG_RECORD: " + std::to_string(parameters.size()) + " of " +
                        std::to_string(kRecordSize) + " bytes, ignored");
        return;
    }
    // Copied to a work record first: the bytes of a string needn't be aligned for song_record, and
    // own_index has to be checked before the table is touched.
    std::memcpy(&buffer, parameters.data(), kRecordSize);
    const std::int32_t index = buffer.own_index;
    // A record can replace or fill one within song_count but never extends the table.
    if (index < 1 || index > archive_.song_count) {
        write_debug_log("CMD_SONG_RECORD for song " + std::to_string(index) + " outside 1.." +
                        std::to_string(archive_.song_count) + ", ignored");
        return;
    }
    bool was_new;
    {
        std::lock_guard lock(archive_.mutex);
        song_record& s = archive_.songs[static_cast<std::size_t>(index)];
        // Has to be read before the assignment, which overwrites the old file name.
        was_new = !song_in_use(s);
        s = buffer;
        archive_.names_changed();
    }
    // A song that was not there gets a row of its own; for a changed one the list's timer is
    // restarted instead.
    if (was_new) {
        if (rows_) rows_->add_song_list_item(kSongListAll, index);
    } else if (ports_.list_refresh) {
        ports_.list_refresh->restart_song_list_timer();
    }
}

void SongArchive::handle_artist_distance(std::string_view parameters) {
    const auto fields = split_fields(parameters);
    // Field 0 isn't used: "x;ann;4" sets the distance 4 for the artist ann.
    if (fields.size() < 3) return;
    const auto value = number_field(vb_val_long, fields[2], "CMD_ARTIST_DISTANCE");
    if (value) set_artist_distance(fields[1], *value);
}

void SongArchive::handle_song_announcement_flag(std::string_view parameters) {
    const auto fields = split_fields(parameters);
    if (fields.size() < 3) return;
    const auto index = number_field(vb_val_long, fields[1], "CMD_SONG_ANNOUNCEMENT_FLAG");
    // Converted as a 16-bit number, unlike the index. Both conversions run before either is
    // tested, so two bad fields give two log lines.
    const auto value = number_field(vb_val_integer, fields[2], "CMD_SONG_ANNOUNCEMENT_FLAG");
    if (!index || !value) return;
    song_record* s = song(*index);
    if (!s) return;
    {
        std::lock_guard lock(archive_.mutex);
        s->announcement_flag = *value;
    }
    if (ports_.list_refresh) ports_.list_refresh->restart_song_list_timer();
}

bool SongArchive::handle_file_available(std::string_view parameters) {
    const auto fields = split_fields(parameters);
    // False means the command is about some other kind of file and is left to the caller. Once the
    // second field is 20 the result is true, even if the index is then refused. A second field out
    // of range compares unequal to 20 and gives false too.
    if (fields.size() < 2 || vb_val_long(fields[1]) != 20) return false;
    const auto index = number_field(vb_val_long, fields[0], "CMD_FILE_AVAILABLE");
    if (!index) return true;
    if (song_record* s = song(*index)) {
        std::lock_guard lock(archive_.mutex);
        s->announcement_requested = 0;
    }
    return true;
}

// ---- new songs -------------------------------------------------------------------------------------

std::int32_t SongArchive::nuova_canzone(std::string_view folder, std::string_view file_name,
                                        bool video_download, std::string* refusal,
                                        const ImportTagValues* tag_values) {
    // Declared outside the try and passed by reference, so the handler can log how far the steps
    // got.
    int stage = 1;
    const std::string f(folder);
    const std::string name = cut_and_trim(file_name);
    try {
        return nuova_canzone_steps(f, name, video_download, refusal, tag_values, stage);
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on nuova_canzone " + f + name + " - " +
                        error_report_text(info, std::string_view{}) + " Lastsub: " + std::to_string(stage));
        // An exception gives the same result as a refusal, but refusal may be left unfilled.
        return 0;
    }
}

// The result is the new song's index, or minus the index of a song already in the archive, or 0
// when the file is refused. Cheap tests on the name come first, then the file's tags are read, and
// the record is written only at the very end, so the exits before that leave the table's songs as
// they were.
std::int32_t SongArchive::nuova_canzone_steps(const std::string& folder, const std::string& name,
                                              bool video_download, std::string* refusal,
                                              const ImportTagValues* tag_values, int& stage) {
    stage = 1;
    if (name.empty()) return 0;
    // The name is appended to the folder further on, so a separator or a dot name would lead to
    // another place than that folder.
    if (name.find_first_of("\\/") != std::string::npos || name == "." || name == "..") {
        write_debug_log("nuova_canzone refuses " + name + ": not a plain file name");
        return 0;
    }

    stage = 2;
    const std::string extension = ansi_lower_case(path_extension(name));
    // Pictures are refused here whether or not the extension list names them.
    if (kSongMediaExtensions.find(extension) == std::string_view::npos || extension == ".jpg" ||
        extension == ".png")
        return 0;

    stage = 3;
    tag_trailer tag;
    init_id3tag(tag);

    stage = 4;
    {
        // Held just for this search, so the table isn't locked while the file's tags are read. The
        // names are compared with letter case.
        std::lock_guard lock(archive_.mutex);
        const std::int32_t last = last_used_locked();
        for (std::int32_t i = 1; i <= last; ++i) {
            const song_record& s = archive_.songs[static_cast<std::size_t>(i)];
            if (s.record_state != -1 && song_text(s.file_name) == name) return -i;
        }
    }

    stage = 5;
    const std::string marker = cut_and_trim(config_.texts.text(415));
    // Files with this marker are a song's announcements, not songs. The test for an empty marker
    // is needed, as otherwise an underscore anywhere in the name would refuse the file.
    if (!marker.empty() && name.find("_" + marker) != std::string::npos) return 0;

    stage = 6;
    const std::uint32_t options = static_cast<std::uint32_t>(config_.settings->song_import_options);
    const std::string lower_name = ansi_lower_case(name);
    const bool vornas =
        lower_name.size() >= 7 && lower_name.compare(lower_name.size() - 7, 7, ".vornas") == 0;
    bool found = false;
    // Option 1 skips the tag trailer, as does the .vornas extension; found then stays false and
    // the media opener has to supply the tags.
    if (!vornas && (options & 1) == 0) {
        bool unreadable = false;
        found = read_tag_trailer(folder + name, tag, &unreadable) == -1 && !unreadable;
        // Takes back whatever an unreadable trailer may have left in tag.
        if (unreadable) init_id3tag(tag);
    }

    stage = 7;
    if (!found) {
        if (!ports_.media) {
            write_debug_log("nuova_canzone " + folder + name + ": no media opener");
            return 0;
        }
        // The opener fills a separate trailer, which replaces tag only when it succeeds.
        tag_trailer opened;
        init_id3tag(opened);
        if (!ports_.media->open_song_file(folder, name, (options & 1) ? 0x141u : 0x101u, opened)) {
            if (refusal) *refusal = cut_and_trim(config_.texts.text(kTextMediaNotOpened));
            return 0;
        }
        tag = opened;
        // Values from the import window reach only files without a usable trailer of their own.
        // Each is applied just when it is set: a year has to be above 1950, so 1950 itself leaves
        // the file's year.
        if ((options & 2) && tag_values) {
            const ImportTagValues& values = *tag_values;
            if (values.language > 0) tag.tag_language = static_cast<std::uint8_t>(values.language);
            if (!cut_and_trim(values.genre).empty()) write_field(tag.tag_genre1, cut_and_trim(values.genre));
            if (values.year > 1950) write_field(tag.id3_year, std::to_string(values.year));
            if (values.rate > 0) tag.tag_rate = static_cast<std::uint8_t>(values.rate);
        }
        // The download tool's folder is "Temp/YouTube/": folder names are compared ignoring case.
        auto folder_key = [](std::string p) {
            while (!p.empty() && p.back() == '/') p.pop_back();
            return ansi_lower_case(p);
        };
        if (video_download || folder_key(local_path(folder)) == folder_key(app_path("Temp\\Youtube\\"))) {
            const std::string title = read_field(tag.tag_title);
            const std::string artist = read_field(tag.tag_artist);
            // Such downloads often carry both names in the title: "Ann - Sun" becomes artist Ann
            // and title Sun. The split is at the first dash, so "Ann - Sun - Live" keeps "Sun -
            // Live" as its title. An artist that itself contains " - " prevents the split.
            const std::size_t dash = title.find(" - ");
            if (dash != std::string::npos && artist.find(" - ") == std::string::npos) {
                write_field(tag.tag_artist, title.substr(0, dash));
                write_field(tag.tag_title, title.substr(dash + 3));
            }
        }
    }

    stage = 8;
    // Has to precede the search below, which compares artist and title and would otherwise work
    // with empty ones.
    tags_from_file_name_plain(tag, name);

    const std::string artist = ansi_lower_case(read_field(tag.tag_artist));
    const std::string title = ansi_lower_case(read_field(tag.tag_title));
    // Held to the end, so that the search for a duplicate, the choice of a free record and the
    // write form one step for others using the lock.
    std::lock_guard lock(archive_.mutex);
    const std::int32_t last = last_used_locked();
    std::int32_t remembered = 0;
    for (std::int32_t i = 1; i <= last; ++i) {
        const song_record& s = archive_.songs[static_cast<std::size_t>(i)];
        if (s.record_state == -1) continue;
        const std::string a = lower_trimmed(s.artist, sizeof s.artist);
        // Songs without an artist are passed over, so two of them with equal titles don't count as
        // the same song.
        if (a.empty() || a != artist) continue;
        // The highest matching index wins. The artist's distance in the archive replaces the one
        // from the file's tags, keeping one artist's songs alike.
        remembered = i;
        tag.tag_artist_distance = s.artist_distance;
        if (lower_trimmed(s.title, sizeof s.title) == title) return -i;
    }

    const std::int32_t index = free_song_index();
    song_record* record = index > 0 ? archive_.take_record(index) : nullptr;
    if (!record) {
        const std::string full =
            cut_and_trim(config_.texts.text(1152)) + " (" + std::to_string(archive_.song_count) + ")";
        show_error(400, full);
        if (refusal) *refusal = full;
        return 0;
    }
    song_record s = archive_.song_work[0];
    const std::int32_t today = today_day_number();
    // A rule that began in the past starts today; a later first day is kept.
    if (tag.validity_rule.first_day < today) tag.validity_rule.first_day = today;
    write_field(s.file_name, name);
    if (ports_.tag_rules)
        ports_.tag_rules->assegnatagacanzone(tag, s);
    else
        trailer_to_song_plain(tag, s);
    // The new song takes over when its artist was last played. This follows the tag assignment, so
    // the value isn't overwritten by it.
    if (remembered > 0)
        s.artist_last_play = archive_.songs[static_cast<std::size_t>(remembered)].artist_last_play;
    s.daypart_flag = static_cast<std::int16_t>(config_.studio_settings->new_song_daypart & 0xFFFF);
    *record = s;
    archive_.names_changed();
    return index;
}

// ---- the pre-listen window's plain tag helpers ----------------------------------------------------

void tags_from_file_name_plain(tag_trailer& tag, const std::string& file_name) {
    const bool need_artist = read_field(tag.tag_artist).empty();
    const bool need_title = read_field(tag.tag_title).empty();
    // A trailer with both texts is left alone; otherwise only the missing one is filled further
    // down.
    if (!need_artist && !need_title) return;
    const std::string base = path_base_name(file_name);
    std::string artist, title;
    // Tries " - " first and "_-_" next, both three characters wide: Ann_-_Sun.mp3 gives artist Ann
    // and title Sun.
    std::size_t at = base.find(" - ");
    std::size_t width = 3;
    if (at == std::string::npos) {
        at = base.find("_-_");
    }
    if (at != std::string::npos) {
        artist = cut_and_trim(base.substr(0, at));
        title = cut_and_trim(base.substr(at + width));
    } else {
        // Without a separator the name serves for both: its first 60 characters as artist, its
        // last 60 as title. A name of 70 characters gives 1 to 60 and 11 to 70, a short one the
        // same text twice.
        artist = base.substr(0, 60);
        title = base.size() > 60 ? base.substr(base.size() - 60) : base;
    }
    if (need_artist) write_field(tag.tag_artist, artist);
    if (need_title) write_field(tag.tag_title, title);
}

// Three rules apply. Artist and title, and the numbers guarded by an if, replace the song's value
// only when the trailer has one, so s has to come in with its defaults. The other texts are copied
// even when empty. Cue points, validity rule and flags are taken as they are.
void trailer_to_song_plain(const tag_trailer& t, song_record& s) {
    auto text = [](const char* field, std::size_t width) {
        // The semicolon separates the fields of studio commands, see split_fields, so it is kept
        // out of the song's texts.
        return filtraqualcosa(read_field(field, width), ";", "", kReplaceAll);
    };
    auto copy = [&](char* to, std::size_t to_width, const char* from, std::size_t from_width) {
        write_field(to, to_width, text(from, from_width));
    };
    if (!read_field(t.tag_artist).empty()) copy(s.artist, sizeof s.artist, t.tag_artist, sizeof t.tag_artist);
    if (!read_field(t.tag_title).empty()) copy(s.title, sizeof s.title, t.tag_title, sizeof t.tag_title);
    s.cue_points = t.cue_points;
    const double year = vb_val(read_field(t.id3_year));
    // Years from 1901 up to the 16-bit limit are taken; others, such as an empty field or 1900,
    // become the current year.
    s.year = static_cast<std::int16_t>(year > 1900 && year < 32768 ? year : civil_from_ole(today()).year);
    if (t.tag_language) s.language = t.tag_language;
    copy(s.genre1, sizeof s.genre1, t.tag_genre1, sizeof t.tag_genre1);
    copy(s.genre2, sizeof s.genre2, t.tag_genre2, sizeof t.tag_genre2);
    copy(s.genre3, sizeof s.genre3, t.tag_genre3, sizeof t.tag_genre3);
    copy(s.comment, sizeof s.comment, t.tag_comment, sizeof t.tag_comment);
    copy(s.label, sizeof s.label, t.tag_label, sizeof t.tag_label);
    copy(s.catalogue_text, sizeof s.catalogue_text, t.tag_catalogue27, sizeof t.tag_catalogue27);
    copy(s.composers, sizeof s.composers, t.tag_composer, sizeof t.tag_composer);
    copy(s.artist_alias, sizeof s.artist_alias, t.tag_alias, sizeof t.tag_alias);
    copy(s.custom_text1, sizeof s.custom_text1, t.tag_custom1, sizeof t.tag_custom1);
    copy(s.custom_text2, sizeof s.custom_text2, t.tag_custom2, sizeof t.tag_custom2);
    copy(s.custom_text3, sizeof s.custom_text3, t.tag_custom3, sizeof t.tag_custom3);
    copy(s.isrc, sizeof s.isrc, t.tag_isrc, sizeof t.tag_isrc);
    copy(s.album, sizeof s.album, t.tag_album, sizeof t.tag_album);
    if (t.tag_opener) s.opener = t.tag_opener;
    if (t.tag_closer) s.closer = t.tag_closer;
    s.validity_rule = t.validity_rule;
    if (t.tag_hit) s.hit_value = t.tag_hit;
    if (t.tag_hit_end) s.hit_end_day = t.tag_hit_end;
    if (t.tag_artist_distance) s.artist_distance = t.tag_artist_distance;
    if (t.tag_title_distance) s.title_distance = t.tag_title_distance;
    if (t.tag_bpm) s.bpm = t.tag_bpm;
    if (t.tag_rate) s.rate = t.tag_rate;
    if (t.tag_weight) s.weight = t.tag_weight;
    // Replaces the whole byte, including the video mark that set_song_video_mark keeps in the bit
    // with value 2.
    s.flag_bits = t.tag_song_flags;
}

}  // namespace vorna
