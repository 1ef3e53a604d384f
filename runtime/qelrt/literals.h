// String literals: bytes in the read-only data of the program or of a library it loaded.
#pragma once

#include <cstdint>

enum class LiteralKind {
    none,          // not in any read-only segment
    terminated,    // in one, with a NUL before the segment's end
    unterminated,  // in one, with no NUL before its end
};

// What the segments already learnt say of address; with learn, the loaded objects not yet
// learnt are asked too (a walk over them: the caller tries cheaper answers first).
LiteralKind qelrt_literal_kind(const char *address, bool learn);

// A read-only segment of a loaded object.  One whose last byte is zero ends every string
// that starts in it.
struct LiteralSegment {
    std::uintptr_t begin, end;
    bool ends_in_zero;
};

// The segment a literal was last found in (empty before the first).
extern LiteralSegment qelrt_last_literal_segment;

// Whether address starts a string that the last literal's segment ends: no more to check.
inline bool qelrt_is_recent_literal(const char *address) {
    const LiteralSegment &segment = qelrt_last_literal_segment;
    return segment.ends_in_zero &&
           reinterpret_cast<std::uintptr_t>(address) - segment.begin < segment.end - segment.begin;
}
