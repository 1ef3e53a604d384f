/* The function of the sumsquares program, for tests that call it directly. */
#ifndef SUMSQUARES_H
#define SUMSQUARES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t _qel_sumsquares(int32_t _qelv_x, int32_t _qelv_y);

#ifdef __cplusplus
}
#endif

#endif
