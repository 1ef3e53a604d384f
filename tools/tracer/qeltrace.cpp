// qeltrace: runs one program with the tracer preloaded; the trace of every call the
// program makes into the runtime goes to standard error, or to the file of -o.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line.h"
#include "elf_file.h"
#include "help_text.h"
#include "layout.h"
#include "report_channel.h"
#include "runtime_selection.h"
#include "trace_options.h"
#include "trace_variables.h"
#include "traced_run.h"
#include "tracer_preload.h"

namespace fs = std::filesystem;

namespace {

constexpr int usage_status = 2;
constexpr int refused_runtime_status = 2;
constexpr int unloadable_tracer_status = 2;
constexpr int cannot_execute_status = 126;
constexpr int not_found_status = 127;
constexpr int killed_status_base = 128;

[[noreturn]] void fail_usage(const std::string &message) {
    qel::report_usage_error("qeltrace", message);
    std::exit(usage_status);
}

// The names PROGRAM may take: each of the suite's programs that has expectations, then
// each of its cases as PROGRAM.CASE.
void list_names() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(qel::default_expected_dir())) {
        std::string program = entry.path().filename().string();
        if (!entry.is_directory() || !fs::exists(qel::default_program_dir() / program)) continue;
        names.push_back(program);
        if (!fs::is_directory(entry.path() / "cases")) continue;
        for (const auto &each : fs::directory_iterator(entry.path() / "cases"))
            names.push_back(program + "." + each.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const auto &name : names) std::printf("%s\n", name.c_str());
}

// The command line after the words of QELTRACE_OPTS.
qel::TraceOptions parse_options(int argc, char **argv) {
    qel::TraceOptions options;
    qel::CommandLine line = qel::trace_command_line(options);
    try {
        qel::read_command_line(line, argc, argv);
    } catch (const qel::UsageError &error) {
        fail_usage(error.what());
    }
    if (options.help) {
        std::fputs(qel::help_text(line).c_str(), stdout);
        std::exit(0);
    }
    if (options.version) {
        qel::print_version("qeltrace");
        std::exit(0);
    }
    if (options.list) {
        list_names();
        std::exit(0);
    }
    if (options.program.empty()) fail_usage("no program given");
    return options;
}

// A program to run, and the input qeltrace gives it (empty: its own standard input).
struct Program {
    std::string path;
    std::string input;
};

// A name without a slash is one of the suite's programs when the suite has it, or one
// of its cases, PROGRAM.CASE; it reads the input of its expectations, if they name one.
Program find_program(const std::string &name) {
    if (name.find('/') != std::string::npos) return {name, ""};
    std::size_t dot = name.find('.');
    fs::path suite_program = qel::default_program_dir() / name.substr(0, dot);
    if (!fs::exists(suite_program)) return {name, ""};
    fs::path expectations = qel::default_expected_dir() / name.substr(0, dot);
    if (dot != std::string::npos) {
        expectations /= fs::path("cases") / name.substr(dot + 1);
        if (!fs::is_directory(expectations))
            fail_usage(name.substr(0, dot) + " has no case " + name.substr(dot + 1));
    }
    fs::path input = expectations / "stdin";
    return {suite_program.string(), fs::exists(input) ? input.string() : ""};
}

bool is_elf_program(const fs::path &program) {
    try {
        return !qel::read_elf(program).shared_object;
    } catch (const std::runtime_error &) {
        return false;  // a script, or no file at all: starting it says what is wrong
    }
}

// The checks that qelsuite makes of DIR before anything runs, the environment of its
// runs and its runtime line, on standard error (standard output is the program's).
void choose_runtime(const fs::path &dir, const fs::path &program) {
    std::vector<fs::path> checked;
    if (is_elf_program(program)) checked.push_back(program);
    qel::RuntimeSelection selection = qel::select_runtime(dir, qel::default_library_dir(), checked);
    for (const auto &each : checked) qel::verify_loading(selection, each);
    for (const auto &[variable, value] : selection.environment) {
        if (value)
            setenv(variable.c_str(), value->c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
    std::fprintf(stderr, "%s\n", selection.description().c_str());
}

// Puts value first on a colon-separated search path.
void prepend(const char *variable, const std::string &value) {
    const char *old = std::getenv(variable);
    std::string combined = old != nullptr && *old != '\0' ? value + ":" + old : value;
    setenv(variable, combined.c_str(), 1);
}

// The trace file is emptied here, once for the run, so that every traced process adds
// to it (two programs that a wrapper runs, one after the other, as well).
bool begin_trace_file() {
    const char *path = std::getenv(qel::trace_variables::trace_file);
    if (path == nullptr) return true;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::fprintf(stderr, "qeltrace: cannot open the trace file %s: %s\n", path, std::strerror(errno));
        return false;
    }
    close(fd);
    setenv(qel::trace_variables::trace_begun, "1", 1);
    return true;
}

void say_how_it_was_stopped(const qel::TracedRun &run, const std::string &program) {
    std::string how = run.killed ? ", killed after " + std::to_string(qel::stop_grace_seconds) + " s" : "";
    std::fprintf(stderr, "qeltrace: received signal %d (%s): ended %s%s\n", run.stopped_by,
                 strsignal(run.stopped_by), program.c_str(), how.c_str());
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
    if (!run.tracer_loaded)
        std::fprintf(stderr,
                     "qeltrace: the tracer library was not loaded into %s (a statically linked program, "
                     "or one started without LD_PRELOAD); nothing was traced\n",
                     program.c_str());
    else if (!run.call_traced && !run.write_failed)
        std::fprintf(stderr, "qeltrace: %s made no call into the runtime libraries; the trace is empty\n",
                     program.c_str());
    if (run.signal != 0)
        std::fprintf(stderr, "qeltrace: %s was killed by signal %d (%s)\n", program.c_str(), run.signal,
                     strsignal(run.signal));
    if (run.left_running != 0)
        std::fprintf(stderr, "qeltrace: %s left %zu process%s running, which qeltrace ended\n",
                     program.c_str(), run.left_running, run.left_running == 1 ? "" : "es");
    if (run.stopped_by != 0) {
        say_how_it_was_stopped(run, program);
        return killed_status_base + run.stopped_by;
    }
    if (run.write_failed) {
        std::fprintf(stderr, "qeltrace: the trace of %s could not be written in full\n", program.c_str());
        return qel::trace_report::trace_failure_status;
    }
    if (!run.tracer_loaded) return qel::trace_report::trace_failure_status;
    return run.signal != 0 ? killed_status_base + run.signal : run.exit_status;
}

}  // namespace

static int run_tracer(int argc, char **argv) {
    qel::ignore_sigpipe_in_qeltrace();
    qel::TraceOptions options = parse_options(argc, argv);
    std::vector<std::string> arguments = options.program;
    std::string name = arguments[0];
    Program program = find_program(name);
    arguments[0] = program.path;

    if (options.runtime_dir) {
        try {
            choose_runtime(*options.runtime_dir, program.path);
        } catch (const std::runtime_error &error) {
            std::fprintf(stderr, "qeltrace: %s\n", error.what());
            return refused_runtime_status;
        }
    }
    fs::path tracer = qel::default_tracer_library();
    if (!fs::exists(tracer)) {
        std::fprintf(stderr, "qeltrace: the tracer library %s is missing\n", tracer.c_str());
        return not_found_status;
    }
    try {
        qel::TracerPreload preload = qel::tracer_preload(tracer, true);
        if (preload.search_first) prepend("LD_LIBRARY_PATH", *preload.search_first);
        prepend("LD_PRELOAD", preload.preload);
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "qeltrace: %s\n", error.what());
        return unloadable_tracer_status;
    }

    if (!begin_trace_file()) return qel::trace_report::trace_failure_status;
    try {
        return account_for(qel::run_traced(arguments, program.input), name);
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "qeltrace: cannot start %s: %s\n", name.c_str(), error.what());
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
