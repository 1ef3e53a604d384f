// A string's NUL-terminated bytes: the string itself, once checked.
#include "checks.h"
#include "export.h"
#include "literals.h"

// Strings in the segment of the last literal or in the last block found need no more
// than a comparison; anything else goes through every check.
extern "C" QEL_EXPORT const char *qel_string_tocstr(qel_string string) {
    if (qelrt_running() &&
        (qelrt_is_recent_literal(string) || qelrt_block_holds(qelrt_storage.last_found, string))) {
        return string;
    }
    return qelrt_check_string("qel_string_tocstr", string);
}
