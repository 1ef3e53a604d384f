// A page that the runtime maps for what it learns of the process (the loaded objects'
// segments), at the first need: a program that never needs it pays nothing for it at
// start-up, where a table in the library's zero-filled data would cost the loader its
// clearing.
#pragma once

#include <cstddef>

constexpr std::size_t qelrt_learnt_page_size = 4096;  // the smallest page size

// A new zero-filled page of qelrt_learnt_page_size bytes, or null when none can be had.
void *qelrt_map_learnt_page();
