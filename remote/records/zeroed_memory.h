// Zeroed blocks for the program's big tables. A block of 64 KB or more is mapped fresh from the
// system: its pages are zero and cost neither memory nor time until a record is written into them,
// and the block goes back to the system when it is freed. A smaller block comes from calloc.
//
// Threading contract: any thread.
#pragma once

#include <cstddef>

namespace vorna {

// Whether the caller writes the whole block at once (a file read into it): its pages are then taken
// from the system in one go rather than one by one as they are first written.
enum class ZeroedUse { sparse, written_whole };

// `bytes` zero bytes (at least one); throws std::bad_alloc when the system has none to give.
void* allocate_zeroed(std::size_t bytes, ZeroedUse use = ZeroedUse::sparse);
// Makes a block of allocate_zeroed all zero again where it is: a mapped block gives its written pages
// back to the system (they read as zero from then on), a small one is written over.
void zero_block(void* block, std::size_t bytes) noexcept;
// Gives back a block of allocate_zeroed with the same size (nullptr does nothing).
void free_zeroed(void* block, std::size_t bytes) noexcept;

}  // namespace vorna
