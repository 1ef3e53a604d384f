#include "readable_memory.h"

#include <algorithm>
#include <utility>

#include "fault_free_read.h"
#include "kept_descriptor.h"

namespace qel::readable_memory {

namespace {

// Where the kernel offers no process_vm_readv, the pipe that every read copies through,
// opened before the program runs; both ends -1 otherwise.
qel_copy_pipe copy_pipe = {-1, -1};
FileIdentity copy_pipe_file;

void open_copy_pipe() {
    if (qel_copy_pipe_open(&copy_pipe) && !identity_of(copy_pipe.read_end, copy_pipe_file))
        copy_pipe = {-1, -1};
}

bool names_the_copy_pipe(int fd) {
    FileIdentity named;
    return identity_of(fd, named) && named.inode == copy_pipe_file.inode &&
           named.device == copy_pipe_file.device;
}

// The program may have closed the pipe's descriptors and opened files of its own at
// their numbers, which a copy would write the program's memory into: a new pipe is
// opened then, the old numbers left to the program.
const qel_copy_pipe *intact_copy_pipe() {
    if (copy_pipe.read_end < 0) return nullptr;
    if (!names_the_copy_pipe(copy_pipe.read_end) || !names_the_copy_pipe(copy_pipe.write_end))
        open_copy_pipe();
    return copy_pipe.read_end >= 0 ? &copy_pipe : nullptr;
}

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
    if (!qel_process_vm_readv_works()) open_copy_pipe();
}

std::optional<StringBytes> read_string(const char *text, std::size_t kept) {
    Reading reading{{}, kept};
    if (!qel_read_string(intact_copy_pipe(), text, keep_part, &reading)) return std::nullopt;
    return std::move(reading.bytes);
}

}  // namespace qel::readable_memory
