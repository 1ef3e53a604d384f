/* Stores ints through the runtime's element addressing, as the programs do: argv[1]
   rounds of one store into each element of a 1024-int array.  Run for two counts under
   callgrind, it gives what one store costs.  Built with STORE_FLOOR, it makes the same
   two calls into a library that only computes the addresses, the floor of any check. */
#include <stdint.h>
#include <stdlib.h>

#include "qelrt.h"

enum { elements = 1024 };

#ifdef STORE_FLOOR
void *floor_array_sub(void *array, int32_t index, size_t element_size);
void *floor_deref(void *address);
static unsigned char floor_array[16 + elements * sizeof(int32_t)];
#define START()
#define STOP()
#define NEW_ARRAY() ((qel_array)floor_array)
#define SUB floor_array_sub
#define DEREF floor_deref
#else
#define START() qel_runtime_init()
#define STOP() qel_runtime_cleanup()
#define NEW_ARRAY() qel_array_alloc(sizeof(int32_t), elements)
#define SUB qel_array_sub
#define DEREF qel_deref
#endif

int main(int argc, char **argv) {
    long rounds = argc > 1 ? atol(argv[1]) : 0;
    START();
    qel_array array = NEW_ARRAY();
    for (long round = 0; round < rounds; ++round) {
        for (int32_t i = 0; i < elements; ++i) *(int32_t *)DEREF(SUB(array, i, sizeof(int32_t))) = i;
    }
    STOP();
    return 0;
}
