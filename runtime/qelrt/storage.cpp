// Blocks live in zero-filled regions and are never reused.  Small blocks share regions,
// one after another, with a bitmap marking where each block's bytes begin; a run's first
// shared region is 4 KiB and each next one twice the last, up to 1 MiB, so that a run
// that makes little maps little.  A larger block has a region of its own.  A region
// begins with its descriptor (and a shared one's bitmap), then its blocks.  Every page
// of a region is entered in the page table, so the region of an address is one lookup
// away, and the block within it a short bitmap scan that the size of a small block bounds.
//
// A small block's size, and whether it is an array, is the size word in the two bytes
// just before its first: they end the slot of the block before (or the descriptor's),
// after that block's zero byte.  Small blocks begin on 8-byte granules, which align
// every field a record can have; an array begins on a 16-byte boundary, so that its
// elements, after its 16-byte header, are aligned for any size up to 16.  A record of
// 16 bytes so takes 24: its bytes, the zero byte and the next block's size word.
//
// Regions are mapped by the runtime itself, each on its own pages.  Cleanup gives their
// memory back but keeps their addresses reserved, so that no later run's storage lies
// where an earlier run's did: a handle or an address of an earlier run then names
// nothing that a later run holds.
#include "storage.h"

#include <sys/mman.h>

#include "array_header.h"
#include "page_table.h"

namespace {

constexpr std::size_t granule = 8;  // where small blocks may begin; a bit of the bitmap each
constexpr std::size_t array_alignment = alignof(qel_array_header);
static_assert(granule % alignof(void *) == 0 && granule % alignof(std::int32_t) == 0);
static_assert(array_alignment % granule == 0 && sizeof(qel_array_header) % array_alignment == 0);
constexpr std::size_t first_shared_capacity = 4 * 1024;
constexpr std::size_t largest_shared_capacity = 1024 * 1024;
constexpr std::size_t small_block_limit = 16 * 1024;  // larger blocks get a region of their own

using SizeWord = std::uint16_t;
constexpr SizeWord array_bit = 0x8000;
static_assert(small_block_limit < array_bit);

std::size_t round_up(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

}  // namespace

// Aligned as an array is, so that a block of its own, right after it, is aligned for either kind.
struct alignas(array_alignment) Region {
    std::size_t capacity;  // all of it, descriptor included
    std::size_t used;      // the offset the next block would begin at
    Region *next;
    Block only_block;  // a region of one block: that block; else empty
    bool shared;

    unsigned char *bytes() { return reinterpret_cast<unsigned char *>(this); }
    // Shared regions: bit g set when a block begins at granule g.
    std::uint64_t *starts() { return reinterpret_cast<std::uint64_t *>(this + 1); }
};

namespace {

Region *regions = nullptr;
Region *open_region = nullptr;  // the shared region that small blocks go into next
std::size_t next_shared_capacity = first_shared_capacity;

std::size_t bitmap_bytes(std::size_t capacity) { return round_up(capacity / granule, 64) / 8; }

// Where a shared region's first block begins: after the descriptor, the bitmap and the
// first block's size word, aligned for a block of either kind.
std::size_t first_block_offset(std::size_t capacity) {
    return round_up(sizeof(Region) + bitmap_bytes(capacity) + sizeof(SizeWord), array_alignment);
}

// Where the next block of that kind would begin in a shared region: an array on its
// alignment, past padding that no block owns.
std::size_t next_start(const Region &region, BlockKind kind) {
    return kind == BlockKind::array ? round_up(region.used, array_alignment) : region.used;
}

void *map_zeroed(std::size_t size) {
    void *memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory != MAP_FAILED ? memory : nullptr;
}

// Gives the memory back and keeps the addresses: a mapping in place of it that cannot
// be touched and takes no memory.  Should even that fail, the pages stay as they are.
void reserve_only(void *memory, std::size_t size) {
    mmap(memory, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
}

// Fresh pages come zero-filled, descriptor and bitmap included, and are not touched until used.
Region *new_region(std::size_t capacity, bool shared, std::size_t first_offset) {
    auto *region = static_cast<Region *>(map_zeroed(capacity));
    if (region == nullptr) return nullptr;
    auto first_page = reinterpret_cast<std::uintptr_t>(region) / qelrt_page_size;
    if (!qelrt_pages_insert(first_page, capacity / qelrt_page_size, region)) {
        reserve_only(region, capacity);
        return nullptr;
    }
    region->capacity = capacity;
    region->used = first_offset;
    region->next = regions;
    region->shared = shared;
    regions = region;
    return region;
}

// Marks a block of size bytes at start, its size word in the two bytes before it; the
// next block may begin after its zero byte and the room for that block's size word.
void *place_small_block(Region *region, std::size_t start, std::size_t size, BlockKind kind) {
    unsigned char *bytes = region->bytes() + start;
    auto word = static_cast<SizeWord>(size | (kind == BlockKind::array ? array_bit : 0));
    *reinterpret_cast<SizeWord *>(bytes - sizeof(SizeWord)) = word;
    std::size_t at = start / granule;
    region->starts()[at / 64] |= std::uint64_t{1} << (at % 64);
    region->used = round_up(start + size + 1 + sizeof(SizeWord), granule);  // zero byte, next size word
    return bytes;
}

// The last block's size word may end a slot past the region's end, where nothing fits.
bool fits(const Region &region, std::size_t start, std::size_t size) {
    return start < region.capacity && region.capacity - start > size;  // and the zero byte after it
}

// The next shared region, of the capacity next in turn, or more when that cannot hold
// the block.
Region *new_shared_region(std::size_t size) {
    std::size_t capacity = next_shared_capacity;
    while (capacity < first_block_offset(capacity) + size + 1) capacity *= 2;
    Region *region = new_region(capacity, true, first_block_offset(capacity));
    if (region != nullptr && capacity < largest_shared_capacity) next_shared_capacity = capacity * 2;
    return region;
}

// One copy per kind, so that a record's needs no test of the kind; kept out of line, so
// that the operations' own checks before it stay as short as they are.
template <BlockKind kind>
[[gnu::noinline]] void *allocate_small(std::size_t size) {
    std::size_t start = open_region != nullptr ? next_start(*open_region, kind) : 0;
    if (open_region == nullptr || !fits(*open_region, start, size)) {
        Region *fresh = new_shared_region(size);
        if (fresh == nullptr) return nullptr;
        open_region = fresh;
        start = fresh->used;  // the first block's offset suits either kind
    }
    return place_small_block(open_region, start, size, kind);
}

void *allocate_large(std::size_t size, BlockKind kind) {
    constexpr std::size_t offset = sizeof(Region);
    if (size > SIZE_MAX - offset - qelrt_page_size) return nullptr;
    Region *region = new_region(round_up(offset + size + 1, qelrt_page_size), false, offset);
    if (region == nullptr) return nullptr;
    region->only_block = {region->bytes() + offset, size, kind};
    return region->only_block.begin;
}

Region *region_of(std::uintptr_t address) { return qelrt_pages_find(address / qelrt_page_size); }

// The offset in its region of the block whose bytes begin at or before offset, or 0.
std::size_t block_start_at_or_before(Region &region, std::size_t offset) {
    std::size_t at = offset / granule;
    std::size_t word = at / 64;
    const std::uint64_t *starts = region.starts();
    std::uint64_t bits = starts[word] & (~std::uint64_t{0} >> (63 - at % 64));
    while (bits == 0) {
        if (word == 0) return 0;
        bits = starts[--word];
    }
    return (word * 64 + 63 - static_cast<std::size_t>(__builtin_clzll(bits))) * granule;
}

// The small block at or before offset, or the empty block.
Block small_block_at(Region &region, std::size_t offset) {
    if (offset >= region.used) return {};
    std::size_t start = block_start_at_or_before(region, offset);
    if (start == 0) return {};  // in the descriptor, or before the first block
    SizeWord word = *reinterpret_cast<const SizeWord *>(region.bytes() + start - sizeof(SizeWord));
    auto kind = (word & array_bit) != 0 ? BlockKind::array : BlockKind::plain;
    return {region.bytes() + start, static_cast<std::size_t>(word & ~array_bit), kind};
}

}  // namespace

StorageState qelrt_storage{};

void qelrt_start() { qelrt_storage.running = true; }

void qelrt_release_all() {
    if (regions == nullptr) {  // nothing made, so nothing found or remembered either
        qelrt_storage.running = false;
        return;
    }
    while (regions != nullptr) {
        Region *next = regions->next;
        reserve_only(regions, regions->capacity);  // the descriptor lies in it
        regions = next;
    }
    qelrt_pages_clear();
    open_region = nullptr;
    next_shared_capacity = first_shared_capacity;
    qelrt_storage = {};
}

void *qelrt_allocate(std::size_t size, BlockKind kind) {
    if (size > small_block_limit) return allocate_large(size, kind);
    return kind == BlockKind::array ? allocate_small<BlockKind::array>(size)
                                    : allocate_small<BlockKind::plain>(size);
}

bool qelrt_find_block_slowly(const void *address, Block *found) {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    Region *region = region_of(at);
    if (region == nullptr) return false;
    std::size_t offset = at - reinterpret_cast<std::uintptr_t>(region);
    Block block = region->shared ? small_block_at(*region, offset) : region->only_block;
    if (!qelrt_block_holds(block, address)) return false;  // in a size word, padding or a zero byte
    qelrt_storage.recent_found[1] = qelrt_storage.recent_found[0];
    *found = qelrt_storage.recent_found[0] = block;
    return true;
}

bool qelrt_is_block_start(const void *address, BlockKind kind) {
    Block block{};
    if (!qelrt_find_block_slowly(address, &block) || block.begin != address || block.kind != kind)
        return false;
    if (kind == BlockKind::array) {
        const auto *array = static_cast<const qel_array_header *>(address);
        qelrt_storage.recent_arrays[1] = qelrt_storage.recent_arrays[0];
        qelrt_storage.recent_arrays[0] = {address, array->element_size, array->count};
    }
    return true;
}
