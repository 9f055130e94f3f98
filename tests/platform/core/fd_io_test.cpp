// Whole reads and writes on a file descriptor: positions, files that end too early.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/core/fd_io.h"
#include "support/test_support.h"

namespace vorna {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FdIo, WholeWritesAndReadsAtAnOffsetAndAShortFile) {
    test::TempFolder folder;
    const std::string path = folder.file("song.mp3");
    test::write_bytes(path, Bytes(10, 0x11));
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A write past the end grows the file; the bytes before it stay.
    const std::uint8_t tail[4] = {1, 2, 3, 4};
    EXPECT_TRUE(pwrite_all(fd, tail, sizeof tail, 8));
    std::uint8_t back[6] = {};
    EXPECT_TRUE(pread_all(fd, back, sizeof back, 6));
    EXPECT_EQ(Bytes(back, back + 6), (Bytes{0x11, 0x11, 1, 2, 3, 4}));
    // A read that the end of the file cuts short fails with errno 0, not as an I/O error.
    errno = EIO;
    EXPECT_FALSE(pread_all(fd, back, sizeof back, 10));
    EXPECT_EQ(errno, 0);
    // write_all writes at the descriptor's position.
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    const std::uint8_t head[2] = {7, 8};
    EXPECT_TRUE(write_all(fd, head, sizeof head));
    ::close(fd);
    EXPECT_EQ(test::read_bytes(path), (Bytes{7, 8, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 1, 2, 3, 4}));
}

TEST(FdIo, FailuresKeepTheSystemsError) {
    std::uint8_t b[4] = {};
    errno = 0;
    EXPECT_FALSE(write_all(-1, b, sizeof b));
    EXPECT_EQ(errno, EBADF);
    test::TempFolder folder;
    const std::string path = folder.file("ro.dat");
    test::write_bytes(path, Bytes(4, 1));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(pwrite_all(fd, b, sizeof b, 0));
    EXPECT_EQ(errno, EBADF);
    ::close(fd);
}

}  // namespace
}  // namespace vorna
