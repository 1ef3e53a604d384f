// The length of a string argument, checked, for the text operations.
#pragma once

#include <cstdint>

#include "qelrt.h"

// A null string is a runtime error reported for caller.
std::size_t qeltext_length(qel_string string, const char *caller);

// As above; a length that an int cannot hold is a runtime error too.
int32_t qeltext_int_length(qel_string string, const char *caller);
