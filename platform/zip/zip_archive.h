// Zip packages on libzip: list, check a password, unpack into a folder with progress, create.
//
// Unpacking is all-or-nothing about where files go: every entry name is checked before the first
// byte is written, and an archive with one entry that would land outside the target folder (an
// absolute name, a drive letter, a ".." part, "\" or "/" separated alike) or with a symbolic-link
// entry is refused whole. A folder on the way that is a symbolic link is refused as well, so an
// existing link inside the target cannot carry a write outside it. Each file is written to a
// temporary name beside its final name and renamed when complete: a failure never leaves a
// half-written file under a real name, and a file already there stays as it was until its
// replacement is whole. Files are written for the user alone (0600, 0700 for one the archive marks
// executable), and so are the folders the unpacking makes (0700): a package may hold secrets.
//
// Threading contract: a ZipReader belongs to one thread at a time. UnpackTask runs one unpack on a
// thread of its own; its members are called by the thread that created it, which polls finished()
// and percent_done().
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/background_task.h"

struct zip;

namespace vorna {

struct ZipEntry {
    std::string name;  // as stored in the archive
    std::uint64_t size = 0;
    std::uint64_t compressed_size = 0;
    bool encrypted = false;
    // Encrypted in a way this library can read (an archive may name any method).
    bool readable_encryption = true;
    bool is_folder = false;
    bool is_symlink = false;
};

struct ZipResult {
    bool ok = false;
    int entries = 0;         // files and folders written
    std::string error_text;  // what went wrong, for the log
};

// True when the entry name stays inside the folder it is unpacked into (see the header comment).
bool is_safe_entry_name(std::string_view name);

// Called with the whole percent 0..100 of the uncompressed bytes written so far.
using ZipProgress = std::function<void(int percent)>;

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive read-only; on failure error_text() says why.
    bool open(const std::string& path);
    void close();
    bool is_open() const { return archive_ != nullptr; }
    const std::string& error_text() const { return error_; }

    std::vector<ZipEntry> entries() const;

    // Sets the password for encrypted entries and checks it by reading the first encrypted file
    // whole (a wrong password fails its header or its checksum). True when no entry is encrypted.
    bool verify_password(const std::string& password);

    // Unpacks every entry into folder (created when missing). cancel, when given, is polled between
    // blocks; a cancelled unpack stops with ok false, keeping the files completed so far.
    ZipResult unpack(const std::string& folder, const ZipProgress& progress = {},
                     const std::atomic<bool>* cancel = nullptr);

private:
    zip* archive_ = nullptr;
    std::string path_;
    std::string error_;
};

// One file to put into a new archive: the file on disk and its name inside the archive.
struct ZipSource {
    std::string path;
    std::string entry_name;
};

// Writes a new archive at zip_path (through a temporary file, renamed when complete) holding the
// sources. With a password the entries are encrypted with AES-256. Entry names must pass
// is_safe_entry_name.
ZipResult create_zip(const std::string& zip_path, const std::vector<ZipSource>& sources,
                     const std::string& password = {});

// An unpack on its own thread (the asynchronous form of the package unpacking), polled by its owner
// (finished, percent_done, cancel, result: see BackgroundTask).
class UnpackTask : public BackgroundTask<ZipResult> {
public:
    // Takes over an open reader; false when it is not open or a task already runs.
    bool start(ZipReader& reader, std::string folder);
};

// The version text of the zip library in use ("1.7.3").
std::string zip_library_version();

}  // namespace vorna
