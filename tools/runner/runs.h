// Runs one program the three ways the suite checks it: with a result file (pre-filled
// with stale bytes), without one, and under the tracer.  Given slots for runs, the
// three are separate jobs that may run at once, each in its turn for a slot.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "expectation.h"
#include "process.h"
#include "result.h"
#include "run_slots.h"
#include "tracer_preload.h"

namespace qel {

// Everything a run of a program needs besides the program's expectation.
struct RunSettings {
    std::filesystem::path program_dir;
    std::optional<TracerPreload> tracer;  // none: traces are not checked
    std::chrono::nanoseconds timeout = ProcessSpec{}.timeout;
    std::size_t capture_limit = default_capture_limit;  // of each of stdout and stderr, per run
    std::vector<std::string> wrapper;                   // a command that runs each program, such as valgrind
    // Whether what the runs leave is kept for reading (--keep-output): without that, a
    // result holds no outputs, and the traced run's stdout, which judging never reads, is
    // counted but not held.
    bool outputs_kept = true;
    // The first run's stdout, which a later run's is compared with: held by that run
    // alone when both are the same.  None: each run holds its own.
    const std::string *first_stdout = nullptr;
    // Set or unset in every run's environment: the runtime's library path, chiefly.
    std::map<std::string, std::optional<std::string>> environment;
    // Where the runs wait for a slot, and the program's place in the suite's order.
    // With one slot the runs go one after another on this thread, each holding it; with
    // more they are separate jobs; none: one after another, without waiting.
    RunSlots *slots = nullptr;
    std::size_t position = 0;
};

struct Run {
    bool made = false;   // false: skipped
    ProcessSpec launch;  // how it was started
    ProcessResult process;
    std::optional<std::string> record;     // the result file's bytes; none: no file
    std::vector<std::string> stray_files;  // files the run made in its working directory
    std::optional<std::string> trace;      // the traced run's trace; none: no trace file
};

struct ProgramRuns {
    Run with_file;
    Run without_file;
    Run traced;
    std::optional<SkippedRuns> skipped;  // none: every run was made
};

// Written into the result file before a run: a harness that does not truncate it shows.
inline constexpr char stale_record[] = "stale result record\n";

// The later runs are skipped when the first ended in a way they would only repeat;
// run at once, they are reported as skipped all the same.
ProgramRuns run_program(const Expectation &expected, const RunSettings &settings,
                        const std::filesystem::path &scratch);

}  // namespace qel
