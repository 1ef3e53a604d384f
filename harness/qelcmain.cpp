// The entry code of every program: records the command line, checks that ints wrap,
// runs the program once between runtime start and stop, and reports its result as a
// line on standard output and, when QEL_RESULT_FILE is set, as a 5-byte record there.
#include "qelcmain.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "qelrt.h"

extern "C" {
int qel_argc;
char **qel_argv;
}

namespace {

const char result_write_error[] = "Couldn't write to $QEL_RESULT_FILE";

// Each call is a step with an effect of its own, opaque to the optimiser: it can
// neither merge two calls nor know the value, so both comparisons run at run time.
[[gnu::noinline]] int32_t int_max() {
    int32_t value = INT32_MAX;
    asm volatile("" : "+r"(value));
    return value;
}

[[gnu::noinline]] int32_t int_min() {
    int32_t value = INT32_MIN;
    asm volatile("" : "+r"(value));
    return value;
}

bool wraps_in_twos_complement() {
    int32_t above_max = qel_add(int_max(), 1);
    if (above_max != int_min()) {
        return false;
    }
    int32_t below_min = qel_sub(int_min(), 1);
    return below_min == int_max();
}

// The C library's standard error stream, looked up only when the message is due: a
// program that names stderr carries a copy relocation of it, resolved at every start.
FILE *standard_error() {
    void *stream = dlsym(RTLD_DEFAULT, "stderr");
    return stream != nullptr ? *static_cast<FILE **>(stream) : nullptr;
}

void check_twos_complement() {
    static const char message[] = "Error: not a two's complement machine\n";
    if (!wraps_in_twos_complement()) {
        if (FILE *stream = standard_error()) std::fwrite(message, 1, sizeof message - 1, stream);
    }
}

[[noreturn]] void fail(const char *error) {
    std::perror(error);
    std::exit(1);
}

FILE *really_fopen(const char *filename, const char *mode, const char *error) {
    FILE *stream = std::fopen(filename, mode);
    if (stream == nullptr) fail(error);
    return stream;
}

void really_fwrite(const void *ptr, size_t size, size_t nitems, FILE *stream, const char *error) {
    if (std::fwrite(ptr, size, nitems, stream) < nitems) fail(error);
}

void really_fflush(FILE *stream, const char *error) {
    if (std::fflush(stream) != 0) fail(error);
}

void really_fclose(FILE *stream, const char *error) {
    if (std::fclose(stream) != 0) fail(error);
}

// A closed standard stream is given a descriptor that fails every use as a closed one
// does (opened for the other direction: Bad file descriptor), so that the result file
// cannot take its place, and a run reads and writes the same with a result file as
// without one.
void hold_standard_streams() {
    pollfd streams[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    poll(streams, 3, 0);  // one call tells which are closed: POLLNVAL
    for (int fd = 0; fd <= 2; ++fd) {
        if ((streams[fd].revents & POLLNVAL) == 0) continue;
        int other_direction = fd == STDIN_FILENO ? O_WRONLY : O_RDONLY;
        if (open("/dev/null", other_direction) != fd) fail("Couldn't open /dev/null");
    }
}

// Prints the result line, then delivers what the result file holds so far (its status
// byte) and all the program's output: a failed write of either, now or at an earlier
// implicit flush, ends the run with the message of its file.  The result file goes
// first and by itself, so that its failure is never taken for standard output's; all
// streams are flushed after it rather than stdout by name, since naming stdout would
// cost every program a copy relocation at start-up.
void print_and_deliver_result_line(int32_t x, FILE *result_file) {
    bool printed = std::printf("%d\n", x) >= 0;
    if (result_file != nullptr) really_fflush(result_file, result_write_error);
    if (!printed || std::fflush(nullptr) != 0) fail("Couldn't write to standard output");
}

void run_with_result_file(const char *filename) {
    static const unsigned char status_byte = 0;
    hold_standard_streams();
    FILE *f = really_fopen(filename, "w", "Couldn't open $QEL_RESULT_FILE");
    really_fwrite(&status_byte, 1, 1, f, result_write_error);
    int32_t x = _qel_main();
    print_and_deliver_result_line(x, f);
    really_fwrite(&x, 4, 1, f, result_write_error);
    really_fclose(f, "Couldn't close $QEL_RESULT_FILE");
}

}  // namespace

int main(int argc, char **argv) {
    qel_argc = argc;
    qel_argv = argv;
    check_twos_complement();
    const char *filename = std::getenv("QEL_RESULT_FILE");
    qel_runtime_init();
    if (filename == nullptr) {
        print_and_deliver_result_line(_qel_main(), nullptr);
    } else {
        run_with_result_file(filename);
    }
    qel_runtime_cleanup();
    return 0;
}
