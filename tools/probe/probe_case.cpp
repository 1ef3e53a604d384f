/*
 * Gets the case table by running the call executable, turns each tab-separated line into a
 * ProbeCase, and narrows or prints the table. list_cases comes first: select_cases and
 * case_listing work on the vector it returns, and select_cases finds cases again by the names read
 * there. One malformed line ends the listing with an exception, so a caller never gets a partial
 * table.
 */
#include "probe_case.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "process.h"

namespace qel {

namespace {

std::vector<std::string> fields_of(const std::string &line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each tab closes a field, even an empty one, so later fields keep their positions: "a\t\tb"
    // gives "a", "" and "b". A case that prints nothing before its call relies on this.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// "outside", "within", "open-end", "ends-run", as qelprobe-call lists them.
std::optional<Contract> contract_named(const std::string &text) {
    if (text == "outside") return Contract::outside;
    if (text == "within") return Contract::within;
    if (text == "open-end") return Contract::open_end;
    if (text == "ends-run") return Contract::ends_run;
    return std::nullopt;
}

}  // namespace

// Listed with our own runtime, whatever runtime is probed: the list needs no call, and
// a runtime that does not load must not hide the table.
std::vector<ProbeCase> list_cases(const std::string &call_program) {
    ProcessSpec launch;
    launch.program = call_program;
    launch.arguments = {"--list"};
    launch.environment["LD_LIBRARY_PATH"] = std::nullopt;
    ProcessResult run = run_process(launch);
    if (!run.ending.succeeded())
        throw std::runtime_error(call_program + " --list: " + run.how_it_ended() + ": " + run.err);
    std::vector<ProbeCase> cases;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = fields_of(line);
        // The size is tested first so that fields[5] exists; a short line and an unknown contract
        // name end in the same error.
        std::optional<Contract> contract = fields.size() >= 6 ? contract_named(fields[5]) : std::nullopt;
        if (!contract) throw std::runtime_error(call_program + " --list: malformed line: " + line);
        ProbeCase probe;
        probe.contract = *contract;
        probe.name = fields[0];
        probe.operation = fields[1];
        probe.arguments = fields[2];
        probe.meaning = fields[3];
        probe.before = fields[4];
        // The first six fields are fixed and the rest are answers: a line of eight gives two, a
        // line of six none.
        probe.answers.assign(fields.begin() + 6, fields.end());
        cases.push_back(std::move(probe));
    }
    return cases;
}

std::vector<ProbeCase> select_cases(const std::vector<ProbeCase> &cases, const NameSelection &selection) {
    std::vector<std::string> names;
    for (const ProbeCase &probe : cases) names.push_back(probe.name);
    std::vector<ProbeCase> kept;
    for (const std::string &name : select_names(names, selection, "case")) {
        // The iterator is dereferenced directly, so select_names must return only names from the
        // list it was given.
        kept.push_back(*std::find_if(cases.begin(), cases.end(),
                                     [&](const ProbeCase &probe) { return probe.name == name; }));
    }
    return kept;
}

std::string case_listing(const std::vector<ProbeCase> &cases) {
    std::string text;
    for (const ProbeCase &probe : cases) {
        std::string answers = probe.contract == Contract::ends_run ? "; right: it ends the run" : "";
        // Two answers A and B read "; right: A or B".
        for (const std::string &answer : probe.answers)
            answers += (answers.empty() ? "; right: " : " or ") + answer;
        text += probe.name + "  " + probe.operation + "(" + probe.arguments + "), " + probe.meaning +
                answers + "\n";
    }
    return text;
}

}  // namespace qel
