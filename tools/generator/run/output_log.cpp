/*
 * Keeps one file descriptor open for the process's life and appends an entry to it for each
 * console call. Until open_output_log has opened a file, the logging functions return without
 * effect, so a run that sets no log path pays only for a test.
 */
#include "output_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "failure.h"
#include "tree_reader.h"

namespace qelgen_run {

namespace {

int log_fd = -1;

// A single write may take fewer bytes than asked, so the loop goes on from where it stopped. A
// result of zero counts as failure, which keeps the loop from spinning.
void write_all(const char *bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(log_fd, bytes, length);
        if (written <= 0) fail(usage_status, "cannot write the output log");
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

}  // namespace

void open_output_log() {
    const char *path = std::getenv(output_log_variable);
    if (path == nullptr) return;
    log_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log_fd < 0) fail(usage_status, "cannot open the output log");
}

void log_text(const char *text) {
    if (log_fd < 0) return;
    char head[32];
    size_t length = std::strlen(text);
    // The length lets a reader step over texts that themselves hold entry letters or line ends:
    // "hi" becomes T2:hi.
    int head_length = std::snprintf(head, sizeof head, "T%zu:", length);
    write_all(head, static_cast<size_t>(head_length));
    write_all(text, length);
}

void log_line_end() {
    if (log_fd >= 0) write_all("N", 1);
}

void log_int(int32_t value) {
    if (log_fd < 0) return;
    char entry[32];
    int length = std::snprintf(entry, sizeof entry, "I%d;", static_cast<int>(value));
    write_all(entry, static_cast<size_t>(length));
}

void log_readline() {
    if (log_fd >= 0) write_all("R", 1);
}

void log_ending() {
    if (log_fd >= 0) write_all("X", 1);
}

}  // namespace qelgen_run
