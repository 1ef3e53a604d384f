/* Stores ints through the runtime's element addressing, as the programs do: argv[1]
   rounds of one store into each element of a 1024-int array.  Run for two counts under
   callgrind, it gives what one store costs. */
#include <stdint.h>
#include <stdlib.h>

#include "qelrt.h"

enum { elements = 1024 };

int main(int argc, char **argv) {
    long rounds = argc > 1 ? atol(argv[1]) : 0;
    qel_runtime_init();
    qel_array array = qel_array_alloc(sizeof(int32_t), elements);
    for (long round = 0; round < rounds; ++round) {
        for (int32_t i = 0; i < elements; ++i)
            *(int32_t *)qel_deref(qel_array_sub(array, i, sizeof(int32_t))) = i;
    }
    qel_runtime_cleanup();
    return 0;
}
