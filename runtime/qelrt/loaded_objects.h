// What libqelrt learns of the loaded objects: their segments, which of them are our
// libraries (each carries our note) and whether a console or text library of another
// implementation, whose strings may lie anywhere, is loaded.  What it learns is kept
// until the loader reports that an object came or went.
#pragma once

#include <link.h>

#include <cstdint>

#include "library_note.h"

// A segment of a loaded object that can be read.  Of a read-only one, where its last NUL
// lies is learnt when a string is first looked for in it.
struct LoadedSegment {
    std::uintptr_t begin, end;
    bool writable;
    std::uintptr_t after_last_nul;  // read-only: just past its last NUL; 0 until learnt
};

// Whether header is of a segment that the loader maps readable.  Execute-only segments
// are left out: reading them would fault.
bool qelrt_is_readable_load(const ElfW(Phdr) & header);
LoadedSegment qelrt_segment_of(const dl_phdr_info &object, const ElfW(Phdr) & header);

struct LoadedObjects {
    bool foreign_strings;  // a libtty or libtext that is not ours is loaded
};

// What the loaded objects are now: one short question to the loader when nothing came
// or went since the last time, a walk over them all otherwise.
const LoadedObjects &qelrt_loaded_objects();

// The segment of a loaded object, as qelrt_loaded_objects last found them, that holds
// address; null when none does.  One that the runtime could not keep is copied into
// unkept.
LoadedSegment *qelrt_segment_holding(const LoadedObjects &objects, std::uintptr_t address,
                                     LoadedSegment *unkept);

// The string argument that one of our libraries is having checked, or null when none
// is: then the program itself, or a library not ours, called.
const qel_argument_name *qelrt_argument_being_checked();
