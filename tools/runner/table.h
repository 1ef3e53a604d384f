// The report on standard output: a line per program, then what differed, then the counts.
#pragma once

#include <string>
#include <vector>

#include "keep_output.h"
#include "result.h"

namespace qel {

struct TableStyle {
    std::size_t name_width = 0;
    bool verbose = false;  // each program's time, and every difference in full
    bool quiet = false;    // only the programs that fail the run, and the counts
    bool color = false;    // the verdicts in colour
    KeepChoice keep;       // where the kept output is said to be
};

// "PASS arrays  conforms; reference differs: exit status 3 (ours 70), message"
std::string program_line(const ProgramResult &result, const TableStyle &style);

// What differed, for each program that did not pass: the root cause in full, then the rest.
std::string details_of(const std::vector<ProgramResult> &results, const TableStyle &style);

// "15 passed, 2 failed", with the expected failures and unexpected passes when there are any.
std::string counts_of(const std::vector<ProgramResult> &results);

}  // namespace qel
