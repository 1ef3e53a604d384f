// The entry code of every program: records the command line, checks that ints wrap,
// runs the program once between runtime start and stop, and reports its result as a
// line on standard output and, when QEL_RESULT_FILE is set, as a 5-byte record there.
#include "qelcmain.h"

#include <fcntl.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>

#include "qelrt.h"

extern "C" {
int qel_argc;
char **qel_argv;
}

namespace {

// Opaque to the optimiser, so that the two's complement check runs at run time.
[[gnu::noinline]] int32_t int_max() {
    int32_t value = INT32_MAX;
    asm("" : "+r"(value));
    return value;
}

[[gnu::noinline]] int32_t int_min() {
    int32_t value = INT32_MIN;
    asm("" : "+r"(value));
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

void check_twos_complement() {
    static const char message[] = "Error: not a two's complement machine\n";
    if (!wraps_in_twos_complement()) {
        std::fwrite(message, 1, sizeof message - 1, stderr);
    }
}

FILE *really_fopen(const char *filename, const char *mode, const char *error) {
    FILE *stream = std::fopen(filename, mode);
    if (stream == nullptr) {
        std::perror(error);
        std::exit(1);
    }
    return stream;
}

void really_fwrite(const void *ptr, size_t size, size_t nitems, FILE *stream, const char *error) {
    if (std::fwrite(ptr, size, nitems, stream) < nitems) {
        std::perror(error);
        std::exit(1);
    }
}

void really_fclose(FILE *stream, const char *error) {
    if (std::fclose(stream) != 0) {
        std::perror(error);
        std::exit(1);
    }
}

// A closed standard stream is given a descriptor that fails every write, so that the
// result file cannot take its place and receive what was meant for it.
void hold_standard_streams() {
    pollfd streams[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    poll(streams, 3, 0);  // one call tells which are closed: POLLNVAL
    for (int fd = 0; fd <= 2; ++fd) {
        if ((streams[fd].revents & POLLNVAL) != 0) {
            if (open("/dev/null", O_RDONLY) != fd) {
                std::perror("Couldn't open /dev/null");
                std::exit(1);
            }
        }
    }
}

// Prints the result line, then delivers it and all the program's output: a failure to
// write standard output, now or at an earlier implicit flush, means the output is lost,
// and the run fails.  All streams are flushed, not stdout by name: naming stdout would
// cost every program a symbol lookup at start-up.  Of the streams, only a result file
// besides stdout can hold bytes, and its own failure shows when it is closed.
void print_and_deliver_result_line(int32_t x, FILE *result_file) {
    bool printed = std::printf("%d\n", x) >= 0;
    bool flushed = std::fflush(nullptr) == 0 || (result_file != nullptr && std::ferror(result_file));
    if (!printed || !flushed) {
        std::perror("Couldn't write to standard output");
        std::exit(1);
    }
}

void run_with_result_file(const char *filename) {
    static const unsigned char status_byte = 0;
    static const char write_error[] = "Couldn't write to $QEL_RESULT_FILE";
    hold_standard_streams();
    FILE *f = really_fopen(filename, "w", "Couldn't open $QEL_RESULT_FILE");
    really_fwrite(&status_byte, 1, 1, f, write_error);
    int32_t x = _qel_main();
    print_and_deliver_result_line(x, f);
    really_fwrite(&x, 4, 1, f, write_error);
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
