/* Checks one string argv[1] times with qel_string_tocstr, as our libtty and libtext have
   every string they are handed checked: a string of argv[2] chars, made by the libtext
   this program links (ours, which keeps it in the runtime's storage, or another's).  Run
   for two counts under callgrind, it gives what one check costs. */
#include <stdint.h>
#include <stdlib.h>

#include "qelrt.h"
#include "qeltext.h"

static qel_string string_of(int32_t length) {
    qel_array chars = qel_array_alloc(1, length + 1);
    for (int32_t i = 0; i <= length; ++i)
        *(char *)qel_deref(qel_array_sub(chars, i, 1)) = i < length ? (char)('a' + i % 26) : '\0';
    return string_from_chararray(chars);
}

int main(int argc, char **argv) {
    long checks = argc > 1 ? atol(argv[1]) : 0;
    int32_t length = argc > 2 ? atoi(argv[2]) : 6;
    qel_runtime_init();
    qel_string string = string_of(length);
    for (long i = 0; i < checks; ++i) qel_string_tocstr(string);
    qel_runtime_cleanup();
    return 0;
}
