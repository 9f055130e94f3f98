// Zeroed blocks: fresh pages for big tables, calloc for small ones.
#include "remote/records/zeroed_memory.h"

#include <sys/mman.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace vorna {

namespace {
// Hands out zeroed blocks and lets the size alone decide where they come from: calloc below 65,536
// bytes, an anonymous private mapping from there on. Nothing in the block records that choice, so
// zero_block and free_zeroed repeat the comparison and must be given the size that was asked of
// allocate_zeroed.
constexpr std::size_t kMappedFrom = 64 * 1024;
}

void* allocate_zeroed(std::size_t bytes, ZeroedUse use) {
    if (bytes == 0) bytes = 1;
    if (bytes < kMappedFrom) {
        if (void* block = std::calloc(1, bytes)) return block;
        throw std::bad_alloc();
    }
    const int populate = use == ZeroedUse::written_whole ? MAP_POPULATE : 0;
    void* block =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
}

void zero_block(void* block, std::size_t bytes) noexcept {
    if (!block || bytes == 0) return;
    if (bytes >= kMappedFrom) {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        // With 4096-byte pages, 70,000 bytes round up to 18 pages or 73,728 bytes.
        const std::size_t whole = (bytes + page - 1) / page * page;  // the mapping's own length
        // When the system refuses the call, memset below still clears the block.
        if (::madvise(block, whole, MADV_DONTNEED) == 0) return;
    }
    std::memset(block, 0, bytes);
}

void free_zeroed(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (bytes < kMappedFrom)
        std::free(block);
    else
        ::munmap(block, bytes);
}

}  // namespace vorna
