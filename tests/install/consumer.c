/* A C program of a user's, built against the installed runtime: it proves the headers
 * are C and that the package and pkg-config files link what they name. */
#include <stdio.h>

#include "qelrt.h"
#include "qeltext.h"
#include "qeltty.h"

int main(void) {
    qel_runtime_init();
    qel_array chars = string_to_chararray("C consumer");
    *(char *)qel_deref(qel_array_sub(chars, 0, 1)) = 'c';
    print(string_join(string_from_chararray(chars), ": "));
    printint(qel_add(qel_idiv(-25, 2), char_ord('A')));
    println("");
    qel_runtime_cleanup();
    return 0;
}
