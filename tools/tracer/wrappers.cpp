// Every operation of the runtime, console and text libraries, wrapped: a call that the
// program makes is logged with symbolic arguments and forwarded to the next definition
// (the real library); a call from one runtime library to another is only forwarded.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "call_filter.h"
#include "names.h"
#include "qelrt.h"
#include "qeltext.h"
#include "qeltty.h"
#include "readable_memory.h"
#include "render.h"
#include "traced_call.h"

using namespace qel;

namespace {

// Looks the symbol up from the libraries that come after this one in the search order, so a
// wrapper finds the definition it hides and not itself. The name must be the exact exported
// symbol, which holds here because the wrapped operations have C linkage and no mangling.
template <typename Function>
Function next_definition(const char *name) {
    void *found = dlsym(RTLD_NEXT, name);
    // Ends the process with status 2, since going on would mean calling through a null pointer.
    if (found == nullptr) {
        std::fprintf(stderr, "qeltrace: the program calls %s, which no loaded library defines\n", name);
        std::exit(2);
    }
    return reinterpret_cast<Function>(found);
}

// One table for all wrappers, so a record or array named at its allocation and an address shown by
// a later call go through the same object. Being a local static, it is built on first use and is
// ready even if a wrapper runs during static initialisation.
Names &names() {
    static Names all;
    return all;
}

// A string by its text, read without a fault; one whose bytes cannot all be read up to
// the NUL by its address's name, as the runtime will reject it.
std::string shown_string(const char *text) {
    // Null is settled before any memory is read, so a null argument or result appears as NULL.
    if (text == nullptr) return "NULL";
    auto bytes = readable_memory::read_string(text, shown_string_bytes);
    return bytes ? render_string(*bytes) : names().address(text);
}

}  // namespace

// Must expand inside the wrapper itself: its return address is the caller's.
#define NEXT(operation) static const auto next = next_definition<decltype(&operation)>(#operation)
#define FROM_PROGRAM called_by_program(__builtin_return_address(0))

extern "C" {

void qel_runtime_init(void) {
    // The static pointer is filled on the first call, from the program or from a library, and
    // reused afterwards. It has to come before the filter, because both paths forward through it.
    NEXT(qel_runtime_init);
    if (!FROM_PROGRAM) return next();
    TracedCall call("qel_runtime_init", {});
    next();
    call.returned();
}

void qel_runtime_cleanup(void) {
    NEXT(qel_runtime_cleanup);
    if (!FROM_PROGRAM) return next();
    TracedCall call("qel_runtime_cleanup", {});
    next();
    call.returned();
}

int32_t qel_idiv(int32_t dividend, int32_t divisor) {
    NEXT(qel_idiv);
    if (!FROM_PROGRAM) return next(dividend, divisor);
    // Arguments are turned into text before the library runs, and the result after it. For
    // qel_idiv(7, 2) the argument texts are "7" and "2". A zero divisor is not checked here: it is
    // logged and passed on as it is, so the library decides what happens.
    TracedCall call("qel_idiv", {std::to_string(dividend), std::to_string(divisor)});
    int32_t result = next(dividend, divisor);
    call.returned(std::to_string(result));
    return result;
}

int32_t qel_imod(int32_t dividend, int32_t divisor) {
    NEXT(qel_imod);
    if (!FROM_PROGRAM) return next(dividend, divisor);
    TracedCall call("qel_imod", {std::to_string(dividend), std::to_string(divisor)});
    int32_t result = next(dividend, divisor);
    call.returned(std::to_string(result));
    return result;
}

void *qel_alloc(size_t size) {
    NEXT(qel_alloc);
    if (!FROM_PROGRAM) return next(size);
    TracedCall call("qel_alloc", {std::to_string(size)});
    void *record = next(size);
    // The name can only be made now, because the address does not exist until the library returns.
    // The size goes along with it.
    call.returned(names().new_record(record, size));
    return record;
}

qel_array qel_array_alloc(size_t element_size, int32_t count) {
    NEXT(qel_array_alloc);
    if (!FROM_PROGRAM) return next(element_size, count);
    // The count is signed, so a negative one is shown with its minus sign and forwarded unchanged.
    TracedCall call("qel_array_alloc", {std::to_string(element_size), std::to_string(count)});
    qel_array array = next(element_size, count);
    call.returned(names().new_array(array));
    return array;
}

void *qel_array_sub(qel_array array, int32_t index, size_t element_size) {
    NEXT(qel_array_sub);
    if (!FROM_PROGRAM) return next(array, index, element_size);
    TracedCall call("qel_array_sub",
                    {names().array(array), std::to_string(index), std::to_string(element_size)});
    void *element = next(array, index, element_size);
    // Names the element from its array and index as well as its address. An index of -1 is logged
    // as "-1" before the library sees it, and this line is reached only if the call returns.
    call.returned(names().element(array, index, element));
    return element;
}

void *qel_deref(void *address) {
    NEXT(qel_deref);
    if (!FROM_PROGRAM) return next(address);
    TracedCall call("qel_deref", {names().address(address)});
    void *result = next(address);
    // The result is named from what the library returned, not assumed to equal the argument.
    call.returned(names().address(result));
    return result;
}

const char *qel_string_tocstr(qel_string string) {
    NEXT(qel_string_tocstr);
    if (!FROM_PROGRAM) return next(string);
    TracedCall call("qel_string_tocstr", {shown_string(string)});
    const char *bytes = next(string);
    call.returned(shown_string(bytes));
    return bytes;
}

void qel_abort(const char *message) {
    NEXT(qel_abort);
    if (!FROM_PROGRAM) return next(message);
    TracedCall call("qel_abort", {shown_string(message)});
    next(message);
    // Reached only if the library's function comes back; if it ends the process, the call is never
    // marked as returned.
    call.returned();
}

void qel_error(qel_string message) {
    NEXT(qel_error);
    if (!FROM_PROGRAM) return next(message);
    TracedCall call("qel_error", {shown_string(message)});
    next(message);
    call.returned();
}

void print(qel_string text) {
    NEXT(print);
    if (!FROM_PROGRAM) return next(text);
    TracedCall call("print", {shown_string(text)});
    next(text);
    call.returned();
}

void println(qel_string text) {
    NEXT(println);
    if (!FROM_PROGRAM) return next(text);
    TracedCall call("println", {shown_string(text)});
    next(text);
    call.returned();
}

void printint(int32_t value) {
    NEXT(printint);
    if (!FROM_PROGRAM) return next(value);
    TracedCall call("printint", {std::to_string(value)});
    next(value);
    call.returned();
}

qel_string readline(void) {
    NEXT(readline);
    if (!FROM_PROGRAM) return next();
    TracedCall call("readline", {});
    qel_string line = next();
    // A null line is shown as NULL and still handed to the program unchanged.
    call.returned(shown_string(line));
    return line;
}

int32_t string_length(qel_string string) {
    NEXT(string_length);
    if (!FROM_PROGRAM) return next(string);
    TracedCall call("string_length", {shown_string(string)});
    int32_t length = next(string);
    call.returned(std::to_string(length));
    return length;
}

qel_array string_to_chararray(qel_string string) {
    NEXT(string_to_chararray);
    if (!FROM_PROGRAM) return next(string);
    TracedCall call("string_to_chararray", {shown_string(string)});
    qel_array chars = next(string);
    // The array is named here because an allocation that the text library makes for itself is only
    // forwarded by qel_array_alloc, which then gives it no name.
    call.returned(names().new_array(chars));
    return chars;
}

qel_string string_from_chararray(qel_array chars) {
    NEXT(string_from_chararray);
    if (!FROM_PROGRAM) return next(chars);
    TracedCall call("string_from_chararray", {names().array(chars)});
    qel_string string = next(chars);
    call.returned(shown_string(string));
    return string;
}

qel_string string_join(qel_string left, qel_string right) {
    NEXT(string_join);
    if (!FROM_PROGRAM) return next(left, right);
    // Each operand is rendered on its own, so a null or unreadable one does not hide the other.
    TracedCall call("string_join", {shown_string(left), shown_string(right)});
    qel_string joined = next(left, right);
    call.returned(shown_string(joined));
    return joined;
}

int32_t char_ord(int32_t c) {
    NEXT(char_ord);
    if (!FROM_PROGRAM) return next(c);
    // The argument is shown as a character and the result as a number; char_chr does the reverse.
    TracedCall call("char_ord", {render_char(c)});
    int32_t code = next(c);
    call.returned(std::to_string(code));
    return code;
}

qel_char char_chr(int32_t code) {
    NEXT(char_chr);
    if (!FROM_PROGRAM) return next(code);
    TracedCall call("char_chr", {std::to_string(code)});
    qel_char c = next(code);
    call.returned(render_char(c));
    return c;
}

}  // extern "C"
