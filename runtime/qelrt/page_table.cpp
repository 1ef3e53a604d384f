// Open addressing with linear probing, at most half full.  A small first table lives in
// static storage, so that a run that makes little asks the C library for nothing here.
#include "page_table.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Slot {
    std::uintptr_t page;  // 0: empty (page 0 is never storage)
    Region *region;
};

constexpr std::size_t first_capacity = 32;  // the pages of a run's first four shared regions

Slot first_slots[first_capacity];
Slot *slots = first_slots;
std::size_t capacity = first_capacity;  // a power of two
std::size_t used = 0;
bool first_table_stale = false;  // holds the pages of a run already released

std::size_t home_of(std::uintptr_t page, std::size_t table_capacity) {
    std::uint64_t mixed = static_cast<std::uint64_t>(page) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(mixed >> 32) & (table_capacity - 1);
}

void place(Slot *table, std::size_t table_capacity, std::uintptr_t page, Region *region) {
    std::size_t at = home_of(page, table_capacity);
    while (table[at].page != 0 && table[at].page != page) at = (at + 1) & (table_capacity - 1);
    table[at] = {page, region};
}

bool grow_for(std::size_t more) {
    std::size_t wanted = capacity;
    while ((used + more) * 2 > wanted) {
        if (wanted > SIZE_MAX / 2 / sizeof(Slot)) return false;
        wanted *= 2;
    }
    if (wanted == capacity) return true;
    auto *table = static_cast<Slot *>(std::calloc(wanted, sizeof(Slot)));
    if (table == nullptr) return false;
    for (std::size_t i = 0; i < capacity; ++i) {
        if (slots[i].page != 0) place(table, wanted, slots[i].page, slots[i].region);
    }
    if (slots != first_slots) std::free(slots);
    slots = table;
    capacity = wanted;
    return true;
}

}  // namespace

bool qelrt_pages_insert(std::uintptr_t first_page, std::size_t pages, Region *region) {
    if (first_table_stale) {
        std::memset(first_slots, 0, sizeof first_slots);
        first_table_stale = false;
    }
    if (!grow_for(pages)) return false;
    for (std::size_t i = 0; i < pages; ++i) place(slots, capacity, first_page + i, region);
    used += pages;
    return true;
}

Region *qelrt_pages_find(std::uintptr_t page) {
    if (first_table_stale) return nullptr;
    for (std::size_t at = home_of(page, capacity);; at = (at + 1) & (capacity - 1)) {
        if (slots[at].page == page) return slots[at].region;
        if (slots[at].page == 0) return nullptr;
    }
}

// The first table is emptied when it is next used rather than now: a run's cleanup is
// usually the last thing the process does.
void qelrt_pages_clear() {
    if (slots != first_slots) std::free(slots);
    slots = first_slots;
    capacity = first_capacity;
    used = 0;
    first_table_stale = true;
}
