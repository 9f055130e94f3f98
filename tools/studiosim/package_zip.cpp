// Zips a fixtures folder in memory with libzip; finds fixture files by name.
#include "tools/studiosim/package_zip.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace vorna::studiosim {

namespace fs = std::filesystem;

namespace {

// The end-of-central-directory record of an archive without entries.
std::string empty_zip() {
    // Four signature bytes and 18 zeros make the 22-byte record: the entry counts, directory size,
    // directory offset and comment length are all zero.
    std::string z("PK\x05\x06", 4);
    z.append(18, '\0');
    return z;
}

// Opening at the end lets tellg() give the size, so the string is allocated once. A short read
// gives nothing rather than part of the file; an empty file gives an empty string, not nullopt.
std::optional<std::string> read_whole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

}  // namespace

std::string demo_studio_settings_file() {
    std::string file("\xC3\xF5\x0C\x41", 4);
    std::string block(50076, '\0');
    // Three characters replace three bytes, so the block keeps its size, and the zero after them
    // ends the text.
    block.replace(86, 3, "300");  // cover size
    // The song lists' column flags (+2064): artist to duration, hits, last play, hit list, rate,
    // album and file name.
    for (int column : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 19, 22, 29, 34})
        block[static_cast<std::size_t>(2064 + column)] = 1;
    return file + block;
}

std::string zip_folder(const std::string& folder, const std::map<std::string, std::string>& extras) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!folder.empty() && fs::is_directory(folder, ec)) {
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec)) files.push_back(it->path());
        }
    }
    // Directory iteration has no defined order; sorting gives the same folder the same entry order
    // every time.
    std::sort(files.begin(), files.end());
    // Holds pointers into extras, not copies. libzip reads the data only in zip_close(), so those
    // strings must stay alive and unchanged until then.
    std::vector<std::pair<std::string, const std::string*>> added;
    for (const auto& extra : extras) {
        const std::string& name = extra.first;
        // Compares the same relative, "/"-separated form that the entries get below, so a folder
        // file such as "Sequences/Customers.dat" displaces the extra of exactly that name.
        const bool in_folder = std::any_of(files.begin(), files.end(), [&](const fs::path& p) {
            return fs::relative(p, folder).generic_string() == name;
        });
        if (!in_folder) added.emplace_back(name, &extra.second);
    }
    // libzip writes nothing for an archive closed without entries, so this case is answered by
    // hand.
    if (files.empty() && added.empty()) return empty_zip();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) return empty_zip();
    // The archive takes over one reference and drops it in zip_close(). This second one keeps the
    // buffer alive so that the finished bytes can be read afterwards.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        return empty_zip();
    }
    for (const fs::path& p : files) {
        const std::string name = fs::relative(p, folder).generic_string();
        zip_source_t* file = zip_source_file(archive, p.c_str(), 0, -1);
        if (!file) continue;
        // The archive owns the source only once the add succeeds; after a failure it must be freed
        // here.
        if (zip_file_add(archive, name.c_str(), file, ZIP_FL_OVERWRITE) < 0) zip_source_free(file);
    }
    for (const auto& [name, bytes] : added) {
        zip_source_t* data = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
        if (!data) continue;
        if (zip_file_add(archive, name.c_str(), data, ZIP_FL_OVERWRITE) < 0) zip_source_free(data);
    }
    std::string bytes;
    // The files are read and compressed here, not when they were added. A failed close leaves the
    // archive open, hence the discard; bytes then stays empty and the caller gets the empty
    // archive.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
    } else if (zip_source_open(buffer) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            bytes.resize(st.size);
            const zip_int64_t n = zip_source_read(buffer, bytes.data(), st.size);
            // Cuts the string to what was really read; an error (-1) leaves it empty.
            bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes.empty() ? empty_zip() : bytes;
}

std::optional<std::string> find_fixture_path(const std::string& folder, std::string_view requested_name) {
    // "C:\Songs\a.mp3" and "Songs/a.mp3" both become "a.mp3"; a name ending in a separator becomes
    // empty and finds nothing.
    const auto cut = requested_name.find_last_of("\\/");
    const std::string name(cut == std::string_view::npos ? requested_name : requested_name.substr(cut + 1));
    if (folder.empty() || name.empty() || name == "." || name == "..") return std::nullopt;
    std::error_code ec;
    const fs::path top = fs::path(folder) / name;
    if (fs::is_regular_file(top, ec)) return top.string();
    // Among subfolders that hold the same name, the first one the iteration meets wins.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().filename() == name) return it->path().string();
    }
    return std::nullopt;
}

std::optional<std::string> find_fixture_file(const std::string& folder, std::string_view requested_name) {
    const auto path = find_fixture_path(folder, requested_name);
    if (!path) return std::nullopt;
    return read_whole(*path);
}

}  // namespace vorna::studiosim
