// Every invalid argument ends the run through the failure routine of the library that
// was handed it: what was printed before is on stdout, one line on stderr names the
// operation and the values, the exit status is the one of the failure's class, and no
// signal ends the process.  One table per library.
#include "failure.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "confined_process.h"
#include "launch.h"
#include "notes_elsewhere.h"
#include "qelrt.h"
#include "qeltext.h"
#include "qeltty.h"
#include "runtime_string.h"
#include "temporary_directory.h"

namespace {

// One row of a table, run by expect_failure in a child of its own. Rows are filled by position, so
// one that sets input has to write out its status first, and one that sets started has to write
// out both.
struct FailureCase {
    const char *name;
    std::function<void()> action;  // runs after "before" has been printed
    std::string message;  // the whole line on stderr; ADDRESS stands for any 0x... value, NUMBER for digits
    int status = QEL_EXIT_RUNTIME_ERROR;
    std::string input = "";
    bool started = true;  // whether the runtime has been started before the action
};

// An address-sanitized build warns ("==PID==WARNING: ...") about an allocation that it
// refuses before handing back null; the runtime's own line must still be all the rest.
std::string runtime_lines(const std::string &err) {
#ifdef __SANITIZE_ADDRESS__
    // Copies the text line by line and leaves out the lines that begin with "==". From
    // "==7==WARNING: x\nruntime error: y\n" the second line remains, newline included.
    std::string kept;
    std::size_t start = 0;
    while (start < err.size()) {
        std::size_t end = err.find('\n', start);
        // The newline belongs to its line, hence the one added. A last line without a newline runs
        // to the end of the text, which also ends the loop.
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(start, 2, "==") != 0) kept.append(err, start, end - start);
        start = end;
    }
    return kept;
#else
    return err;
#endif
}

// Turns the expected line into a regular expression. Escaping comes first, since it would
// otherwise also escape the brackets and plus signs that the two placeholders bring in. The
// expected "[4] at ADDRESS" becomes "\[4\] at 0x[0-9a-f]+".
bool line_matches(const std::string &expected, const std::string &actual) {
    std::string pattern;
    for (char c : expected)
        pattern += std::strchr(".^$|()[]{}*+?\\", c) != nullptr ? std::string("\\") + c : std::string(1, c);
    pattern = std::regex_replace(pattern, std::regex("ADDRESS"), "0x[0-9a-f]+");
    pattern = std::regex_replace(pattern, std::regex("NUMBER"), "[0-9]+");
    // The whole text has to match, with one newline at its end, so a second line on stderr or a
    // missing line end fails the case. An address written out in the expected text, such as
    // 0x1000, has to appear exactly so.
    return std::regex_match(actual, std::regex(pattern + "\n"));
}

// Runs the action in a child and judges it by its ending, its status and both streams. The child
// is what lets a case end the process, limit its memory or close its streams without touching the
// cases after it.
void expect_failure(const FailureCase &c) {
    qel::ProcessResult outcome = run_in_child(
        [&] {
            if (c.started) qel_runtime_init();
            // No newline follows, and nothing is flushed here, so the text may still be in stdio's
            // buffer when the action fails. It reaches the parent if the failure routine writes
            // the buffer out before it ends the process.
            std::fputs("before", stdout);
            c.action();
            // Shows up on stdout if the action comes back, which makes the comparison with
            // "before" fail.
            std::fputs("after", stdout);
        },
        c.input);
    // Asked ahead of the status, so that a child ended by a signal is reported as such, with the
    // way it ended, and not just as a wrong number.
    EXPECT_EQ(outcome.ending.how, qel::RunEnd::How::exited) << c.name << ": " << outcome.how_it_ended();
    EXPECT_EQ(outcome.ending.exit_status(), c.status) << c.name;
    EXPECT_EQ(outcome.out, "before") << c.name;
    std::string err = runtime_lines(outcome.err);
    EXPECT_TRUE(line_matches(c.message, err)) << c.name << ": expected " << c.message << ", got " << err;
}

// The count is passed on unchecked, so that negative counts reach qel_array_alloc. Elements are 4
// bytes wide, the size that the cases below hand to qel_array_sub as the matching one.
qel_array int_array(int32_t count) { return qel_array_alloc(sizeof(int32_t), count); }

// What make gives back, made in a run of its own after one that made storage too, then
// stopped; a new run has started when it returns.  Storage of the runs before is where
// the C library would put a later run's first.
template <typename Make>
auto in_the_run_before(Make make) {
    // Expects a running runtime, which expect_failure has started; this allocation goes into that
    // run. make then works in a second run, and the caller goes on in a third.
    qel_alloc(16);
    qel_runtime_cleanup();
    qel_runtime_init();
    auto made = make();
    qel_runtime_cleanup();
    qel_runtime_init();
    // By now the storage behind the value has been given up with its run. Callers hand the bare
    // address to the runtime to see it refused and do not read through it themselves.
    return made;
}

// Bytes that the runtime did not make, in the C library's heap: never released, since
// the failing child ends before it could.
const char *heap_text(const char *text) { return strdup(text); }

// A string without a NUL that runs up to a page that cannot be read.  The page stays
// mapped (with no access), so that no page the runtime maps while it checks the string
// can take its place.
const char *unterminated_before_a_hole() {
    // Two pages are mapped together so that the second is sure to follow the first. Once it has
    // lost all access, a scan from the returned address finds 16 readable bytes, all 'x', and then
    // the hole.
    long page = sysconf(_SC_PAGESIZE);
    auto *pages = static_cast<char *>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(pages + page, page, PROT_NONE);
    std::memset(pages, 'x', page);
    return pages + page - 16;
}

// A message longer than any runtime error's text may be (those are formatted into a
// buffer of their own): the program's own message is written whole.
const std::string &long_message() {
    // The string is static, so the pointer that c_str() gives for it stays valid until the process
    // ends. Its 700 letters run through the alphabet again and again, so a message that is cut
    // short or has a piece missing does not compare equal.
    static const std::string message = [] {
        std::string text;
        for (int i = 0; i < 700; ++i) text += static_cast<char>('a' + i % 26);
        return text;
    }();
    return message;
}

TEST(Failures, EndTheRunWithTheStatusOfTheirClass) {
    // The status follows from what can be said, not just from the function called. qel_abort takes
    // a readable message from anywhere, heap and stack included, while a null or unreadable one
    // turns the failure into a runtime error. qel_error prints "(no message)" for null and keeps
    // its own status, but a forged address makes it a runtime error too.
    const FailureCase cases[] = {
        {"failed assertion", [] { qel_abort("sumassert.qel:5.2-5.19: assert failed"); },
         "failed assertion: sumassert.qel:5.2-5.19: assert failed", QEL_EXIT_ASSERTION},
        {"assertion without a message", [] { qel_abort(nullptr); },
         "runtime error: qel_abort: the message is null"},
        {"assertion with a message on the heap", [] { qel_abort(heap_text("heap: assert failed")); },
         "failed assertion: heap: assert failed", QEL_EXIT_ASSERTION},
        {"assertion with a message on the stack",
         [] {
             // An array initialised from the literal is a copy on the stack, so its address lies
             // neither in a library's read-only data nor in the runtime's storage.
             char message[] = "stack: assert failed";
             qel_abort(message);
         },
         "failed assertion: stack: assert failed", QEL_EXIT_ASSERTION},
        {"assertion before the runtime starts", [] { qel_abort("early: assert failed"); },
         "failed assertion: early: assert failed", QEL_EXIT_ASSERTION, "", false},
        {"assertion with an unreadable message", [] { qel_abort(reinterpret_cast<const char *>(0x1000)); },
         "runtime error: qel_abort: the message 0x1000 cannot be read up to a NUL"},
        {"assertion with a message running into a page that cannot be read",
         [] { qel_abort(unterminated_before_a_hole()); },
         "runtime error: qel_abort: the message ADDRESS cannot be read up to a NUL"},
        {"error call", [] { qel_error("assertion failure"); }, "error: assertion failure",
         QEL_EXIT_ERROR_CALL},
        {"error call without a message", [] { qel_error(nullptr); }, "error: (no message)",
         QEL_EXIT_ERROR_CALL},
        {"error call with a stored message", [] { qel_error(runtime_string("from storage")); },
         "error: from storage", QEL_EXIT_ERROR_CALL},
        {"assertion with a message longer than a runtime error's", [] { qel_abort(long_message().c_str()); },
         "failed assertion: " + long_message(), QEL_EXIT_ASSERTION},
        {"error call with a stored message longer than a runtime error's",
         [] { qel_error(runtime_string(long_message())); }, "error: " + long_message(), QEL_EXIT_ERROR_CALL},
        {"error call with a forged message", [] { qel_error(reinterpret_cast<qel_string>(0x1000)); },
         "runtime error: qel_error: the message 0x1000 is neither a string literal nor in the runtime's live "
         "storage"},
    };
    for (const auto &c : cases) expect_failure(c);
}

// With standard error the same stream as standard output (2>&1) and the output still in
// stdio's buffer, each library's failure writes what was printed first, then its line.
TEST(Failures, ComeAfterWhatWasPrintedWhenBothStreamsAreOne) {
    struct OneStreamCase {
        const char *name;
        std::function<void()> action;
        std::string message;
        int status;
    };
    // One case or more for each library, and for each of the three statuses, because each has to
    // write out the pending output before its own line.
    const OneStreamCase cases[] = {
        {"libqelrt's runtime error", [] { qel_idiv(1, 0); },
         "runtime error: qel_idiv: integer divide by zero (1 by 0)", QEL_EXIT_RUNTIME_ERROR},
        {"libtty's runtime error", [] { print(nullptr); }, "runtime error: print: the text is null",
         QEL_EXIT_RUNTIME_ERROR},
        {"libtty's end of input", [] { readline(); }, "runtime error: readline: end of input",
         QEL_EXIT_RUNTIME_ERROR},
        {"libtext's runtime error", [] { char_chr(-1); },
         "runtime error: char_chr: code -1 is outside 0 to 127", QEL_EXIT_RUNTIME_ERROR},
        {"failed assertion", [] { qel_abort("a.qel:1.1-1.9: assert failed"); },
         "failed assertion: a.qel:1.1-1.9: assert failed", QEL_EXIT_ASSERTION},
        {"error call", [] { qel_error("stop"); }, "error: stop", QEL_EXIT_ERROR_CALL},
    };
    for (const auto &c : cases) {
        // Does not go through expect_failure, since the order of the two texts can be seen only
        // when both arrive in one stream.
        qel::ProcessResult outcome = run_in_child([&] {
            // Full buffering keeps the printed text inside the process until something flushes it,
            // whatever kind of file stdout is. This has to come before the first output.
            std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
            // From here on both descriptors lead to the same place, so the order in which bytes
            // are written is the order in which the parent reads them.
            dup2(STDOUT_FILENO, STDERR_FILENO);
            qel_runtime_init();
            std::fputs("before, ", stdout);
            print("printed");
            c.action();
        });
        // The text written with stdio and the text written by print share one buffer order:
        // "before, printed" and then the failure's line. Stderr of its own must stay empty, since
        // nothing goes there any more.
        EXPECT_EQ(outcome.out, "before, printed" + c.message + "\n") << c.name;
        EXPECT_EQ(outcome.err, "") << c.name;
        EXPECT_EQ(outcome.ending.exit_status(), c.status) << c.name;
    }
}

TEST(Failures, OfLibqelrtNameTheOperationAndTheValue) {
    // The allocation cases part two ways of failing: SIZE_MAX / 2 times 2147483647 does not fit a
    // size_t, while 1048576 times 2147483647 fits in 64 bits, at about 2^51 bytes, but cannot be
    // had. Both give the same kind of message with the factors and not the product, which could
    // not be stated in the first case. The smallest index and count are printed as they are, since
    // INT32_MIN has no positive counterpart in 32 bits.
    const FailureCase cases[] = {
        {"negative count", [] { int_array(-2); }, "runtime error: qel_array_alloc: negative array length -2"},
        {"smallest count", [] { int_array(INT32_MIN); },
         "runtime error: qel_array_alloc: negative array length -2147483648"},
        {"element size 0", [] { qel_array_alloc(0, 4); }, "runtime error: qel_array_alloc: element size 0"},
        {"product of size and count overflows", [] { qel_array_alloc(SIZE_MAX / 2, INT32_MAX); },
         "runtime error: qel_array_alloc: out of memory for 2147483647 elements of " +
             std::to_string(SIZE_MAX / 2) + " bytes"},
        {"allocation that cannot be had", [] { qel_array_alloc(1 << 20, INT32_MAX); },
         "runtime error: qel_array_alloc: out of memory for 2147483647 elements of 1048576 bytes"},
        {"record too large", [] { qel_alloc(SIZE_MAX - 8); },
         "runtime error: qel_alloc: out of memory for a record of " + std::to_string(SIZE_MAX - 8) +
             " bytes"},
        {"index equal to the count", [] { qel_array_sub(int_array(4), 4, 4); },
         "runtime error: qel_array_sub: index out of range [4] with length 4"},
        {"index -1", [] { qel_array_sub(int_array(4), -1, 4); },
         "runtime error: qel_array_sub: index out of range [-1] with length 4"},
        {"largest index", [] { qel_array_sub(int_array(4), INT32_MAX, 4); },
         "runtime error: qel_array_sub: index out of range [2147483647] with length 4"},
        {"smallest index", [] { qel_array_sub(int_array(4), INT32_MIN, 4); },
         "runtime error: qel_array_sub: index out of range [-2147483648] with length 4"},
        {"index into an empty array", [] { qel_array_sub(int_array(0), 0, 4); },
         "runtime error: qel_array_sub: index out of range [0] with length 0"},
        {"another element size", [] { qel_array_sub(int_array(4), 0, 1); },
         "runtime error: qel_array_sub: element size 1 does not match the array's element size 4"},
        // An array reached a moment ago is checked as closely as one reached first.
        {"index equal to the count, the array just reached",
         [] {
             // Index 3 is the last valid one and succeeds. The next call differs in the index
             // alone, so a shortcut for the array just reached must still compare it with the
             // length.
             qel_array array = int_array(4);
             qel_array_sub(array, 3, 4);
             qel_array_sub(array, 4, 4);
         },
         "runtime error: qel_array_sub: index out of range [4] with length 4"},
        {"index -1, the array just reached",
         [] {
             // The valid index 0 comes first; going one below it must be refused even though the
             // array itself has just been accepted.
             qel_array array = int_array(4);
             qel_array_sub(array, 0, 4);
             qel_array_sub(array, -1, 4);
         },
         "runtime error: qel_array_sub: index out of range [-1] with length 4"},
        {"another element size, the array just reached with its own",
         [] {
             // Both calls use index 0, which is in range, so the element size is the one thing
             // that can be refused in the second.
             qel_array array = int_array(4);
             qel_array_sub(array, 0, 4);
             qel_array_sub(array, 0, 1);
         },
         "runtime error: qel_array_sub: element size 1 does not match the array's element size 4"},
        {"index equal to the count of the array reached before the last",
         [] {
             // The lengths differ on purpose: index 4 is valid in the array of 9 but not in the
             // array of 4. A check against the array reached last, instead of the one handed in,
             // would let it pass.
             qel_array first = int_array(4);
             qel_array second = int_array(9);
             qel_array_sub(first, 0, 4);
             qel_array_sub(second, 8, 4);
             qel_array_sub(first, 4, 4);
         },
         "runtime error: qel_array_sub: index out of range [4] with length 4"},
        {"index into an empty array just reached by another index",
         [] {
             // Index 0 is valid in the array of one element and is then used on the empty one,
             // where no index is valid. What was learned from the first array must not carry over.
             qel_array empty = int_array(0);
             qel_array_sub(int_array(1), 0, 4);
             qel_array_sub(empty, 0, 4);
         },
         "runtime error: qel_array_sub: index out of range [0] with length 0"},
        {"null array", [] { qel_array_sub(nullptr, 0, 4); }, "runtime error: qel_array_sub: null array"},
        {"forged handle", [] { qel_array_sub(reinterpret_cast<qel_array>(0x1000), 0, 4); },
         "runtime error: qel_array_sub: 0x1000 is not an array made by this run"},
        {"record as an array", [] { qel_array_sub(static_cast<qel_array>(qel_alloc(64)), 0, 4); },
         "runtime error: qel_array_sub: ADDRESS is not an array made by this run"},
        {"copy of a real header inside a record",
         [] {
             // The record's 64 bytes have room for the copied 16-byte header and for elements
             // behind it, so the count and element size read from there look right. The place is
             // what gives it away: no array was made at that address.
             qel_array real = int_array(4);
             auto *copy = static_cast<unsigned char *>(qel_alloc(64)) + 16;
             std::memcpy(copy, real, 16);
             qel_array_sub(reinterpret_cast<qel_array>(copy), 0, 4);
         },
         "runtime error: qel_array_sub: ADDRESS is not an array made by this run"},
        {"copy of a real header outside the runtime's storage",
         [] {
             // The copied header claims 1000 elements, but there are just 64 bytes behind the
             // address. Taken at its word, index 999 would lead 16 + 999 * 4 = 4012 bytes in, far
             // outside the buffer.
             alignas(16) static unsigned char forged[64];
             std::memcpy(forged, int_array(1000), 16);
             qel_array_sub(reinterpret_cast<qel_array>(forged), 999, 4);
         },
         "runtime error: qel_array_sub: ADDRESS is not an array made by this run"},
        {"misaligned handle",
         [] { qel_array_sub(reinterpret_cast<qel_array>(reinterpret_cast<char *>(int_array(4)) + 1), 0, 4); },
         "runtime error: qel_array_sub: ADDRESS is not an array made by this run"},
        {"handle 8 bytes into an array, where a record could begin",
         [] { qel_array_sub(reinterpret_cast<qel_array>(reinterpret_cast<char *>(int_array(4)) + 8), 0, 4); },
         "runtime error: qel_array_sub: ADDRESS is not an array made by this run"},
        {"copy of a real header 8 bytes into a record",
         [] {
             // The same copy as above but 8 bytes in, so that the refusal does not depend on the
             // distance from the record's start.
             qel_array real = int_array(4);
             auto *copy = static_cast<unsigned char *>(qel_alloc(64)) + 8;
             std::memcpy(copy, real, 16);
             qel_array_sub(reinterpret_cast<qel_array>(copy), 0, 4);
         },
         "runtime error: qel_array_sub: ADDRESS is not an array made by this run"},
        {"released array",
         [] {
             // After the cleanup the message speaks of the runtime and not of the array: whether a
             // run is going on is settled before the handle is looked at.
             qel_array array = int_array(4);
             qel_runtime_cleanup();
             qel_array_sub(array, 0, 4);
         },
         "runtime error: qel_array_sub: the runtime is not running"},
        {"array before the runtime starts", [] { int_array(4); },
         "runtime error: qel_array_alloc: the runtime is not running", QEL_EXIT_RUNTIME_ERROR, "", false},
        {"record after the runtime stops",
         [] {
             // expect_failure has started the runtime, so this stops it again; the case covers a
             // runtime that has run, not one that was never started.
             qel_runtime_cleanup();
             qel_alloc(8);
         },
         "runtime error: qel_alloc: the runtime is not running"},
        {"null dereference", [] { qel_deref(nullptr); }, "runtime error: qel_deref: null address"},
        {"dereference of 1", [] { qel_deref(reinterpret_cast<void *>(1)); },
         "runtime error: qel_deref: 0x1 is not inside the runtime's live storage"},
        {"dereference of the stack",
         [] {
             int local = 0;
             qel_deref(&local);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference just past a record", [] { qel_deref(static_cast<char *>(qel_alloc(24)) + 24); },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference of the zero byte after a 16-byte record",
         [] {
             // The second record puts storage in use on the far side, so the address lies between
             // two live records and not at the end of everything made. It must still belong to
             // neither.
             auto *record = static_cast<char *>(qel_alloc(16));
             qel_alloc(16);
             qel_deref(record + 16);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference between two records, where the second one's size is kept",
         [] {
             // Steps back from the second of two neighbouring records into the bytes between them,
             // which hold the runtime's own data and not the program's.
             qel_alloc(16);
             qel_deref(static_cast<char *>(qel_alloc(16)) - 2);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference before a run's first record",
         [] { qel_deref(static_cast<char *>(qel_alloc(16)) - 32); },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference just past a block of its own",
         [] { qel_deref(static_cast<char *>(qel_alloc(20000)) + 20000); },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference just before a block of its own",
         [] { qel_deref(static_cast<char *>(qel_alloc(20000)) - 1); },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"string where a record's size is kept",
         [] {
             // The same place as in the dereference case, now handed over as a string. Strings
             // need the same care as addresses: being inside the runtime's memory is not enough,
             // the byte has to belong to something the program made.
             qel_alloc(16);
             qel_string_tocstr(static_cast<char *>(qel_alloc(16)) - 2);
         },
         "runtime error: qel_string_tocstr: the string ADDRESS is neither a string literal nor in the "
         "runtime's live storage"},
        {"dereference of an array's header", [] { qel_deref(int_array(4)); },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference just past an array's last element",
         [] { qel_deref(static_cast<char *>(qel_array_sub(int_array(4), 3, 4)) + 4); },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference of an array's header, after one of its elements",
         [] {
             // The elements begin 16 bytes after the handle, so byte 15 is the last one of the
             // header. The element dereferenced first makes this array the one just seen, and its
             // neighbouring byte must be refused all the same.
             qel_array array = int_array(4);
             qel_deref(qel_array_sub(array, 0, 4));
             qel_deref(reinterpret_cast<char *>(array) + 15);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference just past an array's last element, after one of its elements",
         [] {
             // The four elements take 16 bytes, and 4 bytes past the start of the last one is
             // exactly their end. Element 0 has been dereferenced before, so the upper bound is
             // tried on an array already known.
             qel_array array = int_array(4);
             qel_deref(qel_array_sub(array, 0, 4));
             qel_deref(static_cast<char *>(qel_array_sub(array, 3, 4)) + 4);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference just past a record dereferenced a moment ago",
         [] {
             // Offset 23 is the last byte of the 24 and passes; offset 24 is the first one
             // outside. The pair pins the bound to a single byte.
             auto *record = static_cast<char *>(qel_alloc(24));
             qel_deref(record + 23);
             qel_deref(record + 24);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference just before the record dereferenced before the last",
         [] {
             // A second record is dereferenced in between, so the first is no longer the latest
             // one seen. The address one byte below it tries the lower bound in that state.
             auto *first = static_cast<char *>(qel_alloc(24));
             qel_deref(first);
             qel_deref(qel_alloc(24));
             qel_deref(first - 1);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference past the last of records filling several shared regions",
         [] {
             // 400 records of 16000 bytes come to 6400000 bytes, so the last one lies in a region
             // made well after the first. Its end has to be known as exactly as that of a record
             // in the first region.
             char *last = nullptr;
             for (int i = 0; i < 400; ++i) last = static_cast<char *>(qel_alloc(16000));
             qel_deref(last + 16000);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference of the stack after records filling several shared regions",
         [] {
             // Each record is dereferenced as soon as it is made, so lookups and new regions
             // alternate. The stack address afterwards must still match none of them.
             for (int i = 0; i < 400; ++i) qel_deref(qel_alloc(16000));
             int local = 0;
             qel_deref(&local);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"dereference of a released record",
         [] {
             // The address was valid when it was made. Since the runtime has stopped, the message
             // names that and not the address.
             void *record = qel_alloc(8);
             qel_runtime_cleanup();
             qel_deref(record);
         },
         "runtime error: qel_deref: the runtime is not running"},
        {"null string to tocstr", [] { qel_string_tocstr(nullptr); },
         "runtime error: qel_string_tocstr: the string is null"},
        {"string on the heap",
         [] {
             // A hundred characters are more than the usual std::string implementations keep
             // inside the object, so c_str() does point into the heap. The object is static, but
             // its characters are not.
             static std::string heap(100, 'h');
             qel_string_tocstr(heap.c_str());
         },
         "runtime error: qel_string_tocstr: the string ADDRESS is neither a string literal nor in the "
         "runtime's live storage"},
        {"string on the stack",
         [] {
             // The array is a copy of the literal. The text is the same as that of a string that
             // would be taken, and the address alone decides.
             char text[] = "on the stack";
             qel_string_tocstr(text);
         },
         "runtime error: qel_string_tocstr: the string ADDRESS is neither a string literal nor in the "
         "runtime's live storage"},
        {"array of the run before",
         [] {
             // The new run makes an array of the same shape before the old handle is used, so
             // there is a live array with which the old one could be confused.
             qel_array earlier = in_the_run_before([] { return int_array(4); });
             int_array(4);
             qel_array_sub(earlier, 0, 4);
         },
         "runtime error: qel_array_sub: ADDRESS is not an array made by this run"},
        {"array of the run before, used last in it",
         [] {
             // The old array is the last one reached before its run ends, then an array of the new
             // run is reached, then the old one is tried at another index. Nothing remembered
             // about the old array may survive the change of runs.
             qel_array earlier = in_the_run_before([] {
                 qel_array array = int_array(4);
                 qel_array_sub(array, 0, 4);
                 return array;
             });
             qel_array_sub(int_array(4), 0, 4);
             qel_array_sub(earlier, 1, 4);
         },
         "runtime error: qel_array_sub: ADDRESS is not an array made by this run"},
        {"record of the run before",
         [] {
             // The record made in the new run has the same size as the old one, the likeliest way
             // for the old address to be taken for live storage.
             void *earlier = in_the_run_before([] { return qel_alloc(24); });
             qel_alloc(24);
             qel_deref(earlier);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"record dereferenced last in the run before, nothing made since",
         [] {
             // qel_deref gives back an address, and that is what leaves the old run. The new run
             // makes nothing, so no later allocation or lookup could have displaced what was
             // remembered of the old record: stopping or starting the runtime has to drop it.
             void *earlier = in_the_run_before([] { return qel_deref(qel_alloc(24)); });
             qel_deref(earlier);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"record dereferenced last in the run before, after a run that made nothing",
         [] {
             // One more stop and start, with nothing made in between, puts an empty run between
             // the record and its use. The old address must stay refused over more than one change
             // of runs.
             void *earlier = in_the_run_before([] { return qel_deref(qel_alloc(24)); });
             qel_runtime_cleanup();
             qel_runtime_init();
             qel_deref(earlier);
         },
         "runtime error: qel_deref: ADDRESS is not inside the runtime's live storage"},
        {"string of the run before",
         [] {
             // Strings follow the same rule as records and arrays: one made in an earlier run is
             // refused although the runtime is running again and holds a string of its own.
             qel_string earlier = in_the_run_before([] { return runtime_string("earlier run"); });
             runtime_string("this run");
             qel_string_tocstr(earlier);
         },
         "runtime error: qel_string_tocstr: the string ADDRESS is neither a string literal nor in the "
         "runtime's live storage"},
        {"division by zero", [] { qel_idiv(7, 0); },
         "runtime error: qel_idiv: integer divide by zero (7 by 0)"},
        {"remainder by zero", [] { qel_imod(-7, 0); },
         "runtime error: qel_imod: integer divide by zero (-7 by 0)"},
        {"smallest int divided by zero", [] { qel_idiv(INT32_MIN, 0); },
         "runtime error: qel_idiv: integer divide by zero (-2147483648 by 0)"},
    };
    for (const auto &c : cases) expect_failure(c);
}

// RTLD_NOW binds all of the library's functions at once, so a missing one shows here and not in
// the middle of a case. RTLD_LOCAL keeps its names from serving libraries loaded later. If loading
// fails, the line written to stderr makes the comparison in expect_failure fail and tells why.
void *load(const char *path) {
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) std::fprintf(stderr, "%s\n", dlerror());
    return library;
}

// What the runtime learns of loaded libraries follows them as they come and go; while a
// text library of another implementation is loaded, strings anywhere are taken once they
// can be read up to their NUL, and only then.
TEST(Failures, OfStringsFollowTheLibrariesLoaded) {
    const FailureCase cases[] = {
        {"literal of a library unloaded since",
         [] {
             void *library = load(QEL_LOADED_LITERAL);
             // The lookup gives a function, which is called at once to get the address of a
             // literal inside the loaded library.
             auto literal = reinterpret_cast<const char *(*)()>(dlsym(library, "loaded_literal"))();
             // Has to succeed: while the library is loaded, its literal is as good as the
             // program's own. If this call failed, the line on stderr would name qel_string_tocstr
             // and not print.
             qel_string_tocstr(literal);
             dlclose(library);
             // The address is the one accepted a moment ago, but the library behind it is gone. An
             // answer kept from the first check would lead to a read of memory that may no longer
             // be mapped.
             print(literal);
         },
         "runtime error: print: the text ADDRESS is neither a string literal nor in the runtime's live "
         "storage"},
        {"unreadable string beside another libtext",
         [] {
             // With the other library present the message changes from "neither a string literal
             // nor in the runtime's live storage" to "cannot be read": the place no longer
             // matters, but the bytes still do.
             load(QEL_FOREIGN_TEXT);
             print(reinterpret_cast<qel_string>(0x1000));
         },
         "runtime error: print: the text 0x1000 cannot be read up to a NUL"},
        {"string into a page that cannot be read beside another libtext",
         [] {
             // The start of this string can be read and its end cannot, so looking at the first
             // byte is not enough; the check has to go on to a NUL or to the hole.
             load(QEL_FOREIGN_TEXT);
             string_length(unterminated_before_a_hole());
         },
         "runtime error: string_length: the string ADDRESS cannot be read up to a NUL"},
        {"string on the heap after another libtext is unloaded",
         [] {
             // Loaded and closed again at once, so the wider rule must end with the library. The
             // heap text can be read up to its NUL and would be taken if the rule were still in
             // force.
             dlclose(load(QEL_FOREIGN_TEXT));
             print(heap_text("heap"));
         },
         "runtime error: print: the text ADDRESS is neither a string literal nor in the runtime's live "
         "storage"},
    };
    for (const auto &c : cases) expect_failure(c);
}

// A library whose notes lead nowhere changes nothing in a failure: the runtime reads
// every loaded object's notes to learn which of our libraries had the string checked,
// and follows a note only inside the object's own segments.
TEST(Failures, OfStringsBesideALibraryWhoseNoteLeadsNowhere) {
    // Removed when the test ends, so it has to outlive the loop over the cases, whose children
    // load the copy made in it.
    qel::TemporaryDirectory scratch("notes");
    // Static, so that the action below can use it without capturing it. It is set, and the copy
    // written, before the first child is started.
    static std::filesystem::path moved;
    moved = scratch.path() / "notes-elsewhere.so";
    notes_elsewhere::copy(QEL_LOADED_LITERAL, moved);
    // One text for all three cases: whatever the extra library holds, the failure has to read as
    // it would without it. The address is written out, so it is compared digit by digit.
    const std::string message =
        "runtime error: qel_string_tocstr: the string 0x1000 is neither a string literal nor in the "
        "runtime's "
        "live storage";
    const FailureCase cases[] = {
        {"note named as ours that leads outside the library",
         [] {
             // Loaded in the child, so each of the three libraries is there alone and cannot hide
             // what another does.
             load(QEL_FALSE_NOTE);
             qel_string_tocstr(reinterpret_cast<qel_string>(0x1000));
         },
         message},
        {"note named as ours that leads to an address nothing is mapped at",
         [] {
             load(QEL_FALSE_RECORD);
             qel_string_tocstr(reinterpret_cast<qel_string>(0x1000));
         },
         message},
        {"notes at an address nothing of the library is mapped at",
         [] {
             load(moved.c_str());
             qel_string_tocstr(reinterpret_cast<qel_string>(0x1000));
         },
         message},
    };
    for (const auto &c : cases) expect_failure(c);
}

// A status of its own lets the premise below tell "the limits do not hold here" from other
// endings, and skip the test for that reason alone.
constexpr int cannot_confine = 77;

// Loads another implementation's libtext, then refuses process_vm_readv and takes every
// descriptor, given back only as the run ends, in the call that follows.
void confine_beside_another_libtext() {
    // Has to come first: opening a library needs a free descriptor, and there is none left
    // afterwards.
    load(QEL_FOREIGN_TEXT);
    char probe = 0, copy;
    // Describes a one-byte read from this process into itself, which yields 1 when the system call
    // works.
    iovec local{&copy, 1}, remote{&probe, 1};
    // Failing to install the refusal is no obstacle by itself, since the call may be unavailable
    // anyway. The child gives up if the refusal failed and the one-byte read still succeeds.
    if (!confined::refuse_process_vm_readv() && process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 1)
        std::_Exit(cannot_confine);
    // Static, because an ordinary local would give the descriptors back when this function
    // returns, before the call that the case is about.
    static confined::EveryDescriptorTaken taken;
    if (!taken.none_free()) std::_Exit(cannot_confine);
}

// With process_vm_readv refused and no descriptor free, what cannot be read is still told
// from what can, without a fault.
TEST(Failures, OfStringsReadWithNeitherProcessVmReadvNorADescriptor) {
    // Tries the confinement once in a child, where it can be neither undone nor felt by the other
    // tests. A child that ends with another status than cannot_confine lets the cases run.
    qel::ProcessResult premise = run_in_child([] {
        confine_beside_another_libtext();
        std::_Exit(0);
    });
    if (premise.ending.exit_status() == cannot_confine)
        GTEST_SKIP() << "neither a seccomp filter nor a descriptor limit holds";
    // Readable and unreadable addresses are both here: if everything were refused, the heap
    // message would fail, and if everything were taken, the other three would.
    const FailureCase cases[] = {
        {"unreadable string",
         [] {
             confine_beside_another_libtext();
             print(reinterpret_cast<qel_string>(0x1000));
         },
         "runtime error: print: the text 0x1000 cannot be read up to a NUL"},
        {"string into a page that cannot be read",
         [] {
             // The string is made before the confinement, so that making it does not depend on
             // what is refused afterwards.
             const char *string = unterminated_before_a_hole();
             confine_beside_another_libtext();
             string_length(string);
         },
         "runtime error: string_length: the string ADDRESS cannot be read up to a NUL"},
        {"assertion with a message on the heap",
         [] {
             // The copy on the heap is made before the limits are set; with them in force, the
             // message still has to be found readable and printed whole.
             const char *message = heap_text("heap: assert failed");
             confine_beside_another_libtext();
             qel_abort(message);
         },
         "failed assertion: heap: assert failed", QEL_EXIT_ASSERTION},
        {"assertion with an unreadable message",
         [] {
             confine_beside_another_libtext();
             qel_abort(reinterpret_cast<const char *>(0x1000));
         },
         "runtime error: qel_abort: the message 0x1000 cannot be read up to a NUL"},
    };
    for (const auto &c : cases) expect_failure(c);
}

// Whether bytes..bytes+size are the very end of a segment of a loaded object.
bool ends_a_segment(const char *bytes, std::size_t size) {
    // One past the last byte, the same convention as the end of a segment computed from its start
    // and size.
    auto end = reinterpret_cast<std::uintptr_t>(bytes) + size;
    // dl_iterate_phdr stops at the first callback that returns something other than 0 and hands
    // that value back, so the result is 1 if a segment matched. The callback is a plain function
    // pointer and cannot capture, so the end travels through the data pointer.
    return dl_iterate_phdr(
               [](dl_phdr_info *object, std::size_t, void *data) {
                   auto end = *static_cast<std::uintptr_t *>(data);
                   for (int i = 0; i < object->dlpi_phnum; ++i) {
                       const auto &header = object->dlpi_phdr[i];
                       // Counts the size in memory and not in the file, so zero bytes added after
                       // the file's data move the end. With the object at 0x7000, a segment at
                       // 0x200 and 0x35 bytes long ends at 0x7235, which matches 5 bytes at
                       // 0x7230.
                       if (header.p_type == PT_LOAD &&
                           object->dlpi_addr + header.p_vaddr + header.p_memsz == end)
                           return 1;
                   }
                   return 0;
               },
               &end) != 0;
}

// A segment that does not end in a zero byte: a string before its last NUL is a literal,
// one after it is not terminated inside the segment.
TEST(Failures, OfALiteralAfterTheLastNulOfItsSegment) {
    // The case holds only if the linker put the 5 bytes at the very end of their segment. This is
    // looked up in a child, so the library is not loaded in the test process, where later children
    // would inherit it.
    qel::ProcessResult premise = run_in_child([] {
        void *library = load(QEL_LOADED_TAIL);
        std::_Exit(ends_a_segment(static_cast<const char *>(dlsym(library, "unterminated_tail")), 5) ? 0 : 1);
    });
    if (premise.ending.exit_status() != 0) GTEST_SKIP() << "the linker left bytes after the fixture's data";
    expect_failure(
        {"bytes after the last NUL of a segment",
         [] {
             void *library = load(QEL_LOADED_TAIL);
             auto literal = reinterpret_cast<const char *(*)()>(dlsym(library, "tail_literal"))();
             // This string lies before the last NUL and has to pass. It shows that the segment is
             // not refused as a whole for its unterminated end.
             qel_string_tocstr(literal);
             // No NUL follows inside the segment. The check has to stop at the segment's end and
             // report that, not read on into whatever is mapped behind it.
             print(static_cast<const char *>(dlsym(library, "unterminated_tail")));
         },
         "runtime error: print: the text ADDRESS has no NUL before the end of its read-only segment"});
}

// Writable data runs up to its segment's end without a NUL: a string there is refused, as
// one in read-only data is.
TEST(Failures, OfALiteralRunningToTheEndOfItsWritableSegment) {
    // The same premise for 16 bytes of writable data; anything the linker places after them would
    // change what the case tries.
    qel::ProcessResult premise = run_in_child([] {
        void *library = load(QEL_DATA_LITERAL);
        std::_Exit(
            ends_a_segment(static_cast<const char *>(dlsym(library, "unterminated_data_tail")), 16) ? 0 : 1);
    });
    if (premise.ending.exit_status() != 0) GTEST_SKIP() << "the linker left bytes after the fixture's data";
    expect_failure(
        {"bytes up to the end of a writable segment",
         [] {
             void *library = load(QEL_DATA_LITERAL);
             auto *tail = static_cast<char *>(dlsym(library, "unterminated_data_tail"));
             // Fills all 16 bytes up to the segment's end, so no zero byte is left from which the
             // string could take its end. This can be done at run time because the segment is
             // writable, and it changes the child's copy alone.
             std::memset(tail, 'x', 16);
             print(tail);
         },
         "runtime error: print: the text ADDRESS has no NUL before the end of its writable segment"});
}

TEST(Failures, OfLibttyNameTheOperationAndTheValue) {
    // Input holding a NUL byte is built with its length, since a string made from the literal
    // alone would stop at that byte. The offsets count from 0: in "ab\0cd\n" the NUL is at 2. In
    // the last case the line can be read, but making its string needs the runtime, so the message
    // names qel_alloc and not readline.
    const FailureCase cases[] = {
        {"print of null", [] { print(nullptr); }, "runtime error: print: the text is null"},
        {"println of null", [] { println(nullptr); }, "runtime error: println: the text is null"},
        {"print of a forged string", [] { print(reinterpret_cast<qel_string>(0x1000)); },
         "runtime error: print: the text 0x1000 is neither a string literal nor in the runtime's live "
         "storage"},
        {"println of a string on the heap", [] { println(heap_text("heap")); },
         "runtime error: println: the text ADDRESS is neither a string literal nor in the runtime's live "
         "storage"},
        {"print of a literal printed before the runtime stopped",
         [] {
             // The first print is accepted while the runtime runs. The second is refused although
             // a literal does not live in the runtime's storage: printing needs a running runtime
             // in itself.
             print("");
             qel_runtime_cleanup();
             print("");
         },
         "runtime error: print: the runtime is not running"},
        {"print of a released string",
         [] {
             // The string was valid until the cleanup released it. As with records and arrays, the
             // message names the stopped runtime.
             qel_string text = runtime_string("gone");
             qel_runtime_cleanup();
             print(text);
         },
         "runtime error: print: the runtime is not running"},
        {"print to a full device",
         [] {
             // "before" has to leave through the real stdout while descriptor 1 still leads there,
             // or the comparison in expect_failure would miss it.
             std::fflush(stdout);
             // Without a buffer the write is tried during print itself, so the error can be
             // reported under that name and not at some later flush.
             std::setvbuf(stdout, nullptr, _IONBF, 0);
             // A write to /dev/full fails with the error for a full disk, whose text ends the
             // expected line.
             dup2(open("/dev/full", O_WRONLY), 1);
             print("lost");
         },
         "runtime error: print: cannot write to standard output: No space left on device"},
        {"printint to a closed stdout",
         [] {
             std::fflush(stdout);
             std::setvbuf(stdout, nullptr, _IONBF, 0);
             // Flushed and unbuffered as in the case before, then closed, so that the write of the
             // number meets a descriptor that is not open.
             close(1);
             printint(7);
         },
         "runtime error: printint: cannot write to standard output: Bad file descriptor"},
        {"end of input", [] { readline(); }, "runtime error: readline: end of input"},
        {"end of input after the last line",
         [] {
             // Takes the single line of the input. The second call finds nothing after it, and a
             // line end followed by no bytes is the end of the input, not an empty line.
             readline();
             readline();
         },
         "runtime error: readline: end of input", QEL_EXIT_RUNTIME_ERROR, "only line\n"},
        {"NUL byte in the line", [] { readline(); },
         "runtime error: readline: NUL byte at offset 2 of the input line", QEL_EXIT_RUNTIME_ERROR,
         std::string("ab\0cd\n", 6)},
        {"NUL byte first in the line", [] { readline(); },
         "runtime error: readline: NUL byte at offset 0 of the input line", QEL_EXIT_RUNTIME_ERROR,
         std::string("\0ab\n", 4)},
        {"NUL byte last before the line end", [] { readline(); },
         "runtime error: readline: NUL byte at offset 3 of the input line", QEL_EXIT_RUNTIME_ERROR,
         std::string("abc\0\r\n", 6)},
        {"NUL byte last in a last line without a line end", [] { readline(); },
         "runtime error: readline: NUL byte at offset 2 of the input line", QEL_EXIT_RUNTIME_ERROR,
         std::string("ab\0", 3)},
        {"read error",
         [] {
             // A directory can be opened for reading, but reading from it fails. readline must
             // tell this error apart from the end of the input, though neither gives it any bytes.
             dup2(open("/", O_RDONLY | O_DIRECTORY), 0);
             readline();
         },
         "runtime error: readline: cannot read standard input: Is a directory"},
        {"line before the runtime starts", [] { readline(); },
         "runtime error: qel_alloc: the runtime is not running", QEL_EXIT_RUNTIME_ERROR, "line\n", false},
    };
    for (const auto &c : cases) expect_failure(c);
}

#ifndef __SANITIZE_ADDRESS__
// Whether a limit on the address space holds: qemu-user accepts one and ignores it.
bool address_space_limit_holds() {
    qel::ProcessResult outcome = run_in_child([] {
        // Both the soft and the hard limit are 50 MiB. The 60 MiB block below cannot fit under it,
        // whatever the process holds already.
        rlimit limit{50 << 20, 50 << 20};
        setrlimit(RLIMIT_AS, &limit);
        // Volatile, so that the compiler has to keep the allocation; it may otherwise drop a block
        // that is not used and treat the pointer as not null.
        void *volatile block = std::malloc(60 << 20);
        // Status 0 says that the allocation was refused and the limit holds, which succeeded()
        // turns into true.
        std::_Exit(block == nullptr ? 0 : 1);
    });
    return outcome.ending.succeeded();
}
#endif

// Memory is limited in the child alone; the address sanitizer cannot run under such a limit.
TEST(Failures, ReadlineReportsALineTooLongForMemoryAsOutOfMemory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    if (!address_space_limit_holds()) GTEST_SKIP() << "a limit on the address space does not hold here";
    // How far the line had grown when memory ran out depends on what the process held before, so
    // the count is matched as NUMBER and not as a fixed value.
    expect_failure({"40 MiB line under a 50 MiB limit",
                    [] {
                        // Set inside the action, after the runtime has started, so that the
                        // failure falls on the growing line and not on the start.
                        rlimit limit{50 << 20, 50 << 20};
                        setrlimit(RLIMIT_AS, &limit);
                        readline();
                    },
                    "runtime error: readline: out of memory reading a line of more than NUMBER bytes",
                    QEL_EXIT_RUNTIME_ERROR, std::string(40 << 20, 'x') + "\n"});
#endif
}

#ifndef __SANITIZE_ADDRESS__
// Leaves the process `room` bytes of address space beyond what it holds now.  Large
// blocks are then mapped afresh: the cases make blocks larger than any stretch of free
// heap that the test process can have left before it forked, which the limit would not
// count.
void limit_address_space_to_current_plus(std::size_t room) {
    // Blocks of 131072 bytes or more are mapped on their own from now on and count as new address
    // space. Setting the threshold also keeps the C library from raising it by itself when large
    // blocks are freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Gives unused heap memory back first, so that it is not counted as held in the size read
    // below and does not widen the room.
    malloc_trim(0);
    std::size_t pages = 0;
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    // The first number in statm is the whole size of the process in pages. If it cannot be read,
    // the abort ends the child by a signal, which expect_failure reports as the wrong kind of
    // ending.
    if (statm == nullptr || std::fscanf(statm, "%zu", &pages) != 1) std::abort();
    std::fclose(statm);
    // With 5000 pages of 4096 bytes held and 8 MiB of room, the limit is 20480000 + 8388608 =
    // 28868608 bytes.
    rlim_t limit = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + room;
    rlimit both{limit, limit};
    setrlimit(RLIMIT_AS, &both);
}

qel_string runtime_string_of(std::size_t length) { return runtime_string(std::string(length, 'x')); }
#endif

// Memory runs out for what an operation of libtty or libtext makes, while the strings it
// is handed already exist: the message names that operation and what it was making.
TEST(Failures, OutOfMemoryNamesTheOperationAndWhatItMakes) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    if (!address_space_limit_holds()) GTEST_SKIP() << "a limit on the address space does not hold here";
    // 48 MiB are 50331648 bytes. The messages name one byte more, 50331649, for the NUL that ends
    // a string and that the char array keeps as well.
    constexpr std::size_t mib = 1 << 20, size = 48 * mib;
    const std::string bytes = " bytes";
    const FailureCase cases[] = {
        {"join",
         [] {
             // Two halves of 24 MiB make the 48 MiB of the message. One string serves as both
             // sides, so a single one has to exist before the limit is set.
             qel_string half = runtime_string_of(size / 2);
             // Set after the string has been made: the 8 MiB left are far too few for the result
             // but enough for small needs, so the large allocation is the one that fails.
             limit_address_space_to_current_plus(8 * mib);
             string_join(half, half);
         },
         "runtime error: string_join: out of memory for a string of " + std::to_string(size + 1) + bytes},
        {"char array of a string",
         [] {
             // The string is made in full before the limit, so running out of memory can only fall
             // on the array made from it.
             qel_string string = runtime_string_of(size);
             limit_address_space_to_current_plus(8 * mib);
             string_to_chararray(string);
         },
         "runtime error: string_to_chararray: out of memory for a char array of " + std::to_string(size + 1) +
             bytes},
        {"string of a char array",
         [] {
             // The string and the array both exist before the limit is set. The array has size + 1
             // elements, the last one the NUL, and the new string needs as many bytes.
             qel_array chars = string_to_chararray(runtime_string_of(size));
             limit_address_space_to_current_plus(8 * mib);
             string_from_chararray(chars);
         },
         "runtime error: string_from_chararray: out of memory for a string of " + std::to_string(size + 1) +
             bytes},
        {"line read, no room for its string",
         [] {
             // Two blocks of 48 MiB would need 96 MiB, more than the 72 left. The message
             // therefore speaks of the string and not of reading the line, unlike the case under
             // the fixed limit.
             limit_address_space_to_current_plus(72 * mib);  // the line's buffer fits, its copy does not
             readline();
         },
         "runtime error: readline: out of memory for a string of " + std::to_string(size + 1) + bytes,
         QEL_EXIT_RUNTIME_ERROR, std::string(size, 'x') + "\n"},
    };
    for (const auto &c : cases) expect_failure(c);
#endif
}

TEST(Failures, OfLibtextNameTheOperationAndTheValue) {
    // string_from_chararray reports a null array itself but reaches the elements through
    // qel_array_sub, so a forged handle or a wrong element size is reported under that name.
    // char_ord tells two things apart: -1 is a char, shown as byte 255, and lies outside 0 to 127,
    // while 321 is no char at all. Cut down to a byte, 321 would become 65 and pass as a valid
    // one.
    const FailureCase cases[] = {
        {"length of null", [] { string_length(nullptr); },
         "runtime error: string_length: the string is null"},
        {"length of a forged string", [] { string_length(reinterpret_cast<qel_string>(0x1000)); },
         "runtime error: string_length: the string 0x1000 is neither a string literal nor in the runtime's "
         "live storage"},
        {"join with null on the left", [] { string_join(nullptr, "x"); },
         "runtime error: string_join: the left string is null"},
        {"join with null on the right", [] { string_join("x", nullptr); },
         "runtime error: string_join: the right string is null"},
        {"join with a forged string on the left",
         [] { string_join(reinterpret_cast<qel_string>(0x1000), "x"); },
         "runtime error: string_join: the left string 0x1000 is neither a string literal nor in the "
         "runtime's "
         "live storage"},
        {"join with a forged string on the right",
         [] { string_join("x", reinterpret_cast<qel_string>(0x1000)); },
         "runtime error: string_join: the right string 0x1000 is neither a string literal nor in the "
         "runtime's live storage"},
        {"char array of null", [] { string_to_chararray(nullptr); },
         "runtime error: string_to_chararray: the string is null"},
        {"char array of a released string",
         [] {
             // Made, released and then handed over, so the string was once valid; the stopped
             // runtime is named before the string is judged.
             qel_string text = runtime_string("gone");
             qel_runtime_cleanup();
             string_to_chararray(text);
         },
         "runtime error: string_to_chararray: the runtime is not running"},
        {"string of a null array", [] { string_from_chararray(nullptr); },
         "runtime error: string_from_chararray: null array"},
        {"string of a forged array", [] { string_from_chararray(reinterpret_cast<qel_array>(0x1000)); },
         "runtime error: qel_array_sub: 0x1000 is not an array made by this run"},
        {"string of an int array", [] { string_from_chararray(int_array(3)); },
         "runtime error: qel_array_sub: element size 1 does not match the array's element size 4"},
        {"string of a char array without a NUL",
         [] {
             qel_array chars = qel_array_alloc(1, 3);
             // Fills all three elements, so no NUL is left to end the string. The search goes on
             // to index 3, and the bounds check of qel_array_sub is what stops it there.
             for (int32_t i = 0; i < 3; ++i) *static_cast<char *>(qel_array_sub(chars, i, 1)) = 'x';
             string_from_chararray(chars);
         },
         "runtime error: qel_array_sub: index out of range [3] with length 3"},
        {"ord of byte 200", [] { char_ord(static_cast<qel_char>(200)); },
         "runtime error: char_ord: byte 200 is outside 0 to 127"},
        {"ord of -1", [] { char_ord(-1); }, "runtime error: char_ord: byte 255 is outside 0 to 127"},
        {"ord of the smallest char", [] { char_ord(-128); },
         "runtime error: char_ord: byte 128 is outside 0 to 127"},
        {"ord of an int past a byte", [] { char_ord(321); },
         "runtime error: char_ord: 321 is not a char (one of -128 to 127)"},
        {"ord of the int above the largest char", [] { char_ord(128); },
         "runtime error: char_ord: 128 is not a char (one of -128 to 127)"},
        {"ord of the int below the smallest char", [] { char_ord(-129); },
         "runtime error: char_ord: -129 is not a char (one of -128 to 127)"},
        {"ord of the smallest int", [] { char_ord(INT32_MIN); },
         "runtime error: char_ord: -2147483648 is not a char (one of -128 to 127)"},
        {"code 128", [] { char_chr(128); }, "runtime error: char_chr: code 128 is outside 0 to 127"},
        {"code -1", [] { char_chr(-1); }, "runtime error: char_chr: code -1 is outside 0 to 127"},
        {"smallest code", [] { char_chr(INT32_MIN); },
         "runtime error: char_chr: code -2147483648 is outside 0 to 127"},
        {"largest code", [] { char_chr(INT32_MAX); },
         "runtime error: char_chr: code 2147483647 is outside 0 to 127"},
    };
    for (const auto &c : cases) expect_failure(c);
}

}  // namespace
