// The probe's cases, as the call executable lists them, and what became of each.
#pragma once

#include <string>
#include <vector>

namespace qel {

struct ProbeCase {
    std::string name;       // "qel_array_sub.index-count"
    std::string operation;  // "qel_array_sub"
    std::string arguments;  // "A(4 ints), 4, 4"
    std::string meaning;    // "index equal to the count"
    std::string before;     // what the case prints before the call
    // What a correct runtime may give back instead of failing: "returned 0", the
    // remainder of INT_MIN by -1; "returned -2147483648", that quotient wrapped as int
    // arithmetic wraps.  Empty: the call must not come back.
    std::string right_answer;
};

// The classes, in the order the summary shows them; all but clean are findings.
enum class Verdict { clean, accepted, crashed, hung, lost_output };
inline constexpr Verdict all_verdicts[] = {Verdict::clean, Verdict::accepted, Verdict::crashed, Verdict::hung,
                                           Verdict::lost_output};

const char *verdict_name(Verdict verdict);  // "clean", ..., "lost output"

struct ProbeResult {
    Verdict verdict;
    std::string what_happened;  // "exit status 70: runtime error: ...", "returned an address"
};

// The table of the call executable (qelprobe-call --list).  Throws std::runtime_error
// when it cannot be had.
std::vector<ProbeCase> list_cases(const std::string &call_program);

}  // namespace qel
