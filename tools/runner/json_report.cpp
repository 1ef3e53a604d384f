#include "json_report.h"

#include <algorithm>
#include <cstdio>

#include "finding_text.h"
#include "json_text.h"

namespace qel {

namespace {

const char *level_word(Level level) { return level == Level::reference ? "reference" : "required"; }

const char *truth(bool value) { return value ? "true" : "false"; }

std::string member(const char *name, const std::string &value) {
    std::string text = json_string(name);
    text += ": ";
    text += value;
    return text;
}

std::string finding(const Difference &difference) {
    std::string text = "{" + member("what", json_string(difference.what));
    text += ", " + member("run", json_string(run_name_text(difference.run)));
    text += ", " + member("level", json_string(level_word(difference.level)));
    text += ", " + member("brief", json_string(difference.brief));
    std::string notes;
    for (const auto &note : difference.notes) {
        notes += notes.empty() ? "" : ", ";
        notes += json_string(note);
    }
    text += ", " + member("notes", "[" + notes + "]");
    if (difference.compared != Compared::nothing) {
        text += ", " +
                member("compared", json_string(difference.compared == Compared::bytes ? "bytes" : "values"));
        text += ", " + member("expected", json_string(difference.expected));
        text += ", " + member("actual", json_string(difference.actual));
    }
    if (difference.compared == Compared::bytes)
        text += ", " + member("first_difference", std::to_string(difference.first_difference));
    if (!difference.later_stderr.empty())
        text += ", " + member("later_stderr", json_string(difference.later_stderr));
    text += ", " + member("detail", json_string(detail_text(difference)));
    text += ", " + member("stopped", truth(difference.stopped));
    return text + "}";
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string case_object(const ProgramResult &result) {
    std::string text = "    {" + member("name", json_string(result.name));
    text += ", " + member("verdict", json_string(verdict_name(result.verdict)));
    text += ", " + member("fails", truth(result.failed_run()));
    text += ", " + member("level", json_string(level_word(result.judged)));
    text += ", " + member("seconds", seconds_text(result.seconds));
    text += ", " + member("skipped", json_string(result.skipped));
    std::string findings;
    for (const auto &difference : result.differences)
        findings += (findings.empty() ? "\n      " : ",\n      ") + finding(difference);
    text += ", " + member("findings", "[" + findings + (findings.empty() ? "]" : "\n    ]"));
    return text + "}";
}

std::string property(const JunitSuite &suite, const std::string &name) {
    for (const auto &[key, value] : suite.properties) {
        if (key == name) return value;
    }
    return "";
}

std::string totals(const JunitReport &report) {
    auto count = [&](Verdict verdict) {
        return std::to_string(std::count_if(report.results.begin(), report.results.end(),
                                            [&](const ProgramResult &r) { return r.verdict == verdict; }));
    };
    std::string text = "{" + member("passed", count(Verdict::pass));
    text += ", " + member("failed", count(Verdict::fail));
    text += ", " + member("expected_failures", count(Verdict::xfail));
    text += ", " + member("unexpected_passes", count(Verdict::xpass));
    text += ", " + member("not_run", std::to_string(report.not_run.size()));
    return text + "}";
}

}  // namespace

std::string json_report(const JunitReport &report) {
    std::string text = "{\n  " + member("tool", json_string("qelsuite"));
    text += ",\n  " + member("suite", json_string(report.suite.name));
    text += ",\n  " + member("runtime", json_string(property(report.suite, "runtime")));
    text += ",\n  " + member("level", json_string(property(report.suite, "level")));
    std::string cases;
    for (const auto &result : report.results) cases += (cases.empty() ? "\n" : ",\n") + case_object(result);
    text += ",\n  " + member("cases", "[" + cases + (cases.empty() ? "]" : "\n  ]"));
    std::string names;
    for (const auto &name : report.not_run) names += (names.empty() ? "" : ", ") + json_string(name);
    text += ",\n  " + member("not_run", "[" + names + "]");
    text +=
        ",\n  " + member("not_run_reason", json_string(report.not_run.empty() ? "" : report.not_run_reason));
    text += ",\n  " + member("totals", totals(report));
    if (!report.error.empty()) text += ",\n  " + member("error", json_string(report.error));
    return text + "\n}\n";
}

}  // namespace qel
