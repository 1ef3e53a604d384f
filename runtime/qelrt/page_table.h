// Which region of the runtime's storage holds a page: a hash table from page numbers to
// regions, so that finding the storage an address lies in costs the same however many
// blocks the run has made.  A page here is the table's unit, the smallest page of any
// machine the runtime runs on: every mapping begins on such a boundary, and a region
// owns every page it covers.
#pragma once

#include <cstddef>
#include <cstdint>

struct Region;

constexpr std::size_t qelrt_page_size = 4 * 1024;

// False when the table cannot grow (out of memory); nothing is changed then.
bool qelrt_pages_insert(std::uintptr_t first_page, std::size_t pages, Region *region);

// The region that holds page, or null.
Region *qelrt_pages_find(std::uintptr_t page);

// Forgets every page and gives back the table's storage.
void qelrt_pages_clear();
