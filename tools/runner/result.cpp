/*
 * Names the runs and splits a result's findings in two by the level judged, both halves resting on
 * ProgramResult::fails.
 */
#include "result.h"

namespace qel {

const char *run_name_text(RunName run) {
    switch (run) {
        case RunName::with_file: return "with-file";
        case RunName::without_file: return "without-file";
        case RunName::traced: return "traced";
    }
    return "with-file";
}

// Only the run's name survives in each entry; the texts, record, trace and command are dropped.
void ProgramResult::release_outputs() {
    for (auto &output : outputs) output = RunOutput{output.run, {}, {}, {}, {}, {}};
}

std::vector<Difference> failing_differences(const ProgramResult &result) {
    std::vector<Difference> failing;
    for (const auto &difference : result.differences) {
        if (ProgramResult::fails(difference, result.judged)) failing.push_back(difference);
    }
    return failing;
}

// Complements failing_differences, in the same order. Judged at Level::reference it is empty,
// since every difference fails there.
std::vector<Difference> reference_only_differences(const ProgramResult &result) {
    std::vector<Difference> only;
    for (const auto &difference : result.differences) {
        if (!ProgramResult::fails(difference, result.judged)) only.push_back(difference);
    }
    return only;
}

}  // namespace qel
