// String literals: bytes in a segment of the program or of a library it loaded, read-only
// or writable (a compiler may put literals in either).
#pragma once

#include <cstdint>

#include "loaded_objects.h"

enum class LiteralKind {
    none,                    // not in any segment of a loaded object
    terminated,              // in one, with a NUL before the segment's end
    unterminated_read_only,  // in a read-only one, with no NUL before its end
    unterminated_writable,   // in a writable one, with no NUL before its end
};

// What the program's read-only segments, once learnt, say of address: no walk over the
// loaded objects, so the caller can try this first.  (Its writable ones are asked with
// the other objects': a literal there is read anew at every check anyway.)
LiteralKind qelrt_program_literal_kind(const char *address);

// The first time, learns the program's read-only segments from the loader (the program
// is never unloaded) and says what they say of address; none every later time, when
// qelrt_program_literal_kind has already said all that they can.
LiteralKind qelrt_program_literal_kind_once_learnt(const char *address);

// What the loaded objects say of address: libraries come and go, so the caller asks the
// loader first (qelrt_loaded_objects).
LiteralKind qelrt_object_literal_kind(const LoadedObjects &objects, const char *address);

// The part of a read-only segment of the program where every string that starts ends
// inside the segment: from its start up to and including its last NUL.
struct LiteralSpan {
    std::uintptr_t begin;
    std::uintptr_t size;
};

// The span of the program's read-only segment a literal was last found in (empty before
// the first).
extern LiteralSpan qelrt_last_literal_span;

// Whether address starts a string that the last literal's segment ends: no more to check.
inline bool qelrt_is_recent_literal(const char *address) {
    return reinterpret_cast<std::uintptr_t>(address) - qelrt_last_literal_span.begin <
           qelrt_last_literal_span.size;
}
