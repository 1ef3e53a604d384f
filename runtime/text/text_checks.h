// What libtext checks of the strings and arrays it is handed, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library_note.h"
#include "qelrt.h"

// The length of a string argument, checked by the runtime; a null string is an error.
// name says which operation and argument it is (see string_argument.h).
std::size_t qeltext_length(const qel_argument_name &name, qel_string string);

// As above; a length that an int cannot hold is an error too.
int32_t qeltext_int_length(const qel_argument_name &name, qel_string string);

// array is not null; the rest the runtime checks as each element is reached.
qel_array qeltext_check_chars(const char *operation, qel_array array);
