// A finding worded from its facts, for the table, JUnit and JSON: its name, its brief
// for the program's line, its notes, what was expected and seen, and its detail, told
// in lines indented under the finding's heading.
#pragma once

#include <string>
#include <vector>

#include "result.h"

namespace qel {

// What differed, with the run when it is not the first: "exit status when traced".
std::string what_text(const Difference &difference);

// For the program's line: "exit status 3 (ours 70)", "message", "result file 00 (ours empty)",
// the call at fault: "qel_idiv(-25, 2) returned -13, expected -12".
std::string brief_text(const Difference &difference);

// Whether the finding names the call at fault: the first call of the trace that differs,
// or the console call whose output does.  The program's line then leads with it.
bool names_its_call(const Difference &difference);

// The notes, a line each, as the detail tells them first (without its indent).
std::vector<std::string> note_lines(const Difference &difference);

// What was expected and what was seen, each as one value: a comparison of bytes gives
// the bytes as they are, one of an exit status or a record gives it in words ("exit
// status 0", "a failure (an exit status other than 0, or a signal)", "00 (1 byte)");
// empty when the finding compares nothing.
std::string expected_text(const Difference &difference);
std::string actual_text(const Difference &difference);

// The notes, then the comparison, then a later run's stderr, each line indented.
std::string detail_text(const Difference &difference);

// The first line of the detail, without its indent.
std::string detail_first_line(const Difference &difference);

}  // namespace qel
