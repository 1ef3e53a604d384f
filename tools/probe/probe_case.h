// The probe's cases, as the call executable lists them, and what became of each.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "name_selection.h"
#include "verdict.h"

namespace qel {

// What the runtime's interface says of a call (the call side's table says it of each case).
enum class Contract {
    outside,   // nothing: failing is right, and so is one of the right answers
    within,    // it answers, with one of the right answers
    open_end,  // it answers with one of the right answers, or fails
    ends_run,  // it ends the run as a failure, never returning and never with status 0
};

struct ProbeCase {
    std::string name;       // "qel_array_sub.index-count"
    std::string operation;  // "qel_array_sub"
    std::string arguments;  // "A(4 ints), 4, 4"
    std::string meaning;    // "index equal to the count"
    std::string before;     // what the case prints before the call
    Contract contract = Contract::outside;
    // What a correct runtime may give back, as qelprobe-call describes it: "returned 3"
    // for qel_idiv(7, 2); "returned 0", the remainder of INT_MIN by -1, which a call
    // outside the contract may also give instead of failing.  Empty: the call must not
    // come back.
    std::vector<std::string> answers;
};

// The probe's classes, in the order the summary and the totals show them.
inline constexpr Verdict all_verdicts[] = {Verdict::clean,   Verdict::wrong, Verdict::accepted,
                                           Verdict::crashed, Verdict::hung,  Verdict::lost_output};

struct ProbeResult {
    Verdict verdict;
    std::string what_happened;  // "exit status 70: runtime error: ...", "returned an address"
    std::chrono::nanoseconds elapsed{};
};

// The table of the call executable (qelprobe-call --list).  Throws std::runtime_error
// when it cannot be had.
std::vector<ProbeCase> list_cases(const std::string &call_program);

// The cases chosen, in the table's order (or the patterns'); throws UsageError as
// select_names does.
std::vector<ProbeCase> select_cases(const std::vector<ProbeCase> &cases, const NameSelection &selection);

// For --list: a case a line, with the answers a correct runtime may give, if any, or
// that it ends the run.
std::string case_listing(const std::vector<ProbeCase> &cases);

}  // namespace qel
