// Chooses between two assignments by comparing 4 with 2; the second arm runs: 32.
#include <cstdint>

#include "qelcmain.h"

extern "C" int32_t _qel_main(void) {
    int32_t _qelv_x = 4;
    if (_qelv_x <= 2) {
        _qelv_x = 23;
    } else {
        _qelv_x = 32;
    }
    return _qelv_x;
}
