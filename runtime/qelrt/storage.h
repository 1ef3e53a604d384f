// The runtime's storage: zero-filled blocks that live until cleanup releases them all,
// and the bookkeeping that tells, in constant time, whether an address lies in one.
// Every block is followed by a zero byte that belongs to no block, so the bytes of any
// block read as a string end inside the runtime's storage.
#pragma once

#include <cstddef>
#include <cstdint>

enum class BlockKind : std::uint32_t { plain = 1, array = 2 };

struct Block {
    unsigned char *begin;
    std::size_t size;
    BlockKind kind;
};

// What the lookups look at first: loops hand the same array or the same block to the
// runtime again and again.  All of it is cleared when the runtime stops, so a hit also
// means the runtime runs.
// A copy of what an accepted array's header says, so that a hit reads nothing else; the
// empty one (no address, no elements of size 0) matches no call that may proceed.
struct RecentArray {
    const void *array;
    std::size_t element_size;
    std::int32_t count;
};

struct StorageState {
    bool running;
    RecentArray recent_arrays[2];  // the arrays qelrt_is_block_start accepted last: loops walk two at a time
    Block recent_found[2];         // the blocks qelrt_find_block found last: a join checks two strings
    Block recent_dereferenced[2];  // the bytes of the blocks qel_deref took addresses in last
};
extern StorageState qelrt_storage;

// Whether the runtime has been started and not yet stopped.
inline bool qelrt_running() { return qelrt_storage.running; }
void qelrt_start();
// Releases every block and forgets every block looked at; the runtime is then stopped.
void qelrt_release_all();

// A new zero-filled block of size bytes, null when it cannot be had: a plain block is
// aligned to 8 (for any field of a record), an array to 16 (for its elements).
void *qelrt_allocate(std::size_t size, BlockKind kind);

[[gnu::noinline]] bool qelrt_find_block_slowly(const void *address, Block *found);
// Whether address is where a live block of that kind begins.
[[gnu::noinline]] bool qelrt_is_block_start(const void *address, BlockKind kind);

// One comparison: below the block's beginning, the difference wraps past every size.
inline bool qelrt_block_holds(const Block &block, const void *address) {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    auto begin = reinterpret_cast<std::uintptr_t>(block.begin);
    return at - begin < block.size;
}

// Whether address lies in one of the blocks found last.
inline bool qelrt_in_recent_block(const void *address) {
    return qelrt_block_holds(qelrt_storage.recent_found[0], address) ||
           qelrt_block_holds(qelrt_storage.recent_found[1], address);
}

// The live block whose bytes include address, if any.
inline bool qelrt_find_block(const void *address, Block *found) {
    for (const Block &recent : qelrt_storage.recent_found) {
        if (qelrt_block_holds(recent, address)) {
            *found = recent;
            return true;
        }
    }
    return qelrt_find_block_slowly(address, found);
}
