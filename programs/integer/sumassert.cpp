// Sums 19 to 104 and asserts that the sum is 0; it is 5289, so the run ends in the
// runtime's qel_abort with the assertion's message.
#include <cstdint>

#include "qelcmain.h"
#include "qelrt.h"

extern "C" int32_t _qel_main(void) {
    int32_t _qelv_sum = 0;
    int32_t _qelv_i = 19;
    while (_qelv_i <= 104) {
        _qelv_sum = qel_add(_qelv_sum, _qelv_i);
        _qelv_i = qel_add(_qelv_i, 1);
    }
    if (_qelv_sum != 0) {
        qel_abort(qel_string_tocstr("sumassert.qel:5.2-5.19: assert failed"));
    }
    return _qelv_sum;
}
