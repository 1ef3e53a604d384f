// Whether the C allocator can give a block of a size now, asked before a library makes
// something of that size, so that running out of memory for it is reported as the
// library's operation: asked of the runtime, it would name the runtime's own allocation.
#pragma once

#include <cstddef>
#include <cstdlib>

// Smaller blocks are not checked: they fail only when the process has no memory left at
// all, and checking them would cost the programs that make them symbol bindings (malloc,
// free) at every start.
inline constexpr std::size_t qel_smallest_checked_block = 64 * 1024;

inline bool qel_memory_available(std::size_t size) {
    if (size < qel_smallest_checked_block) return true;
    void *room = std::malloc(size);
    std::free(room);
    return room != nullptr;
}
