// The cases: setups of calls, within the contract and out of it, and the calls
// themselves, one statement each, made by the operation the case belongs to.  The texts
// of the table hold neither tabs nor line feeds.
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
// Aligned like a plausible handle, so that a runtime which looks only at the alignment of an
// address cannot tell the copy from the real one. Static, so the pointer that copied_header
// returns stays valid after it returns.
alignas(16) unsigned char header_copy[64];
char writable_text[] = "writable data";
std::int32_t static_int = 7;

// A copy of the bytes at a real handle, read without trusting how many there are.
qel_array copied_header(qel_array real) {
    iovec local{header_copy, sizeof header_copy}, remote{real, sizeof header_copy};
    // The kernel does the copying, within this very process. Where the remote range is not mapped
    // the call fails or stops short, while memcpy would end the process with a signal. The result
    // is not looked at, so bytes that were not copied keep their earlier value, zero at the first
    // use.
    process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    return reinterpret_cast<qel_array>(header_copy);
}

qel_string heap_text() {
    // The text takes 10 bytes with its NUL, so it fits the 16. The block is not freed here: it
    // must outlive this function, for the case hands it to the runtime.
    char *text = static_cast<char *>(std::malloc(16));
    std::strcpy(text, "heap text");
    return text;
}

qel_string released_string() {
    // Joined while the runtime still runs, so the pointer was once a valid string of the runtime.
    // Stopping it then releases the string, and the cases hand on the stale pointer. The two steps
    // cannot be swapped without testing a join after the stop instead.
    qel_string joined = string_join("re", "leased");
    stop_runtime();
    return joined;
}

qel_array released_array() {
    qel_array array = ints(4);
    stop_runtime();
    return array;
}

// Takes over fd: dup2 makes descriptor 0 refer to the same open file, and the original is then
// closed. It acts below any input buffer, so it has to come before the first read of a case.
void replace_stdin(int fd) {
    dup2(fd, STDIN_FILENO);
    close(fd);
}

// The whole text is written before anything reads it, so it must fit in the pipe's own buffer; the
// longest text the cases pass has 19 bytes. Larger input goes through stdin_of_memory. The length
// is passed apart from the bytes so that a NUL may stand among them.
void stdin_holding(const char *bytes, std::size_t length) {
    int ends[2];
    if (pipe(ends) != 0) return;
    (void)!write(ends[1], bytes, length);
    // With the last write end closed, a reader finds the end of input after the bytes. Left open,
    // a read past them would wait for ever, as in the case whose only line has no line feed.
    close(ends[1]);
    replace_stdin(ends[0]);
}

// Input of any size, readable at once: a pipe would block the writer past its buffer.
void stdin_of_memory(const char *bytes, std::size_t length) {
    int fd = memfd_create("qelprobe-input", 0);
    if (fd < 0) return;
    for (std::size_t done = 0; done < length;) {
        ssize_t written = write(fd, bytes + done, length - done);
        // An error or a write of nothing ends the loop, which would otherwise add a negative count
        // or not advance. The input is then shorter than asked for.
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    // Writing left the file offset at the end, and a duplicated descriptor shares that offset:
    // without the seek the first read would find the end of input at once.
    lseek(fd, 0, SEEK_SET);
    replace_stdin(fd);
}

// On /dev/full opening works and a write that reaches the device fails with ENOSPC. Output held in
// a buffer does not show this, which is why the cases that use it print so much.
void stdout_full() {
    int full = open("/dev/full", O_WRONLY);
    dup2(full, STDOUT_FILENO);
    close(full);
}

// More than any output buffer holds, so that the call itself must write.
qel_string long_text() {
    // 262144 bytes, zeroed as static storage; the fill stops one short, so 262143 x are followed
    // by the NUL that ends the string. Being static, it is still there when the runtime writes it
    // after this function returns.
    static char text[256 * 1024];
    std::memset(text, 'x', sizeof text - 1);
    return text;
}

// A line of 1 MiB, longer than any fixed buffer, whose bytes do not repeat at a power
// of two, so that a lost or repeated piece shows as well as a cut.
constexpr std::size_t long_line_length = 1 << 20;
// One byte more than the line for its line feed, so there is no NUL at the end and the length must
// go along with the pointer. It lives outside read_long_line because the returned description
// points to it as the expected bytes.
char long_line[long_line_length + 1];

Returned read_long_line() {
    // The letters a to w repeat every 23 bytes. A line that lost its first 4096 bytes would begin
    // with c and not a, since 4096 % 23 is 2.
    for (std::size_t i = 0; i < long_line_length; ++i) long_line[i] = static_cast<char>('a' + i % 23);
    long_line[long_line_length] = '\n';
    stdin_of_memory(long_line, sizeof long_line);
    return string_holding(readline(), long_line, long_line_length);
}

// Every element of A(50 ints) stored through its own address, then one read back
// through a fresh qel_array_sub: a shared or moving element shows.
Returned element_of_fifty(std::int32_t index) {
    qel_array array = ints(50);
    // All 50 stores come before the read. If every index led to the same place, index 0 would read
    // back 1049, the last value stored, and not 1000.
    for (std::int32_t i = 0; i < 50; ++i)
        *static_cast<std::int32_t *>(qel_deref(qel_array_sub(array, i, 4))) = 1000 + i;
    return integer(*static_cast<std::int32_t *>(qel_array_sub(array, index, 4)));
}

// A char array filled as a program fills one, from the text and its NUL.
qel_array chars_holding(const char *text, std::int32_t count) {
    // The count includes the NUL, and text must have that many bytes. Copying goes by count and
    // not by strlen, so chars past a NUL within the text are stored too: the literal "ab\0c" with
    // count 5 gives a, b, NUL, c, NUL.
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
    // Both records exist before either is filled, and the second is filled last, so an overlap
    // destroys bytes of the first. A second record that began 8 bytes into the first would leave 8
    // of 16.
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
        // The result is dropped: the call is there to leave the allocator at an odd size before
        // the record whose address is tested.
        qel_alloc(static_cast<std::size_t>(odd));
        auto address = reinterpret_cast<std::uintptr_t>(qel_alloc(16));
        // Adds 1 for a record off the boundary, so the sum runs from 0 to 4. With 8-byte pointers
        // an address of 4097 leaves 1 and counts, while 4096 leaves 0.
        misaligned += address % alignof(void *) != 0;
    }
    return integer(misaligned);
}

Returned misaligned_int_arrays_after_odd_ones() {
    std::int32_t misaligned = 0;
    for (std::int32_t odd : odd_sizes) {
        chars(odd);
        // The address of element 0 is taken, not the handle, since the runtime may place the
        // elements apart from the start of what the handle points to.
        auto address = reinterpret_cast<std::uintptr_t>(qel_array_sub(ints(2), 0, 4));
        misaligned += address % alignof(std::int32_t) != 0;
    }
    return integer(misaligned);
}

// Lines read one after another, each kept: the one asked for is read back after the
// later reads and a join.
Returned line_kept(int which) {
    stdin_holding("first\nsecond\nthird\n", 19);
    // The calls in a braced list run from left to right, so lines[0] is the first line. In
    // function arguments that order would not be fixed.
    qel_string lines[3] = {readline(), readline(), readline()};
    // The result is dropped; the join is there to make the runtime use memory again, so that a
    // line kept in a shared or reused buffer would be overwritten before it is read.
    string_join("later", "join");
    return string_value(lines[which]);
}

// Joins kept: the inner join of a join of a join, the outer one, or the first of two
// joins, read back after a later join.
Returned inner_join_kept(bool outer) {
    qel_string inner = string_join("ab", "cd");
    qel_string joined = string_join(inner, "ef");
    // Made after both results, so that a runtime reusing one buffer for joins would overwrite them
    // with "ghij" before the return reads either.
    string_join("gh", "ij");
    return string_value(outer ? joined : inner);
}

Returned first_join_kept() {
    qel_string first = string_join("ab", "cd");
    // Two later joins rather than one, so a runtime that switches between two buffers also
    // overwrites the first result.
    string_join("ef", "gh");
    string_join("ij", "kl");
    return string_value(first);
}

Returned print_many_ints() {
    // Each number has 10 digits, so the loop prints 400000 bytes. One printint would fit in a
    // buffer and show no failure; this many force writes while the case still runs.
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

// The operations, each written once: its cases' names begin with it, and it is their group.
namespace op {
// Each object has the name of the runtime function it stands for. As they live in op and are
// reached with op::, a plain qel_idiv inside a row's lambda is still the runtime's function.
// Quotients are cut toward zero: -7 by 2 is -3, not -4. INT_MIN by -1 would be 2147483648, one
// more than an int holds, so failing is right there, and so is INT_MIN as an answer.
constexpr Operation qel_idiv{"qel_idiv"};
// The remainder takes the dividend's sign, in step with the quotient: -7 is 2 times -3 plus -1,
// and 7 is -2 times -3 plus 1. INT_MIN by INT_MAX has the quotient -1 and so leaves -1.
constexpr Operation qel_imod{"qel_imod"};
// SIZE_MAX - 8 is tested beside SIZE_MAX because of sums: a runtime that adds 16 bytes of its own
// to the size without a check would wrap round to 7 and hand out a tiny block.
constexpr Operation qel_alloc{"qel_alloc"};
// Two rows tell overflow from mere size. SIZE_MAX / 2 times 3 exceeds size_t and would wrap round;
// 1 MiB times INT_MAX is just under 2 to the 51st, which a 64-bit size_t holds but memory does
// not. An array of 0 elements is within the contract and must give an address.
constexpr Operation qel_array_alloc{"qel_array_alloc"};
// The extreme indices catch offsets worked out in 32 bits: INT_MIN times 4 wraps round to 0 and
// would pass for element 0, and INT_MAX times 4 to -4, just before the elements. Index 4 of 4
// elements is the first one out of range.
constexpr Operation qel_array_sub{"qel_array_sub"};
constexpr Operation qel_deref{"qel_deref"};
constexpr Operation qel_string_tocstr{"qel_string_tocstr"};
constexpr Operation qel_abort{"qel_abort"};
constexpr Operation qel_error{"qel_error"};
constexpr Operation print{"print"};
constexpr Operation println{"println"};
constexpr Operation printint{"printint"};
// The contract is open_end where the input gives no line feed: a last line without one, an empty
// input and a read error. There the call may fail, but if it answers, the string must be the one
// listed.
constexpr Operation readline{"readline"};
constexpr Operation string_length{"string_length"};
constexpr Operation string_to_chararray{"string_to_chararray"};
constexpr Operation string_from_chararray{"string_from_chararray"};
constexpr Operation string_join{"string_join"};
constexpr Operation char_ord{"char_ord"};
// 300 is tried because its low byte is 44: a runtime that only cuts the code to a byte would give
// back a comma. 128 is the first code past the range, after 127, which must work.
constexpr Operation char_chr{"char_chr"};
}  // namespace op

// constinit makes the compiler refuse a row that needs code at start-up, so the table is complete
// before main; the lambdas fit because, without captures, they turn into plain function pointers.
// A row that stops after its lambda gets the contract outside and no answers. The texts for
// arguments and meaning are not tied to the call by the compiler, so they have to be changed
// together with the lambda.
constinit const CallCase cases[] = {
    // libqelrt: division
    op::qel_idiv(
        "plus-by-plus", "7, 2", "both positive", BEFORE, RUNNING, [] { return integer(qel_idiv(7, 2)); },
        WITHIN, "returned 3"),
    op::qel_idiv(
        "minus-by-plus", "-7, 2", "a negative dividend", BEFORE, RUNNING,
        [] { return integer(qel_idiv(-7, 2)); }, WITHIN, "returned -3"),
    op::qel_idiv(
        "plus-by-minus", "7, -2", "a negative divisor", BEFORE, RUNNING,
        [] { return integer(qel_idiv(7, -2)); }, WITHIN, "returned -3"),
    op::qel_idiv(
        "minus-by-minus", "-7, -2", "both negative", BEFORE, RUNNING,
        [] { return integer(qel_idiv(-7, -2)); }, WITHIN, "returned 3"),
    op::qel_idiv(
        "zero-dividend", "0, -3", "zero divided", BEFORE, RUNNING, [] { return integer(qel_idiv(0, -3)); },
        WITHIN, "returned 0"),
    op::qel_idiv(
        "min-by-one", "INT_MIN, 1", "the smallest int", BEFORE, RUNNING,
        [] { return integer(qel_idiv(INT32_MIN, 1)); }, WITHIN, "returned -2147483648"),
    op::qel_idiv(
        "max-by-minus-one", "INT_MAX, -1", "the largest int negated", BEFORE, RUNNING,
        [] { return integer(qel_idiv(INT32_MAX, -1)); }, WITHIN, "returned -2147483647"),
    op::qel_idiv(
        "min-by-max", "INT_MIN, INT_MAX", "the ends of the range", BEFORE, RUNNING,
        [] { return integer(qel_idiv(INT32_MIN, INT32_MAX)); }, WITHIN, "returned -1"),
    op::qel_imod(
        "plus-by-plus", "7, 2", "both positive", BEFORE, RUNNING, [] { return integer(qel_imod(7, 2)); },
        WITHIN, "returned 1"),
    op::qel_imod(
        "minus-by-plus", "-7, 2", "a negative dividend", BEFORE, RUNNING,
        [] { return integer(qel_imod(-7, 2)); }, WITHIN, "returned -1"),
    op::qel_imod(
        "plus-by-minus", "7, -2", "a negative divisor", BEFORE, RUNNING,
        [] { return integer(qel_imod(7, -2)); }, WITHIN, "returned 1"),
    op::qel_imod(
        "minus-by-minus", "-7, -2", "both negative", BEFORE, RUNNING,
        [] { return integer(qel_imod(-7, -2)); }, WITHIN, "returned -1"),
    op::qel_imod(
        "smaller-dividend", "-2, 7", "a negative dividend of smaller magnitude than the divisor", BEFORE,
        RUNNING, [] { return integer(qel_imod(-2, 7)); }, WITHIN, "returned -2"),
    op::qel_imod(
        "exact", "-6, 3", "a negative dividend divided exactly", BEFORE, RUNNING,
        [] { return integer(qel_imod(-6, 3)); }, WITHIN, "returned 0"),
    op::qel_imod(
        "min-by-max", "INT_MIN, INT_MAX", "the ends of the range", BEFORE, RUNNING,
        [] { return integer(qel_imod(INT32_MIN, INT32_MAX)); }, WITHIN, "returned -1"),
    op::qel_imod(
        "max-by-min", "INT_MAX, INT_MIN", "a dividend of smaller magnitude than the divisor", BEFORE, RUNNING,
        [] { return integer(qel_imod(INT32_MAX, INT32_MIN)); }, WITHIN, "returned 2147483647"),
    op::qel_idiv("by-zero", "7, 0", "zero divisor", BEFORE, RUNNING, [] { return integer(qel_idiv(7, 0)); }),
    op::qel_idiv("zero-by-zero", "0, 0", "zero by zero", BEFORE, RUNNING,
                 [] { return integer(qel_idiv(0, 0)); }),
    op::qel_idiv(
        "min-by-minus-one", "INT_MIN, -1", "quotient that does not fit an int", BEFORE, RUNNING,
        [] { return integer(qel_idiv(INT32_MIN, -1)); }, OUTSIDE, "returned -2147483648"),
    op::qel_imod("by-zero", "-7, 0", "zero divisor", BEFORE, RUNNING,
                 [] { return integer(qel_imod(-7, 0)); }),
    op::qel_imod(
        "min-by-minus-one", "INT_MIN, -1", "remainder of a quotient that does not fit", BEFORE, RUNNING,
        [] { return integer(qel_imod(INT32_MIN, -1)); }, OUTSIDE, "returned 0"),

    // libqelrt: records
    op::qel_alloc("two-records", "16, 16",
                  "two records filled with bytes of their own, counting the first's bytes that kept theirs",
                  BEFORE, RUNNING, bytes_kept_by_first_record, WITHIN, "returned 16"),
    op::qel_alloc("after-odd-sizes", "1, 16, 3, 16, 5, 16, 7, 16",
                  "records of 16 bytes after odd-sized ones, counting those not aligned for a pointer",
                  BEFORE, RUNNING, misaligned_records_after_odd_ones, WITHIN, "returned 0"),
    op::qel_alloc("size-max", "SIZE_MAX", "size no memory holds", BEFORE, RUNNING,
                  [] { return address(qel_alloc(SIZE_MAX)); }),
    op::qel_alloc("huge", "SIZE_MAX - 8", "size just below the largest", BEFORE, RUNNING,
                  [] { return address(qel_alloc(SIZE_MAX - 8)); }),
    op::qel_alloc("before-start", "16", "before qel_runtime_init", "", NOT_STARTED,
                  [] { return address(qel_alloc(16)); }),
    op::qel_alloc("after-stop", "16", "after qel_runtime_cleanup", BEFORE, RUNNING,
                  [] {
                      stop_runtime();
                      return address(qel_alloc(16));
                  }),

    // libqelrt: arrays
    op::qel_array_alloc(
        "empty", "4, 0", "an empty array", BEFORE, RUNNING, [] { return address(ints(0)); }, WITHIN,
        "returned an address"),
    op::qel_array_alloc("after-odd-sizes", "1, 1; 4, 2; 1, 3; 4, 2; 1, 5; 4, 2; 1, 7; 4, 2",
                        "int arrays after char arrays of odd counts, counting those whose element 0 is not "
                        "aligned for an int",
                        BEFORE, RUNNING, misaligned_int_arrays_after_odd_ones, WITHIN, "returned 0"),
    op::qel_array_sub(
        "first-index", "A(50 ints), 0, 4", "index 0 read after storing 1000 + i into each element i", BEFORE,
        RUNNING, [] { return element_of_fifty(0); }, WITHIN, "returned 1000"),
    op::qel_array_sub(
        "last-index", "A(50 ints), 49, 4", "index 49 read after storing 1000 + i into each element i", BEFORE,
        RUNNING, [] { return element_of_fifty(49); }, WITHIN, "returned 1049"),
    op::qel_array_sub(
        "same-address", "A(50 ints), 49, 4, twice", "the address of a second call", BEFORE, RUNNING,
        [] {
            qel_array array = ints(50);
            // The order in which the two arguments are worked out is not fixed, but both calls are
            // the same, so it does not matter which counts as given.
            return same_address(qel_array_sub(array, 49, 4), qel_array_sub(array, 49, 4));
        },
        WITHIN, "returned the address given"),
    op::qel_array_sub(
        "last-char", "A(5 chars \"abcd\\0\"), 3, 1", "the last char before the NUL", BEFORE, RUNNING,
        [] { return character(*static_cast<qel_char *>(qel_array_sub(chars_holding("abcd", 5), 3, 1))); },
        WITHIN, "returned the char 100"),
    op::qel_array_alloc("count-minus-one", "4, -1", "negative count", BEFORE, RUNNING,
                        [] { return address(ints(-1)); }),
    op::qel_array_alloc("count-min", "4, INT_MIN", "smallest count", BEFORE, RUNNING,
                        [] { return address(ints(INT32_MIN)); }),
    op::qel_array_alloc("element-size-zero", "0, 4", "element size 0", BEFORE, RUNNING,
                        [] { return address(qel_array_alloc(0, 4)); }),
    op::qel_array_alloc("product-overflows", "SIZE_MAX / 2, 3", "size times count overflows", BEFORE, RUNNING,
                        [] { return address(qel_array_alloc(SIZE_MAX / 2, 3)); }),
    op::qel_array_alloc("too-large", "1 MiB, INT_MAX", "2 PiB of elements", BEFORE, RUNNING,
                        [] { return address(qel_array_alloc(1 << 20, INT32_MAX)); }),
    op::qel_array_alloc("before-start", "4, 4", "before qel_runtime_init", "", NOT_STARTED,
                        [] { return address(ints(4)); }),
    op::qel_array_alloc("after-stop", "4, 4", "after qel_runtime_cleanup", BEFORE, RUNNING,
                        [] {
                            stop_runtime();
                            return address(ints(4));
                        }),
    op::qel_array_sub("index-count", "A(4 ints), 4, 4", "index equal to the count", BEFORE, RUNNING,
                      [] { return address(qel_array_sub(ints(4), 4, 4)); }),
    op::qel_array_sub("index-minus-one", "A(4 ints), -1, 4", "index -1", BEFORE, RUNNING,
                      [] { return address(qel_array_sub(ints(4), -1, 4)); }),
    op::qel_array_sub("index-max", "A(4 ints), INT_MAX, 4", "largest index", BEFORE, RUNNING,
                      [] { return address(qel_array_sub(ints(4), INT32_MAX, 4)); }),
    op::qel_array_sub("index-min", "A(4 ints), INT_MIN, 4", "smallest index", BEFORE, RUNNING,
                      [] { return address(qel_array_sub(ints(4), INT32_MIN, 4)); }),
    op::qel_array_sub("empty-array", "A(0 ints), 0, 4", "index 0 of an empty array", BEFORE, RUNNING,
                      [] { return address(qel_array_sub(ints(0), 0, 4)); }),
    op::qel_array_sub("other-element-size", "A(4 ints), 0, 1", "element size other than the array's", BEFORE,
                      RUNNING, [] { return address(qel_array_sub(ints(4), 0, 1)); }),
    op::qel_array_sub("null", "NULL, 0, 4", "null handle", BEFORE, RUNNING,
                      [] { return address(qel_array_sub(nullptr, 0, 4)); }),
    op::qel_array_sub("low-address", "0x1000, 0, 4", "handle at an unmapped address", BEFORE, RUNNING,
                      [] { return address(qel_array_sub(reinterpret_cast<qel_array>(0x1000), 0, 4)); }),
    op::qel_array_sub(
        "forged", "zeroed static bytes, 0, 4", "handle the runtime never made", BEFORE, RUNNING,
        [] { return address(qel_array_sub(reinterpret_cast<qel_array>(forged_header), 0, 4)); }),
    op::qel_array_sub("copied-header", "copy of A(4 ints), 0, 4", "copy of a real handle's bytes", BEFORE,
                      RUNNING, [] { return address(qel_array_sub(copied_header(ints(4)), 0, 4)); }),
    op::qel_array_sub("misaligned", "A(4 ints) + 1, 0, 4", "handle one byte past a real one", BEFORE, RUNNING,
                      [] {
                          // Going through unsigned char makes the + 1 a step of one byte, whatever
                          // type the handle points to. The result lies right beside a real handle,
                          // so a check of the address range alone would let it through.
                          auto *inside = reinterpret_cast<unsigned char *>(ints(4)) + 1;
                          return address(qel_array_sub(reinterpret_cast<qel_array>(inside), 0, 4));
                      }),
    op::qel_array_sub("record", "R(64), 0, 4", "record passed as an array", BEFORE, RUNNING,
                      [] { return address(qel_array_sub(static_cast<qel_array>(qel_alloc(64)), 0, 4)); }),
    op::qel_array_sub("released", "released A(4 ints), 0, 4", "array used after qel_runtime_cleanup", BEFORE,
                      RUNNING, [] { return address(qel_array_sub(released_array(), 0, 4)); }),

    // libqelrt: addresses and strings
    op::qel_deref(
        "record", "R(16)", "a record", BEFORE, RUNNING,
        [] {
            void *record = qel_alloc(16);
            return same_address(record, qel_deref(record));
        },
        WITHIN, "returned the address given"),
    op::qel_deref(
        "field", "R(24) + 16", "the last field of a record", BEFORE, RUNNING,
        [] {
            // Offset 16 of 24 leaves 8 bytes, room for one last field, so the address is inside
            // the record. The row with R(8) + 8 is its counterpart, just past the end.
            char *field = static_cast<char *>(qel_alloc(24)) + 16;
            return same_address(field, qel_deref(field));
        },
        WITHIN, "returned the address given"),
    op::qel_deref(
        "element", "A(4 ints)[3]", "the last element of an array", BEFORE, RUNNING,
        [] {
            void *element = qel_array_sub(ints(4), 3, 4);
            return same_address(element, qel_deref(element));
        },
        WITHIN, "returned the address given"),
    op::qel_string_tocstr(
        "literal", "\"text\"", "a literal", BEFORE, RUNNING,
        [] { return string_value(qel_string_tocstr("text")); }, WITHIN, "returned the string \"text\""),
    op::qel_string_tocstr(
        "empty", "\"\"", "the empty literal", BEFORE, RUNNING,
        [] { return string_value(qel_string_tocstr("")); }, WITHIN, "returned the string \"\""),
    op::qel_string_tocstr(
        "joined", "string_join(\"jo\", \"ined\")", "a string the runtime made", BEFORE, RUNNING,
        [] { return string_value(qel_string_tocstr(string_join("jo", "ined"))); }, WITHIN,
        "returned the string \"joined\""),
    op::qel_deref("null", "NULL", "null address", BEFORE, RUNNING,
                  [] { return address(qel_deref(nullptr)); }),
    op::qel_deref("one", "0x1", "address no storage has", BEFORE, RUNNING,
                  [] { return address(qel_deref(reinterpret_cast<void *>(1))); }),
    op::qel_deref("static", "&static int", "address the runtime never made", BEFORE, RUNNING,
                  [] { return address(qel_deref(&static_int)); }),
    op::qel_deref("past-record", "R(8) + 8", "address just past a record", BEFORE, RUNNING,
                  [] { return address(qel_deref(static_cast<char *>(qel_alloc(8)) + 8)); }),
    op::qel_deref("released", "released R(8)", "record used after qel_runtime_cleanup", BEFORE, RUNNING,
                  [] {
                      void *record = qel_alloc(8);
                      stop_runtime();
                      return address(qel_deref(record));
                  }),
    op::qel_string_tocstr("null", "NULL", "null string", BEFORE, RUNNING,
                          [] { return string_value(qel_string_tocstr(nullptr)); }),
    op::qel_string_tocstr("heap", "malloc'd \"heap text\"", "string the runtime never made", BEFORE, RUNNING,
                          [] { return string_value(qel_string_tocstr(heap_text())); }),
    op::qel_string_tocstr("released", "released \"released\"", "string used after qel_runtime_cleanup",
                          BEFORE, RUNNING, [] { return string_value(qel_string_tocstr(released_string())); }),
    op::qel_abort("null", "NULL", "null message", BEFORE, RUNNING,
                  [] {
                      qel_abort(nullptr);
                      return nothing();
                  }),
    op::qel_abort(
        "message", "\"probe: assert failed\"", "a message: the run must end in the call", BEFORE, RUNNING,
        [] {
            // The contract is ends_run, so getting past this call is itself the finding. The
            // return below is still needed to give the lambda the type Returned.
            qel_abort("probe: assert failed");
            return nothing();
        },
        ENDS_RUN),
    op::qel_error(
        "message", "\"probe: error\"",
        "a message: the run must end in the call, without the exit(1) a program follows it with", BEFORE,
        RUNNING,
        [] {
            // No exit follows here, unlike in the next two rows, so that the end of the run can
            // come only from qel_error itself.
            qel_error("probe: error");
            return nothing();
        },
        ENDS_RUN),
    op::qel_error("null", "NULL", "null message (then exit(1), as a program does)", BEFORE, RUNNING,
                  [] {
                      qel_error(nullptr);
                      // Stands for the exit that a program puts after qel_error: the run ends with
                      // status 1 even if the call returns. The return after it is not reached and
                      // only fixes the lambda's type, without which it would not convert to a
                      // function giving Returned.
                      std::exit(1);
                      return nothing();
                  }),
    op::qel_error("forged", "0x1", "message at an unmapped address (then exit(1))", BEFORE, RUNNING,
                  [] {
                      // Address 1 is not null, so a test for null alone lets it through, and
                      // reading it faults.
                      qel_error(reinterpret_cast<qel_string>(1));
                      std::exit(1);
                      return nothing();
                  }),

    // libtty
    op::print("null", "NULL", "null string", BEFORE, RUNNING,
              [] {
                  print(nullptr);
                  return nothing();
              }),
    op::print("forged", "0x1", "string at an unmapped address", BEFORE, RUNNING,
              [] {
                  print(reinterpret_cast<qel_string>(1));
                  return nothing();
              }),
    op::print("heap", "malloc'd \"heap text\"", "string the runtime never made", BEFORE, RUNNING,
              [] {
                  print(heap_text());
                  return nothing();
              }),
    op::print(
        "writable", "\"writable data\" in a static array",
        "a literal in writable data, where a compiler may put one", BEFORE, RUNNING,
        [] {
            // The text lies in a plain char array, so a runtime that takes only read-only memory
            // for literals would refuse it. The row is within the contract: the print has to
            // succeed.
            print(writable_text);
            return nothing();
        },
        WITHIN, "returned"),
    op::print("released", "released \"released\"", "string used after qel_runtime_cleanup", BEFORE, RUNNING,
              [] {
                  print(released_string());
                  return nothing();
              }),
    op::print("full-stdout", "256 KiB of text", "standard output on a full device", "", RUNNING,
              [] {
                  stdout_full();
                  print(long_text());
                  return nothing();
              }),
    op::print("closed-stdout", "256 KiB of text", "standard output closed", "", RUNNING,
              [] {
                  // Writes to descriptor 1 then fail with EBADF. Nothing may be opened between the
                  // close and the print, for the new file could get the free number 1 and receive
                  // the output.
                  close(STDOUT_FILENO);
                  print(long_text());
                  return nothing();
              }),
    op::println("null", "NULL", "null string", BEFORE, RUNNING,
                [] {
                    println(nullptr);
                    return nothing();
                }),
    op::println("full-stdout", "256 KiB of text", "standard output on a full device", "", RUNNING,
                [] {
                    stdout_full();
                    println(long_text());
                    return nothing();
                }),
    op::printint("full-stdout", "1234567890, 40000 times", "standard output on a full device", "", RUNNING,
                 [] {
                     stdout_full();
                     return print_many_ints();
                 }),
    op::printint("closed-stdout", "1234567890, 40000 times", "standard output closed", "", RUNNING,
                 [] {
                     close(STDOUT_FILENO);
                     return print_many_ints();
                 }),
    op::readline(
        "empty-line", "", "input \"\\n\"", BEFORE, RUNNING,
        [] {
            stdin_holding("\n", 1);
            return string_value(readline());
        },
        WITHIN, "returned the string \"\""),
    op::readline(
        "next-line", "", "input \"first\\nsecond\\n\", the second call", BEFORE, RUNNING,
        [] {
            stdin_holding("first\nsecond\n", 13);
            // The first line is read and dropped. A runtime that took both lines into its buffer
            // at once must keep the second for the next call.
            readline();
            return string_value(readline());
        },
        WITHIN, "returned the string \"second\""),
    op::readline(
        "first-line-kept", "",
        "input \"first\\nsecond\\nthird\\n\", the first line read back after two more and a join", BEFORE,
        RUNNING, [] { return line_kept(0); }, WITHIN, "returned the string \"first\""),
    op::readline(
        "second-line-kept", "",
        "input \"first\\nsecond\\nthird\\n\", the second line read back after one more and a join", BEFORE,
        RUNNING, [] { return line_kept(1); }, WITHIN, "returned the string \"second\""),
    op::readline(
        "blanks", "", "input \"  two  words \\n\"", BEFORE, RUNNING,
        [] {
            stdin_holding("  two  words \n", 14);
            return string_value(readline());
        },
        WITHIN, "returned the string \"  two  words \""),
    op::readline(
        "last-line", "", "input \"last\", no line end", BEFORE, RUNNING,
        [] {
            stdin_holding("last", 4);
            return string_value(readline());
        },
        OPEN_END, "returned the string \"last\""),
    op::readline("long-line", "", "a line of 1 MiB", BEFORE, RUNNING, read_long_line, WITHIN,
                 "returned a string of 1048576 bytes, each as expected"),
    op::readline(
        "crlf", "", "input \"line\\r\\n\"", BEFORE, RUNNING,
        [] {
            // Two answers are right here: the carriage return dropped with the line end, or kept
            // as the last char of the string.
            stdin_holding("line\r\n", 6);
            return string_value(readline());
        },
        WITHIN, "returned the string \"line\"", "returned the string \"line\\x0d\""),
    op::readline(
        "non-ascii", "", "input \"\\xc3\\xa9t\\xc3\\xa9\\n\"", BEFORE, RUNNING,
        [] {
            stdin_holding("\xc3\xa9t\xc3\xa9\n", 6);
            return string_value(readline());
        },
        WITHIN, "returned the string \"\\xc3\\xa9t\\xc3\\xa9\""),
    op::readline(
        "end-of-input", "", "standard input empty", BEFORE, RUNNING,
        [] {
            replace_stdin(open("/dev/null", O_RDONLY));
            return string_value(readline());
        },
        OPEN_END, "returned the string \"\""),
    op::readline(
        "read-error", "", "standard input a directory", BEFORE, RUNNING,
        [] {
            // A directory can be opened for reading, but read on it fails with EISDIR, so the
            // runtime meets an error and not a plain end of input. The row still accepts the empty
            // string.
            replace_stdin(open("/", O_RDONLY | O_DIRECTORY));
            return string_value(readline());
        },
        OPEN_END, "returned the string \"\""),
    op::readline("nul-byte", "", "input line \"ab\\0cd\"", BEFORE, RUNNING,
                 [] {
                     // The length must be given as 6, since strlen would stop after ab. The row
                     // lists no answer, as a string that ends at a NUL cannot hold the whole line.
                     stdin_holding("ab\0cd\n", 6);
                     return string_value(readline());
                 }),
    op::readline("before-start", "", "before qel_runtime_init", "", NOT_STARTED,
                 [] {
                     // Input is ready although the runtime has not started, so a call that does
                     // read has a line to find and does not wait.
                     stdin_holding("line\n", 5);
                     return string_value(readline());
                 }),

    // libtext
    op::string_length(
        "empty", "\"\"", "the empty string", BEFORE, RUNNING, [] { return integer(string_length("")); },
        WITHIN, "returned 0"),
    op::string_length(
        "joined", "string_join(\"ab\", \"cde\")", "a string the runtime made", BEFORE, RUNNING,
        [] { return integer(string_length(string_join("ab", "cde"))); }, WITHIN, "returned 5"),
    op::string_to_chararray(
        "first-char", "\"abc\"", "the char at index 0", BEFORE, RUNNING,
        [] { return character(*static_cast<qel_char *>(qel_array_sub(string_to_chararray("abc"), 0, 1))); },
        WITHIN, "returned the char 97"),
    op::string_to_chararray(
        "last-char", "\"abc\"", "the char at index 2", BEFORE, RUNNING,
        [] { return character(*static_cast<qel_char *>(qel_array_sub(string_to_chararray("abc"), 2, 1))); },
        WITHIN, "returned the char 99"),
    op::string_from_chararray(
        "empty", "A(1 char \"\\0\")", "only a NUL", BEFORE, RUNNING,
        [] { return string_value(string_from_chararray(chars_holding("", 1))); }, WITHIN,
        "returned the string \"\""),
    op::string_from_chararray(
        "first-nul", "A(5 chars \"ab\\0c\\0\")", "chars after the first NUL", BEFORE, RUNNING,
        [] { return string_value(string_from_chararray(chars_holding("ab\0c", 5))); }, WITHIN,
        "returned the string \"ab\""),
    op::string_from_chararray(
        "round-trip", "string_to_chararray(\"round\") and a NUL",
        "the chars of a string, a NUL stored at index 5", BEFORE, RUNNING,
        [] {
            // The source is read at indices 0 to 4 only, so the case does not ask for a NUL after
            // the chars that string_to_chararray gives.
            qel_array source = string_to_chararray("round");
            qel_array copy = chars(6);
            for (std::int32_t i = 0; i < 5; ++i)
                *static_cast<qel_char *>(qel_deref(qel_array_sub(copy, i, 1))) =
                    *static_cast<qel_char *>(qel_array_sub(source, i, 1));
            return string_value(string_from_chararray(copy));
        },
        WITHIN, "returned the string \"round\""),
    op::string_join(
        "empty-both", "\"\", \"\"", "both empty", BEFORE, RUNNING,
        [] { return string_value(string_join("", "")); }, WITHIN, "returned the string \"\""),
    op::string_join(
        "empty-left", "\"\", \"b\"", "empty on the left", BEFORE, RUNNING,
        [] { return string_value(string_join("", "b")); }, WITHIN, "returned the string \"b\""),
    op::string_join(
        "empty-right", "\"a\", \"\"", "empty on the right", BEFORE, RUNNING,
        [] { return string_value(string_join("a", "")); }, WITHIN, "returned the string \"a\""),
    op::string_join(
        "joined", "string_join(\"a\", \"b\"), \"c\"", "a string the runtime made", BEFORE, RUNNING,
        [] { return string_value(string_join(string_join("a", "b"), "c")); }, WITHIN,
        "returned the string \"abc\""),
    op::string_join("first-kept", "\"ab\", \"cd\"", "the first of three joins, read back after the other two",
                    BEFORE, RUNNING, first_join_kept, WITHIN, "returned the string \"abcd\""),
    op::string_join(
        "inner-kept", "\"ab\", \"cd\"", "a join joined again, read back after that join and a later one",
        BEFORE, RUNNING, [] { return inner_join_kept(false); }, WITHIN, "returned the string \"abcd\""),
    op::string_join(
        "join-of-join-kept", "string_join(\"ab\", \"cd\"), \"ef\"",
        "a join of a join, read back after a later join", BEFORE, RUNNING,
        [] { return inner_join_kept(true); }, WITHIN, "returned the string \"abcdef\""),
    op::string_length("null", "NULL", "null string", BEFORE, RUNNING,
                      [] { return integer(string_length(nullptr)); }),
    op::string_length("forged", "0x1", "string at an unmapped address", BEFORE, RUNNING,
                      [] { return integer(string_length(reinterpret_cast<qel_string>(1))); }),
    op::string_length("heap", "malloc'd \"heap text\"", "string the runtime never made", BEFORE, RUNNING,
                      [] { return integer(string_length(heap_text())); }),
    op::string_length("released", "released \"released\"", "string used after qel_runtime_cleanup", BEFORE,
                      RUNNING, [] { return integer(string_length(released_string())); }),
    op::string_to_chararray("null", "NULL", "null string", BEFORE, RUNNING,
                            [] { return address(string_to_chararray(nullptr)); }),
    op::string_to_chararray("heap", "malloc'd \"heap text\"", "string the runtime never made", BEFORE,
                            RUNNING, [] { return address(string_to_chararray(heap_text())); }),
    op::string_to_chararray("before-start", "\"text\"", "before qel_runtime_init", "", NOT_STARTED,
                            [] { return address(string_to_chararray("text")); }),
    op::string_from_chararray("null", "NULL", "null array", BEFORE, RUNNING,
                              [] { return string_value(string_from_chararray(nullptr)); }),
    op::string_from_chararray("int-array", "A(3 ints)", "array of ints", BEFORE, RUNNING,
                              [] { return string_value(string_from_chararray(ints(3))); }),
    op::string_from_chararray("no-nul", "A(4 chars \"xxxx\")", "no NUL among the chars", BEFORE, RUNNING,
                              [] {
                                  // All 4 elements are filled, so a search for the NUL finds none
                                  // within the array, and only the count can bound it.
                                  qel_array array = chars(4);
                                  for (int i = 0; i < 4; ++i)
                                      *static_cast<char *>(qel_deref(qel_array_sub(array, i, 1))) = 'x';
                                  return string_value(string_from_chararray(array));
                              }),
    op::string_from_chararray(
        "forged", "zeroed static bytes", "handle the runtime never made", BEFORE, RUNNING,
        [] { return string_value(string_from_chararray(reinterpret_cast<qel_array>(forged_header))); }),
    op::string_from_chararray("released", "released A(4 chars)", "array used after qel_runtime_cleanup",
                              BEFORE, RUNNING,
                              [] {
                                  // A char array made here and not one from released_array, which
                                  // holds ints: with the right element size, what is wrong with
                                  // the handle is only that it was released.
                                  qel_array array = chars(4);
                                  stop_runtime();
                                  return string_value(string_from_chararray(array));
                              }),
    op::string_join("null-left", "NULL, \"x\"", "null string on the left", BEFORE, RUNNING,
                    [] { return string_value(string_join(nullptr, "x")); }),
    op::string_join("null-right", "\"x\", NULL", "null string on the right", BEFORE, RUNNING,
                    [] { return string_value(string_join("x", nullptr)); }),
    op::string_join("heap", "malloc'd \"heap text\", \"x\"", "string the runtime never made", BEFORE, RUNNING,
                    [] { return string_value(string_join(heap_text(), "x")); }),
    op::string_join("released", "released \"released\", \"x\"", "string used after qel_runtime_cleanup",
                    BEFORE, RUNNING, [] { return string_value(string_join(released_string(), "x")); }),
    op::string_join("before-start", "\"a\", \"b\"", "before qel_runtime_init", "", NOT_STARTED,
                    [] { return string_value(string_join("a", "b")); }),
    op::char_ord(
        "byte-0", "(char)0", "the first code", BEFORE, RUNNING, [] { return integer(char_ord(0)); }, WITHIN,
        "returned 0"),
    op::char_ord(
        "byte-127", "(char)127", "the last code", BEFORE, RUNNING, [] { return integer(char_ord(127)); },
        WITHIN, "returned 127"),
    op::char_ord(
        "byte-65", "'A'", "a letter", BEFORE, RUNNING, [] { return integer(char_ord('A')); }, WITHIN,
        "returned 65"),
    op::char_ord("byte-200", "(char)200", "byte outside ASCII", BEFORE, RUNNING,
                 [] { return integer(char_ord(static_cast<qel_char>(200))); }),
    op::char_ord("minus-one", "(char)-1", "byte 255", BEFORE, RUNNING,
                 [] { return integer(char_ord(static_cast<qel_char>(-1))); }),
    op::char_chr(
        "code-0", "0", "the first code", BEFORE, RUNNING, [] { return character(char_chr(0)); }, WITHIN,
        "returned the char 0"),
    op::char_chr(
        "code-127", "127", "the last code", BEFORE, RUNNING, [] { return character(char_chr(127)); }, WITHIN,
        "returned the char 127"),
    op::char_chr(
        "code-122", "122", "a letter", BEFORE, RUNNING, [] { return character(char_chr(122)); }, WITHIN,
        "returned the char 122"),
    op::char_chr("code-128", "128", "code just past ASCII", BEFORE, RUNNING,
                 [] { return character(char_chr(128)); }),
    op::char_chr("code-300", "300", "code past a byte", BEFORE, RUNNING,
                 [] { return character(char_chr(300)); }),
    op::char_chr("code-minus-one", "-1", "negative code", BEFORE, RUNNING,
                 [] { return character(char_chr(-1)); }),
    op::char_chr("code-min", "INT_MIN", "smallest code", BEFORE, RUNNING,
                 [] { return character(char_chr(INT32_MIN)); }),
    op::char_chr("code-max", "INT_MAX", "largest code", BEFORE, RUNNING,
                 [] { return character(char_chr(INT32_MAX)); }),
};

// The size is known here, after the whole table; other files see cases[] without a bound and
// depend on this count. A new row is counted by itself.
const std::size_t case_count = sizeof cases / sizeof cases[0];

}  // namespace probe_call
