// A song's announcement files: patterns, listing, the random pick and deleting.
#include "remote/songs/song_announcements.h"

#include <QRandomGenerator>

#include <algorithm>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_helpers.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// Trims after the cleaning, so blanks left at the ends by it don't get into the patterns.
std::string cleaned(const char* field, std::size_t width) {
    std::string text = read_field(field, width);
    clean_file_name(text);
    return cut_and_trim(text);
}

// A folder that can't be opened gives an empty list, and an error on the way ends the listing with
// the names found so far. The sort is needed because directory iteration has no defined order.
std::vector<std::string> folder_names(const std::string& local_folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(local_folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        // Has its own error code: a failed type query skips just this entry, whereas an error in
        // ec would end the loop.
        std::error_code kind;
        if (it->is_regular_file(kind)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ansi_lower_case(a) < ansi_lower_case(b);
    });
    return names;
}

// filecasualedacartella(folder + pattern, 0, -1): the stored path of a file of the folder that the
// pattern matches, chosen at random; "" when none does.
std::string random_matching_file(const std::string& folder_and_pattern) {
    // The folder is kept in its stored form for the result; only the iteration uses the local
    // path.
    const std::string folder = path_folder(folder_and_pattern);
    const std::string pattern = path_file_name(folder_and_pattern);
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(existing_local_path(folder), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (wildcard_match(name, pattern)) found.push_back(folder + name);
    }
    if (found.empty()) return {};
    // bounded excludes its upper limit, so the index stays inside the list; the empty case has to
    // be handled before this.
    return found[QRandomGenerator::global()->bounded(static_cast<std::uint32_t>(found.size()))];
}

}  // namespace

// Artist Ann, title Sun and word intro give "Ann - Sun_intro*.*" and then "Ann_intro*.*". The
// order matters: pick_song_announcement takes the patterns by position, the pair at 0 and 1 or the
// pair at 2 and 3.
std::vector<std::string> song_announcement_patterns(const song_record& song, const LanguageTexts& texts) {
    const std::string artist = cleaned(song.artist, sizeof song.artist);
    const std::string title = cleaned(song.title, sizeof song.title);
    if (artist.empty()) return {};
    std::vector<std::string> out;
    for (int word : {415, 827}) {
        const std::string w = cut_and_trim(texts.text(word));
        out.push_back(artist + " - " + title + "_" + w + "*.*");
        out.push_back(artist + "_" + w + "*.*");
    }
    return out;
}

std::vector<std::string> song_announcement_names(const song_record& song, const std::string& local_folder,
                                                 const LanguageTexts& texts, int from, int to) {
    const std::vector<std::string> patterns = song_announcement_patterns(song, texts);
    std::vector<std::string> out;
    if (patterns.empty()) return out;
    const std::vector<std::string> names = folder_names(local_folder);
    // The range is clamped to the patterns there are. A name that fits several patterns is listed
    // once, under the first: with the words ann and ann2, X_ann2a.mp3 fits patterns 2 and 4 but
    // appears for 2 only.
    for (int p = std::max(from, 1); p <= std::min<int>(to, static_cast<int>(patterns.size())); ++p)
        for (const std::string& name : names)
            if (wildcard_match(name, patterns[static_cast<std::size_t>(p - 1)]) &&
                std::find(out.begin(), out.end(), name) == out.end())
                out.push_back(name);
    return out;
}

SongAnnouncementFiles::SongAnnouncementFiles(SongTables& archive, const studio_settings_block& studio,
                                             const LanguageTexts& texts, SongMedia& media)
    : archive_(archive), studio_(studio), texts_(texts), media_(media) {}

std::string SongAnnouncementFiles::stored_folder() const {
    return read_field(studio_.song_announcement_folder);
}

std::string SongAnnouncementFiles::local_folder() const {
    const std::string stored = stored_folder();
    if (stored.empty()) return {};
    std::string local = existing_local_path(stored);
    std::error_code ec;
    if (!fs::is_directory(local, ec)) return {};
    // Callers append a bare file name to the result, so it has to end in a slash.
    if (local.back() != '/') local += '/';
    return local;
}

bool SongAnnouncementFiles::pick_song_announcement(playout_element& e, bool second_word) {
    try {
        const std::string folder = stored_folder();
        if (folder.empty()) return false;
        const song_record* song = archive_.song_at(e.song_index);
        // Kind and folder are written before the song is checked, so from here on a false result
        // can come with a changed element.
        e.kind = element_kind::media_file;
        write_field(e.second_text, folder);
        if (!song) return false;
        const auto patterns = song_announcement_patterns(*song, texts_);
        if (patterns.empty()) return false;
        const std::size_t first = second_word ? 2 : 0;
        const std::string separator = folder.back() == '\\' || folder.back() == '/' ? "" : "\\";
        std::string path = random_matching_file(folder + separator + patterns[first]);
        // The artist-only pattern is tried just when no file fits artist and title together.
        if (path.empty()) path = random_matching_file(folder + separator + patterns[first + 1]);
        if (path.empty()) return false;
        write_field(e.file_name, path_file_name(path));
        if (!file_exists(existing_local_path(path))) return false;
        // The opener gets the element with kind, folder and file name already filled in, so this
        // call has to come last.
        return media_.media_opens(e);
    } catch (...) {
        log_procedure_error("pick_song_announcement");
        return false;
    }
}

SongAnnouncementList SongAnnouncementFiles::list_song_announcements(std::int32_t index) {
    SongAnnouncementList list;
    try {
        song_record* song = archive_.song_at(index);
        if (!song) return list;
        const std::string folder = local_folder();
        // Without a local folder the names stay empty, which below turns a set flag to 0.
        if (!folder.empty()) list.names = song_announcement_names(*song, folder, texts_);
        // Taken after the folder has been listed, so the table isn't locked during disk access. A
        // flag that is already nonzero is left alone when there are names, and flag_changed tells
        // the caller whether anything was written.
        std::lock_guard lock(archive_.mutex);
        if (!list.names.empty() && song->announcement_flag == 0) {
            song->announcement_flag = -1;
            list.flag_changed = true;
        } else if (list.names.empty() && song->announcement_flag != 0) {
            song->announcement_flag = 0;
            list.flag_changed = true;
        }
    } catch (...) {
        log_procedure_error("list_song_announcements");
    }
    return list;
}

int SongAnnouncementFiles::delete_song_announcements(std::int32_t index) {
    int deleted = 0;
    try {
        const song_record* song = archive_.song_at(index);
        const std::string folder = local_folder();
        if (!song || folder.empty()) return 0;
        // The names are collected before the first deletion, so the folder isn't changed while it
        // is being iterated. Files that couldn't be deleted are not counted.
        for (const std::string& name : song_announcement_names(*song, folder, texts_))
            if (delete_file(folder + name, false) != 0) ++deleted;
    } catch (...) {
        log_procedure_error("delete_song_announcements");
    }
    return deleted;
}

}  // namespace vorna
