// Returns -1 and does nothing else: the harness's result reporting on its own.
#include "qelcmain.h"

extern "C" int32_t _qel_main(void) { return -1; }
