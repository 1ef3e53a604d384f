/* A libtext of another implementation, for the benchmark: string_from_chararray alone,
   keeping its strings in an arena it maps itself, where our runtime never puts one.
   Our libqelrt can only take such a string once it has read it up to its NUL. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>

#include "qeltext.h"

static char *arena_string(size_t size) {
    void *arena = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (arena == MAP_FAILED) {
        fputs("libtext: no memory for a string\n", stderr);
        exit(2);
    }
    return arena;
}

__attribute__((visibility("default"))) qel_string string_from_chararray(qel_array chars) {
    size_t length = 0;
    while (*(const char *)qel_array_sub(chars, (int32_t)length, 1) != '\0') ++length;
    char *string = arena_string(length + 1);
    for (size_t i = 0; i <= length; ++i) string[i] = *(const char *)qel_array_sub(chars, (int32_t)i, 1);
    return string;
}
