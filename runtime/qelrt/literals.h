// String literals: bytes in the read-only data of the program or of a library it loaded.
#pragma once

// The end of the read-only segment that holds address, or null when none does.
const char *qelrt_literal_segment_end(const char *address);
