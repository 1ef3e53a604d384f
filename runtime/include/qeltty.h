/* libtty: console output and line input.  Compiles as C and as C++. */
#ifndef QELTTY_H
#define QELTTY_H

#include "qelrt.h"

#ifdef __cplusplus
extern "C" {
#endif

void print(qel_string text);
void println(qel_string text);
void printint(int32_t value);
qel_string readline(void);

#ifdef __cplusplus
}
#endif

#endif
