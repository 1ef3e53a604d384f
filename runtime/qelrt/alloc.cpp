// Records: zero-filled storage of the record's size, aligned for any field.
#include "checks.h"
#include "export.h"
#include "failure.h"
#include "storage.h"

extern "C" QEL_EXPORT void *qel_alloc(size_t size) {
    qelrt_check_running("qel_alloc");
    void *record = qelrt_allocate(size, BlockKind::plain);
    if (record == nullptr) qel_runtime_error("qel_alloc: out of memory for a record of %zu bytes", size);
    return record;
}
