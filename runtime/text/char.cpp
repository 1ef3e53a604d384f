// Character codes: ASCII, 0 to 127, whatever the signedness of the machine's char.
#include "export.h"
#include "failure.h"
#include "qeltext.h"

extern "C" QEL_EXPORT int32_t char_ord(qel_char c) {
    if (c < 0) qel_runtime_error("char_ord: byte %d is outside 0 to 127", static_cast<unsigned char>(c));
    return c;
}

extern "C" QEL_EXPORT qel_char char_chr(int32_t code) {
    if (code < 0 || code > 127) qel_runtime_error("char_chr: code %d is outside 0 to 127", code);
    return static_cast<qel_char>(code);
}
