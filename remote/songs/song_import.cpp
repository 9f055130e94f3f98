// The song import's worker: folders, chosen files and a video-site download into the archive.
#include "remote/songs/song_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/record_file.h"
#include "platform/text/code_page.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_helpers.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int kTextNotMedia = 1763, kTextAnnouncement = 1764;
constexpr std::size_t kReasonsShown = 5;  // the reasons of the files not imported in the summary
// The widest folder and name the media opener's element holds (second_text and file_name).
constexpr std::size_t kElementTextWidth = 128;

// The regular entries and the folders of a folder, each sorted by name; error when it cannot be
// listed. An entry whose kind cannot be told (a link loop, a dangling link) counts as a file, so the
// per-file step lists it with its reason.
struct FolderEntries {
    // When error is set, the lists may hold the names read before the failure, so they are not a
    // full listing.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string error;
};

FolderEntries list_folder(const std::string& folder) {
    FolderEntries out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A failed open or step sets ec, which ends the loop. The code form of increment is used so
    // that an unreadable folder becomes an error text instead of an exception.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        // The test follows links, so a link to a folder is listed among the folders. The run
        // guards against walking such a folder twice.
        const bool is_folder = it->is_directory(kind);
        (is_folder && !kind ? out.folders : out.files).push_back(it->path().filename().string());
    }
    if (ec) out.error = ec.message();
    // A directory gives its entries in no fixed order; sorting makes the order of the import
    // repeatable. Bytes are compared, so "Z" comes before "a".
    std::sort(out.files.begin(), out.files.end());
    std::sort(out.folders.begin(), out.folders.end());
    return out;
}

// The text is taken through UTF-16 and back, and only valid UTF-8 returns unchanged. Plain ASCII
// passes too.
bool is_utf8(std::string_view text) { return utf16_to_utf8(utf8_to_utf16(text)) == text; }

// A path of this machine for the lists and the progress window: UTF-8 as it is, other bytes read
// in the ANSI code page.
std::string utf8_path(std::string_view path) {
    return is_utf8(path) ? std::string(path) : ansi_to_utf8(path);
}
// The opposite direction to utf8_path: the progress window takes the ANSI code page, so UTF-8 is
// converted and other bytes are passed on as they are.
std::string shown_path(std::string_view path) {
    return is_utf8(path) ? utf8_to_ansi(path) : std::string(path);
}

// Why nuova_canzone answered 0 where it did not say: as far as the name tells.
std::string not_imported_reason(const std::string& name, const LanguageTexts& texts) {
    const std::string extension = ansi_lower_case(path_extension(name));
    // An empty extension is tested first because a search for an empty text succeeds at position
    // 0. Pictures are named separately, so they count as not media even where the extension list
    // holds them.
    if (extension.empty() || kSongMediaExtensions.find(extension) == std::string_view::npos ||
        extension == ".jpg" || extension == ".png")
        return cut_and_trim(texts.text(kTextNotMedia));
    const std::string marker = cut_and_trim(texts.text(415));
    // Without the test for an empty marker the search would be for "_" alone, and any name with an
    // underscore would be called an announcement.
    if (!marker.empty() && name.find("_" + marker) != std::string::npos)
        return cut_and_trim(texts.text(kTextAnnouncement));
    return cut_and_trim(texts.text(kTextMediaNotOpened));
}

// A copy into a temporary file of the target's folder, renamed over the target: a reader never
// sees half a file under the song's name. The data is not flushed here: the worker flushes the
// copies of several songs at once (flush_to_disk) before it offers them. The error text, "" when
// done.
std::string copy_without_flush(const std::string& source, const std::string& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::strerror(errno);
    struct stat st {};
    ::fstat(in, &st);
    // The temporary file lies beside the target because a rename replaces a file in one step only
    // within one file system. The process number keeps two running programs from writing the same
    // temporary file.
    const std::string temp = target + ".import-" + std::to_string(::getpid()) + ".tmp";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        // The error number is kept first, as close may change it.
        const int e = errno;
        ::close(in);
        return std::strerror(e);
    }
    std::string failure;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            // A read broken off by a signal has taken no data and is simply tried again.
            if (errno == EINTR) continue;
            failure = std::strerror(errno);
            break;
        }
        // A write may take fewer bytes than asked. If 40000 of 65536 bytes are taken, the next
        // round writes the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A write that returns 0 sets no error number, so it is reported as a full disk;
                // going on would loop forever.
                failure = std::strerror(w < 0 ? errno : ENOSPC);
                break;
            }
            done += w;
        }
        // The break above leaves only the inner loop, so the failure has to end the reading too.
        if (!failure.empty()) break;
    }
    ::close(in);
    // The permissions are set before the rename, so the song appears under its name with them in
    // place. The mask drops the set-user, set-group and sticky bits. If the source's mode could
    // not be read, it is 0 and the mode from open stays.
    if (failure.empty() && (st.st_mode & 07777) != 0) ::fchmod(out, st.st_mode & 0777);
    // Some file systems report a failed write only at close, so its answer counts before the
    // target is replaced. An earlier failure keeps its own text.
    if (::close(out) != 0 && failure.empty()) failure = std::strerror(errno);
    if (failure.empty() && ::rename(temp.c_str(), target.c_str()) != 0) failure = std::strerror(errno);
    // The target is untouched after a failure, and only the temporary file has to go.
    if (!failure.empty()) ::unlink(temp.c_str());
    return failure;
}

// The file into the songs folder: moved (a rename within the file system, else a flushed copy and
// then the source removed) or copied. The error text, "" on success.
std::string place_song_file(const std::string& source, const std::string& target, bool move) {
    std::error_code ec;
    // The song may already lie in the songs folder, directly or through a link. Then nothing is
    // copied or moved, and in move mode the file is not deleted as its own source.
    if (fs::equivalent(source, target, ec)) return {};
    if (move) {
        if (::rename(source.c_str(), target.c_str()) == 0) {
            write_debug_log("Moved " + source + " to " + target);
            return {};
        }
        // Only a rename across file systems goes on to copying. Any other error is returned with
        // the source still in place.
        if (errno != EXDEV) return std::strerror(errno);
        // The only copy is removed only once the new one is on the disk.
        if (std::string failure = copy_file(source, target); !failure.empty()) return failure;
        ::unlink(source.c_str());
        write_debug_log("Moved " + source + " to " + target);
        return {};
    }
    if (std::string failure = copy_without_flush(source, target); !failure.empty()) return failure;
    write_debug_log("Copied " + source + " to " + target);
    return {};
}

// Everything written into the folder's file system reaches the disk: one flush for the copies of
// many songs (a flush per file costs about ten times as much).
bool flush_to_disk(const std::string& folder) {
    // syncfs takes any open descriptor of the file system, and the folder itself serves as one. It
    // covers the renames as well as the data, for files that were closed long before.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

bool write_list(const std::string& path, const std::string& text) {
    // The atomic write leaves the earlier list whole if this one fails. A failure is logged and
    // returned, not thrown, so the caller can go on with its other list.
    ErrorInfo error;
    if (write_file_atomic(
            path,
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
            &error))
        return true;
    write_debug_log("Error on songprocess " + path + " " + error_report_text(error, ""));
    return false;
}

}  // namespace

// The name is expected in the archive's code page, where a byte is what the field counts: 128
// bytes fit, 129 do not. The answer is the first problem found, or an empty text for a usable
// name.
std::string song_file_name_problem(std::string_view name) {
    if (name.empty()) return "no name";
    if (name.size() > kElementTextWidth) return "the name is longer than the archive holds";
    for (char c : name) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed, and
        // accented letters would be taken for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "a control character or line break in the name";
        // strchr also finds the closing zero of its list, but a zero byte has already been turned
        // away by the line above.
        if (std::strchr("\\/:*?\"<>|", c)) return std::string("the character ") + c + " in the name";
        if (c == ';') return "the character ; in the name";
    }
    // Windows drops a blank or dot at the end of a name, so such a name would not lead back to the
    // same file there.
    if (name.back() == ' ' || name.back() == '.') return "the name ends with a blank or a dot";
    if (is_device_name(name)) return "a device name";
    return {};
}

bool archive_name_of(std::string_view native_name, std::string& ansi_name) {
    // A name that is not UTF-8 is refused at once and ansi_name is left as it was.
    if (!is_utf8(native_name)) return false;
    ansi_name = utf8_to_ansi(native_name);
    // Converting back shows whether the code page held the whole name. A character it lacks does
    // not come back as itself, and the name is refused instead of being stored altered. In that
    // case ansi_name has been written but must not be used.
    return ansi_to_utf8(ansi_name) == native_name;
}

// The file name is a UI text, so it changes with the program's language. Whoever opens the list
// must ask with the same texts that save_import_lists used.
std::string existing_files_list_path(const LanguageTexts& texts) {
    return app_path("Debug\\") + cut_and_trim(texts.text(1539)) + ".txt";
}

std::string rejected_files_list_path(const LanguageTexts& texts) {
    return app_path("Debug\\") + cut_and_trim(texts.text(1540)) + ".txt";
}

bool save_import_lists(const SongImportResult& result, const LanguageTexts& texts) {
    std::error_code ec;
    // An error here is not looked at, because the writes below fail and report it if the folder is
    // missing.
    fs::create_directories(app_path("Debug\\"), ec);
    std::string existing, rejected;
    for (const std::string& path : result.existing_files) existing += utf8_path(path) + kCrLf;
    for (const ImportRejection& r : result.rejected) rejected += utf8_path(r.path) + "\t" + r.reason + kCrLf;
    // Both lists are written even when empty, so none from an earlier run remains. The two results
    // are kept apart because joining the calls with && would skip the second after a failure of
    // the first.
    const bool first = write_list(existing_files_list_path(texts), existing);
    const bool second = write_list(rejected_files_list_path(texts), rejected);
    return first && second;
}

ImportSummary import_summary(const SongImportResult& result, const LanguageTexts& texts) {
    ImportSummary s;
    std::string lists;
    if (!result.existing_files.empty()) {
        lists += std::string(kCrLf) + kCrLf + std::to_string(result.existing_files.size()) + " " +
                 texts.text(1487);
        s.open_existing_list = true;
    }
    if (!result.rejected.empty()) {
        lists += std::string(kCrLf) + kCrLf + std::to_string(result.rejected.size()) + " " + texts.text(1541);
        // Why, in the window too: each reason once, with how many files it held back, the first few.
        std::vector<std::pair<std::string, int>> reasons;
        // Reasons keep the order in which they first occurred. Rejections A, B, A give the lines
        // "2 - A" and "1 - B", and with seven different reasons the first five are followed by
        // "...".
        for (const ImportRejection& r : result.rejected) {
            auto it = std::find_if(reasons.begin(), reasons.end(),
                                   [&](const auto& seen) { return seen.first == r.reason; });
            if (it == reasons.end()) {
                reasons.emplace_back(r.reason, 1);
            } else {
                ++it->second;
            }
        }
        for (std::size_t i = 0; i < reasons.size() && i < kReasonsShown; ++i)
            lists += std::string(kCrLf) + std::to_string(reasons[i].second) + " - " + reasons[i].first;
        if (reasons.size() > kReasonsShown) lists += std::string(kCrLf) + "...";
        s.open_rejected_list = true;
    }
    s.title = texts.text(400);
    if (!result.new_songs.empty()) {
        s.text =
            texts.text(88) + " " + std::to_string(result.new_songs.size()) + " " + texts.text(89) + lists;
    } else {
        // A run counts as failed when it added no song, also when its files were merely in the
        // archive already. The lists still follow the text.
        s.error = true;
        s.text = texts.text(90) + lists;
    }
    return s;
}

// The archive, texts and handover are held by reference and must outlive the worker. downloads and
// stop may be null: a video job then does nothing, and only the handover can ask for a stop.
// stage_folder_ ends in a slash because names are appended straight to it.
SongImportWorker::SongImportWorker(SongArchive& archive, const LanguageTexts& texts,
                                   SongImportHandover& handover, VideoDownloads* downloads,
                                   std::shared_ptr<const std::atomic<bool>> stop)
    : archive_(archive),
      texts_(texts),
      handover_(handover),
      downloads_(downloads),
      stop_(std::move(stop)),
      stage_folder_(app_path("Temp/Import/")) {}

// Either source is enough to stop. It is asked between files, so a file that has been started is
// carried through.
bool SongImportWorker::stop_requested() const {
    return (stop_ && stop_->load()) || handover_.stop_requested();
}

// One job from start to end: the state of an earlier run is reset, the files are walked according
// to the mode, and the songs still waiting are offered. Errors end up in the result or the log.
// Songs added before an error or a stop stay in the result.
SongImportResult SongImportWorker::run(const SongImportJob& job) {
    SongImportResult result;
    result.mode = job.mode;
    tag_values_ = job.tag_values;
    done_ = 0;
    last_report_ms_ = last_offer_ms_ = app_clock().monotonic_ms();
    waiting_offers_.clear();
    std::error_code ec;
    // A run that was cut short may have left links here, so the folder is cleared before and after
    // the work.
    fs::remove_all(stage_folder_, ec);
    const std::string mode_name = job.mode == import_mode::folder  ? "folder"
                                  : job.mode == import_mode::files ? "files"
                                                                   : "video-site";
    try {
        switch (job.mode) {
            case import_mode::folder: {
                write_debug_log("Add songs from " + job.folder +
                                " - tag options=" + std::to_string(job.tag_options));
                import_folder(job.folder, job.folder, result);
                if (!job.include_subfolders || result.stopped) break;
                // Only the first level of subfolders; a folder reached twice (a link to the folder
                // itself or to a sibling) is walked once.
                std::set<fs::path> walked{fs::weakly_canonical(job.folder, ec)};
                for (const std::string& sub : list_folder(job.folder).folders) {
                    // The parts are joined without a separator, so job.folder must already end in
                    // a slash.
                    const std::string path = job.folder + sub + "/";
                    // The canonical path has its links resolved, so two names of one folder
                    // compare equal, and insert tells whether it was met before.
                    if (!walked.insert(fs::weakly_canonical(path, ec)).second) {
                        write_debug_log("Subfolder " + path + " was walked already");
                        continue;
                    }
                    write_debug_log("Add songs from subfolder " + path +
                                    " - tag options=" + std::to_string(job.tag_options));
                    import_folder(path, path, result);
                    if (result.stopped) break;
                }
                break;
            }
            case import_mode::files:
                import_files(job, result);
                break;
            case import_mode::video_site:
                import_video(job, result);
                break;
            default:
                break;
        }
    } catch (...) {
        // The job ends at the error, but control goes on below so that songs already in the
        // archive are still offered.
        const std::string error = error_report_text(error_info_of(std::current_exception()), "");
        write_debug_log("Error on songprocess " + mode_name + " - " + error);
        result.error_title = texts_.text(job.mode == import_mode::folder ? 71 : 226);
        result.error_text = error;
    }
    // Songs whose files are in place may still be waiting after a normal end, a stop or an error.
    // The separate try makes sure that a failure here does not skip the cleaning or lose the
    // result.
    try {
        offer_waiting_songs();
    } catch (...) {
        log_procedure_error("songprocess");
    }
    fs::remove_all(stage_folder_, ec);
    return result;
}

void SongImportWorker::show_progress_texts(const std::string& folder, int target_text) {
    handover_.progress_text(
        texts_.text(87) + " " + shown_path(folder),
        "   -->    " + texts_.text(target_text) + " " + shown_path(app_path("Download/Songs/")));
}

// The folder must end in a slash, because import_file joins it directly with each name. A folder
// that is missing or unreadable becomes one rejection under its own path, and an empty one ends
// without any entry.
void SongImportWorker::import_folder(const std::string& folder, const std::string& label,
                                     SongImportResult& result) {
    show_progress_texts(label, 462);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        result.rejected.push_back({folder, "the folder does not exist"});
        return;
    }
    const FolderEntries entries = list_folder(folder);
    if (!entries.error.empty()) {
        write_debug_log("Error on songprocess " + folder + " - " + entries.error);
        result.rejected.push_back({folder, "the folder cannot be read: " + entries.error});
        return;
    }
    if (entries.files.empty()) return;
    handover_.progress_value(0, static_cast<int>(entries.files.size()) + 1);
    for (const std::string& name : entries.files) {
        // Files of a folder are copied, not moved, so the user's own files stay. The outcome needs
        // no check, as import_file has recorded it in the result.
        import_file(folder, name, false, {}, result);
        file_done(name, result);
        if (result.stopped) return;
    }
}

void SongImportWorker::import_files(const SongImportJob& job, SongImportResult& result) {
    if (job.files.empty()) return;
    write_debug_log("Add song from files");
    // The chosen files may come from several folders; the window names that of the first.
    show_progress_texts(path_folder(job.files.front()), 462);
    handover_.progress_value(0, static_cast<int>(job.files.size()) + 1);
    for (const std::string& path : job.files) {
        const std::string name = path_file_name(path);
        // A path ending in a slash has no file name and is passed over without a rejection.
        if (name.empty()) continue;
        import_file(path_folder(path), name, false, {}, result);
        file_done(name, result);
        if (result.stopped) return;
    }
}

void SongImportWorker::import_video(const SongImportJob& job, SongImportResult& result) {
    const std::string address(trim_blanks(job.address));
    if (!downloads_) return;
    // The download can take a while: its progress lines show from the start.
    show_progress_texts(address, 463);
    const auto line = [this](const std::string& text) { handover_.progress_label(shown_path(text)); };
    // Only the lowest bit of the tag options matters to the download: 5 passes true, 4 passes
    // false.
    const int code = downloads_->download_into_temp(address, job.audio_only, (job.tag_options & 1) != 0,
                                                    job.language_code, line);
    // A failed download is only logged here. The result stays empty, so import_summary gives the
    // text for a run without new songs.
    if (code != 0) {
        write_download_log("Error on downloadvideo = " + std::to_string(code));
        return;
    }
    write_debug_log("Add song from YouTube");
    handover_.reset_song_filters();
    // Slashes at the end are taken off and one is put back, so joining with the file name works
    // whether or not the path came with one.
    std::string folder = existing_local_path(app_path("Temp\\Youtube\\"));
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    folder += "/";
    show_progress_texts(folder, 463);
    const FolderEntries entries = list_folder(folder);
    if (entries.files.empty()) {
        write_debug_log("No file was downloaded into " + folder);
        return;
    }
    // Only the first file by name is imported, so the download folder should hold just the new
    // one. It is moved, not copied, and the address is stored with the song.
    import_file(folder, entries.files.front(), true, address, result);
    file_done(entries.files.front(), result);
}

// Offering is put off until the copies are on the disk, so one flush serves several songs. If the
// flush fails, that is logged and the songs are offered all the same.
void SongImportWorker::offer_waiting_songs() {
    last_offer_ms_ = app_clock().monotonic_ms();
    if (waiting_offers_.empty()) return;
    if (!flush_to_disk(app_path("Download/Songs/")))
        write_debug_log("Error on songprocess the songs folder could not be flushed to the disk");
    std::vector<std::pair<std::int32_t, std::string>> offers;
    // The list is emptied before the first offer. If an offer throws, the last call in run does
    // not offer the same songs a second time.
    offers.swap(waiting_offers_);
    for (const auto& [song, copy] : offers) handover_.offer_new_song(song, copy);
}

void SongImportWorker::file_done(const std::string& name, SongImportResult& result) {
    ++done_;
    const std::int64_t now = app_clock().monotonic_ms();
    // The window is told at most about once a second, so a folder of many small files does not
    // flood the user-interface thread.
    if (now - last_report_ms_ > 1000) {
        last_report_ms_ = now;
        handover_.progress_label(shown_path(name));
        handover_.progress_value(done_, 0);
    }
    // The flag in the result is what ends the callers' loops, up through the subfolders in run.
    if (stop_requested()) {
        write_debug_log("Song import stopped after " + std::to_string(done_) + " files");
        result.stopped = true;
    }
}

// The checks come first, while the archive is still untouched. Then nuova_canzone makes the song,
// the file is put under its archive name, and the song waits for its offer. If placing the file
// fails, the song is withdrawn again, so the archive holds no song without its file.
ImportOutcome SongImportWorker::import_file(const std::string& folder, const std::string& name, bool move,
                                            const std::string& video_address, SongImportResult& result) {
    const std::string path = folder + name;
    const auto reject = [&](std::string reason) {
        result.rejected.push_back({path, std::move(reason)});
        return ImportOutcome::rejected;
    };
    std::error_code ec;
    // The status is that of a link's target, so a link to a regular file can be imported. The form
    // with ec turns an error into a rejection of this one file.
    const fs::file_status status = fs::status(path, ec);
    if (ec)
        return reject(ec.value() == ELOOP ? "a loop of symbolic links" : "cannot be read: " + ec.message());
    if (!fs::is_regular_file(status)) return reject("not a regular file");
    // Testing the right to read now avoids making a song that would have to be withdrawn when its
    // copy fails.
    if (::access(path.c_str(), R_OK) != 0)
        return reject(std::string("cannot be read: ") + std::strerror(errno));
    std::string ansi;
    if (!archive_name_of(name, ansi))
        return reject("the name has characters the archive's code page cannot hold");
    // The converted name is tested, not the native one, because its bytes are what the archive
    // stores.
    if (const std::string problem = song_file_name_problem(ansi); !problem.empty()) return reject(problem);

    // The opener works on an element, whose folder and name fields are 128 bytes of the code page:
    // a long folder, or a name the code page writes otherwise, is reached through a link of the
    // archive's name in a short folder of the program.
    std::string open_folder = folder;
    // A folder of exactly 128 bytes is opened directly, one of 129 through the link. Without it
    // the element would hold a cut path.
    const bool staged = ansi != name || folder.size() > kElementTextWidth;
    if (staged) {
        fs::create_directories(stage_folder_, ec);
        // create_symlink fails when the name exists, so a link left behind has to go first.
        fs::remove(stage_folder_ + ansi, ec);
        // A relative target would be looked up from the link's own folder, so the path is made
        // absolute.
        fs::create_symlink(fs::absolute(path, ec), stage_folder_ + ansi, ec);
        if (ec) return reject("cannot be opened through " + stage_folder_ + ": " + ec.message());
        open_folder = stage_folder_;
    }
    std::string refusal;
    const std::int32_t r =
        archive_.nuova_canzone(open_folder, ansi, move, &refusal, tag_values_ ? &*tag_values_ : nullptr);
    // The link was needed for the opening only. The steps below use the real path, since renaming
    // the link would move the link and not the song.
    if (staged) fs::remove(stage_folder_ + ansi, ec);
    // The answer has three cases: below 0 the song is in the archive already, 0 means it was
    // refused, and above 0 it is the new song's number.
    if (r < 0) {
        result.existing_files.push_back(path);
        return ImportOutcome::existing;
    }
    // The archive's own reason comes first; only without one is a reason derived from the name.
    if (r == 0) return reject(refusal.empty() ? not_imported_reason(ansi, texts_) : refusal);

    const std::string target = app_path("Download/Songs/") + ansi;
    if (std::string failure = place_song_file(path, target, move); !failure.empty()) {
        archive_.withdraw_new_song(r, ansi);
        // The reason becomes part of one line in the list of rejected files, so line breaks are
        // turned into blanks.
        for (char& c : failure)
            if (c == '\r' || c == '\n') c = ' ';
        write_debug_log("Error on songprocess " + path + " - " + failure);
        return reject("not copied into the songs folder: " + failure);
    }
    // Only import_video passes an address; for folders and chosen files it is empty.
    if (!video_address.empty()) archive_.set_song_video_address(r, ansi, video_address);
    result.new_songs.push_back(r);
    waiting_offers_.emplace_back(r, stored_path(target));
    // The songs are offered once enough are waiting or enough time has passed, which bounds both
    // the number of flushes and the wait. The time is looked at only when a song is added; what is
    // left over is offered at the end of run.
    if (waiting_offers_.size() >= kOffersAtOnce ||
        app_clock().monotonic_ms() - last_offer_ms_ > kOfferIntervalMs)
        offer_waiting_songs();
    return ImportOutcome::added;
}

}  // namespace vorna
