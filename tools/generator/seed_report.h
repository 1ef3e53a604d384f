// A seed's outcome told: its case for the report files, and its lines for the table.
#pragma once

#include <string>

#include "case_report.h"
#include "seed_run.h"

namespace qel::generator {

struct ReportContext {
    std::string reproduce;       // "qelgen --runtime DIR --seed", to which the seed is added
    bool known_failing = false;  // the baseline lists the seed
};

CaseReport seed_case_report(const SeedOutcome &outcome, const ReportContext &context);

// "FAIL seed-17  qel_idiv(-25, 2) returned -13, expected -12"
std::string seed_line(const CaseReport &report);

}  // namespace qel::generator
