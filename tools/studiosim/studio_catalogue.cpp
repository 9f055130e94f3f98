// The simulated studio's files for the remote search and the remote folders.
#include "tools/studiosim/studio_catalogue.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "remote/records/command_codes.h"
#include "remote/records/song_record.h"

namespace vorna::studiosim {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSongArchiveHeader = 472;  // VornaSongs.dat: version and header, then record 0
constexpr std::uint8_t kElementCompleted = 17;   // byte 968 of an element the studio completed

// Files the remote search reports: media the studio plays, and minilists.
bool is_studio_media(std::string_view name) {
    static const std::set<std::string> kinds = {".mp3",  ".mp2", ".wav",  ".ogg",    ".opus", ".flac", ".m4a",
                                                ".aac",  ".wma", ".mp4",  ".mkv",    ".avi",  ".mov",  ".wmv",
                                                ".webm", ".aif", ".aiff", ".vornas", ".mpl"};
    // The dot stays part of the extension, as in the set: "Song.MP3" is looked up as ".mp3". A
    // name without a dot is refused.
    const auto dot = name.find_last_of('.');
    return dot != std::string_view::npos && kinds.count(ansi_lower_case(name.substr(dot))) > 0;
}

// A file that cannot be opened gives an empty string, in which the callers simply find no records.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts a folder in the form that the catalogue stores and compares: "D:/Radio" becomes
// "D:\Radio\". The final backslash makes a prefix match end at a whole folder name. An empty
// folder stays empty instead of turning into "\".
std::string with_final_backslash(std::string folder) {
    std::replace(folder.begin(), folder.end(), '/', '\\');
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// The element records of a playlist or minilist file: after the f32 version and three CR LF lines.
std::vector<playout_element> list_elements(const std::string& bytes) {
    std::vector<playout_element> elements;
    std::size_t at = 4;
    for (int line = 0; line < 3; ++line) {
        const auto end = bytes.find("\r\n", at);
        // A file with fewer than three line ends has no element part.
        if (end == std::string::npos) return elements;
        at = end + 2;
    }
    // A cut-off record at the end is ignored. The copy is needed because records after lines of
    // varying length need not be aligned for the struct.
    for (; at + sizeof(playout_element) <= bytes.size(); at += sizeof(playout_element)) {
        playout_element e;
        std::memcpy(&e, bytes.data() + at, sizeof e);
        elements.push_back(e);
    }
    return elements;
}

void add_song_archive(StudioCatalogue& catalogue, const fs::path& path, const std::string& song_folder) {
    const std::string bytes = read_whole(path);
    // Starts one record past the header, which skips record 0; an incomplete last record is left
    // out.
    for (std::size_t at = kSongArchiveHeader + sizeof(song_record); at + sizeof(song_record) <= bytes.size();
         at += sizeof(song_record)) {
        song_record song;
        std::memcpy(&song, bytes.data() + at, sizeof song);
        const std::string name = read_field(song.file_name);
        if (name.empty()) continue;
        // The archive stores no folder here, so all its songs go under the one the caller gives.
        // The length is the span between the start and end cues, and the entry counts as measured.
        catalogue.add(
            {song_folder, name, true, song.cue_points.end - song.cue_points.start, song.cue_points});
    }
}

void add_list_elements(StudioCatalogue& catalogue, const fs::path& path) {
    for (const playout_element& e : list_elements(read_whole(path))) {
        if (e.kind != element_kind::song && e.kind != element_kind::media_file) continue;
        const std::string name = read_field(e.file_name);
        const std::string folder = read_field(e.second_text);
        // Only a full drive path such as "C:\" or longer is accepted, since the element's folder
        // is used as it stands, without the studio root. The size test comes first so that
        // folder[1] exists.
        if (name.empty() || folder.size() < 3 || folder[1] != ':') continue;
        catalogue.add({with_final_backslash(folder), name, true, e.duration, e.cue_points});
    }
}

// The files under a folder, sorted.
std::vector<fs::path> files_under(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    // The order matters beyond looks: files are added in it, and find() falls back on the first
    // entry with a matching name.
    std::sort(files.begin(), files.end());
    return files;
}

// A file under a folder as the studio has it under its root.
StudioFile studio_file_of(const fs::path& f, const std::string& folder, const std::string& root) {
    std::error_code ec;
    // With the root "C:\Vorna\", the file Songs/a.mp3 under folder gets "C:\Vorna\Songs\". A file
    // at the top has the relative path "." and gets the root itself.
    const std::string relative = fs::relative(f.parent_path(), folder, ec).generic_string();
    StudioFile s{with_final_backslash(relative == "." ? root : root + relative), f.filename().string()};
    // The real path on this machine, kept beside the studio's path; local_files_in() lists only
    // entries that have one.
    s.local = f.string();
    return s;
}

}  // namespace

// The order of the sources sets their precedence, because add() keeps the first entry for a path
// and only fills its gaps: the song archive, then the lists and media of the fixtures, then the
// media folder, then the extra paths.
StudioCatalogue StudioCatalogue::from_fixtures(const std::string& fixtures_folder,
                                               const std::string& studio_folder,
                                               const std::vector<std::string>& extra_paths,
                                               const std::string& media_folder) {
    StudioCatalogue c;
    const std::string root = with_final_backslash(studio_folder);
    std::error_code ec;
    if (!fixtures_folder.empty() && fs::is_directory(fixtures_folder, ec)) {
        const fs::path archive = fs::path(fixtures_folder) / "VornaSongs.dat";
        if (fs::is_regular_file(archive, ec)) add_song_archive(c, archive, root + "Songs\\");
        for (const fs::path& f : files_under(fixtures_folder)) {
            const std::string name = f.filename().string();
            const std::string extension = ansi_lower_case(f.extension().string());
            // A minilist passes both tests: its elements are added, and so is the file itself. A
            // .vornap playlist is only read for its elements.
            if (extension == ".vornap" || extension == ".mpl") add_list_elements(c, f);
            if (is_studio_media(name)) c.add(studio_file_of(f, fixtures_folder, root));
        }
    }
    for (const fs::path& f : files_under(media_folder)) {
        if (is_studio_media(f.filename().string())) c.add(studio_file_of(f, media_folder, root));
    }
    for (const std::string& path : extra_paths) {
        const auto cut = path.find_last_of("\\/");
        // An extra path needs both a folder and a name; "D:\Jingles\" or a bare "a.mp3" is
        // skipped. The rest are added without length, cues or local file.
        if (cut == std::string::npos || cut + 1 >= path.size()) continue;
        c.add({with_final_backslash(path.substr(0, cut + 1)), path.substr(cut + 1)});
    }
    return c;
}

// Keeps one entry per path, compared without regard to case. Sources complete each other: a song
// known from the archive with its length gains its local path when the same file turns up on disk.
void StudioCatalogue::add(StudioFile file) {
    const std::string key = ansi_lower_case(file.folder + file.name);
    for (StudioFile& f : files_) {
        if (ansi_lower_case(f.folder + f.name) != key) continue;
        // The first measurement stays, so a length from the song archive is not replaced by one
        // from a playlist.
        if (!f.measured && file.measured) {
            f.measured = true;
            f.duration = file.duration;
            f.cues = file.cues;
        }
        if (f.local.empty()) f.local = std::move(file.local);
        return;
    }
    // Growing the vector can move the entries, so pointers handed out by search(), find() or
    // local_files_in() do not survive a later add().
    files_.push_back(std::move(file));
}

// Matches text anywhere in the file name, not in the folder, ignoring case, and returns hits in
// the order they were added. Empty text gives no hits, although it would match every name.
std::vector<const StudioFile*> StudioCatalogue::search(std::string_view text) const {
    std::vector<const StudioFile*> hits;
    const std::string wanted = ansi_lower_case(text);
    if (wanted.empty()) return hits;
    for (const StudioFile& f : files_) {
        if (ansi_lower_case(f.name).find(wanted) != std::string::npos) hits.push_back(&f);
    }
    return hits;
}

// Folders are not stored on their own; they are derived from the files' paths, so a folder appears
// only if a file lies somewhere below it.
std::vector<std::string> StudioCatalogue::folders_in(std::string_view folder) const {
    const std::string base = ansi_lower_case(with_final_backslash(std::string(folder)));
    std::vector<std::string> names;
    // The shortest folder accepted is a drive root; "C:" passes because it has become "c:\" by
    // now.
    if (base.size() < 3) return names;
    for (const StudioFile& f : files_) {
        // Files directly in the folder have a path of equal length and name no subfolder, so they
        // are passed over.
        if (f.folder.size() <= base.size() || ansi_lower_case(f.folder.substr(0, base.size())) != base)
            continue;
        // For the base "c:\vorna\" and a file in "C:\Vorna\Songs\Old\", the rest is "Songs\Old\"
        // and the name "Songs": only the next level is listed.
        const std::string rest = f.folder.substr(base.size());
        std::string name = rest.substr(0, rest.find('\\'));
        // Spellings that differ only in case are one folder; the first one met is shown.
        const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return ansi_lower_case(n) == ansi_lower_case(name);
        });
        if (!name.empty() && !known) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ansi_lower_case(a) < ansi_lower_case(b);
    });
    return names;
}

// A match in the wanted folder wins at once. Otherwise the first file of that name in another
// folder is returned, so a wrong or empty folder still finds it; null means that no file has the
// name.
const StudioFile* StudioCatalogue::find(std::string_view folder, std::string_view name) const {
    const std::string wanted_name = ansi_lower_case(name);
    const std::string wanted_folder = ansi_lower_case(with_final_backslash(std::string(folder)));
    const StudioFile* anywhere = nullptr;
    for (const StudioFile& f : files_) {
        if (ansi_lower_case(f.name) != wanted_name) continue;
        if (ansi_lower_case(f.folder) == wanted_folder) return &f;
        if (!anywhere) anywhere = &f;
    }
    return anywhere;
}

std::vector<const StudioFile*> StudioCatalogue::local_files_in(std::string_view folder) const {
    const std::string wanted = ansi_lower_case(with_final_backslash(std::string(folder)));
    std::vector<const StudioFile*> out;
    for (const StudioFile& f : files_) {
        if (!f.local.empty() && ansi_lower_case(f.folder) == wanted) out.push_back(&f);
    }
    std::sort(out.begin(), out.end(), [](const StudioFile* a, const StudioFile* b) {
        return ansi_lower_case(a->name) < ansi_lower_case(b->name);
    });
    return out;
}

std::optional<playout_element> complete_element(const StudioCatalogue& catalogue, std::string_view record) {
    playout_element e{};
    // A short record leaves the remaining fields zero, and bytes beyond the element's size are
    // ignored.
    std::memcpy(&e, record.data(), std::min(record.size(), sizeof e));
    const StudioFile* f = catalogue.find(read_field(e.second_text), read_field(e.file_name));
    if (!f) return std::nullopt;
    // Without a measurement the element keeps the duration and cues it came with, yet it is still
    // marked as completed below.
    if (f->measured) {
        e.duration = f->duration;
        e.cue_points = f->cues;
    }
    e.unused_968[0] = kElementCompleted;
    return e;
}

}  // namespace vorna::studiosim
