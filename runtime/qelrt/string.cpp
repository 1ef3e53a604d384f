// A string's NUL-terminated bytes: the string itself, once checked.
#include "checks.h"
#include "export.h"

extern "C" QEL_EXPORT const char *qel_string_tocstr(qel_string string) {
    return qelrt_check_string({"qel_string_tocstr", "the string"}, string);
}
