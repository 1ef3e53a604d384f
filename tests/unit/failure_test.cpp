// Every invalid argument ends the run through the one failure path: what was printed
// before is on stdout, one line on stderr names the operation and the values, and the
// exit status is the one of the failure's class.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>

#include "child.h"
#include "qelrt.h"
#include "qeltext.h"
#include "qeltty.h"

namespace {

struct FailureCase {
    const char *name;
    std::function<void()> action;  // runs after "before" has been printed
    int status;
    std::string message;  // the whole line on stderr
    std::string input = "";
};

// An address-sanitized build warns ("==PID==WARNING: ...") about an allocation that it
// refuses before handing back null; the runtime's own line must still be all the rest.
std::string runtime_lines(const std::string &err) {
#ifdef __SANITIZE_ADDRESS__
    std::string kept;
    std::size_t start = 0;
    while (start < err.size()) {
        std::size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(start, 2, "==") != 0) kept.append(err, start, end - start);
        start = end;
    }
    return kept;
#else
    return err;
#endif
}

void expect_failure(const FailureCase &c) {
    ChildOutcome outcome = run_in_child(
        [&] {
            print("before");
            c.action();
            print("after");
        },
        c.input);
    EXPECT_TRUE(outcome.exited) << c.name << ": killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.out, "before") << c.name;
    EXPECT_EQ(runtime_lines(outcome.err), c.message + "\n") << c.name;
}

qel_array int_array(int32_t count) { return qel_array_alloc(sizeof(int32_t), count); }

TEST(Failures, EndTheRunWithTheStatusOfTheirClass) {
    const FailureCase cases[] = {
        {"failed assertion", [] { qel_abort("sumassert.qel:5.2-5.19: assert failed"); }, QEL_EXIT_ASSERTION,
         "failed assertion: sumassert.qel:5.2-5.19: assert failed"},
        {"assertion without a message", [] { qel_abort(nullptr); }, QEL_EXIT_ASSERTION,
         "failed assertion: (no message)"},
        {"error call", [] { qel_error("assertion failure"); }, QEL_EXIT_ERROR_CALL,
         "error: assertion failure"},
        {"error call without a message", [] { qel_error(nullptr); }, QEL_EXIT_ERROR_CALL,
         "error: (no message)"},
    };
    for (const auto &c : cases) expect_failure(c);
}

TEST(Failures, RuntimeErrorsOfLibqelrtNameTheirValues) {
    const int status = QEL_EXIT_RUNTIME_ERROR;
    const FailureCase cases[] = {
        {"negative count", [] { int_array(-2); }, status,
         "runtime error: qel_array_alloc: negative array length -2"},
        {"smallest count", [] { int_array(INT32_MIN); }, status,
         "runtime error: qel_array_alloc: negative array length -2147483648"},
        {"element size 0", [] { qel_array_alloc(0, 4); }, status,
         "runtime error: qel_array_alloc: element size 0"},
        {"array too large", [] { qel_array_alloc(SIZE_MAX / 2, INT32_MAX); }, status,
         "runtime error: qel_array_alloc: out of memory for 2147483647 elements of " +
             std::to_string(SIZE_MAX / 2) + " bytes"},
        {"allocation that cannot be had", [] { qel_array_alloc(1 << 20, INT32_MAX); }, status,
         "runtime error: qel_array_alloc: out of memory for 2147483647 elements of 1048576 bytes"},
        {"record too large", [] { qel_alloc(SIZE_MAX - 8); }, status,
         "runtime error: qel_alloc: out of memory for a record of " + std::to_string(SIZE_MAX - 8) +
             " bytes"},
        {"index equal to the length", [] { qel_array_sub(int_array(4), 4, 4); }, status,
         "runtime error: qel_array_sub: index out of range [4] with length 4"},
        {"index -1", [] { qel_array_sub(int_array(4), -1, 4); }, status,
         "runtime error: qel_array_sub: index out of range [-1] with length 4"},
        {"largest index", [] { qel_array_sub(int_array(4), INT32_MAX, 4); }, status,
         "runtime error: qel_array_sub: index out of range [2147483647] with length 4"},
        {"smallest index", [] { qel_array_sub(int_array(4), INT32_MIN, 4); }, status,
         "runtime error: qel_array_sub: index out of range [-2147483648] with length 4"},
        {"index into an empty array", [] { qel_array_sub(int_array(0), 0, 4); }, status,
         "runtime error: qel_array_sub: index out of range [0] with length 0"},
        {"another element size", [] { qel_array_sub(int_array(4), 0, 1); }, status,
         "runtime error: qel_array_sub: element size 1 does not match the array's element size 4"},
        {"null array", [] { qel_array_sub(nullptr, 0, 4); }, status,
         "runtime error: qel_array_sub: null array"},
        {"not an array", [] { qel_array_sub(static_cast<qel_array>(qel_alloc(64)), 0, 4); }, status,
         "runtime error: qel_array_sub: not an array"},
        {"null dereference", [] { qel_deref(nullptr); }, status, "runtime error: qel_deref: null address"},
        {"null string to tocstr", [] { qel_string_tocstr(nullptr); }, status,
         "runtime error: qel_string_tocstr: null string"},
        {"division by zero", [] { qel_idiv(7, 0); }, status,
         "runtime error: qel_idiv: integer divide by zero (7 by 0)"},
        {"remainder by zero", [] { qel_imod(-7, 0); }, status,
         "runtime error: qel_imod: integer divide by zero (-7 by 0)"},
    };
    for (const auto &c : cases) expect_failure(c);
}

TEST(Failures, RuntimeErrorsOfTheConsoleAndTextLibraries) {
    const int status = QEL_EXIT_RUNTIME_ERROR;
    const FailureCase cases[] = {
        {"print of null", [] { print(nullptr); }, status, "runtime error: print: null string"},
        {"println of null", [] { println(nullptr); }, status, "runtime error: println: null string"},
        {"end of input", [] { readline(); }, status, "runtime error: readline: end of input"},
        {"end of input after the last line",
         [] {
             readline();
             readline();
         },
         status, "runtime error: readline: end of input", "only line\n"},
        {"NUL byte in the line", [] { readline(); }, status,
         "runtime error: readline: NUL byte at offset 2 of the input line", std::string("ab\0cd\n", 6)},
        {"read error",
         [] {
             int directory = open("/", O_RDONLY | O_DIRECTORY);
             dup2(directory, 0);
             readline();
         },
         status, "runtime error: readline: cannot read standard input: Is a directory"},
        {"length of null", [] { string_length(nullptr); }, status,
         "runtime error: string_length: null string"},
        {"join with null on the left", [] { string_join(nullptr, "x"); }, status,
         "runtime error: string_join: null string"},
        {"join with null on the right", [] { string_join("x", nullptr); }, status,
         "runtime error: string_join: null string"},
        {"char array of null", [] { string_to_chararray(nullptr); }, status,
         "runtime error: string_to_chararray: null string"},
        {"string of a null array", [] { string_from_chararray(nullptr); }, status,
         "runtime error: string_from_chararray: null array"},
        {"string of an int array", [] { string_from_chararray(int_array(3)); }, status,
         "runtime error: string_from_chararray: element size 1 does not match the array's element size 4"},
        {"code 128", [] { char_chr(128); }, status, "runtime error: char_chr: code 128 is outside 0 to 127"},
        {"code -1", [] { char_chr(-1); }, status, "runtime error: char_chr: code -1 is outside 0 to 127"},
        {"smallest code", [] { char_chr(INT32_MIN); }, status,
         "runtime error: char_chr: code -2147483648 is outside 0 to 127"},
    };
    for (const auto &c : cases) expect_failure(c);
}

}  // namespace
