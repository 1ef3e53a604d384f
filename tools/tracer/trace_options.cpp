/*
 * Builds the table from which qeltrace's command line is read, pairing each option's names with
 * whether it takes a value, the action to run and its help text. The actions write into the
 * caller's TraceOptions through captured references, so that object must live as long as the
 * returned CommandLine is used. The exception is -o, whose value goes into the environment
 * instead.
 */
#include "trace_options.h"

#include <cstdlib>

#include "trace_variables.h"

namespace qel {

namespace {

ToolHelp trace_help() {
    return {
        "PROGRAM [ARGUMENT...]",
        "runs a program with every call it makes into the runtime logged",
        "Runs PROGRAM (a path, or the name of one of the suite's programs or of its cases, PROGRAM.CASE, "
        "which then reads its expected input) with every call it makes into the runtime logged, to "
        "standard error or to FILE. Lines of the processes it starts begin with \"[pid N] \".",
        "A long option takes its value as --opt VALUE or --opt=VALUE; QELTRACE_OPTS holds options only, "
        "split into words as a shell splits them (quotes, backslashes), read before the command line's.",
        "the program's own when it exited and its whole trace was written; 128+N when signal N ended it, "
        "or ended qeltrace (SIGTERM, SIGHUP), which then ended the program; 125 when the trace could not "
        "be written in full, or the tracer was never loaded (whatever the program did); 126 when PROGRAM "
        "cannot be executed; 127 when it or the tracer library is not found; 2 when called wrongly, when "
        "--runtime refuses DIR, when the tracer library's path cannot be handed to the dynamic linker, or "
        "when the program calls an operation that no loaded library defines.",
        17,
        "qelsuite"};
}

}  // namespace

CommandLine trace_command_line(TraceOptions &options) {
    CommandLine line{"qeltrace", "QELTRACE_OPTS", {}, {}, true, trace_help()};
    line.options = {
        // Absolute, so that a traced process that changes directory adds to the same trace.
        {{"-o"},
         true,
         [](const std::string &value) {
             // The last argument lets -o replace a QEL_TRACE_FILE already in the environment, and
             // a later -o replace an earlier one. Given in /tmp/work, "-o out.log" stores
             // /tmp/work/out.log; the file itself is not opened here.
             setenv(trace_variables::trace_file, std::filesystem::absolute(value).c_str(), 1);
         },
         {"FILE", "write the trace to FILE"}},
        {{"--list"},
         false,
         [&](const std::string &) { options.list = true; },
         {"", "print the names of the suite's programs and cases and exit"}},
        {{"--runtime"},
         true,
         [&](const std::string &value) { options.runtime_dir = value; },
         {"DIR",
          "load the runtime libraries that DIR holds instead of the suite's own, checked first as "
          "qelsuite checks them"}},
        {{"-h", "--help"},
         false,
         [&](const std::string &) { options.help = true; },
         {"", "print this and exit"}},
        {{"--version"},
         false,
         [&](const std::string &) { options.version = true; },
         {"", "print the version and exit"}},
    };
    // Words are kept in the order they arrive, so program[0] is the program and the rest are its
    // arguments; with no operand the vector stays empty.
    line.operand = [&](const std::string &word) { options.program.push_back(word); };
    return line;
}

}  // namespace qel
