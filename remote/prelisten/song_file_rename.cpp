/*
 * Derives new names for a song's media file, renames or copies the file on disk, and builds the
 * studio command and the web search addresses. The two file operations report through a FileStep:
 * each refusal or failure returns early with a text in error, and ok is set only once the file is
 * in place. They use the error_code forms of the filesystem calls, so an ordinary disk error ends
 * up in that text rather than as an exception.
 */
#include "remote/prelisten/song_file_rename.h"

#include <filesystem>
#include <system_error>

#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/media/catalogue_client.h"
#include "remote/records/command_codes.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// Both kinds of slash are refused on any platform, as are "." and "..", so a name joined to a
// folder stays directly inside it. A zero byte would end the name early in the system calls.
bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Words of the text URL-encoded (as UTF-8) and joined by "+".
std::string query_words(const std::string& text) {
    std::string out;
    for (const std::string& word : split_on_chars(cut_and_trim(text), " ")) {
        // Runs of blanks give empty pieces; skipping them keeps doubled "+" signs out, so two
        // words with three blanks between them are still joined by one.
        if (word.empty()) continue;
        std::string w = word;
        out += (out.empty() ? "" : "+") + url_encode(w, 1);
    }
    return out;
}

}  // namespace

std::string artist_title_file_name(const song_record& song, const std::string& old_file_name) {
    std::string name = EncodeASCII(read_field(song.artist)) + " - " + EncodeASCII(read_field(song.title));
    clean_file_name(name);
    const std::string old_name = cut_and_trim(old_file_name);
    name += path_extension(old_name);
    if (name.size() <= 3 || path_base_name(name) == path_base_name(old_name)) return {};
    return name;
}

FileStep rename_song_file(const std::string& folder, const std::string& old_name,
                          const std::string& new_name) {
    FileStep step;
    if (!plain_name(old_name) || !plain_name(new_name)) {
        step.error = "\"" + new_name + "\" is not a file name";
        return step;
    }
    const fs::path from = fs::path(folder) / old_name;
    const fs::path to = fs::path(folder) / new_name;
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) {
        step.error = from.string() + " is not there";
        return step;
    }
    // On a file system that ignores case, renaming "song.mp3" to "Song.mp3" finds the target
    // present, but it is the same file and may go on. If equivalent itself fails it returns false,
    // and the rename is refused. The test has to come first because rename can replace an existing
    // file.
    if (fs::exists(to, ec) && !fs::equivalent(from, to, ec)) {
        step.error = to.string() + " already exists: another file keeps its name";
        return step;
    }
    fs::rename(from, to, ec);
    if (ec) {
        step.error = ec.message();
        return step;
    }
    step.ok = true;
    return step;
}

FileStep place_replacement(const std::string& chosen, const std::string& songs_folder) {
    FileStep step;
    std::error_code ec;
    const fs::path source(chosen);
    const std::string name = source.filename().string();
    if (!plain_name(name) || !fs::is_regular_file(source, ec)) {
        step.error = chosen + " is not there";
        return step;
    }
    const fs::path target = fs::path(songs_folder) / name;
    // A file chosen from the songs folder is its own target; it is accepted here, before the copy
    // could run on itself.
    if (fs::exists(target, ec)) {
        if (fs::equivalent(source, target, ec)) {
            step.ok = true;  // chosen from the songs folder itself
        } else {
            step.error = target.string() + " already exists: another file keeps its name";
        }
        return step;
    }
    // An error here is not tested on its own: copy_file sets ec anew and fails if the folder is
    // missing.
    fs::create_directories(songs_folder, ec);
    // The temporary file lies in the same folder as the target, so the rename is no second copy,
    // and the final name appears only after the copy is complete. A ".part" left from earlier is
    // overwritten.
    const fs::path part = target.string() + ".part";
    fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, target, ec);
    if (ec) {
        // A separate code, so that the cleanup doesn't replace the error reported below.
        std::error_code ignored;
        fs::remove(part, ignored);
        step.error = ec.message();
        return step;
    }
    step.ok = true;
    return step;
}

std::string media_replaced_payload(const std::string& old_name, const std::string& new_name, int kind) {
    std::string p;
    p += static_cast<char>(CMD_COMMAND);
    p += static_cast<char>(CMD_MEDIA_REPLACED);
    // The names "a;b.mp3" and "c.mp3" with kind 3 give "ab.mp3;c.mp3;3" after the two command
    // bytes.
    p += filtrapunteggiatura(old_name, {";"}) + ";" + filtrapunteggiatura(new_name, {";"}) + ";" +
         std::to_string(kind);
    return p;
}

// Artist "Red Blue" and title "Long Day" end the address in "Red+Blue+Long+Day+official+original".
// An empty artist still leaves its joining "+" in front of the title.
std::string video_search_address(const std::string& site, const std::string& artist,
                                 const std::string& title) {
    return site + "results?search_query=" + query_words(artist) + "+" + query_words(title) +
           "+official+original";
}

std::string picture_search_address(const std::string& site, const std::string& artist,
                                   const std::string& title) {
    return site + "search?q=" + query_words(artist) + "+" + query_words(title) +
           "+cover&source=lnms&tbm=isch&sa=X&dpr=1";
}

}  // namespace vorna
