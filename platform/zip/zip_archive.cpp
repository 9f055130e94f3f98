// Zip packages on libzip: reading, safe unpacking and creating.
#include "platform/zip/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/core/fd_io.h"
#include "platform/core/leftovers.h"
#include "platform/core/shared_library.h"

namespace vorna {

namespace {

// libzip's routines, bound when the first archive is opened or made: a program that starts does not
// load libzip and the cipher and compression libraries behind it before it needs them.
#define VORNA_ZIP_ROUTINES(X)           \
    X(zip_close)                        \
    X(zip_discard)                      \
    X(zip_encryption_method_supported)  \
    X(zip_error_fini)                   \
    X(zip_error_init_with_code)         \
    X(zip_error_strerror)               \
    X(zip_fclose)                       \
    X(zip_file_add)                     \
    X(zip_file_get_external_attributes) \
    X(zip_file_set_encryption)          \
    X(zip_file_strerror)                \
    X(zip_fopen_index)                  \
    X(zip_fopen_index_encrypted)        \
    X(zip_fread)                        \
    X(zip_get_num_entries)              \
    X(zip_open)                         \
    X(zip_set_default_password)         \
    X(zip_set_file_compression)         \
    X(zip_source_file)                  \
    X(zip_source_free)                  \
    X(zip_stat_index)                   \
    X(zip_stat_init)                    \
    X(zip_strerror)                     \
    X(zip_libzip_version)

// VORNA_ZIP_ROUTINES is expanded twice: here for the table and its binder bind_zip, and below for
// the lz:: calls. A new libzip routine therefore needs one more line in the list and nothing else.
VORNA_ROUTINE_TABLE(ZipRoutines, bind_zip, VORNA_ZIP_ROUTINES)

LazyLibraries<ZipRoutines>& zip_library() {
    // A function-local static is built on the first call, once even when threads race for it, and
    // is then shared by every reader and by create_zip.
    static LazyLibraries<ZipRoutines> library("libzip", {{"libzip.so.4", "libzip.so.5"}}, bind_zip);
    return library;
}
// Callers that start from nothing (ZipReader::open, create_zip, zip_library_version) ask
// available() first, so that a missing library becomes an error text or an empty result before any
// routine is fetched here.
const ZipRoutines& zip_routines() { return zip_library().routines(); }

// The routines, called as lz::zip_open(...) with libzip's own arguments.
namespace lz {
#define VORNA_ZIP_CALL(name) VORNA_ROUTINE_CALL("libzip", zip_routines, name)
VORNA_ZIP_ROUTINES(VORNA_ZIP_CALL)
#undef VORNA_ZIP_CALL
}  // namespace lz

// zip_open hands back a bare number instead of an error object, so one is built around the code to
// get its text. The text belongs to that object and is copied before zip_error_fini releases it.
std::string zip_error_text(int code) {
    zip_error_t e;
    lz::zip_error_init_with_code(&e, code);
    std::string text = lz::zip_error_strerror(&e);
    lz::zip_error_fini(&e);
    return text;
}

// errno is read inside this function, so a call made between the failure and this one can change
// the reason shown.
std::string errno_text(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// The parts of an entry name, "\" and "/" alike, "." parts dropped.
std::vector<std::string> name_parts(std::string_view name) {
    // "a//b/./c\" gives a, b, c: empty parts vanish, so doubled and trailing separators do not
    // matter. A ".." part is kept on purpose, because is_safe_entry_name looks for it in this
    // list.
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    // The last part has no separator after it, so the loop has not stored it yet.
    if (!part.empty() && part != ".") parts.push_back(part);
    return parts;
}

// A zip archive marks a folder by the separator at the end of its name; entries() sets is_folder
// from this test.
bool ends_with_separator(std::string_view name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// For an entry made on Unix the upper 16 bits of the attributes hold the file mode. 0xA1FF0000
// shifted by 16 is 0120777, and its type bits, 0120000, are S_IFLNK. Other systems use these bits
// differently, so their entries give false, as do attributes that cannot be read.
bool entry_is_symlink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (lz::zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Unpacked files and folders are the user's alone: a package may hold keys and passwords (the studio's
// configuration block, the stream list). A file the archive marks executable stays executable.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kProgramMode = 0700;
constexpr mode_t kFolderMode = 0700;

// Only the owner's execute bit is taken from the archive: a stored 0755 becomes 0700 and a stored
// 0644 becomes 0600. Group, world and set-user-id bits are dropped, and an entry without Unix
// attributes gets 0600.
mode_t entry_mode(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (lz::zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IXUSR) != 0)
        return kProgramMode;
    return kFileMode;
}

// Makes folder/parts[0]/.../parts[count-1] as real folders; a link or a file on the way fails.
bool make_safe_folders(const std::string& folder, const std::vector<std::string>& parts, size_t count,
                       std::string& error) {
    // The caller passes all parts for a folder entry and one fewer for a file, whose last part is
    // the file itself. With a count of 0 nothing is made. The starting folder is not examined
    // here; unpack has done that.
    std::string path = folder;
    for (size_t i = 0; i < count; ++i) {
        path += "/" + parts[i];
        struct stat st {};
        // lstat looks at the name itself. stat would follow a link and report the folder behind
        // it, and the link test below could never match.
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                error = "refused: " + path + " is a symbolic link";
                return false;
            }
            if (!S_ISDIR(st.st_mode)) {
                error = "cannot unpack into " + path + ": not a folder";
                return false;
            }
            // A folder already there is used as it is and keeps its mode; kFolderMode applies to
            // new ones only.
            continue;
        }
        if (::mkdir(path.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            error = errno_text("cannot create folder", path);
            return false;
        }
    }
    return true;
}

// Builds the path from the same parts that were checked, so "/data/x" with "a\.\b.txt" gives
// "/data/x/a/b.txt" and no raw separator or "." from the archive reaches the file system.
std::string join(const std::string& folder, const std::vector<std::string>& parts) {
    std::string path = folder;
    for (const auto& p : parts) path += "/" + p;
    return path;
}

}  // namespace

bool is_safe_entry_name(std::string_view name) {
    // A NUL would end the name early once it is passed on as a C string, so the name used would
    // differ from the name checked.
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    // Catches "C:\x" as well as "c:x", which has no separator after the colon. "ab:c" passes,
    // since its second character is no colon.
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    // Only a whole part equal to ".." is refused: "a/../b" fails, "a..b" passes. A name such as
    // "./" passes too, though it has no parts left; unpack skips it.
    for (const auto& part : name_parts(name))
        if (part == "..") return false;
    return true;
}

ZipReader::~ZipReader() { close(); }

bool ZipReader::open(const std::string& path) {
    // Closing first lets one reader be used for several archives in turn, and means that a failed
    // open leaves it closed, not on the former archive.
    close();
    error_.clear();
    if (std::string why; !zip_library().available(&why)) {
        error_ = "cannot open " + path + ": libzip: " + why;
        return false;
    }
    int code = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks on the archive and fail the open
    // when they do not hold.
    archive_ = lz::zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) {
        error_ = "cannot open " + path + ": " + zip_error_text(code);
        return false;
    }
    // Set only on success. The messages of verify_password and unpack name this path, and both
    // return early while no archive is open.
    path_ = path;
    return true;
}

void ZipReader::close() {
    // zip_discard frees the archive without writing anything back. A reader that never opened one
    // does not touch libzip here, so its destructor does not load the library.
    if (archive_) lz::zip_discard(archive_);
    archive_ = nullptr;
}

std::vector<ZipEntry> ZipReader::entries() const {
    std::vector<ZipEntry> list;
    if (!archive_) return list;
    const zip_int64_t count = lz::zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        lz::zip_stat_init(&st);
        if (lz::zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        ZipEntry e;
        e.name = st.name ? st.name : "";
        // libzip sets a bit in st.valid for each field it could fill in; a size without its bit is
        // reported as 0.
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.compressed_size = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        // An entry without encryption counts as readable, so callers can test this flag alone. The
        // 0 asks about decrypting, not encrypting.
        e.readable_encryption =
            !e.encrypted || lz::zip_encryption_method_supported(st.encryption_method, 0) == 1;
        e.is_folder = ends_with_separator(e.name);
        e.is_symlink = entry_is_symlink(archive_, static_cast<zip_uint64_t>(i));
        list.push_back(std::move(e));
    }
    return list;
}

bool ZipReader::verify_password(const std::string& password) {
    if (!archive_) return false;
    // The default password stays with the archive, and unpack opens its entries with it. For an
    // encrypted archive this method must therefore run before unpack. An empty password clears the
    // default.
    lz::zip_set_default_password(archive_, password.empty() ? nullptr : password.c_str());
    const auto list = entries();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].encrypted || list[i].is_folder) continue;
        // The library does not free what it set up for an entry it then cannot decrypt: such an entry
        // is refused before it is opened.
        if (!list[i].readable_encryption) {
            error_ =
                "entry \"" + list[i].name + "\" of " + path_ + " is encrypted in a way that cannot be read";
            return false;
        }
        zip_file_t* f = lz::zip_fopen_index_encrypted(archive_, i, 0, password.c_str());
        if (!f) {
            error_ = "wrong password for " + path_ + ": " + lz::zip_strerror(archive_);
            return false;
        }
        char buffer[65536];
        zip_int64_t n = 0;
        // The data is thrown away; reading to the end is the point, since the checksum can be
        // compared only there. With the old zip cipher the header check alone lets about one wrong
        // password in 256 through.
        while ((n = lz::zip_fread(f, buffer, sizeof buffer)) > 0) {
        }
        // zip_fread returns 0 at the end of the entry and a negative number on an error.
        const bool ok = n == 0;
        // The error text belongs to the open entry, so it is fetched before zip_fclose frees it.
        if (!ok) error_ = "wrong password for " + path_ + ": " + lz::zip_file_strerror(f);
        lz::zip_fclose(f);
        return ok;
    }
    return true;
}

// Works in three stages: check all entries, make sure the target folder exists, then write entry
// by entry. A failure in the first stage leaves the disk untouched; a later one leaves what was
// finished before it, counted in entries.
ZipResult ZipReader::unpack(const std::string& folder_in, const ZipProgress& progress,
                            const std::atomic<bool>* cancel) {
    ZipResult r;
    if (!archive_) {
        r.error_text = "no archive open";
        return r;
    }
    // Trailing slashes are cut so that joined paths get a single separator; a lone "/" is kept.
    std::string folder = folder_in;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

    // Every name is checked before anything is written.
    const auto list = entries();
    // The sum of the uncompressed sizes is what the percentage is measured against.
    std::uint64_t total = 0;
    for (const auto& e : list) {
        if (!is_safe_entry_name(e.name)) {
            r.error_text = "refused: entry \"" + e.name + "\" of " + path_ + " points outside " + folder;
            return r;
        }
        if (e.is_symlink) {
            r.error_text = "refused: entry \"" + e.name + "\" of " + path_ + " is a symbolic link";
            return r;
        }
        if (!e.readable_encryption) {
            r.error_text = "refused: entry \"" + e.name + "\" of " + path_ +
                           " is encrypted in a way that cannot be read";
            return r;
        }
        total += e.size;
    }
    {
        std::string error;
        struct stat st {};
        // stat follows links, so the target folder itself may be a link to a folder. Links are
        // refused only below it, in make_safe_folders.
        if (::stat(folder.c_str(), &st) != 0) {
            // Create the target with its missing parents.
            std::string partial;
            for (const auto& p : name_parts(folder)) {
                partial += "/" + p;
                // Parents that are already there answer EEXIST and are passed over; only the
                // missing ones are made.
                if (::mkdir(partial.c_str(), kFolderMode) != 0 && errno != EEXIST) {
                    r.error_text = errno_text("cannot create folder", partial);
                    return r;
                }
            }
        } else if (!S_ISDIR(st.st_mode)) {
            r.error_text = "cannot unpack into " + folder + ": not a folder";
            return r;
        }
    }

    std::uint64_t written = 0;
    // Starting at -1 lets a first value of 0 be reported.
    int last_percent = -1;
    auto report = [&] {
        // With a total of 200 bytes, 50 written give 25, and 51 give 25 again, which is not
        // reported twice. A total of 0, as with empty files only, would divide by zero and counts
        // as 100.
        const int percent = total == 0 ? 100 : static_cast<int>(written * 100 / total);
        if (percent != last_percent && progress) progress(percent);
        last_percent = percent;
    };
    std::vector<char> buffer(1 << 16);

    for (size_t i = 0; i < list.size(); ++i) {
        if (cancel && cancel->load()) {
            r.error_text = "unpacking of " + path_ + " cancelled";
            return r;
        }
        const auto parts = name_parts(list[i].name);
        // A name such as "./" has no parts and nothing to make. Without this line parts.size() - 1
        // below would wrap around to a huge count.
        if (parts.empty()) continue;
        if (list[i].is_folder) {
            if (!make_safe_folders(folder, parts, parts.size(), r.error_text)) return r;
            ++r.entries;
            continue;
        }
        if (!make_safe_folders(folder, parts, parts.size() - 1, r.error_text)) return r;
        const std::string target = join(folder, parts);
        // The temporary file lies in the target's own folder, so the rename stays within one file
        // system and swaps the file in as one step.
        std::string temp = temporary_name_beside(target, kUnzipMark);
        // mkstemp writes the name it chose into temp, which is why temp is not const, and creates
        // the file with access for the user alone.
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            r.error_text = errno_text("cannot create", temp);
            return r;
        }
        zip_file_t* f = lz::zip_fopen_index(archive_, i, 0);
        if (!f) {
            r.error_text =
                "cannot read entry \"" + list[i].name + "\" of " + path_ + ": " + lz::zip_strerror(archive_);
            ::close(fd);
            ::unlink(temp.c_str());
            return r;
        }
        bool ok = true;
        zip_int64_t n = 0;
        while (ok && (n = lz::zip_fread(f, buffer.data(), buffer.size())) > 0) {
            if (!write_all(fd, buffer.data(), static_cast<std::size_t>(n))) {
                r.error_text = errno_text("cannot write", temp);
                ok = false;
            }
            written += static_cast<std::uint64_t>(n);
            report();
            if (cancel && cancel->load()) {
                r.error_text = "unpacking of " + path_ + " cancelled";
                ok = false;
            }
        }
        // Tested only while ok holds, so that a write error or a cancel keeps its own message.
        if (ok && n < 0) {
            r.error_text =
                "cannot read entry \"" + list[i].name + "\" of " + path_ + ": " + lz::zip_file_strerror(f);
            ok = false;
        }
        lz::zip_fclose(f);
        // The mode is set through the descriptor before the rename, so the file never appears
        // under its real name with a different one.
        if (ok && ::fchmod(fd, entry_mode(archive_, i)) != 0) {
            r.error_text = errno_text("cannot set the mode of", temp);
            ok = false;
        }
        // close comes first in the condition so that the descriptor is released after a failure
        // too. It can also report a write error that came late, which counts only if nothing
        // failed earlier.
        if (::close(fd) != 0 && ok) {
            r.error_text = errno_text("cannot write", temp);
            ok = false;
        }
        if (ok) {
            zip_stat_t st;
            lz::zip_stat_init(&st);
            // The archive's time is put on after the close, as a later write would replace it with
            // the present time. An entry without a time keeps the time of unpacking.
            if (lz::zip_stat_index(archive_, i, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) {
                struct timespec times[2];
                times[0].tv_sec = times[1].tv_sec = st.mtime;
                times[0].tv_nsec = times[1].tv_nsec = 0;
                ::utimensat(AT_FDCWD, temp.c_str(), times, 0);
            }
            // rename replaces a file of that name. If the name is a symbolic link, the link itself
            // is replaced and not followed, so the last part needs no link check of its own.
            if (std::rename(temp.c_str(), target.c_str()) != 0) {
                r.error_text = errno_text("cannot rename to", target);
                ok = false;
            }
        }
        if (!ok) {
            ::unlink(temp.c_str());
            return r;
        }
        ++r.entries;
    }
    // Brings the last report to 100 whatever was counted on the way; if 100 was already reported,
    // report() stays silent.
    written = total;
    report();
    r.ok = true;
    return r;
}

ZipResult create_zip(const std::string& zip_path, const std::vector<ZipSource>& sources,
                     const std::string& password) {
    ZipResult r;
    // The same test unpack applies, made before the library is loaded or a file is created.
    for (const auto& s : sources) {
        if (!is_safe_entry_name(s.entry_name)) {
            r.error_text = "refused entry name \"" + s.entry_name + "\"";
            return r;
        }
    }
    if (std::string why; !zip_library().available(&why)) {
        r.error_text = "cannot create " + zip_path + ": libzip: " + why;
        return r;
    }
    // A fresh name beside the target: libzip writes the archive there and we rename it at the end.
    std::string temp = temporary_name_beside(zip_path, kAtomicWriteMark);
    // mkstemp reserves an unused name. Its descriptor is closed at once, because libzip opens the
    // file by path.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        r.error_text = errno_text("cannot create", temp);
        return r;
    }
    ::close(fd);
    int code = 0;
    // ZIP_TRUNCATE makes libzip start from an empty archive and disregard the file mkstemp has
    // just left there.
    zip_t* archive = lz::zip_open(temp.c_str(), ZIP_TRUNCATE, &code);
    if (!archive) {
        r.error_text = "cannot create " + zip_path + ": " + zip_error_text(code);
        ::unlink(temp.c_str());
        return r;
    }
    for (const auto& s : sources) {
        // Start 0 and length -1 take the whole file. libzip reads the contents only in zip_close,
        // so the source files must stay in place until then, and a read error may show up only
        // there.
        zip_source_t* source = lz::zip_source_file(archive, s.path.c_str(), 0, -1);
        if (!source) {
            r.error_text = "cannot read " + s.path + ": " + lz::zip_strerror(archive);
            lz::zip_discard(archive);
            ::unlink(temp.c_str());
            return r;
        }
        // Entry names must be UTF-8. When two sources have the same entry name, the later one
        // replaces the earlier.
        const zip_int64_t index =
            lz::zip_file_add(archive, s.entry_name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds; after a failure it is
            // still ours to free.
            lz::zip_source_free(source);
            r.error_text = "cannot add " + s.entry_name + ": " + lz::zip_strerror(archive);
            lz::zip_discard(archive);
            ::unlink(temp.c_str());
            return r;
        }
        // The fastest deflate: the data files are mostly zero-padded records, which it packs to about
        // twice the size the default level gives, in an eighth of the time.
        lz::zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
        // A failure here ends the whole job, so that no entry is stored in plain form when a
        // password was given.
        if (!password.empty() && lz::zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                                             ZIP_EM_AES_256, password.c_str()) != 0) {
            r.error_text = "cannot encrypt " + s.entry_name + ": " + lz::zip_strerror(archive);
            lz::zip_discard(archive);
            ::unlink(temp.c_str());
            return r;
        }
        ++r.entries;
    }
    // Reading, compressing and writing all happen in this call. On success it frees the archive;
    // on failure the archive stays valid, so its error can be read and it must still be discarded.
    if (lz::zip_close(archive) != 0) {
        r.error_text = "cannot write " + zip_path + ": " + lz::zip_strerror(archive);
        lz::zip_discard(archive);
        ::unlink(temp.c_str());
        return r;
    }
    // libzip leaves no file behind for an archive without entries.
    if (sources.empty()) {
        static const unsigned char empty_zip[22] = {0x50, 0x4B, 0x05, 0x06};
        FILE* out = std::fopen(temp.c_str(), "wb");
        if (!out || std::fwrite(empty_zip, 1, sizeof empty_zip, out) != sizeof empty_zip) {
            if (out) std::fclose(out);
            r.error_text = errno_text("cannot write", temp);
            ::unlink(temp.c_str());
            return r;
        }
        std::fclose(out);
    }
    ::chmod(temp.c_str(), 0644);
    // An older archive at zip_path stays as it was until this step replaces it.
    if (std::rename(temp.c_str(), zip_path.c_str()) != 0) {
        r.error_text = errno_text("cannot rename to", zip_path);
        ::unlink(temp.c_str());
        return r;
    }
    r.ok = true;
    return r;
}

bool UnpackTask::start(ZipReader& reader, std::string folder) {
    // A reader without an archive is turned down here, before a thread is started.
    if (!reader.is_open()) return false;
    // The lambda holds the reader by reference: the reader must outlive the task and must not be
    // used elsewhere while it runs. The folder is moved in, so the caller's string may go.
    return launch(
        [&reader, folder = std::move(folder)](std::atomic<int>& percent, const std::atomic<bool>& cancel) {
            // The progress callback runs on the worker thread; the two atomics passed in are its
            // only link to the polling owner.
            return reader.unpack(
                folder, [&percent](int p) { percent.store(p); }, &cancel);
        },
        [](const std::exception& e) {
            // An exception on the worker becomes an ordinary failed result with its text, which
            // the owner reads like any other.
            ZipResult r;
            r.error_text = e.what();
            return r;
        });
}

std::string zip_library_version() {
    // Asking for the version loads libzip if nothing has yet; the text is empty when it cannot be
    // loaded.
    if (!zip_library().available()) return {};
    const char* v = zip_routines().zip_libzip_version();
    return v ? std::string(v) : std::string();
}

}  // namespace vorna
