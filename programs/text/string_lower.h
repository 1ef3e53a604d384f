/* The functions of the strings program, for tests that call them directly. */
#ifndef STRING_LOWER_H
#define STRING_LOWER_H

#include "qeltext.h"

#ifdef __cplusplus
extern "C" {
#endif

qel_char _qel_char_tolower(qel_char _qelv_c);
qel_string _qel_string_lower(qel_string _qelv_s);

#ifdef __cplusplus
}
#endif

#endif
