// Start and stop: storage can be had between the two, and is all released at the stop.
#include "export.h"
#include "qelrt.h"
#include "storage.h"

extern "C" QEL_EXPORT void qel_runtime_init(void) { qelrt_start(); }

extern "C" QEL_EXPORT void qel_runtime_cleanup(void) {
    if (!qelrt_running()) return;
    qelrt_release_all();
}
