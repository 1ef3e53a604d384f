// The midpoint of 25 and 260 as the lower end plus half the distance, halved in the
// program itself with a division that truncates toward zero: 142.
#include <cstdint>

#include "qelcmain.h"
#include "qelrt.h"

extern "C" int32_t _qel_main(void) {
    int32_t _qelv_low = 25;
    int32_t _qelv_high = 260;
    int32_t _qelv_mid = qel_add(_qelv_low, qel_sub(_qelv_high, _qelv_low) / 2);
    return _qelv_mid;
}
