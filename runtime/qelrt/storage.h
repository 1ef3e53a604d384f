// Zero-filled storage that the runtime keeps track of and releases at cleanup.
#pragma once

#include <cstddef>

// Null when the storage cannot be had; the caller reports it.
void *qelrt_allocate_zeroed(std::size_t size);
