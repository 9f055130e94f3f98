// Where an encoder's bytes go: a file written under a temporary name and renamed into place when it
// is complete, or a callback that takes the bytes as they come (streaming, casts).
//
// A target is used by one thread at a time (the encoder's writing thread); only set_callback may be
// called from another thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/encode/encode_status.h"

namespace vorna {

// Receives encoded bytes in order. Called on the thread that encodes (the encoder's worker when it is
// queued, else the thread that feeds the encoder); must not block for long.
using EncodedBytesCallback = std::function<void(const std::uint8_t* data, std::size_t size)>;

class ByteTarget {
public:
    virtual ~ByteTarget() = default;
    virtual EncodeStatus write(const std::uint8_t* data, std::size_t size) = 0;
    virtual bool seekable() const = 0;
    // Moves the write position (SEEK_SET/SEEK_CUR/SEEK_END); -1 when the target cannot seek.
    virtual std::int64_t seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t size() const = 0;
    // The output is complete: make it visible (rename the file into place). Called once.
    virtual EncodeStatus commit() = 0;
    // Everything written so far is the container's header (called once, after the header).
    virtual void header_written() {}
    // The output failed: drop what was written (the temporary file is removed). Called at most once.
    virtual void abort() = 0;
};

// A file named path, written as "<path>.<n>.part" in the same folder and renamed over path by
// commit(); an existing file of that name is only replaced once the new one is complete.
class FileTarget final : public ByteTarget {
public:
    ~FileTarget() override;
    // Creates the temporary file. Fails with create_file when the folder is missing or not writable.
    EncodeStatus open(const std::string& path);
    EncodeStatus write(const std::uint8_t* data, std::size_t size) override;
    bool seekable() const override { return true; }
    std::int64_t seek(std::int64_t offset, int whence) override;
    std::int64_t size() const override { return size_; }
    EncodeStatus commit() override;
    void abort() override;
    const std::string& temporary_path() const { return temp_path_; }

private:
    int fd_ = -1;
    std::string path_, temp_path_;
    std::int64_t pos_ = 0, size_ = 0;
};

// Hands every byte to a callback; cannot seek. Without a callback the bytes are dropped (an encoder
// that casts is started before its cast is connected). The container's header is kept and handed to
// every callback set later first, so a late listener still gets a stream it can decode.
class CallbackTarget final : public ByteTarget {
public:
    explicit CallbackTarget(EncodedBytesCallback callback = {}) : callback_(std::move(callback)) {}
    // Any thread; takes effect from the next write.
    void set_callback(EncodedBytesCallback callback);
    EncodeStatus write(const std::uint8_t* data, std::size_t size) override;
    bool seekable() const override { return false; }
    std::int64_t seek(std::int64_t, int) override { return -1; }
    std::int64_t size() const override { return size_; }
    EncodeStatus commit() override { return {}; }
    void abort() override {}
    void header_written() override;

private:
    std::mutex mutex_;  // held only while a block is handed over and while the callback is replaced
    EncodedBytesCallback callback_;
    std::vector<std::uint8_t> header_;
    bool header_done_ = false;
    std::int64_t size_ = 0;
};

}  // namespace vorna
