// Reading memory that the runtime did not make, without a fault.
#pragma once

// Whether the bytes from string up to its NUL can all be read.  Each page is copied by
// the kernel, which reports an unreadable one instead of faulting.
bool qelrt_is_readable_string(const char *string);
