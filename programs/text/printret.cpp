// Prints "yolomode" and returns 1, an ordinary result that shares the word's line.
#include <cstdint>

#include "qelcmain.h"
#include "qeltty.h"

extern "C" int32_t _qel_main(void) {
    print("yolomode");
    return 1;
}
