// The note that marks this library as ours, and the argument record it leads to.
// Written in the assembler's terms: only it can make a link-time offset between two
// symbols, and the note must need no relocation at load.  Built without link-time
// optimisation, which would rename the record that the assembly names.
#include "library_note.h"

[[gnu::used, gnu::visibility("hidden")]] const qel_argument_name *qel_library_argument;

#define QEL_TEXT(x) QEL_TEXT_OF(x)
#define QEL_TEXT_OF(x) #x

static_assert(sizeof qel_note_name == 9);
asm(".pushsection .note.qelsuite, \"a\", %note\n"
    ".p2align 2\n"
    ".4byte 9\n"  // the name's size, NUL included
    ".4byte 4\n"  // the descriptor's
    ".4byte " QEL_TEXT(QEL_NOTE_TYPE) "\n"
    ".asciz \"" QEL_NOTE_NAME "\"\n"
    ".p2align 2\n"
    ".4byte qel_library_argument - .\n"
    ".popsection\n");
