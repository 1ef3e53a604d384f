/*
 * Takes from an earlier JSON report the names of the cases that failed, so that they can be run
 * again. The report is parsed, its shape and its tool are checked, and then the names are gathered
 * in the report's order, repeats included.
 */
#include "failed_cases.h"

#include "command_line.h"
#include "file_bytes.h"
#include "json_value.h"

namespace qel {

namespace {

// A report is a few hundred bytes a case: this holds every run of any suite.
constexpr std::size_t most_report_bytes = std::size_t{64} * 1024 * 1024;

std::string refused(const std::filesystem::path &report, const std::string &why) {
    return "--failed-from: " + report.string() + " " + why;
}

}  // namespace

std::vector<std::string> failed_cases(const std::filesystem::path &report, const std::string &tool,
                                      bool allow_none) {
    JsonValue document;
    try {
        // Only a JsonError is reworded as a usage error here; whatever else the reading throws
        // passes through.
        document = parse_json(read_file(report, most_report_bytes));
    } catch (const JsonError &error) {
        throw UsageError(refused(report, std::string("is not a JSON report: ") + error.what()));
    }
    const JsonValue *writer = document.member("tool");
    const JsonValue *cases = document.member("cases");
    // The null tests come first because the lines below dereference both pointers.
    if (writer == nullptr || writer->string() == nullptr || cases == nullptr || cases->array() == nullptr)
        throw UsageError(refused(report, "is not a JSON report of " + tool + " (no tool and cases)"));
    if (*writer->string() != tool)
        throw UsageError(refused(report, "is a report of " + *writer->string() + ", not of " + tool));
    std::vector<std::string> names;
    for (const JsonValue &each : *cases->array()) {
        const JsonValue *name = each.member("name");
        const JsonValue *fails = each.member("fails");
        // An entry without a string name, or whose "fails" is not true, is passed over without an
        // error.
        if (name != nullptr && name->string() != nullptr && fails != nullptr && fails->is_true())
            names.push_back(*name->string());
    }
    if (names.empty() && !allow_none)
        throw UsageError(refused(report, "holds no case that failed: there is nothing to run again"));
    return names;
}

}  // namespace qel
