// The one way a run ends inside one of our libraries.  Compiled into each library and
// never exported, so that each library fails on its own, whatever libqelrt it runs beside.
#pragma once

// Exit statuses of a run that ends inside the runtime, one per class of failure.
enum qel_exit_status {
    QEL_EXIT_RUNTIME_ERROR = 70,  // invalid argument, out of range, out of memory, input or output failed
    QEL_EXIT_ASSERTION = 71,      // qel_abort: a failed assertion
    QEL_EXIT_ERROR_CALL = 72      // qel_error: the program's error call
};

// Flushes every stream, writes prefix and message as one line on standard error and
// exits with status.
[[noreturn]] void qel_fail(int status, const char *prefix, const char *message);

// As qel_fail with QEL_EXIT_RUNTIME_ERROR, "runtime error: " and the formatted text,
// which by custom starts with the operation's name: "qel_idiv: integer divide by zero".
[[noreturn]] __attribute__((format(printf, 1, 2))) void qel_runtime_error(const char *format, ...);
