// The program's own ways to end a run: a failed assertion and an error call.
#include "checks.h"
#include "export.h"
#include "failure.h"

// The message may lie anywhere that can be read: it is the last thing the run says.
extern "C" QEL_EXPORT void qel_abort(const char *message) {
    qel_fail(QEL_EXIT_ASSERTION,
             "failed assertion: ", qelrt_check_message({"qel_abort", "the message"}, message));
}

extern "C" QEL_EXPORT void qel_error(qel_string message) {
    const char *text =
        message != nullptr ? qelrt_check_string({"qel_error", "the message"}, message) : "(no message)";
    qel_fail(QEL_EXIT_ERROR_CALL, "error: ", text);
}
