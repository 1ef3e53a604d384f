// Console output, through the same stdio stream as the harness's result line so that
// everything reaches standard output in call order.  All of it goes through
// fputs_unlocked: one C library function for the program to bind, however many kinds of
// output it makes, and no stream lock taken, which a single-threaded run never needs.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export.h"
#include "failure.h"
#include "qeltty.h"
#include "string_argument.h"

namespace {

void write_bytes(const char *operation, const char *bytes) {
    if (fputs_unlocked(bytes, stdout) == EOF) {
        qel_runtime_error("%s: cannot write to standard output: %s", operation, std::strerror(errno));
    }
}

// The decimal digits of value, with a minus sign when negative, as "%d" writes them.
const char *decimal(int32_t value, char (&buffer)[12]) {
    char *start = buffer + sizeof buffer - 1;
    *start = '\0';
    auto magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--start = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--start = '-';
    return start;
}

constexpr qel_argument_name print_text{"print", "the text"};
constexpr qel_argument_name println_text{"println", "the text"};

}  // namespace

extern "C" QEL_EXPORT void print(qel_string text) {
    write_bytes("print", qel_string_argument(print_text, text));
}

extern "C" QEL_EXPORT void println(qel_string text) {
    write_bytes("println", qel_string_argument(println_text, text));
    write_bytes("println", "\n");
}

extern "C" QEL_EXPORT void printint(int32_t value) {
    char buffer[12];
    write_bytes("printint", decimal(value, buffer));
}
