/*
 * Turns a finished suite report into the text of one JSON object. json_report writes the members
 * of the whole run and calls case_object for each result, which in turn calls finding for each
 * difference. The text is built by appending, with no tree in between, so each function must
 * return a complete JSON value and its caller supplies the commas, line breaks and indentation
 * around it. Nothing is kept between calls, and the members come out in the order of the
 * statements.
 */
#include "json_report.h"

#include <algorithm>

#include "finding_text.h"
#include "json_text.h"
#include "seconds_text.h"

namespace qel {

namespace {

const char *level_word(Level level) { return level == Level::reference ? "reference" : "required"; }

// One difference as an object on a single line. Strings go through json_string before json_member
// joins them to a name; numbers and booleans go in without quotes.
std::string finding(const Difference &difference) {
    std::string text = "{" + json_member("what", json_string(what_text(difference)));
    text += ", " + json_member("run", json_string(run_name_text(difference.run)));
    text += ", " + json_member("level", json_string(level_word(difference.level)));
    text += ", " + json_member("brief", json_string(brief_text(difference)));
    text += ", " + json_member("notes", json_string_array(note_lines(difference)));
    // A difference that compared nothing has no two sides to show, so these three members are
    // absent rather than empty. Every other kind than bytes, an exit status or result records for
    // instance, is reported as "values".
    if (difference.compared != Compared::nothing) {
        text += ", " + json_member("compared",
                                   json_string(difference.compared == Compared::bytes ? "bytes" : "values"));
        text += ", " + json_member("expected", json_string(expected_text(difference)));
        text += ", " + json_member("actual", json_string(actual_text(difference)));
    }
    // An offset has a meaning only between two byte strings, so readers must expect this member to
    // be missing otherwise.
    if (difference.compared == Compared::bytes)
        text += ", " + json_member("first_difference", std::to_string(difference.first_difference));
    if (!difference.later_stderr.empty())
        text += ", " + json_member("later_stderr", json_string(difference.later_stderr));
    text += ", " + json_member("detail", json_string(detail_text(difference)));
    text += ", " + json_member("stopped", json_bool(difference.stopped));
    return text + "}";
}

std::string case_object(const ProgramResult &result) {
    std::string text = "    {" + json_member("name", json_string(result.name));
    text += ", " + json_member("verdict", json_string(verdict_name(result.verdict)));
    text += ", " + json_member("fails", json_bool(result.failed_run()));
    // The level the case was judged at; each finding carries its own level, which can differ from
    // it.
    text += ", " + json_member("level", json_string(level_word(result.judged)));
    text += ", " + json_member("seconds", seconds_text(result.seconds));
    text += ", " + json_member("skipped", json_string(result.skipped));
    std::string findings;
    // The separator goes before each finding: a bare line break for the first, a comma and a line
    // break for the later ones, so no comma trails.
    for (const auto &difference : result.differences)
        findings += (findings.empty() ? "\n      " : ",\n      ") + finding(difference);
    // Without findings this closes to "[]" on the same line; with some, the bracket gets its own
    // line under the case's indentation.
    text += ", " + json_member("findings", "[" + findings + (findings.empty() ? "]" : "\n    ]"));
    return text + "}";
}

// The first property of that name wins; a name not found gives an empty string, so the member is
// still written.
std::string property(const JunitSuite &suite, const std::string &name) {
    for (const auto &[key, value] : suite.properties) {
        if (key == name) return value;
    }
    return "";
}

std::string totals(const JunitReport &report) {
    // Scans the results once for each verdict asked for. Programs that were not run have no
    // result, so their total comes from the list of names.
    auto count = [&](Verdict verdict) {
        return std::to_string(std::count_if(report.results.begin(), report.results.end(),
                                            [&](const ProgramResult &r) { return r.verdict == verdict; }));
    };
    std::string text = "{" + json_member("passed", count(Verdict::pass));
    text += ", " + json_member("failed", count(Verdict::fail));
    text += ", " + json_member("expected_failures", count(Verdict::xfail));
    text += ", " + json_member("unexpected_passes", count(Verdict::xpass));
    text += ", " + json_member("not_run", std::to_string(report.not_run.size()));
    return text + "}";
}

}  // namespace

std::string json_report(const JunitReport &report) {
    std::string text = "{\n  " + json_member("tool", json_string("qelsuite"));
    text += ",\n  " + json_member("suite", json_string(report.suite.name));
    text += ",\n  " + json_member("runtime", json_string(property(report.suite, "runtime")));
    text += ",\n  " + json_member("level", json_string(property(report.suite, "level")));
    std::string cases;
    for (const auto &result : report.results) cases += (cases.empty() ? "\n" : ",\n") + case_object(result);
    text += ",\n  " + json_member("cases", "[" + cases + (cases.empty() ? "]" : "\n  ]"));
    text += ",\n  " + json_member("not_run", json_string_array(report.not_run));
    // A reason set in the report is dropped when no program was left out.
    text += ",\n  " +
            json_member("not_run_reason", json_string(report.not_run.empty() ? "" : report.not_run_reason));
    text += ",\n  " + json_member("totals", totals(report));
    if (!report.error.empty()) text += ",\n  " + json_member("error", json_string(report.error));
    return text + "\n}\n";
}

}  // namespace qel
