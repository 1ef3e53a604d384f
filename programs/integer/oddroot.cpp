// Finds the integer square root of 19104 by adding successive odd numbers until their
// sum, i * i, exceeds it: 138.
#include <cstdint>

#include "qelcmain.h"
#include "qelrt.h"

extern "C" int32_t _qel_main(void) {
    int32_t _qelv_n = 19104;
    int32_t _qelv_i = 0;
    int32_t _qelv_k = 0;
    while (_qelv_k <= _qelv_n) {
        _qelv_k = qel_add(qel_add(_qelv_k, qel_mul(2, _qelv_i)), 1);
        _qelv_i = qel_add(_qelv_i, 1);
    }
    return qel_sub(_qelv_i, 1);
}
