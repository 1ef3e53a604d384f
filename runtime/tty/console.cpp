// Console output, through the same stdio stream as the harness's result line so that
// everything reaches standard output in call order.  All of it goes through fputs: one
// C library function for the program to bind, however many kinds of output it makes.
#include <cstdio>

#include "export.h"
#include "qelrt_support.h"
#include "qeltty.h"

namespace {

void write_text(qel_string text, const char *caller) {
    if (text == nullptr) {
        qel_runtime_error("%s: null string", caller);
    }
    std::fputs(text, stdout);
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

}  // namespace

extern "C" QEL_EXPORT void print(qel_string text) { write_text(text, "print"); }

extern "C" QEL_EXPORT void println(qel_string text) {
    write_text(text, "println");
    std::fputs("\n", stdout);
}

extern "C" QEL_EXPORT void printint(int32_t value) {
    char buffer[12];
    std::fputs(decimal(value, buffer), stdout);
}
