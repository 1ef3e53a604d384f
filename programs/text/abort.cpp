// Leaves through the runtime's error exit; should qel_error return, exits with 1.
#include <cstdint>
#include <cstdlib>

#include "qelcmain.h"
#include "qelrt.h"

extern "C" int32_t _qel_main(void) {
    qel_error("assertion failure");
    std::exit(1);
}
