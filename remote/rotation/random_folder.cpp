// The folder picker with its markers.
#include "remote/rotation/random_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/date_value.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_helpers.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// Picks one file from a local folder and, when asked to remember, leaves a marker file on disk so
// that later calls can pass it over. filecasualedacartella expands the source, lists the matching
// files, narrows them to the unmarked ones unless the mode wants the plain newest or oldest, and
// chooses by time, name or chance. Markers are keyed by hashes of the folder text and of the file
// name, so writing, finding and deleting them must keep to one naming rule.
constexpr std::size_t kMarkerNameChars = 100;  // of the readable part after the hash

// The hash is taken from the full name and only the readable part is cut, so long names that share
// their first 100 characters still get different markers. markers_in reads just the hash, but a
// reset deletes by the whole marker name: after a change to the cleaning or the cut, older markers
// would still count and no longer be deleted.
std::string marker_name(std::string_view name) {
    std::string readable(name);
    clean_file_name(readable);
    if (readable.size() > kMarkerNameChars) readable.resize(kMarkerNameChars);
    return stable_hash_text(name) + "_" + readable;
}

// One listed file: its name and, where the mode needs it, its write time in whole seconds.
struct Listed {
    std::string name;
    std::int64_t seconds = 0;
};

// The write time of a file of an open folder, in whole seconds (0 when it cannot be read).
std::int64_t write_seconds(int folder_fd, const std::string& name) {
    struct stat st {};
    // Against files dated after 1970 a time of 0 loses in the newest modes and wins in the oldest
    // ones.
    if (folder_fd < 0 || ::fstatat(folder_fd, name.c_str(), &st, 0) != 0) return 0;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

// The name hashes of the markers present in a marker folder (the 16 hexadecimal digits that begin
// each marker's name).
std::unordered_set<std::uint64_t> markers_in(const std::string& folder) {
    std::unordered_set<std::uint64_t> hashes;
    std::error_code ec;
    // A marker folder that does not exist yet sets ec and gives an empty set, so every file counts
    // as not given out.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Seventeen characters are needed before index 16 may be read.
        if (name.size() < 17 || name[16] != '_') continue;
        hashes.insert(std::strtoull(name.substr(0, 16).c_str(), nullptr, 16));
    }
    return hashes;
}

// The program's own playlists (".vornap") are never given out.
bool is_program_playlist(const std::string& name) {
    // The length is tested first because size() - 7 would wrap round for a shorter name.
    return name.size() >= 7 && ansi_lower_case(std::string_view(name).substr(name.size() - 7)) == ".vornap";
}

}  // namespace

bool creafilevuoto(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        write_debug_log("Error on creafilevuoto " + path + " - " +
                        error_report_text(file_error_info(errno, path), std::string_view{}));
        return false;
    }
    std::fclose(f);
    return true;
}

RandomFolderPicker::RandomFolderPicker(std::string marker_root, const Clock& clock, RandomSource& random,
                                       PlaceholderTexts* texts, RandomFileElements* elements,
                                       FolderPickRules rules)
    : marker_root_(std::move(marker_root)),
      clock_(clock),
      random_(random),
      texts_(texts),
      elements_(elements),
      rules_(std::move(rules)) {
    // marker_folder appends the hash directly, so the root must end in a slash. An empty root
    // stays empty, which makes the marker folders relative to the working directory.
    if (!marker_root_.empty() && marker_root_.back() != '/') marker_root_ += '/';
}

std::string RandomFolderPicker::marker_folder(std::string_view folder) const {
    return marker_root_ + stable_hash_text(folder) + "/";
}

std::string RandomFolderPicker::marker_path(std::string_view folder, std::string_view name) const {
    return marker_folder(folder) + marker_name(name);
}

// With a.mp3, b.mp3 and c.mp3, remember set and mode 0, three calls give each file once. The
// fourth finds all marked, deletes the three markers and marks its new pick, so the fifth has two
// files to choose from.
std::string& RandomFolderPicker::filecasualedacartella(std::string& result, std::string& source, int mode,
                                                       bool remember) {
    try {
        source = std::string(cut_at_zero(source));
        if (trim_blanks(source).empty()) return result;
        if (has_placeholder(source) && texts_) {
            const double now = clock_.now();
            if (rules_.song_variables && has_song_placeholder(source)) {
                // The element's song fills the variables; without one the source stays as it is.
                const int position = elements_ ? elements_->song_placeholder_position(source) : -1;
                if (position >= 0) source = texts_->expand_placeholders(source, now);
            } else {
                source = texts_->expand_placeholders(source, now);
            }
        }
        // The folder part keeps the source's own spelling and serves for the markers and the
        // result, while local_folder is for file access only. Two spellings of one folder
        // therefore keep separate rounds.
        const std::string folder = path_folder(source);
        const std::string local_folder = local_path(folder);
        if (folder.empty() || !path_is_folder(local_folder, 0)) return result;

        std::string chosen;
        const std::int64_t started = clock_.monotonic_ms();
        // The star is looked for in the whole source. Under the default rules "C:\Jingles\"
        // becomes "C:\Jingles\*.*".
        const std::string pattern =
            source.find('*') != std::string::npos ? source : source + rules_.default_pattern;
        const std::string name_pattern = path_file_name(pattern);
        // The range test rests on the numbering: modes 3 to 6 are the ones that compare write
        // times. The other modes save opening the folder and one stat per file.
        const bool by_time = mode >= random_choice_mode::newest_unused && mode <= random_choice_mode::oldest;
        std::vector<Listed> kept;
        const int folder_fd = by_time ? ::open(local_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        std::error_code ec;
        for (fs::directory_iterator it(local_folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code type_ec;
            if (!it->is_regular_file(type_ec)) continue;
            std::string name = it->path().filename().string();
            if (name.empty()) break;
            if (!wildcard_match(name, name_pattern) || is_program_playlist(name)) continue;
            const std::int64_t seconds = by_time ? write_seconds(folder_fd, name) : 0;
            kept.push_back({std::move(name), seconds});
            // The limit counts names that passed the filters, so once it applies, the files kept
            // depend on the order in which the system lists the folder.
            if (rules_.max_names != 0 && kept.size() >= rules_.max_names) break;
        }
        if (folder_fd >= 0) ::close(folder_fd);
        if (kept.empty()) return result;
        // These two modes do not look at the markers, yet their pick is marked below when remember
        // is set and then counts as given out for the other modes.
        if (mode == random_choice_mode::newest || mode == random_choice_mode::oldest) {
            // The newest or oldest of the folder, given out or not; the first listed on equal times.
            std::size_t best = 0;
            for (std::size_t j = 1; j < kept.size(); ++j)
                if (mode == random_choice_mode::newest ? kept[j].seconds > kept[best].seconds
                                                       : kept[j].seconds < kept[best].seconds)
                    best = j;
            chosen = kept[best].name;
        } else {
            write_debug_log("Search for a random file in folder " + source + " ... Found " +
                            std::to_string(kept.size()) + " files in " +
                            std::to_string(clock_.monotonic_ms() - started) + " ms");
            const bool by_name = mode == random_choice_mode::name_a_z || mode == random_choice_mode::name_z_a;
            if (by_name) {
                // Letter case ignored (each name folded once), equal names in byte order.
                std::vector<std::pair<std::string, std::size_t>> order(kept.size());
                for (std::size_t j = 0; j < kept.size(); ++j) order[j] = {ansi_lower_case(kept[j].name), j};
                std::sort(order.begin(), order.end(), [&kept](const auto& a, const auto& b) {
                    return a.first != b.first ? a.first < b.first : kept[a.second].name < kept[b.second].name;
                });
                std::vector<Listed> sorted;
                sorted.reserve(kept.size());
                // The entries are moved out only after the sort, since its comparison still reads
                // the names in kept.
                for (const auto& o : order) sorted.push_back(std::move(kept[o.second]));
                kept = std::move(sorted);
                if (mode == random_choice_mode::name_z_a) std::reverse(kept.begin(), kept.end());
            }
            const std::string markers = marker_folder(folder);
            const std::unordered_set<std::uint64_t> marked = markers_in(markers);
            std::vector<std::size_t> candidates;
            for (std::size_t j = 0; j < kept.size(); ++j) {
                if (marked.count(stable_hash(kept[j].name))) continue;
                candidates.push_back(j);
                if (by_name) break;
            }
            if (candidates.empty()) {
                if (remember || rules_.reset_logged_always) write_debug_log("Reset temp folder");
                if (remember) {
                    // Only the markers of the files listed now are deleted, so those left through
                    // another pattern on the same folder stay.
                    for (const Listed& k : kept) {
                        std::error_code rm;
                        fs::remove(markers + marker_name(k.name), rm);
                    }
                }
                for (std::size_t j = 0; j < kept.size(); ++j) candidates.push_back(j);
            }
            write_debug_log("Choose from " + std::to_string(candidates.size()) + " files - mode " +
                            std::to_string(mode));
            std::size_t pick = 0;
            if (by_time) {
                for (std::size_t c = 1; c < candidates.size(); ++c) {
                    // pick is a place in candidates, which in turn holds places in kept, hence the
                    // double lookup. The strict comparison keeps the first listed on equal times.
                    const std::int64_t t = kept[candidates[c]].seconds, best = kept[candidates[pick]].seconds;
                    if (mode == random_choice_mode::newest_unused ? t > best : t < best) pick = c;
                }
            } else if (!by_name) {
                pick = static_cast<std::size_t>(random_.below(static_cast<std::int64_t>(candidates.size())));
            }
            chosen = kept[candidates[pick]].name;
        }
        if (chosen.empty()) return result;
        result = folder + chosen;
        write_debug_log(rules_.dated_choice_log
                            ? "Choosed " + result + " - " +
                                  format_date(file_write_date(local_folder + chosen), "General Date")
                            : "Choosed " + result);
        // Marking comes last, so a call that chooses nothing marks nothing. If the marker folder
        // cannot be made, creafilevuoto logs its failure and the pick is still returned.
        if (remember) {
            const std::string markers = marker_folder(folder);
            std::error_code ec;
            fs::create_directories(markers, ec);
            creafilevuoto(markers + marker_name(chosen));
        }
    } catch (...) {
        // An exception thrown after result was set, for instance while marking, leaves the chosen
        // path in it.
        write_debug_log("Error on filecasualedacartella " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
    }
    return result;
}

}  // namespace vorna
