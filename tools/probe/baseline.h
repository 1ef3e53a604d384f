// A baseline: the class each case had in a run a runtime's author accepted, so that a
// later run answers only whether a class changed.  The file holds a case and its class
// a line ("qel_idiv.by-zero  clean"), with blank lines and '#' comments.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "probe_case.h"

namespace qel {

inline constexpr std::size_t most_baseline_bytes = 1 << 20;

struct Baseline {
    std::string source;         // the file as the user named it
    std::string renew_command;  // the command that writes this run's classes over it; empty: none
    // What the classes are, in the report's words: "baseline", or, for the classes of
    // another runtime's run of the same cases, "reference runtime".
    std::string kind = "baseline";
    std::map<std::string, Verdict> classes;
};

struct BaselineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads only a regular file of at most most_baseline_bytes.  Throws BaselineError
// ("FILE:3: ...") when it cannot be read or a line is not a case and a class.
Baseline read_baseline(const std::filesystem::path &file);

// The file's text for the cases given.
std::string baseline_text(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results);

// Whether a case passes: its class is the baseline's, or, for a case the baseline does
// not hold (or with no baseline), clean.
struct Standing {
    std::optional<Verdict> expected;  // the baseline's class
    Verdict verdict;
    bool fails() const { return expected ? verdict != *expected : verdict_fails(verdict); }
    bool known_finding() const { return !fails() && verdict_row(verdict).finding; }
    // "regression" (was clean), "improvement" (now clean), "change" (one finding for
    // another), "new" (a finding of a case the baseline does not hold); "" when it passes.
    const char *change() const;
};

std::vector<Standing> standings(const Baseline *baseline, const std::vector<ProbeCase> &cases,
                                const std::vector<ProbeResult> &results);

// The comparison for the report: a line per case whose standing fails and per name of
// the baseline that is no case of the probe (all_cases: every case the probe has); after
// an improvement, the command that renews it.
std::string baseline_report(const Baseline &baseline, const std::vector<ProbeCase> &cases,
                            const std::vector<Standing> &standings, const std::vector<ProbeCase> &all_cases);

// The classes of another runtime's run of the cases, as a baseline to compare with.
Baseline reference_classes(const std::string &runtime_dir, const std::vector<ProbeCase> &cases,
                           const std::vector<ProbeResult> &results);

// "renew the baseline with: COMMAND", the line an improvement ends with.
std::string renew_line(const std::string &renew_command);

}  // namespace qel
