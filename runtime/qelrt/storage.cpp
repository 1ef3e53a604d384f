// Every record, array and string lives in a block on one list, released at cleanup.
#include "storage.h"

#include <cstdlib>

#include "export.h"
#include "qelrt.h"

namespace {

struct alignas(alignof(std::max_align_t)) Block {
    Block *next;
};

Block *blocks = nullptr;

}  // namespace

void *qelrt_allocate_zeroed(std::size_t size) {
    if (size > SIZE_MAX - sizeof(Block)) {
        return nullptr;
    }
    auto *block = static_cast<Block *>(std::calloc(1, sizeof(Block) + size));
    if (block == nullptr) {
        return nullptr;
    }
    block->next = blocks;
    blocks = block;
    return block + 1;
}

extern "C" QEL_EXPORT void qel_runtime_init(void) {}

extern "C" QEL_EXPORT void qel_runtime_cleanup(void) {
    while (blocks != nullptr) {
        Block *next = blocks->next;
        std::free(blocks);
        blocks = next;
    }
}
