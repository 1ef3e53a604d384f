// The program's own ways to end a run: a failed assertion and an error call.
#include "checks.h"
#include "export.h"
#include "failure.h"

namespace {

const char *message_text(const char *operation, const char *message) {
    return message != nullptr ? qelrt_check_string(operation, message) : "(no message)";
}

}  // namespace

extern "C" QEL_EXPORT void qel_abort(const char *message) {
    qel_fail(QEL_EXIT_ASSERTION, "failed assertion: ", message_text("qel_abort", message));
}

extern "C" QEL_EXPORT void qel_error(qel_string message) {
    qel_fail(QEL_EXIT_ERROR_CALL, "error: ", message_text("qel_error", message));
}
