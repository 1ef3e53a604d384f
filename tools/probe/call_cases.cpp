// The cases: setups of calls, within the contract and out of it, and the calls
// themselves, one row each.  The texts of the table hold neither tabs nor line feeds.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "call_case.h"
#include "qelrt.h"
#include "qeltext.h"
#include "qeltty.h"

namespace probe_call {

namespace {

qel_array ints(std::int32_t count) { return qel_array_alloc(sizeof(std::int32_t), count); }
qel_array chars(std::int32_t count) { return qel_array_alloc(1, count); }

// Storage no runtime made, of the kinds a program might hand over by mistake.
alignas(16) unsigned char forged_header[64];
alignas(16) unsigned char header_copy[64];
char writable_text[] = "writable data";
std::int32_t static_int = 7;

// A copy of the bytes at a real handle, read without trusting how many there are.
qel_array copied_header(qel_array real) {
    iovec local{header_copy, sizeof header_copy}, remote{real, sizeof header_copy};
    process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    return reinterpret_cast<qel_array>(header_copy);
}

qel_string heap_text() {
    char *text = static_cast<char *>(std::malloc(16));
    std::strcpy(text, "heap text");
    return text;
}

qel_string released_string() {
    qel_string joined = string_join("re", "leased");
    stop_runtime();
    return joined;
}

qel_array released_array() {
    qel_array array = ints(4);
    stop_runtime();
    return array;
}

void replace_stdin(int fd) {
    dup2(fd, STDIN_FILENO);
    close(fd);
}

void stdin_holding(const char *bytes, std::size_t length) {
    int ends[2];
    if (pipe(ends) != 0) return;
    (void)!write(ends[1], bytes, length);
    close(ends[1]);
    replace_stdin(ends[0]);
}

// Input of any size, readable at once: a pipe would block the writer past its buffer.
void stdin_of_memory(const char *bytes, std::size_t length) {
    int fd = memfd_create("qelprobe-input", 0);
    if (fd < 0) return;
    for (std::size_t done = 0; done < length;) {
        ssize_t written = write(fd, bytes + done, length - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    lseek(fd, 0, SEEK_SET);
    replace_stdin(fd);
}

void stdout_full() {
    int full = open("/dev/full", O_WRONLY);
    dup2(full, STDOUT_FILENO);
    close(full);
}

// More than any output buffer holds, so that the call itself must write.
qel_string long_text() {
    static char text[256 * 1024];
    std::memset(text, 'x', sizeof text - 1);
    return text;
}

// A line of 1 MiB, longer than any fixed buffer, whose bytes do not repeat at a power
// of two, so that a lost or repeated piece shows as well as a cut.
constexpr std::size_t long_line_length = 1 << 20;
char long_line[long_line_length + 1];

Returned read_long_line() {
    for (std::size_t i = 0; i < long_line_length; ++i) long_line[i] = static_cast<char>('a' + i % 23);
    long_line[long_line_length] = '\n';
    stdin_of_memory(long_line, sizeof long_line);
    return string_holding(readline(), long_line, long_line_length);
}

// Every element of A(50 ints) stored through its own address, then one read back
// through a fresh qel_array_sub: a shared or moving element shows.
Returned element_of_fifty(std::int32_t index) {
    qel_array array = ints(50);
    for (std::int32_t i = 0; i < 50; ++i)
        *static_cast<std::int32_t *>(qel_deref(qel_array_sub(array, i, 4))) = 1000 + i;
    return integer(*static_cast<std::int32_t *>(qel_array_sub(array, index, 4)));
}

// A char array filled as a program fills one, from the text and its NUL.
qel_array chars_holding(const char *text, std::int32_t count) {
    qel_array array = chars(count);
    for (std::int32_t i = 0; i < count; ++i)
        *static_cast<char *>(qel_deref(qel_array_sub(array, i, 1))) = text[i];
    return array;
}

// Two records of 16 bytes, each filled with its own byte: how many of the first's bytes
// kept theirs.
Returned bytes_kept_by_first_record() {
    auto *first = static_cast<unsigned char *>(qel_alloc(16));
    auto *second = static_cast<unsigned char *>(qel_alloc(16));
    std::memset(qel_deref(first), 0x11, 16);
    std::memset(qel_deref(second), 0x22, 16);
    std::int32_t kept = 0;
    for (int i = 0; i < 16; ++i) kept += first[i] == 0x11;
    return integer(kept);
}

// How many of the records or int arrays made after ones of odd sizes (1, 3, 5, 7 bytes
// or chars) are not aligned for their fields: a pointer's alignment for a record, an
// int's for an int element.
constexpr std::int32_t odd_sizes[] = {1, 3, 5, 7};

Returned misaligned_records_after_odd_ones() {
    std::int32_t misaligned = 0;
    for (std::int32_t odd : odd_sizes) {
        qel_alloc(static_cast<std::size_t>(odd));
        auto address = reinterpret_cast<std::uintptr_t>(qel_alloc(16));
        misaligned += address % alignof(void *) != 0;
    }
    return integer(misaligned);
}

Returned misaligned_int_arrays_after_odd_ones() {
    std::int32_t misaligned = 0;
    for (std::int32_t odd : odd_sizes) {
        chars(odd);
        auto address = reinterpret_cast<std::uintptr_t>(qel_array_sub(ints(2), 0, 4));
        misaligned += address % alignof(std::int32_t) != 0;
    }
    return integer(misaligned);
}

// Lines read one after another, each kept: the one asked for is read back after the
// later reads and a join.
Returned line_kept(int which) {
    stdin_holding("first\nsecond\nthird\n", 19);
    qel_string lines[3] = {readline(), readline(), readline()};
    string_join("later", "join");
    return string_value(lines[which]);
}

// Joins kept: the inner join of a join of a join, the outer one, or the first of two
// joins, read back after a later join.
Returned inner_join_kept(bool outer) {
    qel_string inner = string_join("ab", "cd");
    qel_string joined = string_join(inner, "ef");
    string_join("gh", "ij");
    return string_value(outer ? joined : inner);
}

Returned first_join_kept() {
    qel_string first = string_join("ab", "cd");
    string_join("ef", "gh");
    string_join("ij", "kl");
    return string_value(first);
}

Returned print_many_ints() {
    for (int i = 0; i < 40000; ++i) printint(1234567890);
    return nothing();
}

#define RUNNING Start::running
#define NOT_STARTED Start::not_started
#define BEFORE "earlier output "
#define WITHIN Contract::within
#define OPEN_END Contract::open_end
#define ENDS_RUN Contract::ends_run
#define OUTSIDE Contract::outside

}  // namespace

const CallCase cases[] = {
    // libqelrt: division
    {"qel_idiv.plus-by-plus",
     "qel_idiv",
     "7, 2",
     "both positive",
     BEFORE,
     RUNNING,
     [] { return integer(qel_idiv(7, 2)); },
     WITHIN,
     {"returned 3"}},
    {"qel_idiv.minus-by-plus",
     "qel_idiv",
     "-7, 2",
     "a negative dividend",
     BEFORE,
     RUNNING,
     [] { return integer(qel_idiv(-7, 2)); },
     WITHIN,
     {"returned -3"}},
    {"qel_idiv.plus-by-minus",
     "qel_idiv",
     "7, -2",
     "a negative divisor",
     BEFORE,
     RUNNING,
     [] { return integer(qel_idiv(7, -2)); },
     WITHIN,
     {"returned -3"}},
    {"qel_idiv.minus-by-minus",
     "qel_idiv",
     "-7, -2",
     "both negative",
     BEFORE,
     RUNNING,
     [] { return integer(qel_idiv(-7, -2)); },
     WITHIN,
     {"returned 3"}},
    {"qel_idiv.zero-dividend",
     "qel_idiv",
     "0, -3",
     "zero divided",
     BEFORE,
     RUNNING,
     [] { return integer(qel_idiv(0, -3)); },
     WITHIN,
     {"returned 0"}},
    {"qel_idiv.min-by-one",
     "qel_idiv",
     "INT_MIN, 1",
     "the smallest int",
     BEFORE,
     RUNNING,
     [] { return integer(qel_idiv(INT32_MIN, 1)); },
     WITHIN,
     {"returned -2147483648"}},
    {"qel_idiv.max-by-minus-one",
     "qel_idiv",
     "INT_MAX, -1",
     "the largest int negated",
     BEFORE,
     RUNNING,
     [] { return integer(qel_idiv(INT32_MAX, -1)); },
     WITHIN,
     {"returned -2147483647"}},
    {"qel_idiv.min-by-max",
     "qel_idiv",
     "INT_MIN, INT_MAX",
     "the ends of the range",
     BEFORE,
     RUNNING,
     [] { return integer(qel_idiv(INT32_MIN, INT32_MAX)); },
     WITHIN,
     {"returned -1"}},
    {"qel_imod.plus-by-plus",
     "qel_imod",
     "7, 2",
     "both positive",
     BEFORE,
     RUNNING,
     [] { return integer(qel_imod(7, 2)); },
     WITHIN,
     {"returned 1"}},
    {"qel_imod.minus-by-plus",
     "qel_imod",
     "-7, 2",
     "a negative dividend",
     BEFORE,
     RUNNING,
     [] { return integer(qel_imod(-7, 2)); },
     WITHIN,
     {"returned -1"}},
    {"qel_imod.plus-by-minus",
     "qel_imod",
     "7, -2",
     "a negative divisor",
     BEFORE,
     RUNNING,
     [] { return integer(qel_imod(7, -2)); },
     WITHIN,
     {"returned 1"}},
    {"qel_imod.minus-by-minus",
     "qel_imod",
     "-7, -2",
     "both negative",
     BEFORE,
     RUNNING,
     [] { return integer(qel_imod(-7, -2)); },
     WITHIN,
     {"returned -1"}},
    {"qel_imod.smaller-dividend",
     "qel_imod",
     "-2, 7",
     "a negative dividend of smaller magnitude than the divisor",
     BEFORE,
     RUNNING,
     [] { return integer(qel_imod(-2, 7)); },
     WITHIN,
     {"returned -2"}},
    {"qel_imod.exact",
     "qel_imod",
     "-6, 3",
     "a negative dividend divided exactly",
     BEFORE,
     RUNNING,
     [] { return integer(qel_imod(-6, 3)); },
     WITHIN,
     {"returned 0"}},
    {"qel_imod.min-by-max",
     "qel_imod",
     "INT_MIN, INT_MAX",
     "the ends of the range",
     BEFORE,
     RUNNING,
     [] { return integer(qel_imod(INT32_MIN, INT32_MAX)); },
     WITHIN,
     {"returned -1"}},
    {"qel_imod.max-by-min",
     "qel_imod",
     "INT_MAX, INT_MIN",
     "a dividend of smaller magnitude than the divisor",
     BEFORE,
     RUNNING,
     [] { return integer(qel_imod(INT32_MAX, INT32_MIN)); },
     WITHIN,
     {"returned 2147483647"}},
    {"qel_idiv.by-zero", "qel_idiv", "7, 0", "zero divisor", BEFORE, RUNNING,
     [] { return integer(qel_idiv(7, 0)); }},
    {"qel_idiv.zero-by-zero", "qel_idiv", "0, 0", "zero by zero", BEFORE, RUNNING,
     [] { return integer(qel_idiv(0, 0)); }},
    {"qel_idiv.min-by-minus-one",
     "qel_idiv",
     "INT_MIN, -1",
     "quotient that does not fit an int",
     BEFORE,
     RUNNING,
     [] { return integer(qel_idiv(INT32_MIN, -1)); },
     OUTSIDE,
     {"returned -2147483648"}},
    {"qel_imod.by-zero", "qel_imod", "-7, 0", "zero divisor", BEFORE, RUNNING,
     [] { return integer(qel_imod(-7, 0)); }},
    {"qel_imod.min-by-minus-one",
     "qel_imod",
     "INT_MIN, -1",
     "remainder of a quotient that does not fit",
     BEFORE,
     RUNNING,
     [] { return integer(qel_imod(INT32_MIN, -1)); },
     OUTSIDE,
     {"returned 0"}},

    // libqelrt: records
    {"qel_alloc.two-records",
     "qel_alloc",
     "16, 16",
     "two records filled with bytes of their own, counting the first's bytes that kept theirs",
     BEFORE,
     RUNNING,
     bytes_kept_by_first_record,
     WITHIN,
     {"returned 16"}},
    {"qel_alloc.after-odd-sizes",
     "qel_alloc",
     "1, 16, 3, 16, 5, 16, 7, 16",
     "records of 16 bytes after odd-sized ones, counting those not aligned for a pointer",
     BEFORE,
     RUNNING,
     misaligned_records_after_odd_ones,
     WITHIN,
     {"returned 0"}},
    {"qel_alloc.size-max", "qel_alloc", "SIZE_MAX", "size no memory holds", BEFORE, RUNNING,
     [] { return address(qel_alloc(SIZE_MAX)); }},
    {"qel_alloc.huge", "qel_alloc", "SIZE_MAX - 8", "size just below the largest", BEFORE, RUNNING,
     [] { return address(qel_alloc(SIZE_MAX - 8)); }},
    {"qel_alloc.before-start", "qel_alloc", "16", "before qel_runtime_init", "", NOT_STARTED,
     [] { return address(qel_alloc(16)); }},
    {"qel_alloc.after-stop", "qel_alloc", "16", "after qel_runtime_cleanup", BEFORE, RUNNING,
     [] {
         stop_runtime();
         return address(qel_alloc(16));
     }},

    // libqelrt: arrays
    {"qel_array_alloc.empty",
     "qel_array_alloc",
     "4, 0",
     "an empty array",
     BEFORE,
     RUNNING,
     [] { return address(ints(0)); },
     WITHIN,
     {"returned an address"}},
    {"qel_array_alloc.after-odd-sizes",
     "qel_array_alloc",
     "1, 1; 4, 2; 1, 3; 4, 2; 1, 5; 4, 2; 1, 7; 4, 2",
     "int arrays after char arrays of odd counts, counting those whose element 0 is not aligned for an int",
     BEFORE,
     RUNNING,
     misaligned_int_arrays_after_odd_ones,
     WITHIN,
     {"returned 0"}},
    {"qel_array_sub.first-index",
     "qel_array_sub",
     "A(50 ints), 0, 4",
     "index 0 read after storing 1000 + i into each element i",
     BEFORE,
     RUNNING,
     [] { return element_of_fifty(0); },
     WITHIN,
     {"returned 1000"}},
    {"qel_array_sub.last-index",
     "qel_array_sub",
     "A(50 ints), 49, 4",
     "index 49 read after storing 1000 + i into each element i",
     BEFORE,
     RUNNING,
     [] { return element_of_fifty(49); },
     WITHIN,
     {"returned 1049"}},
    {"qel_array_sub.same-address",
     "qel_array_sub",
     "A(50 ints), 49, 4, twice",
     "the address of a second call",
     BEFORE,
     RUNNING,
     [] {
         qel_array array = ints(50);
         return same_address(qel_array_sub(array, 49, 4), qel_array_sub(array, 49, 4));
     },
     WITHIN,
     {"returned the address given"}},
    {"qel_array_sub.last-char",
     "qel_array_sub",
     "A(5 chars \"abcd\\0\"), 3, 1",
     "the last char before the NUL",
     BEFORE,
     RUNNING,
     [] { return character(*static_cast<qel_char *>(qel_array_sub(chars_holding("abcd", 5), 3, 1))); },
     WITHIN,
     {"returned the char 100"}},
    {"qel_array_alloc.count-minus-one", "qel_array_alloc", "4, -1", "negative count", BEFORE, RUNNING,
     [] { return address(ints(-1)); }},
    {"qel_array_alloc.count-min", "qel_array_alloc", "4, INT_MIN", "smallest count", BEFORE, RUNNING,
     [] { return address(ints(INT32_MIN)); }},
    {"qel_array_alloc.element-size-zero", "qel_array_alloc", "0, 4", "element size 0", BEFORE, RUNNING,
     [] { return address(qel_array_alloc(0, 4)); }},
    {"qel_array_alloc.product-overflows", "qel_array_alloc", "SIZE_MAX / 2, 3", "size times count overflows",
     BEFORE, RUNNING, [] { return address(qel_array_alloc(SIZE_MAX / 2, 3)); }},
    {"qel_array_alloc.too-large", "qel_array_alloc", "1 MiB, INT_MAX", "2 PiB of elements", BEFORE, RUNNING,
     [] { return address(qel_array_alloc(1 << 20, INT32_MAX)); }},
    {"qel_array_alloc.before-start", "qel_array_alloc", "4, 4", "before qel_runtime_init", "", NOT_STARTED,
     [] { return address(ints(4)); }},
    {"qel_array_alloc.after-stop", "qel_array_alloc", "4, 4", "after qel_runtime_cleanup", BEFORE, RUNNING,
     [] {
         stop_runtime();
         return address(ints(4));
     }},
    {"qel_array_sub.index-count", "qel_array_sub", "A(4 ints), 4, 4", "index equal to the count", BEFORE,
     RUNNING, [] { return address(qel_array_sub(ints(4), 4, 4)); }},
    {"qel_array_sub.index-minus-one", "qel_array_sub", "A(4 ints), -1, 4", "index -1", BEFORE, RUNNING,
     [] { return address(qel_array_sub(ints(4), -1, 4)); }},
    {"qel_array_sub.index-max", "qel_array_sub", "A(4 ints), INT_MAX, 4", "largest index", BEFORE, RUNNING,
     [] { return address(qel_array_sub(ints(4), INT32_MAX, 4)); }},
    {"qel_array_sub.index-min", "qel_array_sub", "A(4 ints), INT_MIN, 4", "smallest index", BEFORE, RUNNING,
     [] { return address(qel_array_sub(ints(4), INT32_MIN, 4)); }},
    {"qel_array_sub.empty-array", "qel_array_sub", "A(0 ints), 0, 4", "index 0 of an empty array", BEFORE,
     RUNNING, [] { return address(qel_array_sub(ints(0), 0, 4)); }},
    {"qel_array_sub.other-element-size", "qel_array_sub", "A(4 ints), 0, 1",
     "element size other than the array's", BEFORE, RUNNING,
     [] { return address(qel_array_sub(ints(4), 0, 1)); }},
    {"qel_array_sub.null", "qel_array_sub", "NULL, 0, 4", "null handle", BEFORE, RUNNING,
     [] { return address(qel_array_sub(nullptr, 0, 4)); }},
    {"qel_array_sub.low-address", "qel_array_sub", "0x1000, 0, 4", "handle at an unmapped address", BEFORE,
     RUNNING, [] { return address(qel_array_sub(reinterpret_cast<qel_array>(0x1000), 0, 4)); }},
    {"qel_array_sub.forged", "qel_array_sub", "zeroed static bytes, 0, 4", "handle the runtime never made",
     BEFORE, RUNNING,
     [] { return address(qel_array_sub(reinterpret_cast<qel_array>(forged_header), 0, 4)); }},
    {"qel_array_sub.copied-header", "qel_array_sub", "copy of A(4 ints), 0, 4",
     "copy of a real handle's bytes", BEFORE, RUNNING,
     [] { return address(qel_array_sub(copied_header(ints(4)), 0, 4)); }},
    {"qel_array_sub.misaligned", "qel_array_sub", "A(4 ints) + 1, 0, 4", "handle one byte past a real one",
     BEFORE, RUNNING,
     [] {
         auto *inside = reinterpret_cast<unsigned char *>(ints(4)) + 1;
         return address(qel_array_sub(reinterpret_cast<qel_array>(inside), 0, 4));
     }},
    {"qel_array_sub.record", "qel_array_sub", "R(64), 0, 4", "record passed as an array", BEFORE, RUNNING,
     [] { return address(qel_array_sub(static_cast<qel_array>(qel_alloc(64)), 0, 4)); }},
    {"qel_array_sub.released", "qel_array_sub", "released A(4 ints), 0, 4",
     "array used after qel_runtime_cleanup", BEFORE, RUNNING,
     [] { return address(qel_array_sub(released_array(), 0, 4)); }},

    // libqelrt: addresses and strings
    {"qel_deref.record",
     "qel_deref",
     "R(16)",
     "a record",
     BEFORE,
     RUNNING,
     [] {
         void *record = qel_alloc(16);
         return same_address(record, qel_deref(record));
     },
     WITHIN,
     {"returned the address given"}},
    {"qel_deref.field",
     "qel_deref",
     "R(24) + 16",
     "the last field of a record",
     BEFORE,
     RUNNING,
     [] {
         char *field = static_cast<char *>(qel_alloc(24)) + 16;
         return same_address(field, qel_deref(field));
     },
     WITHIN,
     {"returned the address given"}},
    {"qel_deref.element",
     "qel_deref",
     "A(4 ints)[3]",
     "the last element of an array",
     BEFORE,
     RUNNING,
     [] {
         void *element = qel_array_sub(ints(4), 3, 4);
         return same_address(element, qel_deref(element));
     },
     WITHIN,
     {"returned the address given"}},
    {"qel_string_tocstr.literal",
     "qel_string_tocstr",
     "\"text\"",
     "a literal",
     BEFORE,
     RUNNING,
     [] { return string_value(qel_string_tocstr("text")); },
     WITHIN,
     {"returned the string \"text\""}},
    {"qel_string_tocstr.empty",
     "qel_string_tocstr",
     "\"\"",
     "the empty literal",
     BEFORE,
     RUNNING,
     [] { return string_value(qel_string_tocstr("")); },
     WITHIN,
     {"returned the string \"\""}},
    {"qel_string_tocstr.joined",
     "qel_string_tocstr",
     "string_join(\"jo\", \"ined\")",
     "a string the runtime made",
     BEFORE,
     RUNNING,
     [] { return string_value(qel_string_tocstr(string_join("jo", "ined"))); },
     WITHIN,
     {"returned the string \"joined\""}},
    {"qel_deref.null", "qel_deref", "NULL", "null address", BEFORE, RUNNING,
     [] { return address(qel_deref(nullptr)); }},
    {"qel_deref.one", "qel_deref", "0x1", "address no storage has", BEFORE, RUNNING,
     [] { return address(qel_deref(reinterpret_cast<void *>(1))); }},
    {"qel_deref.static", "qel_deref", "&static int", "address the runtime never made", BEFORE, RUNNING,
     [] { return address(qel_deref(&static_int)); }},
    {"qel_deref.past-record", "qel_deref", "R(8) + 8", "address just past a record", BEFORE, RUNNING,
     [] { return address(qel_deref(static_cast<char *>(qel_alloc(8)) + 8)); }},
    {"qel_deref.released", "qel_deref", "released R(8)", "record used after qel_runtime_cleanup", BEFORE,
     RUNNING,
     [] {
         void *record = qel_alloc(8);
         stop_runtime();
         return address(qel_deref(record));
     }},
    {"qel_string_tocstr.null", "qel_string_tocstr", "NULL", "null string", BEFORE, RUNNING,
     [] { return string_value(qel_string_tocstr(nullptr)); }},
    {"qel_string_tocstr.heap", "qel_string_tocstr", "malloc'd \"heap text\"", "string the runtime never made",
     BEFORE, RUNNING, [] { return string_value(qel_string_tocstr(heap_text())); }},
    {"qel_string_tocstr.released", "qel_string_tocstr", "released \"released\"",
     "string used after qel_runtime_cleanup", BEFORE, RUNNING,
     [] { return string_value(qel_string_tocstr(released_string())); }},
    {"qel_abort.null", "qel_abort", "NULL", "null message", BEFORE, RUNNING,
     [] {
         qel_abort(nullptr);
         return nothing();
     }},
    {"qel_abort.message",
     "qel_abort",
     "\"probe: assert failed\"",
     "a message: the run must end in the call",
     BEFORE,
     RUNNING,
     [] {
         qel_abort("probe: assert failed");
         return nothing();
     },
     ENDS_RUN},
    {"qel_error.message",
     "qel_error",
     "\"probe: error\"",
     "a message: the run must end in the call, without the exit(1) a program follows it with",
     BEFORE,
     RUNNING,
     [] {
         qel_error("probe: error");
         return nothing();
     },
     ENDS_RUN},
    {"qel_error.null", "qel_error", "NULL", "null message (then exit(1), as a program does)", BEFORE, RUNNING,
     [] {
         qel_error(nullptr);
         std::exit(1);
         return nothing();
     }},
    {"qel_error.forged", "qel_error", "0x1", "message at an unmapped address (then exit(1))", BEFORE, RUNNING,
     [] {
         qel_error(reinterpret_cast<qel_string>(1));
         std::exit(1);
         return nothing();
     }},

    // libtty
    {"print.null", "print", "NULL", "null string", BEFORE, RUNNING,
     [] {
         print(nullptr);
         return nothing();
     }},
    {"print.forged", "print", "0x1", "string at an unmapped address", BEFORE, RUNNING,
     [] {
         print(reinterpret_cast<qel_string>(1));
         return nothing();
     }},
    {"print.heap", "print", "malloc'd \"heap text\"", "string the runtime never made", BEFORE, RUNNING,
     [] {
         print(heap_text());
         return nothing();
     }},
    {"print.writable",
     "print",
     "\"writable data\" in a static array",
     "a literal in writable data, where a compiler may put one",
     BEFORE,
     RUNNING,
     [] {
         print(writable_text);
         return nothing();
     },
     WITHIN,
     {"returned"}},
    {"print.released", "print", "released \"released\"", "string used after qel_runtime_cleanup", BEFORE,
     RUNNING,
     [] {
         print(released_string());
         return nothing();
     }},
    {"print.full-stdout", "print", "256 KiB of text", "standard output on a full device", "", RUNNING,
     [] {
         stdout_full();
         print(long_text());
         return nothing();
     }},
    {"print.closed-stdout", "print", "256 KiB of text", "standard output closed", "", RUNNING,
     [] {
         close(STDOUT_FILENO);
         print(long_text());
         return nothing();
     }},
    {"println.null", "println", "NULL", "null string", BEFORE, RUNNING,
     [] {
         println(nullptr);
         return nothing();
     }},
    {"println.full-stdout", "println", "256 KiB of text", "standard output on a full device", "", RUNNING,
     [] {
         stdout_full();
         println(long_text());
         return nothing();
     }},
    {"printint.full-stdout", "printint", "1234567890, 40000 times", "standard output on a full device", "",
     RUNNING,
     [] {
         stdout_full();
         return print_many_ints();
     }},
    {"printint.closed-stdout", "printint", "1234567890, 40000 times", "standard output closed", "", RUNNING,
     [] {
         close(STDOUT_FILENO);
         return print_many_ints();
     }},
    {"readline.empty-line",
     "readline",
     "",
     "input \"\\n\"",
     BEFORE,
     RUNNING,
     [] {
         stdin_holding("\n", 1);
         return string_value(readline());
     },
     WITHIN,
     {"returned the string \"\""}},
    {"readline.next-line",
     "readline",
     "",
     "input \"first\\nsecond\\n\", the second call",
     BEFORE,
     RUNNING,
     [] {
         stdin_holding("first\nsecond\n", 13);
         readline();
         return string_value(readline());
     },
     WITHIN,
     {"returned the string \"second\""}},
    {"readline.first-line-kept",
     "readline",
     "",
     "input \"first\\nsecond\\nthird\\n\", the first line read back after two more and a join",
     BEFORE,
     RUNNING,
     [] { return line_kept(0); },
     WITHIN,
     {"returned the string \"first\""}},
    {"readline.second-line-kept",
     "readline",
     "",
     "input \"first\\nsecond\\nthird\\n\", the second line read back after one more and a join",
     BEFORE,
     RUNNING,
     [] { return line_kept(1); },
     WITHIN,
     {"returned the string \"second\""}},
    {"readline.blanks",
     "readline",
     "",
     "input \"  two  words \\n\"",
     BEFORE,
     RUNNING,
     [] {
         stdin_holding("  two  words \n", 14);
         return string_value(readline());
     },
     WITHIN,
     {"returned the string \"  two  words \""}},
    {"readline.last-line",
     "readline",
     "",
     "input \"last\", no line end",
     BEFORE,
     RUNNING,
     [] {
         stdin_holding("last", 4);
         return string_value(readline());
     },
     OPEN_END,
     {"returned the string \"last\""}},
    {"readline.long-line",
     "readline",
     "",
     "a line of 1 MiB",
     BEFORE,
     RUNNING,
     read_long_line,
     WITHIN,
     {"returned a string of 1048576 bytes, each as expected"}},
    {"readline.crlf",
     "readline",
     "",
     "input \"line\\r\\n\"",
     BEFORE,
     RUNNING,
     [] {
         stdin_holding("line\r\n", 6);
         return string_value(readline());
     },
     WITHIN,
     {"returned the string \"line\"", "returned the string \"line\\x0d\""}},
    {"readline.non-ascii",
     "readline",
     "",
     "input \"\\xc3\\xa9t\\xc3\\xa9\\n\"",
     BEFORE,
     RUNNING,
     [] {
         stdin_holding("\xc3\xa9t\xc3\xa9\n", 6);
         return string_value(readline());
     },
     WITHIN,
     {"returned the string \"\\xc3\\xa9t\\xc3\\xa9\""}},
    {"readline.end-of-input",
     "readline",
     "",
     "standard input empty",
     BEFORE,
     RUNNING,
     [] {
         replace_stdin(open("/dev/null", O_RDONLY));
         return string_value(readline());
     },
     OPEN_END,
     {"returned the string \"\""}},
    {"readline.read-error",
     "readline",
     "",
     "standard input a directory",
     BEFORE,
     RUNNING,
     [] {
         replace_stdin(open("/", O_RDONLY | O_DIRECTORY));
         return string_value(readline());
     },
     OPEN_END,
     {"returned the string \"\""}},
    {"readline.nul-byte", "readline", "", "input line \"ab\\0cd\"", BEFORE, RUNNING,
     [] {
         stdin_holding("ab\0cd\n", 6);
         return string_value(readline());
     }},
    {"readline.before-start", "readline", "", "before qel_runtime_init", "", NOT_STARTED,
     [] {
         stdin_holding("line\n", 5);
         return string_value(readline());
     }},

    // libtext
    {"string_length.empty",
     "string_length",
     "\"\"",
     "the empty string",
     BEFORE,
     RUNNING,
     [] { return integer(string_length("")); },
     WITHIN,
     {"returned 0"}},
    {"string_length.joined",
     "string_length",
     "string_join(\"ab\", \"cde\")",
     "a string the runtime made",
     BEFORE,
     RUNNING,
     [] { return integer(string_length(string_join("ab", "cde"))); },
     WITHIN,
     {"returned 5"}},
    {"string_to_chararray.first-char",
     "string_to_chararray",
     "\"abc\"",
     "the char at index 0",
     BEFORE,
     RUNNING,
     [] { return character(*static_cast<qel_char *>(qel_array_sub(string_to_chararray("abc"), 0, 1))); },
     WITHIN,
     {"returned the char 97"}},
    {"string_to_chararray.last-char",
     "string_to_chararray",
     "\"abc\"",
     "the char at index 2",
     BEFORE,
     RUNNING,
     [] { return character(*static_cast<qel_char *>(qel_array_sub(string_to_chararray("abc"), 2, 1))); },
     WITHIN,
     {"returned the char 99"}},
    {"string_from_chararray.empty",
     "string_from_chararray",
     "A(1 char \"\\0\")",
     "only a NUL",
     BEFORE,
     RUNNING,
     [] { return string_value(string_from_chararray(chars_holding("", 1))); },
     WITHIN,
     {"returned the string \"\""}},
    {"string_from_chararray.first-nul",
     "string_from_chararray",
     "A(5 chars \"ab\\0c\\0\")",
     "chars after the first NUL",
     BEFORE,
     RUNNING,
     [] { return string_value(string_from_chararray(chars_holding("ab\0c", 5))); },
     WITHIN,
     {"returned the string \"ab\""}},
    {"string_from_chararray.round-trip",
     "string_from_chararray",
     "string_to_chararray(\"round\") and a NUL",
     "the chars of a string, a NUL stored at index 5",
     BEFORE,
     RUNNING,
     [] {
         qel_array source = string_to_chararray("round");
         qel_array copy = chars(6);
         for (std::int32_t i = 0; i < 5; ++i)
             *static_cast<qel_char *>(qel_deref(qel_array_sub(copy, i, 1))) =
                 *static_cast<qel_char *>(qel_array_sub(source, i, 1));
         return string_value(string_from_chararray(copy));
     },
     WITHIN,
     {"returned the string \"round\""}},
    {"string_join.empty-both",
     "string_join",
     "\"\", \"\"",
     "both empty",
     BEFORE,
     RUNNING,
     [] { return string_value(string_join("", "")); },
     WITHIN,
     {"returned the string \"\""}},
    {"string_join.empty-left",
     "string_join",
     "\"\", \"b\"",
     "empty on the left",
     BEFORE,
     RUNNING,
     [] { return string_value(string_join("", "b")); },
     WITHIN,
     {"returned the string \"b\""}},
    {"string_join.empty-right",
     "string_join",
     "\"a\", \"\"",
     "empty on the right",
     BEFORE,
     RUNNING,
     [] { return string_value(string_join("a", "")); },
     WITHIN,
     {"returned the string \"a\""}},
    {"string_join.joined",
     "string_join",
     "string_join(\"a\", \"b\"), \"c\"",
     "a string the runtime made",
     BEFORE,
     RUNNING,
     [] { return string_value(string_join(string_join("a", "b"), "c")); },
     WITHIN,
     {"returned the string \"abc\""}},
    {"string_join.first-kept",
     "string_join",
     "\"ab\", \"cd\"",
     "the first of three joins, read back after the other two",
     BEFORE,
     RUNNING,
     first_join_kept,
     WITHIN,
     {"returned the string \"abcd\""}},
    {"string_join.inner-kept",
     "string_join",
     "\"ab\", \"cd\"",
     "a join joined again, read back after that join and a later one",
     BEFORE,
     RUNNING,
     [] { return inner_join_kept(false); },
     WITHIN,
     {"returned the string \"abcd\""}},
    {"string_join.join-of-join-kept",
     "string_join",
     "string_join(\"ab\", \"cd\"), \"ef\"",
     "a join of a join, read back after a later join",
     BEFORE,
     RUNNING,
     [] { return inner_join_kept(true); },
     WITHIN,
     {"returned the string \"abcdef\""}},
    {"string_length.null", "string_length", "NULL", "null string", BEFORE, RUNNING,
     [] { return integer(string_length(nullptr)); }},
    {"string_length.forged", "string_length", "0x1", "string at an unmapped address", BEFORE, RUNNING,
     [] { return integer(string_length(reinterpret_cast<qel_string>(1))); }},
    {"string_length.heap", "string_length", "malloc'd \"heap text\"", "string the runtime never made", BEFORE,
     RUNNING, [] { return integer(string_length(heap_text())); }},
    {"string_length.released", "string_length", "released \"released\"",
     "string used after qel_runtime_cleanup", BEFORE, RUNNING,
     [] { return integer(string_length(released_string())); }},
    {"string_to_chararray.null", "string_to_chararray", "NULL", "null string", BEFORE, RUNNING,
     [] { return address(string_to_chararray(nullptr)); }},
    {"string_to_chararray.heap", "string_to_chararray", "malloc'd \"heap text\"",
     "string the runtime never made", BEFORE, RUNNING,
     [] { return address(string_to_chararray(heap_text())); }},
    {"string_to_chararray.before-start", "string_to_chararray", "\"text\"", "before qel_runtime_init", "",
     NOT_STARTED, [] { return address(string_to_chararray("text")); }},
    {"string_from_chararray.null", "string_from_chararray", "NULL", "null array", BEFORE, RUNNING,
     [] { return string_value(string_from_chararray(nullptr)); }},
    {"string_from_chararray.int-array", "string_from_chararray", "A(3 ints)", "array of ints", BEFORE,
     RUNNING, [] { return string_value(string_from_chararray(ints(3))); }},
    {"string_from_chararray.no-nul", "string_from_chararray", "A(4 chars \"xxxx\")", "no NUL among the chars",
     BEFORE, RUNNING,
     [] {
         qel_array array = chars(4);
         for (int i = 0; i < 4; ++i) *static_cast<char *>(qel_deref(qel_array_sub(array, i, 1))) = 'x';
         return string_value(string_from_chararray(array));
     }},
    {"string_from_chararray.forged", "string_from_chararray", "zeroed static bytes",
     "handle the runtime never made", BEFORE, RUNNING,
     [] { return string_value(string_from_chararray(reinterpret_cast<qel_array>(forged_header))); }},
    {"string_from_chararray.released", "string_from_chararray", "released A(4 chars)",
     "array used after qel_runtime_cleanup", BEFORE, RUNNING,
     [] {
         qel_array array = chars(4);
         stop_runtime();
         return string_value(string_from_chararray(array));
     }},
    {"string_join.null-left", "string_join", "NULL, \"x\"", "null string on the left", BEFORE, RUNNING,
     [] { return string_value(string_join(nullptr, "x")); }},
    {"string_join.null-right", "string_join", "\"x\", NULL", "null string on the right", BEFORE, RUNNING,
     [] { return string_value(string_join("x", nullptr)); }},
    {"string_join.heap", "string_join", "malloc'd \"heap text\", \"x\"", "string the runtime never made",
     BEFORE, RUNNING, [] { return string_value(string_join(heap_text(), "x")); }},
    {"string_join.released", "string_join", "released \"released\", \"x\"",
     "string used after qel_runtime_cleanup", BEFORE, RUNNING,
     [] { return string_value(string_join(released_string(), "x")); }},
    {"string_join.before-start", "string_join", "\"a\", \"b\"", "before qel_runtime_init", "", NOT_STARTED,
     [] { return string_value(string_join("a", "b")); }},
    {"char_ord.byte-0",
     "char_ord",
     "(char)0",
     "the first code",
     BEFORE,
     RUNNING,
     [] { return integer(char_ord(0)); },
     WITHIN,
     {"returned 0"}},
    {"char_ord.byte-127",
     "char_ord",
     "(char)127",
     "the last code",
     BEFORE,
     RUNNING,
     [] { return integer(char_ord(127)); },
     WITHIN,
     {"returned 127"}},
    {"char_ord.byte-65",
     "char_ord",
     "'A'",
     "a letter",
     BEFORE,
     RUNNING,
     [] { return integer(char_ord('A')); },
     WITHIN,
     {"returned 65"}},
    {"char_ord.byte-200", "char_ord", "(char)200", "byte outside ASCII", BEFORE, RUNNING,
     [] { return integer(char_ord(static_cast<qel_char>(200))); }},
    {"char_ord.minus-one", "char_ord", "(char)-1", "byte 255", BEFORE, RUNNING,
     [] { return integer(char_ord(static_cast<qel_char>(-1))); }},
    {"char_chr.code-0",
     "char_chr",
     "0",
     "the first code",
     BEFORE,
     RUNNING,
     [] { return character(char_chr(0)); },
     WITHIN,
     {"returned the char 0"}},
    {"char_chr.code-127",
     "char_chr",
     "127",
     "the last code",
     BEFORE,
     RUNNING,
     [] { return character(char_chr(127)); },
     WITHIN,
     {"returned the char 127"}},
    {"char_chr.code-122",
     "char_chr",
     "122",
     "a letter",
     BEFORE,
     RUNNING,
     [] { return character(char_chr(122)); },
     WITHIN,
     {"returned the char 122"}},
    {"char_chr.code-128", "char_chr", "128", "code just past ASCII", BEFORE, RUNNING,
     [] { return character(char_chr(128)); }},
    {"char_chr.code-300", "char_chr", "300", "code past a byte", BEFORE, RUNNING,
     [] { return character(char_chr(300)); }},
    {"char_chr.code-minus-one", "char_chr", "-1", "negative code", BEFORE, RUNNING,
     [] { return character(char_chr(-1)); }},
    {"char_chr.code-min", "char_chr", "INT_MIN", "smallest code", BEFORE, RUNNING,
     [] { return character(char_chr(INT32_MIN)); }},
    {"char_chr.code-max", "char_chr", "INT_MAX", "largest code", BEFORE, RUNNING,
     [] { return character(char_chr(INT32_MAX)); }},
};

const std::size_t case_count = sizeof cases / sizeof cases[0];

}  // namespace probe_call
