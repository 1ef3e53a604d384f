// The runtime's storage: zero-filled blocks that live until cleanup releases them all,
// and the bookkeeping that tells, in constant time, whether an address lies in one.
#pragma once

#include <cstddef>
#include <cstdint>

enum class BlockKind : std::uint32_t { plain = 1, array = 2 };

struct Block {
    unsigned char *begin;
    std::size_t size;
    BlockKind kind;
};

// Whether the runtime has been started and not yet stopped.
bool qelrt_running();
void qelrt_start();
// Releases every block; the runtime is then stopped.
void qelrt_release_all();

// A new zero-filled block of size bytes, aligned to 16; null when it cannot be had.
void *qelrt_allocate(std::size_t size, BlockKind kind);

// The live block whose bytes include address, if any.
bool qelrt_find_block(const void *address, Block *found);

// Whether address is where a live block of that kind begins.
bool qelrt_is_block_start(const void *address, BlockKind kind);
