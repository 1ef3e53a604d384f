// Console output, through the same stdio stream as the harness's result line so that
// everything reaches standard output in call order.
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

}  // namespace

extern "C" QEL_EXPORT void print(qel_string text) { write_text(text, "print"); }

extern "C" QEL_EXPORT void println(qel_string text) {
    write_text(text, "println");
    std::fputc('\n', stdout);
}

extern "C" QEL_EXPORT void printint(int32_t value) { std::printf("%d", value); }
