/*
 * Builds the report as one string. json_member takes its value as finished JSON text, which is why
 * strings pass through json_string first while counts, arrays and null go in as they are.
 * probe_json joins one object per case with the totals and the names not run; probe_error_json
 * gives a shorter object that opens with the same three members.
 */
#include "probe_json.h"

#include <algorithm>

#include "json_text.h"
#include "seconds_text.h"

namespace qel {

namespace {

std::string case_object(const ProbeCase &probe, const ProbeResult &result, const Standing &standing) {
    std::string text = "    {" + json_member("name", json_string(probe.name));
    text += ", " + json_member("operation", json_string(probe.operation));
    text += ", " + json_member("arguments", json_string(probe.arguments));
    text += ", " + json_member("meaning", json_string(probe.meaning));
    text += ", " + json_member("class", json_string(verdict_name(result.verdict)));
    text += ", " + json_member("what_happened", json_string(result.what_happened));
    text += ", " + json_member("fails", json_bool(standing.fails()));
    // Without a class to compare with, the member stays as a bare null, so every case object has
    // the same members.
    text += ", " + json_member("baseline",
                               standing.expected ? json_string(verdict_name(*standing.expected)) : "null");
    text += ", " + json_member("seconds", seconds_text(result.elapsed));
    return text + "}";
}

std::string totals(const std::vector<ProbeResult> &results) {
    std::string text;
    // Goes through the verdicts, not the results, so a class that no case fell into still appears,
    // with 0.
    for (Verdict verdict : all_verdicts) {
        auto count = std::count_if(results.begin(), results.end(),
                                   [&](const ProbeResult &result) { return result.verdict == verdict; });
        text += text.empty() ? "" : ", ";
        text += json_member(verdict_name(verdict), std::to_string(count));
    }
    return "{" + text + "}";
}

}  // namespace

std::string probe_json(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results,
                       const std::vector<Standing> &standings, const ProbeJsonRun &run) {
    // any_of is false over an empty range: a run with no standings does not count as failing.
    bool fails = std::any_of(standings.begin(), standings.end(), [](const Standing &s) { return s.fails(); });
    std::string text = "{\n  " + json_member("tool", json_string("qelprobe"));
    text += ",\n  " + json_member("runtime", json_string(run.runtime));
    text += ",\n  " + json_member("fails", json_bool(fails));
    std::string objects;
    // The three vectors are parallel: results and standings need an element for each case, in the
    // same order.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        objects += objects.empty() ? "\n" : ",\n";
        objects += case_object(cases[i], results[i], standings[i]);
    }
    text += ",\n  " + json_member("cases", "[" + objects + (objects.empty() ? "]" : "\n  ]"));
    text += ",\n  " + json_member("totals", totals(results));
    text += ",\n  " + json_member("not_run", json_string_array(run.not_run));
    if (!run.not_run.empty())
        text += ",\n  " + json_member("not_run_reason", json_string(run.not_run_reason));
    return text + "\n}\n";
}

std::string probe_error_json(const std::string &why, const std::string &runtime) {
    std::string text = "{\n  " + json_member("tool", json_string("qelprobe"));
    text += ",\n  " + json_member("runtime", json_string(runtime));
    // Fixed at true, so that a reader who looks only at this member does not take the empty case
    // list for a pass.
    text += ",\n  " + json_member("fails", "true");
    text += ",\n  " + json_member("cases", "[]");
    text += ",\n  " + json_member("error", json_string(why));
    return text + "\n}\n";
}

}  // namespace qel
