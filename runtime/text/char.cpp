// Character codes: ASCII, 0 to 127.
#include "export.h"
#include "qelrt_support.h"
#include "qeltext.h"

extern "C" QEL_EXPORT int32_t char_ord(qel_char c) { return c; }

extern "C" QEL_EXPORT qel_char char_chr(int32_t code) {
    if (code < 0 || code > 127) {
        qel_runtime_error("char_chr: code %d is outside 0 to 127", code);
    }
    return static_cast<qel_char>(code);
}
