// Sums the squares of four fixed pairs through a function of the program: 13136.
#include "sumsquares.h"

#include <cstdint>

#include "qelcmain.h"
#include "qelrt.h"

// C linkage, as declared in sumsquares.h, lets tests call it by this name. Signs drop out in the
// squares: -7 and -11 give 49 + 121 = 170.
extern "C" int32_t _qel_sumsquares(int32_t _qelv_x, int32_t _qelv_y) {
    return qel_add(qel_mul(_qelv_x, _qelv_x), qel_mul(_qelv_y, _qelv_y));
}

extern "C" int32_t _qel_main(void) {
    int32_t _qelv_a1 = 19, _qelv_b1 = 104, _qelv_a2 = 42, _qelv_b2 = 0;
    int32_t _qelv_a3 = -7, _qelv_b3 = -11, _qelv_a4 = -4, _qelv_b4 = 3;
    int32_t _qelv_sum = 0;
    int32_t _qelt__tmp_1, _qelt__tmp_2, _qelt__tmp_3, _qelt__tmp_4;

    // The running sum goes 11177 (361 + 10816), 12941 (+ 1764), 13111 (+ 170) and 13136 (+ 25).
    _qelt__tmp_1 = _qel_sumsquares(_qelv_a1, _qelv_b1);
    _qelv_sum = qel_add(_qelv_sum, _qelt__tmp_1);
    _qelt__tmp_2 = _qel_sumsquares(_qelv_a2, _qelv_b2);
    _qelv_sum = qel_add(_qelv_sum, _qelt__tmp_2);
    _qelt__tmp_3 = _qel_sumsquares(_qelv_a3, _qelv_b3);
    _qelv_sum = qel_add(_qelv_sum, _qelt__tmp_3);
    _qelt__tmp_4 = _qel_sumsquares(_qelv_a4, _qelv_b4);
    _qelv_sum = qel_add(_qelv_sum, _qelt__tmp_4);
    return _qelv_sum;
}
