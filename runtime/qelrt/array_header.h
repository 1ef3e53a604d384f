// What an array's block begins with; the elements follow it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelrt.h"

struct alignas(16) qel_array_header {
    std::int32_t count;
    std::size_t element_size;
};

inline unsigned char *qelrt_elements_of(qel_array array) {
    return reinterpret_cast<unsigned char *>(array + 1);
}
