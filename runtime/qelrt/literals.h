// String literals: bytes in the read-only data of the program or of a library it loaded.
#pragma once

#include <cstdint>

enum class LiteralKind {
    none,          // not in any read-only segment of a loaded object
    terminated,    // in one, with a NUL before the segment's end
    unterminated,  // in one, with no NUL before its end
};

// What the program's segments already learnt say of address: no walk over the loaded
// objects, so the caller can try this first.
LiteralKind qelrt_program_literal_kind(const char *address);

// What the loaded objects say of address.  The program's own segments are learnt once
// (the program is never unloaded); a library's are asked of the loader each time, since
// libraries come and go.
LiteralKind qelrt_literal_kind(const char *address);

// The part of a read-only segment of the program where every string that starts ends
// inside the segment: from its start up to and including its last NUL.
struct LiteralSpan {
    std::uintptr_t begin;
    std::uintptr_t size;
};

// The span of the program's segment a literal was last found in (empty before the first).
extern LiteralSpan qelrt_last_literal_span;

// Whether address starts a string that the last literal's segment ends: no more to check.
inline bool qelrt_is_recent_literal(const char *address) {
    return reinterpret_cast<std::uintptr_t>(address) - qelrt_last_literal_span.begin <
           qelrt_last_literal_span.size;
}
