// The entry code of every program: records the command line, checks that ints wrap,
// runs the program once between runtime start and stop, and reports its result as a
// line on standard output and, when QEL_RESULT_FILE is set, as a 5-byte record there.
#include "qelcmain.h"

#include <fcntl.h>

#include <cerrno>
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

// A closed standard stream is given a descriptor that fails every write, so that no file
// opened later can take its place and receive what was meant for it.
void hold_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            if (open("/dev/null", O_RDONLY) != fd) {
                std::perror("Couldn't open /dev/null");
                std::exit(1);
            }
        }
    }
}

void print_result_line(int32_t x) { std::printf("%d\n", x); }

// What the program and the result line wrote must have reached standard output before
// the run counts as a success.
void really_flush_stdout() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("Couldn't write to standard output");
        std::exit(1);
    }
}

void run_with_result_file(const char *filename) {
    static const unsigned char status_byte = 0;
    static const char write_error[] = "Couldn't write to $QEL_RESULT_FILE";
    FILE *f = really_fopen(filename, "w", "Couldn't open $QEL_RESULT_FILE");
    really_fwrite(&status_byte, 1, 1, f, write_error);
    int32_t x = _qel_main();
    print_result_line(x);
    really_flush_stdout();
    really_fwrite(&x, 4, 1, f, write_error);
    really_fclose(f, "Couldn't close $QEL_RESULT_FILE");
}

}  // namespace

int main(int argc, char **argv) {
    qel_argc = argc;
    qel_argv = argv;
    check_twos_complement();
    hold_standard_streams();
    const char *filename = std::getenv("QEL_RESULT_FILE");
    qel_runtime_init();
    if (filename == nullptr) {
        print_result_line(_qel_main());
        really_flush_stdout();
    } else {
        run_with_result_file(filename);
    }
    qel_runtime_cleanup();
    return 0;
}
