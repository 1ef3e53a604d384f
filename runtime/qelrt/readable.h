// Reading memory that the runtime did not make, without a fault.
#pragma once

enum class Readability {
    readable,    // every byte up to the NUL can be read
    unreadable,  // a byte before any NUL cannot be read
    unknown,     // the system refuses every way of asking
};

// Whether the bytes from string up to its NUL can all be read.  Each page is read by the
// kernel, which reports an unreadable one instead of faulting.
Readability qelrt_string_readability(const char *string);
