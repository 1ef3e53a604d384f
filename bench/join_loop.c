/* Joins two strings the runtime made ("Hello, " and "world", each itself a join of two
   literals) argv[1] times.  Built with C_JOIN, it joins two copies of them on the C
   library's heap the C library's way instead: strlen of each, malloc, memcpy of each.
   Nothing is freed in either, as the runtime frees nothing.  Run for two counts under
   callgrind, it gives what one join costs. */
#include <stdlib.h>
#include <string.h>

#ifdef C_JOIN
static char *join(const char *left, const char *right) {
    size_t left_length = strlen(left), right_length = strlen(right);
    char *joined = malloc(left_length + right_length + 1);
    if (joined == NULL) exit(1);
    memcpy(joined, left, left_length);
    memcpy(joined + left_length, right, right_length + 1);
    return joined;
}
#define START()
#define STOP()
#else
#include "qelrt.h"
#include "qeltext.h"
#define join string_join
#define START() qel_runtime_init()
#define STOP() qel_runtime_cleanup()
#endif

int main(int argc, char **argv) {
    long rounds = argc > 1 ? atol(argv[1]) : 0;
    START();
    const char *left = join("Hello", ", "), *right = join("wor", "ld");
    const char *volatile joined = NULL;
    for (long round = 0; round < rounds; ++round) joined = join(left, right);
    (void)joined;
    STOP();
    return 0;
}
