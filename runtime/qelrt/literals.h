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

// The read-only segment a literal was last found in, when its last byte is zero: every
// string that starts in it ends in it.
struct ZeroEndedSegment {
    std::uintptr_t begin, end;
};
extern ZeroEndedSegment qelrt_last_zero_ended_segment;

inline bool qelrt_is_recent_literal(const char *address) {
    const ZeroEndedSegment &segment = qelrt_last_zero_ended_segment;
    return reinterpret_cast<std::uintptr_t>(address) - segment.begin < segment.end - segment.begin;
}
