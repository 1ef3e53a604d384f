// The command line of qeltrace.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"

namespace qel {

struct TraceOptions {
    std::optional<std::filesystem::path> runtime_dir;
    std::vector<std::string> program;  // the program and its arguments
    bool help = false;
    bool version = false;
    bool list = false;
};

// The tracer's table of options, read into `options` (-o names the trace file in the
// environment the program inherits); --help, the manual page and the completion are
// made from it.  The first word that is not an option names the program, and every
// word after it is the program's.
CommandLine trace_command_line(TraceOptions &options);

}  // namespace qel
