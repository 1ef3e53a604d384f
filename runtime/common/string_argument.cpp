#include "string_argument.h"

#include "failure.h"

const char *qel_string_argument(const qel_argument_name &name, qel_string string) {
    if (string == nullptr) qel_runtime_error("%s: %s is null", name.operation, name.argument);
    qel_library_argument = &name;
    return qel_string_tocstr(string);
}
