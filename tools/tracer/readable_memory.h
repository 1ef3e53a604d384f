// Reading the program's memory without a fault: the tracer shows what a call is handed
// before the runtime has checked it, so a bad address must never crash the traced
// program where the untraced one would get the runtime's own message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qel::readable_memory {

// Makes ready the way of reading; called once before the program runs, so that any
// descriptor it needs is taken then and not between two of the program's own opens.
void prepare();

// A string's first `kept` bytes and its whole length.
struct StringBytes {
    std::string kept;
    std::size_t length = 0;
};

// The NUL-terminated string at `text`, or nothing when a byte before its NUL cannot
// be read.
std::optional<StringBytes> read_string(const char *text, std::size_t kept);

}  // namespace qel::readable_memory
