// The song import's work (songprocess): songs from a folder and its first level of subfolders, from
// chosen files or from one video-site address are added to the archive; each new song's file is
// copied into "<App>/Download/Songs/", queued for the studio and its record sent. Files that are
// there already and files that could not be imported are listed, each with the reason, and the two
// lists are saved under "<App>/Debug/" (UTF-8, CR LF) at the end of every run.
//
// The per-file step (import_file) refuses, before anything is added, what the studio could not hold
// or what is no song: a name with characters the ANSI code page lacks, with quotes, ";", line
// breaks or other characters Windows file names cannot have, a name longer than the record's field,
// anything that is not a regular readable file (a symbolic-link loop, a FIFO, a folder), media that
// does not open. A song appears in the archive in one step (nuova_canzone); when its file then
// cannot be copied it is taken back, so the archive never holds a song without its file; a file
// already in the songs folder is replaced only through a temporary file and a rename. New songs are
// offered to the studio (their copies queued, their records sent) in groups of up to 100 or once a
// second, each group after one flush of the songs folder's file system, so the studio is never told
// of a copy that a power cut could still lose; the rest goes at the end of the run, also when it
// was stopped or ended by an error.
//
// Threading contract: SongImportWorker::run runs on the import's worker thread, one run at a time;
// the worker owns its job and its result until run returns. It touches the song table only through
// SongArchive (which takes the table's lock) and reaches the rest of the program only through its
// SongImportHandover and the video download tool, both safe on the worker (they post to the main
// window or run their work on the user-interface thread and wait). The free functions may run on
// any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_import_handover.h"
#include "remote/songs/video_downloads.h"

namespace vorna {

// The modes of songprocess.
namespace import_mode {
inline constexpr int none = 0;
inline constexpr int folder = 101;
inline constexpr int files = 102;
inline constexpr int video_site = 103;
inline constexpr int apply_properties = 600;
}  // namespace import_mode

// What one run works on (gathered on the user-interface thread before the worker starts).
struct SongImportJob {
    int mode = import_mode::none;
    std::string folder;  // folder mode: a local folder ending with "/"
    bool include_subfolders = false;
    std::vector<std::string> files;  // files mode: local paths
    std::string address;             // video-site mode, as typed (ANSI)
    bool audio_only = false;         // video-site option bit 0
    std::uint32_t tag_options = 0;   // the import's tag options (bit 0 without tags)
    std::string language_code;       // of the download's audio; empty: the user's
    // The values the import window gives the new songs (tag option bit 1), taken when the run starts.
    std::optional<ImportTagValues> tag_values;
};

// A file that was not imported and why (an English text for the list).
struct ImportRejection {
    std::string path;  // local
    std::string reason;
};

struct SongImportResult {
    int mode = import_mode::none;
    std::vector<std::int32_t> new_songs;      // indices of the songs added, in order
    std::vector<std::string> existing_files;  // local paths of files whose song exists already
    std::vector<ImportRejection> rejected;
    bool stopped = false;  // the stop request ended the run early
    // A run-time error ended the mode: the message's title and text (shown by the caller).
    std::string error_title, error_text;
};

// How one file went.
enum class ImportOutcome { added, existing, rejected };

class SongImportWorker {
public:
    // downloads may be null (the video-site mode then does nothing); stop, when given, ends the run
    // after the current file like the operator's stop request (the end of the program).
    SongImportWorker(SongArchive& archive, const LanguageTexts& texts, SongImportHandover& handover,
                     VideoDownloads* downloads, std::shared_ptr<const std::atomic<bool>> stop = nullptr);

    // songprocess for the modes with files (101, 102, 103); any other mode does nothing. The result
    // holds what the run did, also when a run-time error ended it.
    SongImportResult run(const SongImportJob& job);

    // The per-file step for the file `name` (as the folder listing gives it) in the local folder
    // (ending with "/"); the file is moved instead of copied when `move`, and a new song gets the
    // video-site address (when not empty). Adds to the result.
    ImportOutcome import_file(const std::string& folder, const std::string& name, bool move,
                              const std::string& video_address, SongImportResult& result);

private:
    void import_folder(const std::string& folder, const std::string& label, SongImportResult& result);
    void import_files(const SongImportJob& job, SongImportResult& result);
    void import_video(const SongImportJob& job, SongImportResult& result);
    void show_progress_texts(const std::string& folder, int target_text);
    void file_done(const std::string& name, SongImportResult& result);
    bool stop_requested() const;
    // The waiting new songs, their copies flushed to the disk first, offered to the studio.
    void offer_waiting_songs();

    // New songs are offered in groups, so that one flush to the disk serves many copies.
    static constexpr std::size_t kOffersAtOnce = 100;
    static constexpr std::int64_t kOfferIntervalMs = 1000;

    SongArchive& archive_;
    const LanguageTexts& texts_;
    SongImportHandover& handover_;
    VideoDownloads* downloads_;
    std::shared_ptr<const std::atomic<bool>> stop_;
    std::optional<ImportTagValues> tag_values_;  // the run's job's
    int done_ = 0;
    std::int64_t last_report_ms_ = 0;
    std::int64_t last_offer_ms_ = 0;
    std::vector<std::pair<std::int32_t, std::string>> waiting_offers_;  // song, stored path of its copy
    std::string stage_folder_;  // <App>/Temp/Import/: names the archive can hold, for the opener
};

// Why a file name (ANSI, no folder) cannot be a song of the studio's archive, "" when it can:
// control characters (line breaks among them), the characters Windows file names cannot hold
// (\ / : * ? " < > |), ";" (the studio's field separator), a blank or "." at the end, a device name
// (con, prn, aux, nul, com1.., lpt1..), more bytes than the record's field holds.
std::string song_file_name_problem(std::string_view name);
// The ANSI form of a name as this machine's file system gives it (UTF-8); false when the code page
// cannot hold one of its characters (or the name is not UTF-8).
bool archive_name_of(std::string_view native_name, std::string& ansi_name);

// The two lists' files: "<App>/Debug/" + language text 1539 (files already in the archive) or 1540
// (files not imported) + ".txt".
std::string existing_files_list_path(const LanguageTexts& texts);
std::string rejected_files_list_path(const LanguageTexts& texts);
// Saves both lists (also when empty), each path on its line in UTF-8 ended by CR LF, a rejected
// file followed by a tab and its reason; each file is replaced whole or not at all. False when one
// could not be written (logged).
bool save_import_lists(const SongImportResult& result, const LanguageTexts& texts);

// The end of a run as finesongthread tells it: the summary of the lists (CR LF CR LF, the count and
// language text 1487 or 1541, for each list that is not empty) and the message: with new songs an
// information of language text 88, the count, language text 89 and the summary; without, an error of
// language text 90 and the summary (both titled language text 400).
struct ImportSummary {
    bool error = false;
    std::string title;
    std::string text;
    bool open_existing_list = false;
    bool open_rejected_list = false;
};
ImportSummary import_summary(const SongImportResult& result, const LanguageTexts& texts);

}  // namespace vorna
