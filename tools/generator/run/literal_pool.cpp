#include "literal_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "failure.h"
#include "tree_reader.h"

namespace qelgen_run {

namespace {

alignas(65536) const char pool[literal_pool_size] = {};
size_t used = 0;
bool writable = false;

// The pool's address, hidden from the optimiser, which would otherwise take the
// constant array's bytes for the zeros it was defined with.
char *pool_start() {
    const char *start = pool;
    asm volatile("" : "+r"(start));
    return const_cast<char *>(start);
}

void protect(int protection) {
    if (mprotect(pool_start(), literal_pool_size, protection) != 0)
        fail(usage_status, "cannot change the protection of the literal pool");
}

}  // namespace

const char *add_literal(const char *text, size_t length) {
    if (length >= literal_pool_size - used) fail(usage_status, "the program's literals exceed the pool");
    if (!writable) {
        protect(PROT_READ | PROT_WRITE);
        writable = true;
    }
    char *place = pool_start() + used;
    std::memcpy(place, text, length);
    place[length] = '\0';
    used += length + 1;
    return place;
}

void seal_literal_pool() {
    if (writable) protect(PROT_READ);
    writable = false;
}

}  // namespace qelgen_run
