// Character codes: ASCII, 0 to 127, whatever the signedness of the machine's char.
#include "export.h"
#include "qeltext.h"
#include "text_checks.h"

extern "C" QEL_EXPORT int32_t char_ord(int32_t c) { return qeltext_ascii_of_char("char_ord", c); }

extern "C" QEL_EXPORT qel_char char_chr(int32_t code) { return qeltext_char_of_code("char_chr", code); }
