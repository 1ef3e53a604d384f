#include "string_argument.h"

#include "failure.h"

const char *qel_string_argument(const qel_argument_name &name, qel_string string) {
    if (string == nullptr) qel_runtime_error("%s: %s is null", name.operation, name.argument);
    qel_library_argument = &name;  // only for as long as the check runs
    const char *bytes = qel_string_tocstr(string);
    qel_library_argument = nullptr;
    return bytes;
}
