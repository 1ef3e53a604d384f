// What libqelrt learns of the other loaded objects: which are our libraries (each
// carries our note) and whether a console or text library of another implementation,
// whose strings may lie anywhere, is loaded.
#pragma once

#include "library_note.h"

// Whether a libtty or libtext that is not ours is loaded.  The answer is kept until the
// loader reports that an object came or went.
bool qelrt_foreign_strings_possible();

// The string argument that our library whose code holds address is checking, or null
// when no library of ours holds it or it checks none.
const qel_argument_name *qelrt_argument_checked_at(const void *address);
