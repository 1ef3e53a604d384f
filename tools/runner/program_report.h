// A program's result as the run's report holds it for the JUnit and JSON writers.
#pragma once

#include "case_report.h"
#include "result.h"

namespace qel {

CaseReport program_case_report(const ProgramResult &result);

}  // namespace qel
