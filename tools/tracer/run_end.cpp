// How a run that ends during a traced call shows in the trace: through exit, the
// call's line ends with " -> exit"; through a fatal signal, with " -> signal 11
// (Segmentation fault)", and the process still dies by that signal; through _exit,
// which runs no hook, the line stays unterminated.
#include <signal.h>

#include <cstdlib>
#include <cstring>

#include "readable_memory.h"
#include "trace_output.h"

namespace qel {

namespace {

// The signals whose default action ends the process: faults, abort, and those sent
// from outside.  A signal the program was started with ignored stays ignored.
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE,
                                 SIGXCPU, SIGXFSZ, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM};

// A stack overflow leaves no stack for the handler to run on.
alignas(16) char handler_stack[64 * 1024];

void end_during_exit() {
    static const char tail[] = " -> exit";
    trace_output::end_interrupted_call(tail, sizeof tail - 1);
}

std::size_t append(char *buffer, std::size_t at, std::size_t size, const char *text) {
    for (; *text != '\0' && at < size; ++text) buffer[at++] = *text;
    return at;
}

std::size_t append_number(char *buffer, std::size_t at, std::size_t size, int number) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0 && at < size) buffer[at++] = digits[--count];
    return at;
}

// Runs with the signal's default action restored (SA_RESETHAND) and the signal blocked:
// raised again, it is delivered as the handler returns, and ends the process.
void end_by_signal(int signal_number) {
    char tail[96];
    std::size_t length = append(tail, 0, sizeof tail, " -> signal ");
    length = append_number(tail, length, sizeof tail, signal_number);
    length = append(tail, length, sizeof tail, " (");
    const char *name = sigdescr_np(signal_number);
    length = append(tail, length, sizeof tail, name != nullptr ? name : "unknown signal");
    length = append(tail, length, sizeof tail, ")");
    trace_output::end_interrupted_call(tail, length);
    raise(signal_number);
}

void watch_fatal_signals() {
    stack_t alternate{};
    alternate.ss_sp = handler_stack;
    alternate.ss_size = sizeof handler_stack;
    sigaltstack(&alternate, nullptr);

    struct sigaction action {};
    action.sa_handler = end_by_signal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal_number : fatal_signals) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            sigaction(signal_number, &action, nullptr);
    }
}

// Before the program runs: the trace file exists even when nothing is called.
[[gnu::constructor]] void start_tracing() {
    trace_output::open();
    readable_memory::prepare();
    std::atexit(end_during_exit);
    watch_fatal_signals();
}

}  // namespace

}  // namespace qel
