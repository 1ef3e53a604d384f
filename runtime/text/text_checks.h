// What libtext checks of what it is handed and of what it is about to make, one check
// per rule.  Each names the operation and the value, and ends the run at once when the
// check fails; otherwise it gives back the value checked, in the form the operation uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library_note.h"
#include "qelrt.h"
#include "qeltext.h"

// Chars are one byte: the element size of every char array.
inline constexpr std::size_t qeltext_char_size = 1;

// The length of a string argument, checked by the runtime; a null string is an error.
// name says which operation and argument it is (see string_argument.h).
std::size_t qeltext_length(const qel_argument_name &name, qel_string string);

// As above; a length that an int cannot hold is an error too.
int32_t qeltext_int_length(const qel_argument_name &name, qel_string string);

// The count of a char array holding a string of length chars and its NUL.
int32_t qeltext_count_with_nul(const char *operation, int32_t length);

// The bytes of two strings joined, with the NUL; strings too long to join are an error.
std::size_t qeltext_joined_size(const char *operation, std::size_t left_length, std::size_t right_length);

// array is not null; the rest the runtime checks as each element is reached.
qel_array qeltext_check_chars(const char *operation, qel_array array);

// The ASCII code of a char passed widened to an int: an int that no char widens to, or a
// char outside 0 to 127, is an error.
int32_t qeltext_ascii_of_char(const char *operation, int32_t c);

// The char of an ASCII code: a code outside 0 to 127 is an error.
qel_char qeltext_char_of_code(const char *operation, int32_t code);

// That size bytes for what operation makes (a string, a char array) can be had now
// (memory_check.h).
void qeltext_check_memory(const char *operation, const char *what, std::size_t size);
