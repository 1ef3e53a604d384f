// The program's string literals, where a compiled program keeps its own: in the
// executable's read-only data.  The pool is a read-only array of the executable, made
// writable only while the literals are copied in, before the program starts.
#pragma once

#include <stddef.h>

namespace qelgen_run {

inline constexpr size_t literal_pool_size = 64 * 1024;

// Copies the text (length bytes, then a NUL) into the pool and returns where it lies;
// ends the process when the pool is full.  Call seal_literal_pool once all are in.
const char *add_literal(const char *text, size_t length);
void seal_literal_pool();

}  // namespace qelgen_run
