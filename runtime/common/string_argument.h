// A string handed to a console or text operation, as its NUL-terminated bytes.
#pragma once

#include "library_note.h"
#include "qelrt.h"

// name says which operation and argument the string is, and lives as long as the
// library.  A null string is an error of that operation; anything else is checked by
// the runtime's qel_string_tocstr, which knows its storage.  Our libqelrt then learns
// from this library's note what it checks, and names it if the string fails; whatever
// stands between the two libraries (a tracer) changes nothing.
const char *qel_string_argument(const qel_argument_name &name, qel_string string);
