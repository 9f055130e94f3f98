// File and callback targets of the encoders.
#include "platform/encode/byte_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vorna {

namespace {

// Carries an encoder's output into a file or to a callback. The file target writes to an
// exclusively created temporary file, and commit() syncs, closes and renames it; abort() closes
// and removes it, and also serves the destructor and a repeated open(). The callback target
// records blocks until header_written() and replays them to a callback set afterwards, with one
// mutex keeping replay and live blocks in order.
std::string errno_text(int e) { return std::strerror(e); }

}  // namespace

FileTarget::~FileTarget() { abort(); }

EncodeStatus FileTarget::open(const std::string& path) {
    abort();
    path_ = path;
    // A name of our own beside the final file: same folder, so the rename cannot cross file systems.
    const std::string stem = path + "." + std::to_string(static_cast<long>(::getpid())) + "-";
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = stem + std::to_string(n) + ".part";
        // O_EXCL makes a taken name fail with EEXIST, which moves on to the next number: for
        // "x.mp3" and process 42, "x.mp3.42-0.part", then "x.mp3.42-1.part". Other errors end the
        // search at once.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temp_path_ = std::move(candidate);
            pos_ = size_ = 0;
            return {};
        }
        if (errno != EEXIST)
            return EncodeStatus::failure(encode_error::create_file,
                                         "cannot create " + candidate + ": " + errno_text(errno));
    }
    return EncodeStatus::failure(encode_error::create_file, "cannot create a temporary file for " + path);
}

EncodeStatus FileTarget::write(const std::uint8_t* data, std::size_t size) {
    if (fd_ < 0) return EncodeStatus::failure(encode_error::ended, "the file " + path_ + " is closed");
    while (size > 0) {
        // The system may take fewer bytes than asked, so the loop goes on with the rest.
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return EncodeStatus::failure(encode_error::unknown,
                                         "cannot write " + temp_path_ + ": " + errno_text(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        pos_ += n;
        // size_ is the furthest position written: after 1000 bytes, a seek to 0 and 40 more bytes
        // leave pos_ at 40 and size_ at 1000.
        if (pos_ > size_) size_ = pos_;
    }
    return {};
}

std::int64_t FileTarget::seek(std::int64_t offset, int whence) {
    if (fd_ < 0) return -1;
    const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0) return -1;
    pos_ = r;
    return r;
}

EncodeStatus FileTarget::commit() {
    if (fd_ < 0) return EncodeStatus::failure(encode_error::ended, "the file " + path_ + " is closed");
    // On disk before it takes the final name: a crash leaves the old file or the whole new one.
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        // Saved first, since the close and unlink in abort() may change errno.
        const int e = errno;
        abort();
        return EncodeStatus::failure(encode_error::unknown, "cannot write " + path_ + ": " + errno_text(e));
    }
    ::close(fd_);
    fd_ = -1;
    if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp_path_.c_str());
        temp_path_.clear();
        return EncodeStatus::failure(encode_error::create_file,
                                     "cannot rename the new file to " + path_ + ": " + errno_text(e));
    }
    // With no descriptor and no name left, the destructor's abort() does nothing.
    temp_path_.clear();
    return {};
}

void FileTarget::abort() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        temp_path_.clear();
    }
}

void CallbackTarget::set_callback(EncodedBytesCallback callback) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
    // Runs with mutex_ held, so no block from write() can slip in before the header; the callback
    // must not call set_callback itself.
    if (callback_ && header_done_ && !header_.empty()) callback_(header_.data(), header_.size());
}

void CallbackTarget::header_written() {
    std::lock_guard lock(mutex_);
    header_done_ = true;
}

EncodeStatus CallbackTarget::write(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (!header_done_) header_.insert(header_.end(), data, data + size);
    if (callback_) callback_(data, size);
    size_ += static_cast<std::int64_t>(size);
    return {};
}

}  // namespace vorna
