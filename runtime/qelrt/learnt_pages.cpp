/*
 * Asks mmap for one private anonymous page, zero-filled by the kernel, and turns MAP_FAILED into
 * null.
 */
#include "learnt_pages.h"

#include <sys/mman.h>

void *qelrt_map_learnt_page() {
    void *page =
        mmap(nullptr, qelrt_learnt_page_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return page != MAP_FAILED ? page : nullptr;
}
