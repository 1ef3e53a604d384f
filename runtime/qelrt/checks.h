// Every check that libqelrt makes of what it is handed, in one place.  Each names the
// operation in its message, with the value it rejects, and ends the run when it fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelrt.h"

// The runtime has been started and not yet stopped.
void qelrt_check_running(const char *operation);

// divisor is not 0.
void qelrt_check_divisor(const char *operation, std::int32_t dividend, std::int32_t divisor);

// array is an array this run made and still holds, of elements of element_size bytes.
qel_array qelrt_check_array(const char *operation, qel_array array, std::size_t element_size);

// index is from 0 to the array's count minus 1.
void qelrt_check_index(const char *operation, qel_array array, std::int32_t index);

// address lies inside a live record, string or array's elements.
void *qelrt_check_address(const char *operation, void *address);

// string is a literal or lies in live storage, with a NUL before the end of either.
const char *qelrt_check_string(const char *operation, const char *string);
