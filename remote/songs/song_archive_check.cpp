// Whether a song archive file is one the archive can load, before it replaces the one in use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/fd_io.h"
#include "platform/records/byte_io.h"
#include "platform/records/vb_format.h"
#include "remote/songs/song_archive.h"

namespace vorna {

std::string SongArchive::song_archive_problem(const std::string& path) const {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::string() : path + ": " + std::strerror(errno);
    struct stat st {};
    float version = 0;
    const bool read =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pread_all(fd, &version, sizeof version, 0);
    ::close(fd);
    if (!read) return path + " cannot be read";
    if (!kArchiveVersions.contains(version)) return path + " has version " + vb_cstr_single(version);
    // The header, record 0 and the songs, as the loader counts them.
    constexpr double header = sizeof(song_archive_header), record = sizeof(song_record);
    const double size = static_cast<double>(st.st_size);
    const double songs = std::nearbyint((size - header) / record - 1.0);
    if (songs < 0 || header + (songs + 1) * record > size)
        return path + " holds " + std::to_string(st.st_size) + " bytes, no whole songs";
    return {};
}

}  // namespace vorna
