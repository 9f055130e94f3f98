// Whole reads and writes on a file descriptor.
#include "platform/core/fd_io.h"

#include <unistd.h>

#include <cerrno>

namespace vorna {

namespace {

// Repeats step(bytes done so far) -> bytes moved until n bytes are through. A step that moves no
// byte ends with errno set to at_end.
template <class Step>
bool whole(std::size_t n, int at_end, Step step) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = step(done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = at_end;
            return false;
        }
        done += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

bool write_all(int fd, const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    return whole(n, ENOSPC, [&](std::size_t done) { return ::write(fd, p + done, n - done); });
}

bool pread_all(int fd, void* out, std::size_t n, off_t at) {
    auto* p = static_cast<char*>(out);
    return whole(n, 0, [&](std::size_t done) {
        return ::pread(fd, p + done, n - done, at + static_cast<off_t>(done));
    });
}

bool pwrite_all(int fd, const void* data, std::size_t n, off_t at) {
    const auto* p = static_cast<const char*>(data);
    return whole(n, ENOSPC, [&](std::size_t done) {
        return ::pwrite(fd, p + done, n - done, at + static_cast<off_t>(done));
    });
}

}  // namespace vorna
