// How the runtime reads a string it did not make: the way of copying is chosen at the
// first read and kept; a pipe, where one is needed, is opened for each read and closed
// after it, so that the runtime holds no descriptor between the program's calls.
#include "readable.h"

#include "fault_free_read.h"

namespace {

enum class Copier { unknown, process_vm_readv, pipe };
Copier copier = Copier::unknown;

bool read_through_a_pipe(const char *string) {
    qel_copy_pipe pipe;
    if (!qel_copy_pipe_open(&pipe)) return false;
    bool readable = qel_read_string(&pipe, string, nullptr, nullptr);
    qel_copy_pipe_close(&pipe);
    return readable;
}

}  // namespace

bool qelrt_is_readable_string(const char *string) {
    if (copier == Copier::unknown)
        copier = qel_process_vm_readv_works() ? Copier::process_vm_readv : Copier::pipe;
    if (copier == Copier::process_vm_readv) return qel_read_string(nullptr, string, nullptr, nullptr);
    return read_through_a_pipe(string);
}
