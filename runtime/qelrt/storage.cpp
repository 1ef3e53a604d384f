// Blocks live in zero-filled regions and are never reused.  Small blocks share 128 KiB
// regions, one after another, with a bitmap marking where each block's bytes begin; a
// larger block has a region of its own.  Every page of a region is entered in the page
// table, so the region of an address is one lookup away, and the block within it a
// short bitmap scan that the size of a small block bounds.
//
// Regions are mapped by the runtime itself.  Cleanup gives their memory back but keeps
// their addresses reserved, so that no later run's storage lies where an earlier run's
// did: a handle or an address of an earlier run then names nothing that a later run holds.
#include "storage.h"

#include <sys/mman.h>

#include <cstdlib>

#include "array_header.h"
#include "page_table.h"

namespace {

constexpr std::size_t granule = 16;
constexpr std::size_t shared_region_size = 128 * 1024;
constexpr std::size_t small_block_limit = 16 * 1024;  // larger blocks get a region of their own
constexpr std::size_t bitmap_words = shared_region_size / granule / 64;

// Lies just before each block's bytes.
struct alignas(granule) BlockHeader {
    std::size_t size;
    BlockKind kind;
};
static_assert(sizeof(BlockHeader) == granule);

}  // namespace

struct alignas(granule) Region {
    void *mapping;  // what was mapped, to give back
    std::size_t mapped;
    unsigned char *base;  // the first page boundary in it
    std::size_t capacity;
    std::size_t used;
    Region *next;
    bool shared;
    std::uint64_t starts[bitmap_words];  // shared regions: bit g set when a block begins at granule g
};

namespace {

Region *regions = nullptr;
Region *open_region = nullptr;  // the shared region that small blocks go into next

std::size_t round_up(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

void *map_zeroed(std::size_t size) {
    void *memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory != MAP_FAILED ? memory : nullptr;
}

// Gives the memory back and keeps the addresses: a mapping in place of it that cannot
// be touched and takes no memory.  Should even that fail, the pages stay as they are.
void reserve_only(void *memory, std::size_t size) {
    mmap(memory, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
}

// Regions are mapped with room to start on a page boundary and, after their pages, for
// their descriptor.  Fresh pages come zero-filled and are not touched until used.
Region *new_region(std::size_t capacity, bool shared) {
    std::size_t extra = qelrt_page_size + sizeof(Region);
    std::size_t mapped = capacity + extra;
    void *memory = capacity <= SIZE_MAX - extra ? map_zeroed(mapped) : nullptr;
    if (memory == nullptr) return nullptr;
    auto first_page = reinterpret_cast<std::uintptr_t>(memory) / qelrt_page_size + 1;
    auto *base = reinterpret_cast<unsigned char *>(first_page * qelrt_page_size);
    auto *region = reinterpret_cast<Region *>(base + capacity);  // zero-filled, bitmap included
    if (!qelrt_pages_insert(first_page, capacity / qelrt_page_size, region)) {
        reserve_only(memory, mapped);
        return nullptr;
    }
    region->mapping = memory;
    region->mapped = mapped;
    region->base = base;
    region->capacity = capacity;
    region->next = regions;
    region->shared = shared;
    regions = region;
    return region;
}

void *place_block(Region *region, std::size_t size, BlockKind kind) {
    auto *header = reinterpret_cast<BlockHeader *>(region->base + region->used);
    *header = {size, kind};
    unsigned char *bytes = region->base + region->used + granule;
    std::size_t start = (region->used + granule) / granule;
    if (region->shared) region->starts[start / 64] |= std::uint64_t{1} << (start % 64);
    region->used += granule + round_up(size + 1, granule);  // and the zero byte after it
    return bytes;
}

void *allocate_small(std::size_t size, BlockKind kind) {
    std::size_t needed = granule + round_up(size + 1, granule);
    if (open_region == nullptr || open_region->capacity - open_region->used < needed) {
        Region *fresh = new_region(shared_region_size, true);
        if (fresh == nullptr) return nullptr;
        open_region = fresh;
    }
    return place_block(open_region, size, kind);
}

void *allocate_large(std::size_t size, BlockKind kind) {
    if (size > SIZE_MAX - granule - qelrt_page_size) return nullptr;
    Region *region = new_region(round_up(granule + size + 1, qelrt_page_size), false);
    return region != nullptr ? place_block(region, size, kind) : nullptr;
}

Region *region_of(std::uintptr_t address) { return qelrt_pages_find(address / qelrt_page_size); }

// The offset in its region of the block whose bytes begin at or before offset, or 0.
std::size_t block_start_at_or_before(const Region &region, std::size_t offset) {
    if (!region.shared) return granule;
    std::size_t at = offset / granule;
    std::size_t word = at / 64;
    std::uint64_t bits = region.starts[word] & (~std::uint64_t{0} >> (63 - at % 64));
    while (bits == 0) {
        if (word == 0) return 0;
        bits = region.starts[--word];
    }
    return (word * 64 + 63 - static_cast<std::size_t>(__builtin_clzll(bits))) * granule;
}

}  // namespace

StorageState qelrt_storage{};

void qelrt_start() { qelrt_storage.running = true; }

void qelrt_release_all() {
    while (regions != nullptr) {
        Region *next = regions->next;
        reserve_only(regions->mapping, regions->mapped);  // the descriptor lies in it
        regions = next;
    }
    qelrt_pages_clear();
    open_region = nullptr;
    qelrt_storage = {};
}

void *qelrt_allocate(std::size_t size, BlockKind kind) {
    return size <= small_block_limit ? allocate_small(size, kind) : allocate_large(size, kind);
}

bool qelrt_find_block_slowly(const void *address, Block *found) {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    const Region *region = region_of(at);
    if (region == nullptr) return false;
    std::size_t offset = at - reinterpret_cast<std::uintptr_t>(region->base);
    if (offset >= region->used) return false;
    std::size_t start = block_start_at_or_before(*region, offset);
    if (start == 0 || offset < start) return false;  // before the first block, or in a header
    const auto *header = reinterpret_cast<const BlockHeader *>(region->base + start - granule);
    Block block{region->base + start, header->size, header->kind};
    if (!qelrt_block_holds(block, address)) return false;  // past the block's end: padding or the next header
    *found = qelrt_storage.last_found = block;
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
