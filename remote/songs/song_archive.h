// The local mirror of the studio's song archive: loading VornaSongs.dat and the hit-play history,
// the index lookups, adding a song for a media file, the studio's single-record commands and the song
// statistics.
//
// The table itself is the songs' slice (SongTables: songs 0..song_count, record 0 the pre-listen
// window's work record, song_work[0] the blank record, [1] the spare, [2] the receive buffer;
// song_statistics the hit-play history). A SongArchive is the slice's writer: it keeps beside it what
// the file header holds and the archive's counters; a program owns one for its whole run.
//
// Threading contract: everything here runs on the user-interface thread except nuova_canzone, which
// the song import runs on its worker. The table's writers take the slice's mutex (the loader, the
// studio commands, the statistics, set_artist_distance, forget_song); nuova_canzone takes it around
// its table scans and around choosing the free index and copying the finished record into it, so a
// new song appears in one step and never half-filled while the user-interface thread writes. Readers
// on the user-interface thread need no lock against each other; one that must not see a song appear
// during its scan takes the lock too. The file and media work of nuova_canzone runs outside the lock;
// of the ports it calls only the messages, the media opener and the tag rules, which are safe on the
// worker.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"
#include "remote/records/list_numbers.h"
#include "remote/records/song_record.h"
#include "remote/records/tag_trailer.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/hit_list_count.h"
#include "remote/songs/song_archive_files.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_list_rows.h"
#include "remote/songs/song_media.h"
#include "remote/songs/song_play_statistics.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/song_table_index.h"
#include "remote/songs/song_tables.h"
#include "remote/songs/song_tag_rules.h"
#include "remote/studiolink/studio_sender.h"

namespace vorna {

#pragma pack(push, 1)
// The 472 bytes in front of the records of VornaSongs.dat: the version and two blocks the studio keeps.
struct song_archive_header {
    float version;
    std::uint8_t studio_block[32];    // kept, not interpreted
    std::int32_t studio_values[109];  // kept, not interpreted
};
#pragma pack(pop)
static_assert(sizeof(song_archive_header) == 472 && offsetof(song_archive_header, studio_values) == 36);

inline constexpr std::size_t kSongHistoryEntries = 1025;
inline constexpr std::size_t kSongHistoryFileSize =
    kSongHistoryEntries * sizeof(song_statistics_entry);  // 12,300

// The media-extension text of new songs: each extension but ".jpg" preceded by a line feed.
inline constexpr std::string_view kSongMediaExtensions =
    "\n.mp3\n.wav\n.ogg\n.wma\n.vornas\n.flac\n.mp2\n.opus\n.m4a\n.aac\n.aif\n.mp4\n.avi\n.mpg\n.wmv\n."
    "mpeg\n.mkv"
    "\n.m4v\n.mov\n.webm.jpg\n.png";

// The language text of a media file that nuova_canzone could not open.
inline constexpr int kTextMediaNotOpened = 1762;

// List numbers of the song archive window in the shared list-view array.
inline constexpr int kSongListAll = list_number::songs;
inline constexpr int kSongListFound = list_number::song_search;

// Tag values that the import window may impose on new songs (bit 1 of the import's tag options).
struct ImportTagValues {
    std::int32_t language = 0;
    std::string genre;
    std::int32_t year = 0;
    std::int32_t rate = 0;
};

// What the archive tells and asks of the rest of the program. Each may be null (tools, benchmarks,
// tests that leave one out): then its step is skipped or done in the plain form its comment names.
struct SongArchivePorts {
    OperatorMessages* messages = nullptr;     // null: the text goes to the debug log
    SongListRefresh* list_refresh = nullptr;  // the archive window's 250 ms refresh
    StudioSender* studio = nullptr;           // records (RemoteUpdate) and statistics for the studio
    SongMedia* media = nullptr;               // null: a new song needs its file's trailer
    const SongTagRules* tag_rules = nullptr;  // null: trailer_to_song_plain
};

class SongArchive final : public SongArchiveFiles,
                          public SongRecordEdits,
                          public HitListCount,
                          public SongTableIndex,
                          public SongPlayStatistics {
public:
    SongArchive(SongTables& archive, const SettingsState& config, SongArchivePorts ports = {});
    SongArchive(const SongArchive&) = delete;
    SongArchive& operator=(const SongArchive&) = delete;

    SongTables& tables() { return archive_; }
    const SongTables& tables() const { return archive_; }
    SongTableMutex& table_mutex() const { return archive_.mutex; }
    // The archive window whose lists follow every change of a song (it is made after the archive);
    // nullptr: none.
    void set_song_list(SongListRows* rows) { rows_ = rows; }

    // ---- the archive file ------------------------------------------------------------------------

    // Loads "<App>/Download/VornaSongs.dat" and "<App>/Download/VornaTemp6.dat" (after a configuration
    // package). User-interface thread.
    SongArchiveLoad load_song_archive() override;
    // Loads "<App>/Download/Holidays.cfg" into the holiday table.
    void load_holidays() override;
    // Whether the file would load: "" when it is missing or has an accepted version and whole songs.
    // Any thread (it reads the file only).
    std::string song_archive_problem(const std::string& path) const override;
    // The same for given local paths. The file is read whole and checked (size, version) before the
    // table is touched: a missing file changes nothing; a wrong version is reported and a short or
    // unreadable file shown as a read error, both leaving the table, its size and the header as they
    // were. The history is read the same way. Genres and hit counts are recomputed in every case but
    // a missing file; the archive window's list is rebuilt only after a successful read.
    SongArchiveLoad load_song_archive_files(const std::string& songs_path, const std::string& history_path);
    // Writes the header as read and records 0..song_count as one atomic replacement of the file (the
    // program itself never writes the studio's file; tools, tests and benchmarks do).
    bool save_song_archive(const std::string& local_path, ErrorInfo* error = nullptr) const;

    const song_archive_header& header() const { return header_; }
    bool archive_loaded() const { return archive_loaded_; }

    // ---- lookups ---------------------------------------------------------------------------------

    // First index 1..N with an empty file name, else N + 1 when the table holds records beyond the
    // loaded songs, else the first index 1..N whose record state is -1, else 0. A new song takes its
    // record with SongTables::take_record.
    std::int32_t free_song_index() const override;
    // Highest index N..1 whose file name is not empty; 0 when there is none.
    std::int32_t last_used_song_index() const override;
    // The song at index 1..N, nullptr (and a log line) for any other index.
    song_record* song(std::int64_t index);
    const song_record* song(std::int64_t index) const;

    // ---- changes ---------------------------------------------------------------------------------

    // Adds a song for a media file (folder ending with "\", file name without folder): the new index,
    // minus the index of a song that already stands for the file, or 0. Song-import worker.
    // video_download: the file comes from the video download tool's folder "Temp/YouTube/" (also
    // when the import opens it through another folder), whose titles may carry the artist. refusal,
    // when given, gets the operator's text of why a 0 was answered where the name does not tell it
    // (the archive full, the media not opened); it is left alone otherwise.
    // tag_values, when given, replace the tags' language, genre, year and rate (with the import's tag
    // option bit 1 set).
    std::int32_t nuova_canzone(std::string_view folder, std::string_view file_name,
                               bool video_download = false, std::string* refusal = nullptr,
                               const ImportTagValues* tag_values = nullptr);
    // The song import's corrections of a song it has just added (its worker, under the lock): the
    // video-site address (+788, cut to its field) before the record is sent, and taking the song back
    // (the blank record) when its file could not be copied. Each acts only while the record still
    // names that file (an archive loaded meanwhile has replaced it otherwise); true when it did.
    bool set_song_video_address(std::int32_t index, std::string_view file_name, std::string_view address);
    bool withdraw_new_song(std::int32_t index, std::string_view file_name);
    // Sets the artist distance of every song whose artist, trimmed and lower-cased, equals the text.
    void set_artist_distance(std::string_view artist, std::int32_t hours);
    // RemoteUpdate(index, 3): sets +704 and sends CMD_SONG_RECORD with the record.
    void send_song_record(std::int32_t index) override;
    // The studio's delete order and the upload queue's marks (SongRecordEdits), each under the lock.
    bool forget_song(const std::string& file_name) override;
    bool forget_song_at(std::int32_t index) override;
    void clear_song_video_mark(const std::string& file_name) override;
    bool set_song_video_mark(std::int32_t index, bool has_video) override;
    void mark_announcement_requested(std::int32_t song) override;
    bool edit_song(std::int32_t index, const std::function<void(song_record&)>& change) override;
    bool song_saved(std::int32_t index) override;

    // ---- studio commands: `parameters` are the frame's bytes after the code byte -----------------

    void handle_song_record(std::string_view parameters);             // CMD_SONG_RECORD (224)
    void handle_artist_distance(std::string_view parameters);         // CMD_ARTIST_DISTANCE (4)
    void handle_song_announcement_flag(std::string_view parameters);  // CMD_SONG_ANNOUNCEMENT_FLAG (19)
    // CMD_FILE_AVAILABLE (232): for transfer kind 20 (field 2) clears the song's announcement-request
    // mark and returns true; any other kind is left to the transfer code (returns false).
    bool handle_file_available(std::string_view parameters);
    void handle_song_played(std::string_view parameters);  // CMD_SONG_PLAYED (9)

    // ---- statistics --------------------------------------------------------------------------------

    // Updates the dates and counters of the element's song and of the songs that share its artist or
    // title stem (see the statistics module); kind 1 a scheduling, any other value a play; an element
    // of kind 8 is an event relayed by the studio and is not sent back.
    void aggiornastatcanzone(const playout_element& element, std::int32_t kind) override;

    // HitListCount: for every song in use with artist and title that is in the hit list, counts it,
    // adds its hit value and sets +1032 to it.
    void count_songs() override;
    std::int32_t hit_song_count() const override { return hit_song_count_; }
    std::int64_t hit_value_sum() const override { return hit_value_sum_; }

private:
    void show_error(int title_text, const std::string& text);
    // The rows of a song in lists 20 and 21 shown again.
    void refresh_rows(std::int32_t index);
    std::int32_t last_used_locked() const;
    std::int32_t nuova_canzone_steps(const std::string& folder, const std::string& file_name,
                                     bool video_download, std::string* refusal,
                                     const ImportTagValues* tag_values, int& stage);

    SongTables& archive_;
    const SettingsState& config_;
    SongArchivePorts ports_;
    SongListRows* rows_ = nullptr;
    song_archive_header header_{};
    bool archive_loaded_ = false;
    std::int32_t hit_song_count_ = 0;
    std::int64_t hit_value_sum_ = 0;
    song_play_record play_scratch_{};
    // The table read next, swapped in once whole; made at the start-up table's size (zero records,
    // no memory until written), so that loading a file of that size allocates nothing.
    RecordTable<song_record> spare_;
};

// Texts of a song as the rules compare them.
std::string song_text(const char* field, std::size_t width);  // up to the first zero, trimmed
template <std::size_t N>
std::string song_text(const char (&field)[N]) {
    return song_text(field, N);
}
// The title trimmed, cut before its first "(" when that stands at the second character or later.
std::string title_stem(std::string_view title);
// Whether a fixed-width field holds a character other than a blank before its first zero byte.
bool field_has_text(const char* field, std::size_t width);
// Whether the song record is in use (its file name is not empty).
bool song_in_use(const song_record& s);

// An empty artist and title of the record from the file's base name split at the first " - " (else
// "_-_"): artist before, title after; without a separator both get the base name (the artist its first
// 60 characters, the title its last 60).
void tags_from_file_name_plain(tag_trailer& tag, const std::string& file_name);
// The trailer's values into the song record: artist and title when not empty, cue points, year (the
// trailer's when above 1900, else the current year), language when set, genres, texts, numbers when not
// 0, validity rule and flag byte; ";" removed from the copied texts.
void trailer_to_song_plain(const tag_trailer& tag, song_record& song);

}  // namespace vorna
