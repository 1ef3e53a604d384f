/*
 * Writes a run's report as JSON text by joining strings, from the inside out: values become
 * members, members become findings and cases, and these go into the outermost object. Each case
 * and each finding has a line of its own, so the text can be compared line by line. Separators are
 * placed by hand, which makes some helpers depend on what stands before or after their result. The
 * totals are counted here from the cases themselves.
 */
#include "json_report.h"

#include <algorithm>
#include <type_traits>

#include "json_text.h"
#include "seconds_text.h"

namespace qel {

namespace {

// Picks the JSON form by the type the fact holds, at compile time for each alternative. Whatever
// is not null, a bool, an integer or a string falls to the last branch, so a new alternative must
// either suit json_string_array or get a branch of its own.
std::string json_value(const FactValue &value) {
    return std::visit(
        [](const auto &held) -> std::string {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::nullptr_t>)
                return "null";
            else if constexpr (std::is_same_v<Held, bool>)
                return json_bool(held);
            else if constexpr (std::is_same_v<Held, long long>)
                return std::to_string(held);
            else if constexpr (std::is_same_v<Held, std::string>)
                return json_string(held);
            else
                return json_string_array(held);
        },
        value);
}

// Each fact brings its comma in front, so the result must follow a member already written; with no
// facts it is empty and the object stays valid.
std::string facts_of(const std::vector<Fact> &facts) {
    std::string text;
    for (const Fact &fact : facts) text += ", " + json_member(fact.name.c_str(), json_value(fact.value));
    return text;
}

std::string finding_object(const Finding &finding) {
    std::string text = "{" + json_member("what", json_string(finding.what));
    text += ", " + json_member("run", json_string(finding.run));
    text += ", " + json_member("level", json_string(finding.level));
    text += ", " + json_member("expected", json_string(finding.expected));
    text += ", " + json_member("actual", json_string(finding.actual));
    text += facts_of(finding.facts);
    text += ", " + json_member("detail", json_string(finding.detail));
    return text + "}";
}

// Items one to a line at the indent given, or [] when there are none.
template <typename Item, typename Write>
std::string array_of(const std::vector<Item> &items, const std::string &indent, Write write) {
    std::string text;
    for (const Item &item : items) text += (text.empty() ? "\n" : ",\n") + indent + "  " + write(item);
    return "[" + text + (text.empty() ? "]" : "\n" + indent + "]");
}

std::string case_object(const CaseReport &report) {
    std::string text = "{" + json_member("name", json_string(report.name));
    text += ", " + json_member("group", json_string(report.group));
    text += ", " + json_member("verdict", json_string(verdict_name(report.verdict)));
    text += ", " + json_member("fails", json_bool(report.fails));
    // The text goes in without quotes, so seconds_text has to give something that reads as a JSON
    // number.
    text += ", " + json_member("seconds", seconds_text(report.seconds));
    text += ", " + json_member("message", json_string(report.message));
    text += facts_of(report.facts);
    text += ", " + json_member("findings", array_of(report.findings, "    ", finding_object));
    return text + "}";
}

std::string properties_of(const JunitSuite &suite) {
    std::string text;
    for (const auto &[name, value] : suite.properties)
        text += (text.empty() ? "" : ", ") + json_member(name.c_str(), json_string(value));
    return "{" + text + "}";
}

// Counts the cases once for each verdict in `report.totals`, so a verdict outside that list
// appears in no total, and one that no case has is written as 0.
std::string totals_of(const RunReport &report) {
    std::string text;
    for (Verdict counted : report.totals) {
        auto count = std::count_if(report.cases.begin(), report.cases.end(),
                                   [counted](const CaseReport &each) { return each.verdict == counted; });
        // The comma can follow every count because "not_run" always comes last.
        text += json_member(verdict_row(counted).total, std::to_string(count)) + ", ";
    }
    return "{" + text + json_member("not_run", std::to_string(report.not_run.size())) + "}";
}

// Keeps the first of each pair, the name, and drops the group.
std::vector<std::string> names_not_run(const RunReport &report) {
    std::vector<std::string> names;
    for (const auto &each : report.not_run) names.push_back(each.first);
    return names;
}

}  // namespace

std::string json_report(const RunReport &report) {
    std::string text = "{\n  " + json_member("tool", json_string(report.tool));
    text += ",\n  " + json_member("suite", json_string(report.suite.name));
    text += ",\n  " + json_member("properties", properties_of(report.suite));
    text += ",\n  " + json_member("fails", json_bool(report.fails()));
    text += ",\n  " + json_member("cases", array_of(report.cases, "  ", case_object));
    text += ",\n  " + json_member("not_run", json_string_array(names_not_run(report)));
    // The reason is written as an empty string when every chosen case ran, so the member is
    // present in each report.
    text += ",\n  " +
            json_member("not_run_reason", json_string(report.not_run.empty() ? "" : report.not_run_reason));
    text += ",\n  " + json_member("not_started", std::to_string(report.not_started));
    text += ",\n  " + json_member("totals", totals_of(report));
    // Unlike the members above, "error" is left out when there is none, so a reader can tell by
    // its presence that the run broke off.
    if (!report.error.empty()) text += ",\n  " + json_member("error", json_string(report.error));
    return text + "\n}\n";
}

}  // namespace qel
