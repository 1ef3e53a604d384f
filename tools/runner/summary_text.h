// A program's findings in a line, for its line in the table and its JUnit message.
#pragma once

#include <string>
#include <vector>

#include "result.h"

namespace qel {

// What differed, each kind named once in the order found: "stdout, exit status".
std::string kinds_of(const std::vector<Difference> &differences);

// What went wrong at the level judged, in a line: "differs in stdout, exit status", or,
// when the run did not finish or the call at fault is known, that first: "timed out
// after 10 s; differs in stdout; later runs skipped"; then, apart, what differs from the reference only:
// "differs in trace; reference also differs: exit status 3 (ours 70), message".
std::string failure_summary(const ProgramResult &result);

// The line that ends a failure's details: "checks two int elements of one array are ...".
std::string checks_line(const ProgramResult &result);

// The briefs of the reference-level differences, each once: "exit status 3 (ours 70), message".
std::string reference_briefs(const std::vector<Difference> &differences);

}  // namespace qel
