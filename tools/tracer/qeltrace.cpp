// qeltrace: runs one program with the tracer preloaded; the trace of every call the
// program makes into the runtime goes to standard error, or to the file of -o.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "layout.h"
#include "report_channel.h"
#include "traced_run.h"

namespace {

constexpr int usage_status = 2;
constexpr int cannot_execute_status = 126;
constexpr int not_found_status = 127;
constexpr int killed_status_base = 128;

void usage(std::FILE *stream) {
    std::fputs(
        "usage: qeltrace [-o FILE] [--runtime DIR] PROGRAM [ARGUMENT...]\n"
        "Runs PROGRAM (a path, or the name of one of the suite's programs) with every call it\n"
        "makes into the runtime logged, to standard error or to FILE.\n"
        "  -o FILE        write the trace to FILE\n"
        "  --runtime DIR  load the runtime libraries from DIR instead of the suite's own\n"
        "Exit status: the program's own when it exited and its whole trace was written;\n"
        "128+N when signal N ended it; 125 when the trace could not be written in full\n"
        "(whatever the program did); 126 when PROGRAM cannot be executed; 127 when it or\n"
        "the tracer library is not found; 2 when called wrongly.\n",
        stream);
}

[[noreturn]] void fail_usage(const std::string &message) {
    std::fprintf(stderr, "qeltrace: %s\n", message.c_str());
    usage(stderr);
    std::exit(usage_status);
}

std::string program_path(const std::string &name) {
    if (name.find('/') != std::string::npos) return name;
    std::filesystem::path suite_program = qel::default_program_dir() / name;
    return std::filesystem::exists(suite_program) ? suite_program.string() : name;
}

// Puts value first on a colon-separated search path.
void prepend(const char *variable, const std::string &value) {
    const char *old = std::getenv(variable);
    std::string combined = old != nullptr && *old != '\0' ? value + ":" + old : value;
    setenv(variable, combined.c_str(), 1);
}

// The options, applied to this process's environment; returns the index of PROGRAM.
int apply_options(int argc, char **argv) {
    int next = 1;
    for (; next < argc && argv[next][0] == '-'; ++next) {
        std::string option = argv[next];
        if (option == "-h" || option == "--help") {
            usage(stdout);
            std::exit(0);
        }
        if (option != "-o" && option != "--runtime") fail_usage("unknown option " + option);
        if (next + 1 >= argc) fail_usage(option + " needs a value");
        const char *value = argv[++next];
        if (option == "-o") {
            setenv("QEL_TRACE_FILE", value, 1);
        } else {
            if (!std::filesystem::is_directory(value)) fail_usage(std::string("no directory ") + value);
            prepend("LD_LIBRARY_PATH", std::filesystem::absolute(value).string());
        }
    }
    if (next >= argc) fail_usage("no program given");
    return next;
}

// What qeltrace says and returns once the program has run.  The library has already
// said why the trace could not be written, when it could say it.
int account_for(const qel::TracedRun &run, const std::string &program) {
    if (run.start_error != 0) {
        std::fprintf(stderr, "qeltrace: cannot run %s: %s\n", program.c_str(),
                     std::strerror(run.start_error));
        bool missing = run.start_error == ENOENT || run.start_error == ENOTDIR;
        return missing ? not_found_status : cannot_execute_status;
    }
    if (!run.call_traced && !run.write_failed)
        std::fprintf(stderr, "qeltrace: %s made no call into the runtime libraries; the trace is empty\n",
                     program.c_str());
    if (run.signal != 0)
        std::fprintf(stderr, "qeltrace: %s was killed by signal %d (%s)\n", program.c_str(), run.signal,
                     strsignal(run.signal));
    if (run.write_failed) {
        std::fprintf(stderr, "qeltrace: the trace of %s could not be written in full\n", program.c_str());
        return qel::trace_report::trace_failure_status;
    }
    return run.signal != 0 ? killed_status_base + run.signal : run.exit_status;
}

}  // namespace

static int run_tracer(int argc, char **argv) {
    int first = apply_options(argc, argv);

    std::filesystem::path tracer = qel::default_tracer_library();
    if (!std::filesystem::exists(tracer)) {
        std::fprintf(stderr, "qeltrace: the tracer library %s is missing\n", tracer.c_str());
        return not_found_status;
    }
    prepend("LD_PRELOAD", tracer.string());

    std::vector<std::string> arguments(argv + first, argv + argc);
    std::string program = arguments[0];
    arguments[0] = program_path(program);
    try {
        return account_for(qel::run_traced(arguments), program);
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "qeltrace: cannot start %s: %s: %s\n", program.c_str(), error.what(),
                     std::strerror(errno));
        return cannot_execute_status;
    }
}

// Whatever escapes is one line and the status of a call that cannot be made.
int main(int argc, char **argv) {
    try {
        return run_tracer(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qeltrace: %s\n", error.what());
    } catch (...) {
        std::fputs("qeltrace: stopped by an unexpected error\n", stderr);
    }
    return usage_status;
}
