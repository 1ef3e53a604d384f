// Which region of the runtime's storage holds a page: a hash table from page numbers to
// regions, so that finding the storage an address lies in costs the same however many
// blocks the run has made.
#pragma once

#include <cstddef>
#include <cstdint>

struct Region;

constexpr std::size_t qelrt_page_size = 4096;

// False when the table cannot grow (out of memory); nothing is changed then.
bool qelrt_pages_insert(std::uintptr_t first_page, std::size_t pages, Region *region);

// The region that holds page, or null.
Region *qelrt_pages_find(std::uintptr_t page);

// Forgets every page and gives back the table's storage.
void qelrt_pages_clear();
