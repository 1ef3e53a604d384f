#include "string_argument.h"

#include "failure.h"

const char *qel_string_argument(const char *operation, qel_string string) {
    if (string == nullptr) qel_runtime_error("%s: null string", operation);
    return qel_string_tocstr(string);
}
