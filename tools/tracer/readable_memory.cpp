#include "readable_memory.h"

#include <algorithm>
#include <utility>

#include "fault_free_read.h"

namespace qel::readable_memory {

namespace {

// Where the kernel offers no process_vm_readv, the pipe that every read copies through,
// opened before the program runs; both ends -1 otherwise.
qel_copy_pipe copy_pipe = {-1, -1};

struct Reading {
    StringBytes bytes;
    std::size_t most_kept;
};

void keep_part(const char *part, std::size_t length, void *context) {
    auto &reading = *static_cast<Reading *>(context);
    std::string &kept = reading.bytes.kept;
    if (kept.size() < reading.most_kept) kept.append(part, std::min(length, reading.most_kept - kept.size()));
    reading.bytes.length += length;
}

}  // namespace

void prepare() {
    if (!qel_process_vm_readv_works()) qel_copy_pipe_open(&copy_pipe);
}

std::optional<StringBytes> read_string(const char *text, std::size_t kept) {
    Reading reading{{}, kept};
    const qel_copy_pipe *pipe = copy_pipe.read_end >= 0 ? &copy_pipe : nullptr;
    if (!qel_read_string(pipe, text, keep_part, &reading)) return std::nullopt;
    return std::move(reading.bytes);
}

}  // namespace qel::readable_memory
