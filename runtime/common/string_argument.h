// A string handed to a console or text operation, as its NUL-terminated bytes.
#pragma once

#include "qelrt.h"

// A null string is a runtime error of operation; anything else is checked by the
// runtime's qel_string_tocstr, which knows its storage.
const char *qel_string_argument(const char *operation, qel_string string);
