// How the runtime reads a string it did not make.  process_vm_readv copies it; where the system refuses that
// call, a pipe opened for the read and closed after it (the runtime holds no descriptor between the program's
// calls); where no descriptor is free either, the kernel is asked page by page whether the bytes can be read
// in place.
#include "readable.h"

#include "fault_free_read.h"

namespace {

bool process_vm_readv_refused = false;

Readability readability_of(qel_read_end end) {
    return end == qel_read_whole        ? Readability::readable
           : end == qel_read_unreadable ? Readability::unreadable
                                        : Readability::unknown;
}

}  // namespace

Readability qelrt_string_readability(const char *string) {
    if (!process_vm_readv_refused) {
        qel_read_end end = qel_read_string_from(qel_this_process(), string, nullptr, nullptr);
        if (end != qel_read_refused) return readability_of(end);
        process_vm_readv_refused = true;
    }
    qel_copy_pipe pipe;
    if (qel_copy_pipe_open(&pipe)) {
        bool readable = qel_read_string(&pipe, string, nullptr, nullptr);
        qel_copy_pipe_close(&pipe);
        return readable ? Readability::readable : Readability::unreadable;
    }
    return readability_of(qel_read_string_in_place(string, nullptr, nullptr));
}
