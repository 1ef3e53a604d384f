// The options that every tool running cases shares (qelsuite, qelprobe, qelgen), each
// declared once with its rule: its names, the check of its value, its default and what
// --help says of it in the tool's words for its cases.  A tool's table takes the rows it
// has, in the order its help shows them, and gives its own text where it says more of an
// option than the shared words do.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "name_selection.h"
#include "scheduler.h"
#include "terminal_style.h"

namespace qel {

struct CaseOptions {
    // `tool` names the JUnit suite unless --junit-suite does; `timeout` is a case's time
    // limit unless --timeout gives one.
    CaseOptions(std::string tool, std::chrono::nanoseconds timeout);

    std::string tool;                                            // "qelprobe"
    std::optional<std::filesystem::path> runtime_dir;            // --runtime; none: ours
    bool strict_runtime = false;                                 // every library needed from runtime_dir
    std::optional<std::filesystem::path> reference_runtime_dir;  // what is compared with; none: ours
    std::vector<std::filesystem::path> preload;                  // libraries every case preloads
    std::optional<std::filesystem::path> junit_file;
    std::optional<std::filesystem::path> json_file;
    std::string junit_suite;  // the JUnit test suite's name
    std::chrono::nanoseconds timeout;
    SchedulerLimits limits;  // its jobs: the number of CPUs unless -j says
    NameSelection selection;
    bool list = false;
    bool verbose = false;
    bool quiet = false;
    ColorChoice color = ColorChoice::automatic;
    bool help = false;
    bool version = false;

    // The limits the cases run under: -j, but no more jobs than the descriptors leave
    // room for when each case holds `descriptors_per_case` at a time.
    SchedulerLimits limits_within_descriptors(unsigned descriptors_per_case) const;
};

// The shared rows, read into one tool's options and worded with its noun for a case
// ("program", "programs").
class CaseOptionRows {
  public:
    CaseOptionRows(CaseOptions &options, std::string noun, std::string plural)
        : options_(options), noun_(std::move(noun)), plural_(std::move(plural)) {}

    // The rows whose words each tool gives: what the runtime is for it, and so on.
    OptionSpec runtime(OptionHelp help) const;
    OptionSpec strict(OptionHelp help) const;
    OptionSpec reference_runtime(OptionHelp help) const;
    OptionSpec preload(OptionHelp help) const;
    OptionSpec timeout(OptionHelp help) const;
    OptionSpec list(OptionHelp help) const;
    OptionSpec verbose(OptionHelp help) const;
    OptionSpec quiet(OptionHelp help) const;

    // The rows with words of their own, which a tool may still give.
    OptionSpec junit(OptionHelp help = {"FILE", "also write the results as JUnit XML to FILE"}) const;
    OptionSpec json(OptionHelp help = {"FILE", "also write the results as JSON to FILE"}) const;
    OptionSpec jobs() const;  // "run N cases at a time, ..."
    OptionSpec jobs(OptionHelp help) const;
    OptionSpec junit_suite() const;
    OptionSpec max_failures() const;
    OptionSpec fail_fast() const;
    OptionSpec color(const std::string &coloured) const;  // "colour the verdicts: ..."
    OptionSpec help() const;
    OptionSpec version() const;
    std::vector<OptionSpec> selection() const;  // -E, --filter, --filter-out, --failed-from, --allow-empty

  private:
    CaseOptions &options_;
    std::string noun_;
    std::string plural_;
};

// Reads the command line (after the words of its environment variable) into the table;
// then, unless --help or --version was given, the report of --failed-from, and checks
// the rules between the shared options (--strict needs --runtime).  Throws UsageError.
void read_case_options(const CommandLine &line, CaseOptions &options, int argc, char **argv);

}  // namespace qel
