// Whole reads and writes on an open file descriptor, retried when a signal interrupts the call.
//
// Threading: each call uses only the descriptor it is given; any thread may call them.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace vorna {

// Writes all n bytes at the descriptor's position. false on an error (errno set; ENOSPC when the
// system takes no byte at all).
bool write_all(int fd, const void* data, std::size_t n);

// Exactly n bytes at a file offset. false on an error (errno set) or when the file ends first
// (errno 0 for a read, ENOSPC for a write).
bool pread_all(int fd, void* out, std::size_t n, off_t at);
bool pwrite_all(int fd, const void* data, std::size_t n, off_t at);

}  // namespace vorna
