// What libqelrt learns of the other loaded objects: which are our libraries (each
// carries our note) and whether a console or text library of another implementation,
// whose strings may lie anywhere, is loaded.
#pragma once

#include "library_note.h"

// Whether a libtty or libtext that is not ours is loaded.  The answer is kept until the
// loader reports that an object came or went.
bool qelrt_foreign_strings_possible();

// The string argument that one of our libraries is having checked, or null when none
// is: then the program itself, or a library not ours, called.
const qel_argument_name *qelrt_argument_being_checked();
