#include "probe_json.h"

#include <algorithm>
#include <cstdio>

#include "json_text.h"

namespace qel {

namespace {

std::string member(const char *name, const std::string &value) {
    std::string text = json_string(name);
    text += ": ";
    text += value;
    return text;
}

const char *truth(bool value) { return value ? "true" : "false"; }

std::string seconds_of(std::chrono::nanoseconds elapsed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::chrono::duration<double>(elapsed).count());
    return text;
}

std::string case_object(const ProbeCase &probe, const ProbeResult &result, const Standing &standing) {
    std::string text = "    {" + member("name", json_string(probe.name));
    text += ", " + member("operation", json_string(probe.operation));
    text += ", " + member("arguments", json_string(probe.arguments));
    text += ", " + member("meaning", json_string(probe.meaning));
    text += ", " + member("class", json_string(verdict_name(result.verdict)));
    text += ", " + member("what_happened", json_string(result.what_happened));
    text += ", " + member("fails", truth(standing.fails()));
    text +=
        ", " + member("baseline", standing.expected ? json_string(verdict_name(*standing.expected)) : "null");
    text += ", " + member("seconds", seconds_of(result.elapsed));
    return text + "}";
}

std::string totals(const std::vector<ProbeResult> &results) {
    std::string text;
    for (Verdict verdict : all_verdicts) {
        auto count = std::count_if(results.begin(), results.end(),
                                   [&](const ProbeResult &result) { return result.verdict == verdict; });
        text += text.empty() ? "" : ", ";
        text += member(verdict_name(verdict), std::to_string(count));
    }
    return "{" + text + "}";
}

std::string names(const std::vector<std::string> &list) {
    std::string text;
    for (const auto &name : list) {
        text += text.empty() ? "" : ", ";
        text += json_string(name);
    }
    return "[" + text + "]";
}

}  // namespace

std::string probe_json(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results,
                       const std::vector<Standing> &standings, const ProbeJsonRun &run) {
    bool fails = std::any_of(standings.begin(), standings.end(), [](const Standing &s) { return s.fails(); });
    std::string text = "{\n  " + member("tool", json_string("qelprobe"));
    text += ",\n  " + member("runtime", json_string(run.runtime));
    text += ",\n  " + member("fails", truth(fails));
    std::string objects;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        objects += objects.empty() ? "\n" : ",\n";
        objects += case_object(cases[i], results[i], standings[i]);
    }
    text += ",\n  " + member("cases", "[" + objects + (objects.empty() ? "]" : "\n  ]"));
    text += ",\n  " + member("totals", totals(results));
    text += ",\n  " + member("not_run", names(run.not_run));
    if (!run.not_run.empty()) text += ",\n  " + member("not_run_reason", json_string(run.not_run_reason));
    return text + "\n}\n";
}

std::string probe_error_json(const std::string &why, const std::string &runtime) {
    std::string text = "{\n  " + member("tool", json_string("qelprobe"));
    text += ",\n  " + member("runtime", json_string(runtime));
    text += ",\n  " + member("fails", "true");
    text += ",\n  " + member("cases", "[]");
    text += ",\n  " + member("error", json_string(why));
    return text + "\n}\n";
}

}  // namespace qel
