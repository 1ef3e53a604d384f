/*
 * Words the facts of a SeenRun or SkippedRuns as one line of text. Both public functions return an
 * empty string when there is nothing to tell, and otherwise join the ending's text with phrases
 * built by the helpers.
 */
#include "runs_text.h"

#include "escape.h"
#include "runs.h"
#include "text_difference.h"

namespace qel {

namespace {

std::string record_words(const SeenRun &seen) {
    // Absence is tested first because the later tests dereference the record.
    if (!seen.record) return "no file";
    if (*seen.record == stale_record) return "stale (not emptied)";
    if (seen.record->empty()) return "empty";
    return hex_bytes(*seen.record);
}

std::string stdout_words(const SeenRun &seen) {
    // The sizes compared are of raw bytes, before visible() rewrites them. With 48 bytes kept of
    // 60 the dots are added; with 48 of 48 they are not.
    return visible(seen.stdout_start) + (seen.stdout_size > seen.stdout_start.size() ? "..." : "");
}

const char *run_words(RunName run) {
    switch (run) {
        case RunName::with_file: return "with QEL_RESULT_FILE";
        case RunName::without_file: return "without QEL_RESULT_FILE";
        case RunName::traced: return "traced";
    }
    return "";
}

// "the run without QEL_RESULT_FILE", "the runs without QEL_RESULT_FILE and traced".
std::string runs_words(const std::vector<RunName> &runs) {
    std::string text = runs.size() == 1 ? "the run" : "the runs";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // The last name takes " and ", those between take ", ": three runs read "the runs A, B and
        // C".
        const char *joint = i == 0 ? " " : i + 1 == runs.size() ? " and " : ", ";
        text += joint;
        text += run_words(runs[i]);
    }
    return text;
}

}  // namespace

std::string seen_text(const std::optional<SeenRun> &seen) {
    if (!seen) return "";
    return ending_text(seen->ended) + ", record " + record_words(*seen) + ", stdout " + stdout_words(*seen);
}

std::string skipped_text(const std::optional<SkippedRuns> &skipped) {
    if (!skipped) return "";
    return runs_words(skipped->runs) + ", as " + runs_words({RunName::with_file}) + " " +
           ending_text(skipped->first_ended);
}

}  // namespace qel
