/* What the store loop calls in place of the runtime to measure the calls alone: an
   element's address and the address itself, with no check, through the PLT as the
   runtime's are. */
#include <stddef.h>
#include <stdint.h>

void *floor_array_sub(void *array, int32_t index, size_t element_size) {
    return (unsigned char *)array + 16 + (size_t)(uint32_t)index * element_size;
}

void *floor_deref(void *address) { return address; }
