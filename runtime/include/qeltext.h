/* libtext: strings and characters.  Compiles as C and as C++.
 * A char is one signed byte, passed widened to an int: char_ord takes the int, so that
 * an int that no char widens to is seen (and refused) rather than cut to its low byte. */
#ifndef QELTEXT_H
#define QELTEXT_H

#include "qelrt.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef signed char qel_char;

int32_t string_length(qel_string string);
qel_array string_to_chararray(qel_string string);
qel_string string_from_chararray(qel_array chars);
qel_string string_join(qel_string left, qel_string right);
int32_t char_ord(int32_t c);
qel_char char_chr(int32_t code);

#ifdef __cplusplus
}
#endif

#endif
